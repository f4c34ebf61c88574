/*
 * Edits the option choices of one chip in a dialog. Each choice changes the model at once: the
 * list on the left picks a display entry, and the right side shows one of the stacked pages for
 * it, which are the pin grid for io items, a selection list, a frequency edit, a voltage edit, or
 * an empty page. Each choice is written into the model's option bytes with WriteCode, and
 * InitSelections then recomputes the dependent selections before the page is refilled from the
 * model. Typed frequency and voltage values are applied when their edit loses focus, when another
 * entry is picked, or on OK. accept stores the selections and writes the option file, and ends the
 * dialog as Accepted even when that write fails, after reporting it.
 */
#include "optiondialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <limits>

#include "checks.h"
#include "optionfile.h"
#include "platform/text.h"
#include "printreport.h"
#include "texts.h"

namespace trellis {
namespace {

// Marks a grid column that holds no pin option in gridOptions_.
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Only these two kinds are shown on the pin grid; every other body option goes to the list page.
bool IsIo(int kind) { return kind == options::kIoItem || kind == options::kIo2Item; }

// The bit of grid column `bit` in a pin option's mask. An io2 item owns the same bit in both
// bytes, so column 2 gives 0004H for an io item and 0404H for an io2 item.
std::uint16_t PinMask(int kind, int bit) {
  return static_cast<std::uint16_t>((kind == options::kIo2Item ? 0x0101u : 0x0001u) << bit);
}

// Sets the number as the object name and hands the same pointer back, so it can wrap a
// new-expression.
template <typename T>
T* Named(T* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace

QString Thousandths(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return QStringLiteral("%1.%2").arg(v / 1000).arg(v % 1000, 3, 10, QLatin1Char('0'));
}

// RunMicFig hands the same caption to its host, so message boxes shown before and during the
// dialog carry the dialog's title.
QString MicFigCaption(const std::string& body, const std::string& optionPath) {
  return Q(options::FormatText(options::Text(options::kTxtCaption), {body, optionPath}));
}

// Every page is built before the entries are listed, because selecting the first row runs
// SelectEntry, which fills and shows those pages.
OptionDialog::OptionDialog(options::OptionModel& model, const std::string& body, const std::string& optionPath)
    : model_(model), optionPath_(optionPath) {
  setFont(QFont(QStringLiteral("Arial"), 10));
  setWindowTitle(MicFigCaption(body, optionPath));
  // The configuration's time is read as seconds since the epoch; only its year, month and day
  // reach the version line.
  const QDateTime when = QDateTime::fromSecsSinceEpoch(model.configTime);
  const std::string major = std::to_string(model.cfgMajor), minor = std::to_string(model.cfgMinor);
  const std::string year = std::to_string(when.date().year()), month = std::to_string(when.date().month()),
                    day = std::to_string(when.date().day());
  std::string version;
  // Kind 4 uses the release line, which has no kind word. Kinds 1 to 3 pick one of three
  // consecutive texts starting at kTxtEngineering (kind 2 gives kTxtEngineering + 1), and any
  // other kind leaves the word empty.
  if (model.releaseKind == 4) {
    version = options::FormatText(options::Text(options::kTxtVersionLineRelease), {major, minor, year, month, day});
  } else {
    const std::string kind = model.releaseKind >= 1 && model.releaseKind <= 3
                                 ? options::Text(options::kTxtEngineering + model.releaseKind - 1)
                                 : std::string();
    version = options::FormatText(options::Text(options::kTxtVersionLine), {major, minor, kind, year, month, day});
  }
  auto* versionLine = Named(new QLabel(Q(version)), 6000);
  entries_ = Named(new QListWidget, 6043);
  name_ = Named(new QLabel, 6003);
  description_ = Named(new QLabel, 6001);
  description_->setWordWrap(true);
  pages_ = new QStackedWidget;
  pages_->setObjectName(QStringLiteral("6044"));
  BuildGridPage();
  BuildListPage();
  BuildFrequencyPage();
  BuildVoltagePage();
  pages_->addWidget(new QWidget);  // nothing shown
  auto* ok = Named(new QPushButton(QStringLiteral("&OK")), 1);
  auto* cancel = Named(new QPushButton(QStringLiteral("&Cancel")), 2);
  // As the default button, OK takes Return and Enter from QDialog. The connection reaches the
  // overridden accept, because the slot is virtual.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(name_);
  right->addWidget(pages_, 1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(entries_, 2);
  middle->addLayout(right, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* all = new QVBoxLayout(this);
  all->addWidget(versionLine);
  all->addLayout(middle, 1);
  all->addWidget(description_);
  all->addLayout(buttons);
  resize(720, 380);

  // Rows follow model_.display one to one, so a row number is a display index. SelectEntry is
  // connected only after the rows exist, and with an empty display no entry is ever chosen.
  for (const options::DisplayEntry& e : model_.display) entries_->addItem(Q(e.name));
  connect(entries_, &QListWidget::currentRowChanged, this, &OptionDialog::SelectEntry);
  ShowPage(kNoPage);
  if (!model_.display.empty()) entries_->setCurrentRow(0);
}

// A fixed warning text takes precedence over the per-socket table. Otherwise the table entry for
// the model's socket filter is shown if there is one; with neither, nothing appears.
void OptionDialog::ShowWarning() {
  if (!model_.warningText.empty()) {
    options::ShowMessage(model_.warningText);
    return;
  }
  const auto it = model_.warningTable.find(static_cast<std::uint32_t>(model_.socketFilter));
  if (it != model_.warningTable.end()) options::ShowMessage(it->second);
}

// Grid column 8 - c puts option column 0 at the right, beside the All buttons in grid column 9,
// while the row labels sit in grid column 0. Each option column is its own exclusive button group
// whose ids are the row numbers, so idClicked passes GridClicked the row, with the column
// captured.
void OptionDialog::BuildGridPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("page6001"));
  auto* grid = new QGridLayout(page);
  auto* bit = new QLabel(QStringLiteral("BIT"));
  bit->hide();
  grid->addWidget(bit, 0, 0);
  for (int c = 0; c < 8; ++c) {
    // Column 0 is the rightmost.
    const int x = 8 - c;
    headers_[c] = Named(new QLabel, 6049 + (7 - c));
    headers_[c]->setAlignment(Qt::AlignCenter);
    grid->addWidget(headers_[c], 0, x);
    columns_[c] = new QButtonGroup(this);
    for (int r = 0; r < 4; ++r) {
      cells_[c][r] = Named(new QRadioButton, 6007 + 8 * r + c);
      columns_[c]->addButton(cells_[c][r], r);
      grid->addWidget(cells_[c][r], r + 1, x, Qt::AlignCenter);
    }
    connect(columns_[c], &QButtonGroup::idClicked, this, [this, c](int r) { GridClicked(c, r); });
  }
  for (int r = 0; r < 4; ++r) {
    rowLabels_[r] = Named(new QLabel, 6039 + r);
    rowButtons_[r] = Named(new QPushButton, 6045 + r);
    grid->addWidget(rowLabels_[r], r + 1, 0);
    grid->addWidget(rowButtons_[r], r + 1, 9);
    connect(rowButtons_[r], &QPushButton::clicked, this, [this, r] { RowButton(r); });
  }
  // The row below the four radio rows takes the spare height, so the grid stays at the top.
  grid->setRowStretch(5, 1);
  pages_->addWidget(page);
}

void OptionDialog::BuildListPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("page6002"));
  auto* box = new QVBoxLayout(page);
  list_ = Named(new QListWidget, 6002);
  listInternal_ = Named(new QCheckBox(QStringLiteral("Internal")), 6031);
  box->addWidget(list_, 1);
  box->addWidget(listInternal_);
  // filling_ keeps FillList's own clear and setCurrentRow from being taken as a user's choice. The
  // -1 that clearing produces is ignored as well.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int line) {
    if (!filling_ && line >= 0) ListLineChosen(line);
  });
  connect(listInternal_, &QCheckBox::clicked, this, &OptionDialog::InternalClicked);
  pages_->addWidget(page);
}

