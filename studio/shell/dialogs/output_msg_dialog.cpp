/*
 * Shows the output lines in a list and turns a double click into an OpenSourceLine request. The
 * main frame supplies three callbacks: the error lines of the last tool run, the build's sources,
 * and a check for whether a path is a build source. The clicked row is compared, ignoring case,
 * with each error line and parsed by plat::report::SplitErrorLine. The request is emitted only
 * when the path exists and the check accepts it.
 */
#include "dialogs/output_msg_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "common/file_helpers.h"
#include "common/string_table.h"
#include "platform/toolreport.h"

namespace studio {

std::optional<SourceLine> ParseToolErrorLine(const QString& text, const QStringList& knownSources) {
  std::vector<std::string> known;
  // The known sources go to the splitter as std::string, so that a path the line names is read
  // whole.
  for (const QString& source : knownSources) known.push_back(source.toStdString());
  const auto parts = plat::report::SplitErrorLine(text.toStdString(), known);
  if (!parts) return std::nullopt;
  return SourceLine{QString::fromStdString(parts->path), parts->line};
}

COutputMsgDlg::COutputMsgDlg(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
  setObjectName(QStringLiteral("8607"));
  list_->setObjectName(QStringLiteral("1030"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setUniformItemSizes(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkMessage(); });
}

void COutputMsgDlg::OnDblClkMessage() {
  const QListWidgetItem* clicked = list_->currentItem();
  // The tools' banner rows never reach the list: the collected error lines alone decide.
  if (!clicked) return;
  std::optional<SourceLine> found;
  // An empty callback counts as no sources or no error lines. If isBuildSource is unset, every
  // open is blocked below.
  const QStringList sources = buildSources ? buildSources() : QStringList();
  // Every matching error line is parsed, so when the same text appears more than once, the last
  // one that parses wins.
  for (const QString& line : toolErrorLines ? toolErrorLines() : QStringList())
    if (line.compare(clicked->text(), Qt::CaseInsensitive) == 0)
      if (auto parsed = ParseToolErrorLine(line, sources)) found = parsed;
  // Only a file of the current build is opened, never a path a tool made up.
  if (!found || !FileExists(found->path) || !isBuildSource || !isBuildSource(found->path)) return;
  emit OpenSourceLine(found->path, found->line);
}

}  // namespace studio
