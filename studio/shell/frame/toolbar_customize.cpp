/*
 * Lets the user choose which commands each toolbar of the main frame shows and in what order, and
 * add up to kUserBarCount user toolbars, all kept in the profile store. ToolbarCustomizer works on
 * the frame's QToolBars directly: a bar is known by its object name, the number of its control id,
 * and a button by its action's object name, a command number, with 0 for a separator.
 * CCustomizeDlg mirrors one bar at a time in a checkable list and writes each edit straight back
 * through SetButtons, so the frame changes while the dialog is open; Save runs when the dialog
 * finishes. InstallToolbarCustomize wires the command and calls Restore once at start-up.
 */
#include "frame/toolbar_customize.h"

#include <QAction>
#include <algorithm>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

#include "common/string_table.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "settings/profile_store.h"

namespace studio {

using namespace commands;

namespace {

// Keys in the profile store, all in this section: each bar's buttons go under "Buttons <id>", a
// user bar's title under "Title <id>", and the list of user bar ids under kUserBarsValue.
constexpr char kSection[] = "Customize";
constexpr char kUserBarsValue[] = "User Toolbars";
// Every bar ends in this command's action, so it is never listed as a customisable button and
// never stored.
constexpr int kCustomizeCommand = kCustomize;
// String table entry read for the customize command's menu text.
constexpr unsigned kCustomizeText = 125;

QString ButtonsValue(int id) { return QStringLiteral("Buttons %1").arg(id); }
QString TitleValue(int id) { return QStringLiteral("Title %1").arg(id); }

// Comma-joined ids, e.g. {5, 0, 7} becomes "5,0,7"; Split reads it back.
QString Joined(const std::vector<int>& ids) {
  QStringList parts;
  for (int id : ids) parts << QString::number(id);
  return parts.join(u',');
}

// Parts that are empty or not a number are dropped, and spaces around a part are allowed: "3,
// x,,0" gives {3, 0}.
std::vector<int> Split(const QString& text) {
  std::vector<int> ids;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = part.trimmed().toInt(&ok);
    if (ok) ids.push_back(id);
  }
  return ids;
}

// A bar whose object name is not a number reads as 0 and so never counts as a user bar.
bool IsUserBar(const QToolBar* bar) {
  const int id = bar->objectName().toInt();
  return id >= ToolbarCustomizer::kFirstUserBarId &&
         id < ToolbarCustomizer::kFirstUserBarId + ToolbarCustomizer::kUserBarCount;
}

// The text before the tab, without mnemonic marks: "&Open\tCtrl+O" gives "Open". Empty when the
// frame has no action for the id.
QString ButtonText(CMainFrame& frame, int id) {
  QAction* a = frame.Command(id);
  return a ? a->text().section(u'\t', 0, 0).remove(u'&') : QString();
}

}  // namespace

ToolbarCustomizer::ToolbarCustomizer(CMainFrame& frame) : frame_(frame) {}

// Built-in bars in the command table's order, then the user bars present, by ascending id; the
// dialog looks bars up by their row in this list.
QList<QToolBar*> ToolbarCustomizer::ToolBars() const {
  QList<QToolBar*> bars;
  for (const ToolBarSpec& spec : commands::ToolBars()) bars << frame_.ToolBar(spec.controlId);
  for (int id = kFirstUserBarId; id < kFirstUserBarId + kUserBarCount; ++id)
    if (auto* bar = frame_.findChild<QToolBar*>(QString::number(id), Qt::FindDirectChildrenOnly)) bars << bar;
  return bars;
}

// Reads the bar back from its actions; the trailing customize button is left out, so Content and
// SetButtons round-trip.
ToolbarContent ToolbarCustomizer::Content(QToolBar* bar) const {
  ToolbarContent content{bar->objectName().toInt(), bar->windowTitle(), {}};
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) content.buttons.push_back(0);
    else if (const int id = a->objectName().toInt(); id != kCustomizeCommand) content.buttons.push_back(id);
  }
  return content;
}