void OptionDialog::BuildFrequencyPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("page6003"));
  auto* box = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  frequency_ = Named(new QLineEdit, 6004);
  row->addWidget(frequency_);
  row->addWidget(new QLabel(QStringLiteral("KHz")));
  box->addLayout(row);
  // This box and the list page's box have the same number and the same slot; InternalClicked tells
  // them apart by the current page.
  frequencyInternal_ = Named(new QCheckBox(QStringLiteral("Internal (Use ICE on-board crystal)")), 6031);
  box->addWidget(frequencyInternal_);
  box->addWidget(new QLabel(QStringLiteral("(for setting the ICE emulation)")));
  box->addStretch();
  // Focus leaving the edit applies the typed frequency through eventFilter.
  frequency_->installEventFilter(this);
  connect(frequencyInternal_, &QCheckBox::clicked, this, &OptionDialog::InternalClicked);
  pages_->addWidget(page);
}

void OptionDialog::BuildVoltagePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("page6004"));
  auto* box = new QVBoxLayout(page);
  auto* row = new QHBoxLayout;
  voltage_ = Named(new QLineEdit, 6030);
  row->addWidget(voltage_);
  row->addWidget(new QLabel(QStringLiteral("V")));
  box->addLayout(row);
  box->addWidget(new QLabel(QStringLiteral("(for choosing the SysFreq range)")));
  box->addStretch();
  voltage_->installEventFilter(this);
  pages_->addWidget(page);
}

