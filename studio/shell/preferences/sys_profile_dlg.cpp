/*
 * Builds the Preferences dialog from four page widgets in tabs and routes its buttons to the
 * pages. OK saves every page to the user's settings and closes; Cancel, Escape and the close
 * button all go through OnClickCancel, and Set Default resets the pages' display after a yes/no
 * question. Save collects the editor, font and colour pages into a temporary file and replaces the
 * chosen file with it in one write. Load reads a chosen file into all four pages without storing
 * anything, and RunPreferencesDialog applies the stored preferences to the editors only on OK.
 */
#include "preferences/sys_profile_dlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "common/file_helpers.h"
#include "controls/custom_edit.h"
#include "common/message_box.h"
#include "common/prompts.h"
#include "common/string_table.h"
#include "editor/file_status.h"
#include "frame/main_frame.h"
#include "platform/binio.h"
#include "preferences/colour_page.h"
#include "preferences/editor_page.h"
#include "preferences/font_page.h"
#include "preferences/terminal_page.h"
#include "settings/colour_model.h"

namespace studio {
namespace {

constexpr unsigned kResetQuestion = 10006;
constexpr unsigned kConfirmCaption = 202;
constexpr char kSuffix[] = "set";
// Far beyond the settings the three pages write.
constexpr std::size_t kMostSettingsBytes = std::size_t{1} << 20;

QPushButton* AddButton(QHBoxLayout* row, int id, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::number(id));
  // Only OK is the default button and no button is auto-default, so Return inside a page always
  // means OK rather than the focused button.
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

CSysProfileDlg::CSysProfileDlg(const LogFont& editorFont, std::function<void(const LogFont&)> applyFont,
                               ColourModel& colours, const std::vector<EnumeratedFont>& fonts, int pixelsPerInch,
                               QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("149"));
  setWindowTitle(QStringLiteral("Preference Setup"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("1013"));
  editor_ = new CSubProfile1Dlg(this);
  font_ = new CSubProfile2Dlg(editorFont, std::move(applyFont), fonts, pixelsPerInch, this);
  colour_ = new CSubProfile3Dlg(colours, this);
  terminal_ = new CSubProfile4Dlg(this);
  const QWidget* pages[] = {editor_, font_, colour_, terminal_};
  for (int i = 0; i < 4; ++i)
    tabs_->addTab(const_cast<QWidget*>(pages[i]), LoadString(static_cast<unsigned>(kFirstTabId + i)));
  layout->addWidget(tabs_);

  auto* row = new QHBoxLayout;
  QPushButton* save = AddButton(row, 1019, QStringLiteral("Save"), this);
  QPushButton* load = AddButton(row, 1020, QStringLiteral("Load"), this);
  row->addStretch();
  QPushButton* setDefault = AddButton(row, 3, QStringLiteral("Set Default"), this);
  QPushButton* ok = AddButton(row, 1, QStringLiteral("OK"), this);
  ok->setDefault(true);  // Return anywhere in the pages is OK
  QPushButton* cancel = AddButton(row, 2, QStringLiteral("Cancel"), this);
  layout->addLayout(row);

  connect(ok, &QPushButton::clicked, this, &CSysProfileDlg::OnClickOk);
  connect(cancel, &QPushButton::clicked, this, &CSysProfileDlg::OnClickCancel);
  connect(setDefault, &QPushButton::clicked, this, &CSysProfileDlg::OnSetDefault);
  connect(save, &QPushButton::clicked, this, &CSysProfileDlg::OnSave);
  connect(load, &QPushButton::clicked, this, &CSysProfileDlg::OnLoad);
}

// For example, the third tab, at index 2, gives 305.
int CSysProfileDlg::CurrentTabId() const { return tabs_->currentIndex() + kFirstTabId; }

QString CSysProfileDlg::SettingsFilePath(const QString& chosen) {
  // Case is ignored: "a.SET" stays as it is, "a" becomes "a.set" and "a.txt" becomes "a.txt.set".
  if (chosen.right(4).compare(QStringLiteral(".set"), Qt::CaseInsensitive) == 0) return chosen;
  return chosen + QStringLiteral(".set");
}

void CSysProfileDlg::OnClickOk() {
  // Runs before any page saves, so each page writes the number fields as ClampNumberFields leaves
  // them.
  ClampNumberFields(*this);
  // No file means the user's settings; the pages' results are not checked, and the dialog closes
  // either way.
  editor_->SaveSettings();
  font_->SaveSettings();
  colour_->SaveSettings();
  terminal_->SaveSettings();
  accept();
}

void CSysProfileDlg::OnClickCancel() {
  // The colour page is the only one told about a cancel; the font page's edits live only in its
  // logFont_ until it saves.
  colour_->RestoreColors();
  // Calls the base class directly, because reject() is overridden to come here and calling it
  // would loop.
  QDialog::reject();
}

// Escape and the window's close button are Cancel too.
void CSysProfileDlg::reject() { OnClickCancel(); }

void CSysProfileDlg::OnSetDefault() {
  MessageBoxRequest question;
  question.caption = LoadString(kConfirmCaption);
  question.text = LoadString(kResetQuestion);
  question.icon = BoxIcon::Question;
  question.buttons = BoxButtons::YesNo;
  // Any answer but Yes leaves all four pages as they are.
  if (CurrentPrompts().ShowMessageBox(question) != Button::Yes) return;
  editor_->SetDefaults();
  font_->SetDefaults();
  colour_->SetDefaults();
  // The terminal page resets only its two numbers and keeps its folders and names. On the font and
  // terminal pages the defaults are only shown, and they are stored once OK or Save runs.
  terminal_->SetNumbers(QStringLiteral("10000"), QStringLiteral("255"));
}

void CSysProfileDlg::OnSave() {
  FileDialogRequest request;
  request.save = true;
  request.filter = QStringLiteral("Setting Files (*.set);;All Files (*)");
  request.defaultSuffix = QString::fromLatin1(kSuffix);
  const QString chosen = CurrentPrompts().AskFileName(request);
  // An empty name means the user closed the file dialog without choosing.
  if (chosen.isEmpty()) return;
  const QString path = SettingsFilePath(chosen);
  ClampNumberFields(*this);
  // The user agreed to replace the file: what is saved is the new file alone.
  // It is put together aside and then replaces the old one whole, so that a
  // failed write leaves the old file as it was (with its mode and links).
  QTemporaryDir aside;
  const QString written = aside.filePath(QStringLiteral("new.set"));
  // The && chain stops at the first failure, so a temporary folder that could not be made, or a
  // page that could not write, skips every later step. The terminal page is not written, because
  // its values stay in the user's settings.
  bool ok = aside.isValid();
  ok = ok && editor_->SaveSettings(written);
  // The font page also hands its font to applyFont_ here, so the open editors take it even though
  // only a file is written.
  ok = ok && font_->SaveSettings(written);
  ok = ok && colour_->SaveSettings(written);
  std::string bytes;
  // The file the pages wrote is read back whole, up to 1 MiB (1 << 20 bytes), and handed to the
  // atomic writer.
  ok = ok && plat::ReadTextFile(QFile::encodeName(written).toStdString(), bytes, kMostSettingsBytes);
  if (!ok) {
    // Either failure leaves the chosen file untouched; the temporary folder is removed when aside
    // goes out of scope.
    MessageBoxKind(3, editor::WriteFailedText(path));
  } else if (!plat::WriteFileAtomic(QFile::encodeName(path).toStdString(), std::string_view(bytes))) {
    // With the writer's reason: a link of another user, a name too long, a full disk.
    MessageBoxKind(3, editor::WriteFailedText(path, QString::fromStdString(plat::WriteFailureReason())));
  }
}

void CSysProfileDlg::OnLoad() {
  FileDialogRequest request;
  // The browser opens in the program's folder with "*.set" as the name.
  request.folder = GetProgramFolder();
  request.fileName = QStringLiteral("*.set");
  request.defaultSuffix = QString::fromLatin1(kSuffix);
  const QString path = CurrentPrompts().AskFileName(request);
  if (path.isEmpty()) return;
  // Each page reads what it needs from the file; the terminal page reads only its two numbers, and
  // nothing is stored until OK.
  terminal_->LoadSettings(path);
  colour_->LoadSettings(path);
  font_->LoadSettings(path);
  editor_->LoadSettings(path);
}

int RunPreferencesDialog(CMainFrame& frame) {
  // On the heap, as every modal dialog: its owner may go away while it runs.
  auto* dialog = new CSysProfileDlg(
      frame.EditorFont(), [&frame](const LogFont& font) { frame.ApplyFontToEditors(font, false); }, Colours(),
      EnumerateSystemFonts(), frame.logicalDpiY(), &frame);
  // Returns 2 for any result but Accepted, so the frame's editors change only when OK closed the
  // dialog.
  if (plat::qt::ExecOnHeap(dialog, [](CSysProfileDlg&, int) {}) != QDialog::Accepted) return 2;
  frame.ApplyPreferencesToEditors();
  return 1;
}

}  // namespace studio
