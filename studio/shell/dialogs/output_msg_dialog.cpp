#include "dialogs/output_msg_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "common/file_helpers.h"
#include "common/string_table.h"

namespace studio {

std::optional<SourceLine> ParseToolErrorLine(const QString& text) {
  const qsizetype w = text.indexOf(u' ');
  if (w < 0) return std::nullopt;
  // The search starts past the first word so that a drive letter's colon is skipped.
  const qsizetype colon = text.indexOf(u':', w + 3);
  if (colon < 0) return std::nullopt;
  const QString head = text.left(colon).trimmed();
  const qsizetype lastSpace = head.lastIndexOf(u' ');
  if (lastSpace <= w) return std::nullopt;
  SourceLine s;
  s.line = QStringView(head).mid(lastSpace + 1).toInt();
  s.path = head.mid(w, lastSpace - w).trimmed();
  if (s.path.isEmpty()) return std::nullopt;
  return s;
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
  for (const QString& line : toolErrorLines ? toolErrorLines() : QStringList())
    if (line.compare(clicked->text(), Qt::CaseInsensitive) == 0)
      if (auto parsed = ParseToolErrorLine(line)) found = parsed;
  // Only a file of the current build is opened, never a path a tool made up.
  if (!found || !FileExists(found->path) || !isBuildSource || !isBuildSource(found->path)) return;
  emit OpenSourceLine(found->path, found->line);
}

}  // namespace studio