// The Page value is used directly as the stack index, so the pages must be added in the order the
// Page values name them.
void OptionDialog::ShowPage(Page page) { pages_->setCurrentIndex(page); }

// entry_ indexes model_.display. The entry's misc flag says whether its index points into
// miscItems or bodyOptions. Only one of CurrentMisc and CurrentBody gives an item, and both give
// null while entry_ is negative.
options::MiscItem* OptionDialog::CurrentMisc() {
  if (entry_ < 0) return nullptr;
  const options::DisplayEntry& e = model_.display[static_cast<std::size_t>(entry_)];
  return e.misc ? &model_.miscItems[e.index] : nullptr;
}

options::BodyOption* OptionDialog::CurrentBody() {
  if (entry_ < 0) return nullptr;
  const options::DisplayEntry& e = model_.display[static_cast<std::size_t>(entry_)];
  return e.misc ? nullptr : &model_.bodyOptions[e.index];
}

// The typed value is applied before entry_ moves, because ApplyFrequency and ApplyVoltage find
// their item through entry_. Their refusal of an out-of-range value does not stop the switch.
void OptionDialog::SelectEntry(int row) {
  // Leaving an edit page applies what was typed.
  if (pages_->currentIndex() == kFrequencyPage) ApplyFrequency();
  if (pages_->currentIndex() == kVoltagePage) ApplyVoltage();
  entry_ = row;
  if (row < 0) return;
  const options::DisplayEntry& e = model_.display[static_cast<std::size_t>(row)];
  name_->setText(Q(e.name));
  description_->setText(Q(e.description));
  if (options::MiscItem* item = CurrentMisc()) {
    // Only SysFreq and SysVolt, matched without regard to case, have edit pages; other type-in
    // items get the empty page. For SysFreq, the edit is enabled only while Internal is checked,
    // which means the clock is not external.
    if (item->mode == options::kTypeInMode) {
      const bool freq = plat::EqualsNoCase(item->name, "SysFreq");
      const bool volt = plat::EqualsNoCase(item->name, "SysVolt");
      if (freq) {
        frequency_->setText(Thousandths(item->value));
        frequencyInternal_->setChecked(model_.clockMode != options::kClockExternal);
        frequency_->setEnabled(frequencyInternal_->isChecked());
        ShowPage(kFrequencyPage);
      } else if (volt) {
        voltage_->setText(Thousandths(item->value));
        ShowPage(kVoltagePage);
      } else {
        ShowPage(kNoPage);
      }
      return;
    }
    FillList();
    ShowPage(kListPage);
    return;
  }
  options::BodyOption* option = CurrentBody();
  // CurrentBody cannot be null here, because the entry is not a misc one.
  if (IsIo(option->kind)) {
    FillGrid();
    ShowPage(kGridPage);
    return;
  }
  // On entry, the chosen selection's value is written back into the option bytes, so the bytes
  // match the shown choice before any click.
  FillList();
  ShowPage(kListPage);
  // The line of the selected selection becomes the choice and goes into the option bytes.
  if (const options::OptionSelection* s = options::SelectedSelection(*option))
    model_.WriteCode(option->offset, option->mask, s->value);
}

