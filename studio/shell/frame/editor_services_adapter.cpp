/*
 * Serves the source editor's settings and prompts from the shell. Settings go to a profile store,
 * the colour model and the frame's fonts. Every question goes through CurrentPrompts(), with the
 * editor's button, icon and answer enums translated to the shell's types. Printing shares one
 * PrinterSetup: the stored setup is applied to each printer before a dialog or preview, and a
 * confirmed printer choice is stored back. The wait box is tracked by a QPointer, so ShowWork
 * reuses an open box and EndWork forgets it.
 */
#include "frame/editor_services_adapter.h"

#include <QDialog>

#include "app/document_template.h"
#include "common/message_box.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "dialogs/small_dialogs.h"
#include "frame/main_frame.h"
#include "frame/print_setup.h"
#include "platform_qt/box_owner.h"
#include "platform_qt/wait_box.h"
#include "settings/colour_model.h"
#include "settings/profile_store.h"

namespace studio {

// Each call builds a temporary CProfileStore; no value is cached here.
int ShellEditorSettings::GetInt(const QString& section, const QString& name, int fallback) {
  return CProfileStore().GetInt(section, name, fallback);
}

void ShellEditorSettings::WriteInt(const QString& section, const QString& name, int value) {
  CProfileStore().WriteInt(section, name, value);
}

// The item is cast to unsigned, so a negative item turns into a very large value.
QColor ShellEditorSettings::Foreground(int item) {
  return ToQColor(Colours().Foreground(static_cast<unsigned>(item)));
}

QColor ShellEditorSettings::Background(int item) {
  return ToQColor(Colours().Background(static_cast<unsigned>(item)));
}

QColor ShellEditorSettings::PaletteColour(int index) { return ToQColor(Colours().PaletteColour(index)); }

// frame_ is a reference, so the frame must outlive this object.
QFont ShellEditorSettings::EditorFont() { return ToQFont(frame_.EditorFont()); }

QFont ShellEditorSettings::PrinterFont() { return ToQFont(frame_.PrinterFont()); }

int ShellEditorSettings::PrinterFontSize() { return frame_.PrinterFontSize(); }

// An empty caption is replaced by the application name. A beep is set only for boxes that have an
// icon.
editor::PromptAnswer ShellEditorPrompts::ShowMessage(const QString& caption, const QString& text,
                                                     editor::PromptButtons buttons, editor::PromptIcon icon) {
  MessageBoxRequest r;
  r.caption = caption.isEmpty() ? LoadString(ids::kAppName) : caption;
  r.text = text;
  switch (buttons) {
    case editor::PromptButtons::Ok: r.buttons = BoxButtons::Ok; break;
    case editor::PromptButtons::YesNo: r.buttons = BoxButtons::YesNo; break;
    case editor::PromptButtons::YesNoCancel: r.buttons = BoxButtons::YesNoCancel; break;
  }
  switch (icon) {
    case editor::PromptIcon::None: r.icon = BoxIcon::None; break;
    case editor::PromptIcon::Information: r.icon = BoxIcon::Information; r.beep = Beep::Simple; break;
    case editor::PromptIcon::Warning: r.icon = BoxIcon::Warning; r.beep = Beep::Warning; break;
    case editor::PromptIcon::Question: r.icon = BoxIcon::Question; r.beep = Beep::Question; break;
    case editor::PromptIcon::Error: r.icon = BoxIcon::Error; r.beep = Beep::Error; break;
  }
  // Any answer other than Yes, No or Cancel, including the Ok button, comes back as Ok.
  switch (CurrentPrompts().ShowMessageBox(r)) {
    case Button::Yes: return editor::PromptAnswer::Yes;
    case Button::No: return editor::PromptAnswer::No;
    case Button::Cancel: return editor::PromptAnswer::Cancel;
    default: return editor::PromptAnswer::Ok;
  }
}

}  // namespace studio

namespace studio {

// The caption is always "Save As", and the file filter comes from the current document template's
// texts.
QString ShellEditorPrompts::AskSaveFileName(const QString& proposedPath) {
  return CurrentPrompts().SaveFileName(QStringLiteral("Save As"), proposedPath,
                                       DocumentTemplateTexts::Current().filterName);
}

}  // namespace studio

namespace studio {

void ShellEditorPrompts::Beep() { CurrentPrompts().Beep(); }

// Only Yes returns true. Because it goes through ShowMessage, the box also gets the question icon
// and beep.
bool ShellEditorPrompts::AskRemoveWriteProtection(const QString& path) {
  return ShowMessage(QString::fromUtf8(kOverwriteConfirmCaption), FormatWithText(LoadString(1029), path),
                     editor::PromptButtons::YesNo, editor::PromptIcon::Question) == editor::PromptAnswer::Yes;
}

int ShellEditorPrompts::AskGoToLine(int lineCount) { return CurrentPrompts().AskGoToLine(lineCount); }

// The stored setup is applied first, so the dialog opens with the run's choices. A cancel leaves
// printer_ unchanged.
bool ShellEditorPrompts::ChoosePrinter(QPrinter& printer) {
  printer_.ApplyTo(printer);
  if (!CurrentPrompts().ChoosePrinter(printer)) return false;
  printer_.TakeFrom(printer);  // as Print Setup would have chosen
  return true;
}

void ShellEditorPrompts::OpenLink(const QString& url) { CurrentPrompts().OpenLink(url); }

// Unlike ChoosePrinter, the preview's printer settings are not stored back.
void ShellEditorPrompts::RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
  printer_.ApplyTo(printer);
  CurrentPrompts().RunPrintPreview(printer, paint);
}

}  // namespace studio

namespace studio {

// A second ShowWork while a box is open only changes its text. If the box was destroyed elsewhere,
// the QPointer has become null, and a new box is made.
void ShellEditorPrompts::ShowWork(const QString& text) {
  if (work_) {
    plat::qt::SetWaitText(work_, text);
    return;
  }
  work_ = plat::qt::NewWaitBox(LoadString(ids::kAppName), QStringLiteral("work"), text, nullptr);
  work_->setObjectName(QStringLiteral("work"));
  // Nothing else starts while the work runs: the box holds the input.
  work_->setWindowModality(Qt::ApplicationModal);
  plat::qt::ShowWaitBox(work_);
}

// Resetting the pointer makes the next ShowWork create a new box.
void ShellEditorPrompts::EndWork() {
  if (work_) work_->close();
  work_ = nullptr;
}

}  // namespace studio