// Found by the bar's control id in the command table; a user bar has no entry there and gets an
// empty list.
std::vector<int> ToolbarCustomizer::DefaultButtons(const QToolBar* bar) const {
  const int id = bar->objectName().toInt();
  for (const ToolBarSpec& spec : commands::ToolBars())
    if (spec.controlId == id) return spec.buttons;
  return {};
}

// Clearing first makes each call a full replacement. Ids without an action in the frame are
// skipped, as is the customize command if listed; it is appended once at the end in any case.
void ToolbarCustomizer::SetButtons(QToolBar* bar, const std::vector<int>& buttons) {
  bar->clear();
  for (int id : buttons) {
    if (id == 0) bar->addSeparator();
    else if (QAction* a = frame_.Command(id); a && id != kCustomizeCommand) bar->addAction(a);
  }
  bar->addAction(frame_.Command(kCustomizeCommand));
}

// Takes the lowest id in the user range not held by a direct child toolbar, so a deleted bar's id
// is used again; the new bar holds only the customize button.
QToolBar* ToolbarCustomizer::AddUserToolBar(const QString& title) {
  for (int id = kFirstUserBarId; id < kFirstUserBarId + kUserBarCount; ++id) {
    if (frame_.findChild<QToolBar*>(QString::number(id), Qt::FindDirectChildrenOnly)) continue;
    auto* bar = new QToolBar(title, &frame_);
    bar->setObjectName(QString::number(id));
    bar->setIconSize(QSize(16, 16));
    SetButtons(bar, {});
    frame_.addToolBar(Qt::TopToolBarArea, bar);
    return bar;
  }
  return nullptr;
}

// Built-in bars are left alone; a user bar is taken out of the frame and destroyed, so the
// caller's pointer dangles afterwards.
void ToolbarCustomizer::RemoveUserToolBar(QToolBar* bar) {
  if (!IsUserBar(bar)) return;
  frame_.removeToolBar(bar);
  delete bar;
}

// Writes the buttons of every bar, built-in ones too, and rewrites the user bar list from the bars
// present, so a deleted user bar drops out of the list while its old entries remain in the store.
void ToolbarCustomizer::Save() const {
  const CProfileStore store;
  const QString section = QString::fromUtf8(kSection);
  QStringList users;
  for (QToolBar* bar : ToolBars()) {
    const ToolbarContent c = Content(bar);
    store.WriteString(section, ButtonsValue(c.controlId), Joined(c.buttons));
    if (IsUserBar(bar)) {
      users << QString::number(c.controlId);
      store.WriteString(section, TitleValue(c.controlId), c.title);
    }
  }
  store.WriteString(section, QString::fromUtf8(kUserBarsValue), users.join(u','));
}

// User bars are created first, from the stored list and titles, so the second loop finds them in
// ToolBars() and fills them as well. Ids outside the user range are ignored. A bar with no stored
// buttons value gets the "-" default and keeps its current content, which for a freshly made user
// bar is empty.
void ToolbarCustomizer::Restore() {
  const CProfileStore store;
  const QString section = QString::fromUtf8(kSection);
  for (int id : Split(store.GetString(section, QString::fromUtf8(kUserBarsValue)))) {
    if (id < kFirstUserBarId || id >= kFirstUserBarId + kUserBarCount) continue;
    auto* bar = new QToolBar(store.GetString(section, TitleValue(id)), &frame_);
    bar->setObjectName(QString::number(id));
    bar->setIconSize(QSize(16, 16));
    frame_.addToolBar(Qt::TopToolBarArea, bar);
  }
  for (QToolBar* bar : ToolBars()) {
    const QString saved = store.GetString(section, ButtonsValue(bar->objectName().toInt()), QStringLiteral("-"));
    SetButtons(bar, saved == QLatin1String("-") ? Content(bar).buttons : Split(saved));
  }
}