void OptionDialog::FillList() {
  filling_ = true;
  list_->clear();
  listSelections_.clear();
  int current = -1;
  if (options::MiscItem* item = CurrentMisc()) {
    for (std::size_t i = 0; i < item->selections.size(); ++i) {
      if (!item->selections[i].enabled) continue;
      if (static_cast<std::int32_t>(i) == item->selected) current = list_->count();
      list_->addItem(Q(item->selections[i].description));
      listSelections_.push_back(i);
    }
    // The Internal box shows only for a SysFreq list and reflects whether the clock is external.
    listInternal_->setVisible(plat::EqualsNoCase(item->name, "SysFreq"));
    listInternal_->setChecked(model_.clockMode != options::kClockExternal);
  } else if (options::BodyOption* option = CurrentBody()) {
    const options::OptionSelection* chosen = options::SelectedSelection(*option);
    for (std::size_t i = 0; i < option->selections.size(); ++i) {
      if (!option->selections[i].enabled) continue;
      if (&option->selections[i] == chosen) current = list_->count();
      list_->addItem(Q(option->selections[i].description));
      listSelections_.push_back(i);
    }
    listInternal_->hide();
  }
  list_->setCurrentRow(current);
  filling_ = false;
}

// A line outside the map is reported as an internal error. A misc item stores the raw selection
// index. A body option stores the position that PositionOf gives, and its value goes into the
// option bytes at once. For a SysFreq body option under a non-external clock, the chosen
// description is read as a decimal and a clock is fitted to it.
void OptionDialog::ListLineChosen(int line) {
  if (line < 0 || static_cast<std::size_t>(line) >= listSelections_.size()) {
    options::ReportResult(options::kErrInternal);
    return;
  }
  const std::size_t index = listSelections_[static_cast<std::size_t>(line)];
  if (options::MiscItem* item = CurrentMisc()) {
    item->selected = static_cast<std::int32_t>(index);
  } else if (options::BodyOption* option = CurrentBody()) {
    option->selected = options::PositionOf(*option, index);
    model_.WriteCode(option->offset, option->mask, option->selections[index].value);
    if (plat::EqualsNoCase(option->name, "SysFreq") && model_.clockMode != options::kClockExternal) {
      if (const auto fit = options::FitClock(
              static_cast<std::uint32_t>(options::DecimalValue(option->selections[index].description))))
        StoreFit(*fit);
    }
  }
  Reinit();
}

// InitSelections can move or disable selections, so each non-internal option's choice is noted by
// description first and found again afterwards. An option whose description is gone, or whose
// PositionOf is negative, falls back to position 0. Internal items keep whatever InitSelections
// gave them. StoreSelections then takes the restored choices, and the current page is refilled.
void OptionDialog::Reinit() {
  // Choices keep their description where the dependencies moved them.
  struct Noted {
    std::size_t option;
    std::string description;
  };
  std::vector<Noted> noted;
  for (std::size_t i = 0; i < model_.bodyOptions.size(); ++i) {
    const options::BodyOption& o = model_.bodyOptions[i];
    if (o.kind == options::kInternalItem) continue;
    if (const options::OptionSelection* s = options::SelectedSelection(o)) noted.push_back({i, s->description});
  }
  options::InitSelections(model_, false);
  for (const Noted& n : noted) {
    options::BodyOption& o = model_.bodyOptions[n.option];
    std::int32_t position = 0;
    for (std::size_t i = 0; i < o.selections.size(); ++i) {
      if (o.selections[i].description == n.description) {
        position = std::max(options::PositionOf(o, i), 0);
        break;
      }
    }
    o.selected = position;
  }
  options::StoreSelections(model_);
  if (pages_->currentIndex() == kListPage) FillList();
  if (pages_->currentIndex() == kGridPage) FillGrid();
}

