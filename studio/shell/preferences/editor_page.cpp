/*
 * Builds the Editor page of the preferences and moves its values to and from the profile store.
 * Parser and display options are check boxes, tab handling is a pair of radio buttons mirrored in
 * keepTabs_, and tab and indent sizes are text fields. The constructor fills the controls from the
 * store's current settings, LoadSettings fills them from a given file, and SetDefaults from fixed
 * values; SaveSettings writes all nine settings back.
 */
#include "preferences/editor_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/custom_edit.h"
#include "settings/profile_store.h"
#include "settings/settings_table.h"

namespace studio {
namespace {

// The range both size fields receive through SetRange.
constexpr int kSizeMin = 1;
constexpr int kSizeMax = 10;

// Object names are the control numbers written as decimal text.
QString Id(int id) { return QString::number(id); }

// The integer at the start of a text; 0 when there is none.
int LeadingInt(const QString& text) {
  const QString t = text.trimmed();
  qsizetype end = 0;
  // Example: " 12px" trims to "12px", and end stops at 2, giving 12. For "abc" or a lone "-" there
  // is nothing toInt accepts, giving 0; a number too large for int also gives 0.
  if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
  while (end < t.size() && t[end].isDigit()) ++end;
  bool ok = false;
  const int v = t.left(end).toInt(&ok);
  return ok ? v : 0;
}

bool Write(const CProfileStore& store, const settings::IntSetting& s, int value, const QString& file) {
  // Section and name are UTF-8 C strings, converted to QString for the store.
  return store.WriteInt(QString::fromUtf8(s.section), QString::fromUtf8(s.name), value, file);
}

}  // namespace

CSubProfile1Dlg::CSubProfile1Dlg(QWidget* parent) : QWidget(parent) {
  setObjectName(Id(8604));
  auto* layout = new QVBoxLayout(this);

  auto* parserGroup = new QGroupBox(QStringLiteral("Language Syntax Parser"), this);
  parserGroup->setObjectName(Id(1036));
  auto* parserLayout = new QVBoxLayout(parserGroup);
  qlParser_ = AddCheck(1004, QStringLiteral("BrisBasic (brb)"));
  cParser_ = AddCheck(1018, QStringLiteral("BrisC (c)"));
  parserLayout->addWidget(qlParser_);
  parserLayout->addWidget(cParser_);
  layout->addWidget(parserGroup);

  auto* optionGroup = new QGroupBox(QStringLiteral("Option"), this);
  optionGroup->setObjectName(Id(1037));
  auto* optionLayout = new QVBoxLayout(optionGroup);
  selectionMargin_ = AddCheck(1015, QStringLiteral("Selection Margin"));
  lineCount_ = AddCheck(1035, QStringLiteral("Line Number Display"));
  highlight_ = AddCheck(1027, QStringLiteral("Highlight the current line"));
  outlining_ = AddCheck(1021, QStringLiteral("Enable outlining mode"));
  centerLine_ = AddCheck(1005, QStringLiteral("Search result display in screen center"));
  for (QCheckBox* c : {selectionMargin_, lineCount_, highlight_, outlining_, centerLine_}) optionLayout->addWidget(c);
  layout->addWidget(optionGroup);

  auto* tabGroup = new QGroupBox(QStringLiteral("Tab"), this);
  tabGroup->setObjectName(Id(1006));
  auto* tabLayout = new QGridLayout(tabGroup);
  keepTabsRadio_ = new QRadioButton(QStringLiteral("Keep Tabs"), tabGroup);
  keepTabsRadio_->setObjectName(Id(1010));
  insertSpacesRadio_ = new QRadioButton(QStringLiteral("Insert Spaces"), tabGroup);
  insertSpacesRadio_->setObjectName(Id(1011));
  auto* tabLabel = new QLabel(QStringLiteral("Tab Size :"), tabGroup);
  tabLabel->setObjectName(Id(1007));
  auto* indentLabel = new QLabel(QStringLiteral("Indent Size :"), tabGroup);
  indentLabel->setObjectName(Id(1008));
  tabSize_ = new CCustomEdit(tabGroup);
  tabSize_->setObjectName(Id(1002));
  indentSize_ = new CCustomEdit(tabGroup);
  indentSize_->setObjectName(Id(1003));
  tabLayout->addWidget(tabLabel, 0, 0);
  tabLayout->addWidget(tabSize_, 0, 1);
  tabLayout->addWidget(keepTabsRadio_, 0, 2);
  tabLayout->addWidget(indentLabel, 1, 0);
  tabLayout->addWidget(indentSize_, 1, 1);
  tabLayout->addWidget(insertSpacesRadio_, 1, 2);
  layout->addWidget(tabGroup);
  layout->addStretch();

  // keepTabs_ follows only user clicks; setChecked does not emit clicked, so SetKeepTabs must set
  // keepTabs_ itself.
  connect(keepTabsRadio_, &QRadioButton::clicked, this, [this] { keepTabs_ = 1; });
  connect(insertSpacesRadio_, &QRadioButton::clicked, this, [this] { keepTabs_ = 0; });

  const CProfileStore store;
  selectionMargin_->setChecked(store.Get(settings::kSelectionMargin) != 0);
  qlParser_->setChecked(store.Get(settings::kQlParser) != 0);
  highlight_->setChecked(store.Get(settings::kHighlightCurrentLine) != 0);
  lineCount_->setChecked(store.Get(settings::kLineCount) != 0);
  centerLine_->setChecked(store.Get(settings::kCenterLine) != 0);
  outlining_->setChecked(store.GetOutlining() != 0);
  // Any nonzero stored value counts as keeping tabs.
  SetKeepTabs(store.Get(settings::kKeepTabs));
  ShowSizes(store.Get(settings::kTabSize), store.Get(settings::kIndentSize));

  // The C parser has no settings; the layout closes up over it.
  cParser_->hide();
  // Hidden, but still filled from the store above and written by SaveSettings.
  centerLine_->hide();
  // Both size fields take unsigned integers from kSizeMin to kSizeMax; this is set after ShowSizes
  // has put the stored numbers in.
  for (CCustomEdit* e : {tabSize_, indentSize_}) {
    e->SetMode(CustomEditMode::UnsignedInteger);
    e->SetRange(kSizeMin, kSizeMax);
  }
}

// The box is parented to the page; adding it to a group's layout then reparents it to that group.
QCheckBox* CSubProfile1Dlg::AddCheck(int id, const QString& text) {
  auto* box = new QCheckBox(text, this);
  box->setObjectName(Id(id));
  return box;
}

void CSubProfile1Dlg::SetKeepTabs(int keepTabs) {
  // Normalises the value to 0 or 1, so 5 becomes 1, and exactly one radio button ends up checked.
  keepTabs_ = keepTabs != 0 ? 1 : 0;
  keepTabsRadio_->setChecked(keepTabs_ == 1);
  insertSpacesRadio_->setChecked(keepTabs_ == 0);
}

void CSubProfile1Dlg::ShowSizes(int tabSize, int indentSize) {
  tabSize_->setText(QString::number(tabSize));
  indentSize_->setText(QString::number(indentSize));
}

bool CSubProfile1Dlg::SaveSettings(const QString& file) {
  const CProfileStore store;
  // Every write is attempted because &= does not stop at a failure; ok ends false if any write
  // failed.
  bool ok = Write(store, settings::kSelectionMargin, selectionMargin_->isChecked() ? 1 : 0, file);
  ok &= Write(store, settings::kQlParser, qlParser_->isChecked() ? 1 : 0, file);
  ok &= Write(store, settings::kHighlightCurrentLine, highlight_->isChecked() ? 1 : 0, file);
  ok &= Write(store, settings::kLineCount, lineCount_->isChecked() ? 1 : 0, file);
  ok &= Write(store, settings::kCenterLine, centerLine_->isChecked() ? 1 : 0, file);
  ok &= Write(store, settings::kKeepTabs, keepTabs_, file);
  ok &= Write(store, settings::kOutlining, outlining_->isChecked() ? 1 : 0, file);
  // The size text goes through LeadingInt, so "4 spaces" saves 4 and an empty field saves 0.
  ok &= Write(store, settings::kTabSize, LeadingInt(tabSize_->text()), file);
  ok &= Write(store, settings::kIndentSize, LeadingInt(indentSize_->text()), file);
  return ok;
}

void CSubProfile1Dlg::SetDefaults() {
  selectionMargin_->setChecked(true);
  qlParser_->setChecked(true);
  outlining_->setChecked(true);
  lineCount_->setChecked(false);
  highlight_->setChecked(false);
  // Goes through SetKeepTabs so keepTabs_ and both radio buttons agree.
  SetKeepTabs(1);
  ShowSizes(4, 4);
}

void CSubProfile1Dlg::LoadSettings(const QString& file) {
  const CProfileStore store;
  selectionMargin_->setChecked(store.Get(settings::kSelectionMargin, file) != 0);
  qlParser_->setChecked(store.Get(settings::kQlParser, file) != 0);
  lineCount_->setChecked(store.Get(settings::kLineCount, file) != 0);
  highlight_->setChecked(store.Get(settings::kHighlightCurrentLine, file) != 0);
  outlining_->setChecked(store.Get(settings::kOutlining, file) != 0);
  SetKeepTabs(store.Get(settings::kKeepTabs, file));
  ShowSizes(store.Get(settings::kTabSize, file), store.Get(settings::kIndentSize, file));
}

}  // namespace studio