// Builds both lists, fills the bar list in ToolBars() order and shows the first bar's buttons.
CCustomizeDlg::CCustomizeDlg(ToolbarCustomizer& customizer, QWidget* parent)
    : QDialog(parent), customizer_(customizer), bars_(new QListWidget(this)), buttons_(new QListWidget(this)) {
  setObjectName(QString::number(kCustomizeCommand));
  setWindowTitle(QStringLiteral("Customize"));
  bars_->setObjectName(QStringLiteral("toolbars"));
  buttons_->setObjectName(QStringLiteral("buttons"));
  auto* name = new QLineEdit(this);
  name->setObjectName(QStringLiteral("name"));
  name->setPlaceholderText(QStringLiteral("Toolbar name"));
  auto* add = new QPushButton(QStringLiteral("&New Toolbar"), this);
  auto* remove = new QPushButton(QStringLiteral("&Delete"), this);
  auto* up = new QPushButton(QStringLiteral("Move &Up"), this);
  auto* down = new QPushButton(QStringLiteral("Move D&own"), this);
  auto* reset = new QPushButton(QStringLiteral("&Reset"), this);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Return closes the dialog wherever the focus stands: no command button may take it.
  for (QPushButton* button : {add, remove, up, down, reset}) button->setAutoDefault(false);
  close->button(QDialogButtonBox::Close)->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Toolbars:"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Buttons (checked ones are shown):"), this), 0, 2);
  grid->addWidget(bars_, 1, 0, 1, 2);
  grid->addWidget(buttons_, 1, 2, 1, 2);
  grid->addWidget(name, 2, 0, 1, 2);
  grid->addWidget(add, 3, 0);
  grid->addWidget(remove, 3, 1);
  grid->addWidget(up, 2, 2);
  grid->addWidget(down, 2, 3);
  grid->addWidget(reset, 3, 2);
  grid->addWidget(close, 4, 0, 1, 4);

  for (QToolBar* bar : customizer_.ToolBars()) bars_->addItem(bar->windowTitle());
  connect(bars_, &QListWidget::currentRowChanged, this, [this] { FillButtons(); });
  // Runs on any item change, also on the code's own setCheckState calls, hence the filling_ guard.
  // Example: A and B checked, C and D not; checking D gives A, B, D, C, and unchecking B then
  // gives A, D, B, C, just below the checked block. The moves happen with filling_ set so they do
  // not re-enter; ApplyButtons then writes the checked order to the bar.
  connect(buttons_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_) return;
    // The checked entries stand on top in the bar's order: a newly checked one joins them at the end.
    filling_ = true;
    buttons_->takeItem(buttons_->row(item));
    int end = 0;
    while (end < buttons_->count() && buttons_->item(end)->checkState() == Qt::Checked) ++end;
    buttons_->insertItem(end, item);
    buttons_->setCurrentItem(item);
    filling_ = false;
    ApplyButtons();
  });
  connect(add, &QPushButton::clicked, this, [this, name] {
    NewToolBar(name->text());
    name->clear();
  });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteToolBar(); });
  connect(up, &QPushButton::clicked, this, [this] { MoveButton(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveButton(1); });
  connect(reset, &QPushButton::clicked, this, [this] { ResetBar(); });
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // However the dialog closes, the bars as they stand are stored; every edit was already applied
  // to the frame.
  connect(this, &QDialog::finished, this, [this] { customizer_.Save(); });
  SelectBar(0);
  resize(560, 420);
}

// FillButtons is called even when the row does not change, the case where currentRowChanged does
// not fire.
void CCustomizeDlg::SelectBar(int row) {
  bars_->setCurrentRow(row);
  FillButtons();
}