// The grid shows the current option and the body options that follow it with the same pinTemplate.
// A column takes the next such option only if that option's mask has the column's bit. Otherwise
// the column stays empty, and the same option is tried in the next column. Headers count options,
// not columns: with pinStart 8 and masks on bits 0 and 2, column 0 shows 8, column 1 is blank and
// column 2 shows 9.
void OptionDialog::FillGrid() {
  options::BodyOption* first = CurrentBody();
  const std::size_t start = static_cast<std::size_t>(first - model_.bodyOptions.data());
  std::size_t next = start;
  for (int c = 0; c < 8; ++c) {
    gridOptions_[c] = kNone;
    const bool has = next < model_.bodyOptions.size() &&
                     model_.bodyOptions[next].pinTemplate == first->pinTemplate &&
                     (model_.bodyOptions[next].mask & PinMask(first->kind, c)) != 0;
    headers_[c]->setText(has ? QString::number(first->pinStart + static_cast<int>(next - start)) : QString());
    for (int r = 0; r < 4; ++r) cells_[c][r]->setVisible(false);
    if (!has) continue;
    gridOptions_[c] = next;
    const options::BodyOption& pin = model_.bodyOptions[next];
    // An exclusive group cannot uncheck its checked button, so exclusivity is off while checks are
    // set. A selected row outside 0 to 3 therefore leaves the column with none checked.
    columns_[c]->setExclusive(false);
    for (int r = 0; r < 4; ++r) {
      const bool present = static_cast<std::size_t>(r) < pin.selections.size();
      cells_[c][r]->setVisible(present);
      if (!present) continue;
      cells_[c][r]->setChecked(r == pin.selected);
      cells_[c][r]->setEnabled(pin.selections[static_cast<std::size_t>(r)].enabled);
    }
    columns_[c]->setExclusive(true);
    ++next;
  }
  // The row labels and All buttons come from the first option's selections only; kTxtAll formats
  // each description into its button's text.
  for (int r = 0; r < 4; ++r) {
    const bool present = static_cast<std::size_t>(r) < first->selections.size();
    rowLabels_[r]->setVisible(present);
    rowButtons_[r]->setVisible(present);
    if (!present) continue;
    const std::string& text = first->selections[static_cast<std::size_t>(r)].description;
    rowLabels_[r]->setText(Q(text));
    rowButtons_[r]->setText(Q(options::FormatText(options::Text(options::kTxtAll), {text})));
  }
}

// Empty columns and rows beyond the pin's selections are ignored. Otherwise the row becomes the
// selected position and its value goes straight into the option bytes. Refilling after
// InitSelections shows the recomputed enabled states in every column.
void OptionDialog::GridClicked(int column, int row) {
  if (gridOptions_[column] == kNone) return;
  options::BodyOption& pin = model_.bodyOptions[gridOptions_[column]];
  if (static_cast<std::size_t>(row) >= pin.selections.size()) return;
  pin.selected = row;
  model_.WriteCode(pin.offset, pin.mask, pin.selections[static_cast<std::size_t>(row)].value);
  options::InitSelections(model_, false);
  FillGrid();
}

// Applies the row to every shown pin that has that row enabled; the others keep their choice.
// InitSelections runs once, after all the writes.
void OptionDialog::RowButton(int row) {
  for (int c = 0; c < 8; ++c) {
    if (gridOptions_[c] == kNone) continue;
    options::BodyOption& pin = model_.bodyOptions[gridOptions_[c]];
    if (static_cast<std::size_t>(row) >= pin.selections.size() ||
        !pin.selections[static_cast<std::size_t>(row)].enabled)
      continue;
    pin.selected = row;
    model_.WriteCode(pin.offset, pin.mask, pin.selections[static_cast<std::size_t>(row)].value);
  }
  options::InitSelections(model_, false);
  FillGrid();
}

void OptionDialog::StoreFit(const options::ClockFit& fit) {
  model_.clockDivisor = fit.divisor;
  model_.crystalSelect = fit.crystalSelect;
  model_.clockMode = fit.clockMode;
}

// Falls back to the given value unchanged when ClockForRange finds no clock inside the range.
std::uint32_t OptionDialog::NearestInRange(std::uint32_t value, const options::MiscSelection& range) const {
  const auto fit = options::ClockForRange(value, static_cast<std::uint32_t>(range.minimum),
                                         static_cast<std::uint32_t>(range.maximum));
  return fit ? fit->frequency : value;
}