// The bar's buttons in their order, checked, then every other command, unchecked.
void CCustomizeDlg::FillButtons() {
  // Stays set while items are created, so the itemChanged caused by setCheckState does not rewrite
  // the bar.
  filling_ = true;
  buttons_->clear();
  QToolBar* bar = customizer_.ToolBars().value(bars_->currentRow());
  if (bar) {
    auto add = [this](int id, bool on) {
      auto* item = new QListWidgetItem(id ? ButtonText(customizer_.Frame(), id)
                                          : QStringLiteral("--- separator ---"),
                                       buttons_);
      item->setData(Qt::UserRole, id);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    // Shown ids keep the bar's order; the extra unchecked row with id 0 lets one more separator be
    // checked in.
    std::vector<int> shown = customizer_.Content(bar).buttons;
    for (int id : shown) add(id, true);
    add(0, false);  // a further separator to place
    // Every command of the frame, so that a button taken off can always be put back.
    for (int id : commands::FrameCommands()) {
      // Placeholders of lists that the menus fill in, the tab menu's Cancel and
      // the customize button itself (every bar ends in it) are no buttons to place.
      if (id == kExampleBasic || id == kExampleModule || id == kRecentFile || id == kCancelTabMenu ||
          id == kCustomizeCommand)
        continue;
      // A command already on the bar appears once, as its checked row.
      if (std::find(shown.begin(), shown.end(), id) == shown.end()) add(id, false);
    }
  }
  filling_ = false;
}

// Only checked rows count, top to bottom; with none checked the bar keeps just the customize
// button.
void CCustomizeDlg::ApplyButtons() {
  if (filling_) return;
  QToolBar* bar = customizer_.ToolBars().value(bars_->currentRow());
  if (!bar) return;
  std::vector<int> ids;
  for (int i = 0; i < buttons_->count(); ++i)
    if (buttons_->item(i)->checkState() == Qt::Checked) ids.push_back(buttons_->item(i)->data(Qt::UserRole).toInt());
  customizer_.SetButtons(bar, ids);
}

// The list is rebuilt afterwards because the bar's content changed under it.
void CCustomizeDlg::ResetBar() {
  QToolBar* bar = customizer_.ToolBars().value(bars_->currentRow());
  if (!bar) return;
  customizer_.SetButtons(bar, customizer_.DefaultButtons(bar));
  FillButtons();
}

// A blank title gets a numbered default name. Nothing happens when every user id is taken.
void CCustomizeDlg::NewToolBar(const QString& title) {
  const QString name = title.trimmed().isEmpty()
                           ? QStringLiteral("Custom %1").arg(customizer_.ToolBars().size() - 3)
                           : title.trimmed();
  QToolBar* bar = customizer_.AddUserToolBar(name);
  if (!bar) return;
  bars_->addItem(name);
  SelectBar(bars_->count() - 1);
}

// Only user bars can be deleted; the list row goes with the bar and the selection returns to the
// first bar.
void CCustomizeDlg::DeleteToolBar() {
  const int row = bars_->currentRow();
  QToolBar* bar = customizer_.ToolBars().value(row);
  if (!bar || !IsUserBar(bar)) return;
  customizer_.RemoveUserToolBar(bar);
  delete bars_->takeItem(row);
  SelectBar(0);
}

// Moves the selected row one place; no selection or a move past either end does nothing. Checked
// and unchecked rows may pass each other, but only the order of the checked rows reaches the bar.
void CCustomizeDlg::MoveButton(int step) {
  const int row = buttons_->currentRow();
  const int to = row + step;
  if (row < 0 || to < 0 || to >= buttons_->count()) return;
  filling_ = true;
  QListWidgetItem* item = buttons_->takeItem(row);
  buttons_->insertItem(to, item);
  buttons_->setCurrentRow(to);
  filling_ = false;
  ApplyButtons();
}

// Without the customize action no handler is set and Restore does not run.
void InstallToolbarCustomize(CMainFrame& frame) {
  auto* customizer = new ToolbarCustomizer(frame);
  QAction* customize = frame.Command(kCustomizeCommand);
  if (!customize) return;
  customize->setText(LoadString(kCustomizeText));
  customize->setToolTip(customize->text().remove(u'.'));
  // Each use opens the dialog modally; it saves when it closes.
  frame.SetCommandHandler(kCustomizeCommand, [&frame, customizer] {
    CCustomizeDlg dialog(*customizer, &frame);
    dialog.exec();
  });
  // Runs after the handler is set; every restored bar ends in this same action.
  customizer->Restore();
  // Lives as long as the frame.
  QObject::connect(&frame, &QObject::destroyed, [customizer] { delete customizer; });
}

}  // namespace studio