// Unchecking switches to the external clock and disables the edit. Checking enables the edit on
// the frequency page, but fits a clock only if the clock was external. There, a zero frequency
// starts from the range minimum, and a value the clock cannot reach exactly is replaced and
// announced. If no fit exists, the clock stays external.
void OptionDialog::InternalClicked(bool checked) {
  options::MiscItem* item = CurrentMisc();
  if (!item) return;
  if (!checked) {
    if (model_.clockMode != options::kClockExternal) model_.clockMode = options::kClockExternal;
    options::InitSelections(model_, false);
    frequency_->setEnabled(false);
    return;
  }
  if (pages_->currentIndex() == kFrequencyPage) frequency_->setEnabled(true);
  if (model_.clockMode != options::kClockExternal) return;
  const options::MiscSelection* range =
      item->selected >= 0 && static_cast<std::size_t>(item->selected) < item->selections.size()
          ? &item->selections[static_cast<std::size_t>(item->selected)]
          : nullptr;
  // A frequency of 0 under a range with minimum 4000 becomes 4000 before fitting.
  if (pages_->currentIndex() == kFrequencyPage && item->value == 0 && range) item->value = range->minimum;
  const auto fit = options::FitClock(static_cast<std::uint32_t>(item->value));
  if (!fit) return;
  if (pages_->currentIndex() == kFrequencyPage && fit->frequency != static_cast<std::uint32_t>(item->value)) {
    std::uint32_t value = fit->frequency;
    // When the achieved frequency falls outside the range, the nearest in-range clock for the
    // original value is taken instead.
    if (range && (value < static_cast<std::uint32_t>(range->minimum) || value > static_cast<std::uint32_t>(range->maximum)))
      value = NearestInRange(static_cast<std::uint32_t>(item->value), *range);
    item->value = static_cast<std::int32_t>(value);
    frequency_->setText(Thousandths(item->value));
    options::ShowMessage(
        options::FormatText(options::Text(options::kTxtApproxFrequency), {Thousandths(item->value).toStdString()}));
  }
  if (const auto stored = options::FitClock(static_cast<std::uint32_t>(item->value))) StoreFit(*stored);
  options::InitSelections(model_, false);
}

// Returns true with nothing done unless the current entry is the SysFreq type-in item. The value
// counts as inside when there is no range, when it lies within minimum and maximum, or when the
// clock is internal and the value equals the nearest clock that fits the range. With an external
// clock, an out-of-range value is stored as typed.
bool OptionDialog::ApplyFrequency() {
  options::MiscItem* item = CurrentMisc();
  if (!item || !plat::EqualsNoCase(item->name, "SysFreq") || item->mode != options::kTypeInMode) return true;
  auto value = static_cast<std::uint32_t>(options::DecimalValue(frequency_->text().trimmed().toStdString()));
  const options::MiscSelection* range =
      item->selected >= 0 && static_cast<std::size_t>(item->selected) < item->selections.size()
          ? &item->selections[static_cast<std::size_t>(item->selected)]
          : nullptr;
  const bool internal = model_.clockMode != options::kClockExternal;
  // Under a range no clock setting reaches, the clock offered for it is taken as inside.
  const bool inside = !range ||
                      (value >= static_cast<std::uint32_t>(range->minimum) &&
                       value <= static_cast<std::uint32_t>(range->maximum)) ||
                      (internal && value == NearestInRange(value, *range));
  // When the value is out of range under an internal clock, the range is shown, and the value is
  // replaced by the nearest in-range clock, with its settings stored. The focus returns to the
  // edit and false is returned, which keeps accept from closing.
  if (!inside && internal) {
    options::ShowMessage(options::FormatText(options::Text(options::kTxtOutOfRange),
                                             {Thousandths(range->minimum).toStdString(),
                                              Thousandths(range->maximum).toStdString()}));
    value = NearestInRange(value, *range);
    item->value = static_cast<std::int32_t>(value);
    frequency_->setText(Thousandths(item->value));
    if (const auto fit = options::FitClock(value)) StoreFit(*fit);
    frequency_->setFocus();
    return false;
  }
  // Under an internal clock, a value the fitted clock misses is replaced by the achieved
  // frequency, or by the nearest in range if that frequency falls outside, and the user is told.
  // When no fit exists, the value is kept and the clock settings are left unchanged.
  if (internal) {
    if (const auto fit = options::FitClock(value)) {
      if (fit->frequency != value) {
        std::uint32_t achieved = fit->frequency;
        if (range && (achieved < static_cast<std::uint32_t>(range->minimum) ||
                      achieved > static_cast<std::uint32_t>(range->maximum)))
          achieved = NearestInRange(value, *range);
        value = achieved;
        frequency_->setText(Thousandths(static_cast<std::int32_t>(value)));
        options::ShowMessage(options::FormatText(options::Text(options::kTxtApproxFrequency),
                                                 {Thousandths(static_cast<std::int32_t>(value)).toStdString()}));
      }
      if (const auto stored = options::FitClock(value)) StoreFit(*stored);
    }
  }
  item->value = static_cast<std::int32_t>(value);
  options::InitSelections(model_, false);
  return true;
}

// Returns true with nothing done unless the current entry is the SysVolt type-in item. Limits are
// compared as unsigned, so a negative value lies outside any range. A refused value puts the
// previous value back into the edit and returns false; with no range, any value is taken.
bool OptionDialog::ApplyVoltage() {
  options::MiscItem* item = CurrentMisc();
  if (!item || !plat::EqualsNoCase(item->name, "SysVolt") || item->mode != options::kTypeInMode) return true;
  const std::int32_t value = options::DecimalValue(voltage_->text().trimmed().toStdString());
  const options::MiscSelection* range =
      item->selected >= 0 && static_cast<std::size_t>(item->selected) < item->selections.size()
          ? &item->selections[static_cast<std::size_t>(item->selected)]
          : nullptr;
  if (range && (static_cast<std::uint32_t>(value) < static_cast<std::uint32_t>(range->minimum) ||
                static_cast<std::uint32_t>(value) > static_cast<std::uint32_t>(range->maximum))) {
    options::ShowMessage(options::FormatText(options::Text(options::kTxtOutOfRange),
                                             {Thousandths(range->minimum).toStdString(),
                                              Thousandths(range->maximum).toStdString()}));
    voltage_->setText(Thousandths(item->value));
    voltage_->setFocus();
    return false;
  }
  item->value = value;
  options::InitSelections(model_, false);
  return true;
}

// A value is applied only while its edit is visible, which means its page is current. The event
// always goes on to QDialog.
bool OptionDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == frequency_ && frequency_->isVisible()) ApplyFrequency();
    if (watched == voltage_ && voltage_->isVisible()) ApplyVoltage();
  }
  return QDialog::eventFilter(watched, event);
}

void OptionDialog::keyPressEvent(QKeyEvent* event) {
  // Alt+S and Alt+P are consumed here; other keys, Alt+O among them, go on to QDialog.
  if (event->modifiers() & Qt::AltModifier) {
    if (event->key() == Qt::Key_S) {
      options::CheckConfiguration(model_);
      return;
    }
    if (event->key() == Qt::Key_P) {
      PrintReport(model_);
      return;
    }
  }
  // Return and Enter, wherever the focus stands short of a button, press the
  // default OK; Escape cancels.
  QDialog::keyPressEvent(event);
}

// WriteOptionFile gives nonzero on success. On failure, ReportResult shows the error code and the
// write failure. QDialog::accept runs either way, so RunMicFig still sees Accepted, and written_
// alone records whether the file was written.
void OptionDialog::accept() {
  // A value outside its range keeps the dialog open on its edit.
  if (pages_->currentIndex() == kFrequencyPage && !ApplyFrequency()) return;
  if (pages_->currentIndex() == kVoltagePage && !ApplyVoltage()) return;
  options::StoreSelections(model_);
  written_ = options::WriteOptionFile(model_, optionPath_) != 0;
  if (!written_) options::ReportResult(model_.errorCode, model_.writeFailure);
  QDialog::accept();
}

}  // namespace trellis
