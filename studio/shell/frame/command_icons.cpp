#include "frame/command_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <map>

#include "frame/command_table.h"

namespace studio {
namespace {

using namespace commands;

// A small drawn image: a letter or two on a coloured tile.
QIcon LetterIcon(const QString& letters, QColor colour) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(colour.darker(140));
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(letters.size() > 1 ? 13 : 18);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, letters);
  return QIcon(pixmap);
}

}  // namespace

QIcon CommandIcon(int id, const QStyle* style) {
  static const std::map<int, QStyle::StandardPixmap> standard = {
      {kNew, QStyle::SP_FileIcon},          {kOpen, QStyle::SP_DialogOpenButton},
      {kClose, QStyle::SP_DialogCloseButton}, {kSave, QStyle::SP_DialogSaveButton},
      {kAbout, QStyle::SP_MessageBoxInformation}, {kUndo, QStyle::SP_ArrowBack},
      {kRedo, QStyle::SP_ArrowForward},     {kFileViewWindow, QStyle::SP_DirIcon},
  };
  if (auto it = standard.find(id); it != standard.end()) return style->standardIcon(it->second);
  static const std::map<int, std::pair<const char*, QColor>> letters = {
      {kSaveAll, {"SA", QColor(40, 90, 160)}},      {kCut, {"X", QColor(160, 60, 60)}},
      {kCopy, {"C", QColor(60, 110, 160)}},         {kPaste, {"P", QColor(90, 120, 60)}},
      {kPrint, {"Pr", QColor(80, 80, 80)}},         {kPrintPreview, {"Pv", QColor(100, 100, 100)}},
      {kFind, {"F", QColor(50, 120, 140)}},         {kFindNext, {"F>", QColor(50, 120, 140)}},
      {kReplace, {"R", QColor(50, 120, 140)}},      {kGotoLine, {"G", QColor(120, 90, 40)}},
      {kLineNumber, {"#", QColor(120, 90, 40)}},    {kDecreaseIndent, {"<", QColor(90, 90, 130)}},
      {kIncreaseIndent, {">", QColor(90, 90, 130)}}, {kCommentSelection, {"//", QColor(40, 120, 60)}},
      {kUncommentSelection, {"/", QColor(40, 120, 60)}}, {kPreference, {"Pf", QColor(110, 80, 130)}},
      {kMotionEditor, {"M", QColor(170, 110, 30)}}, {kTerminalWindow, {"T", QColor(30, 30, 30)}},
      {kOutputViewWindow, {"O", QColor(70, 70, 120)}}, {kFunctionViewWindow, {"fx", QColor(70, 120, 120)}},
      {kFindResultsWindow, {"FR", QColor(90, 90, 90)}}, {kTabbedMdi, {"Tb", QColor(60, 100, 140)}},
      {kTileHorizontally, {"=", QColor(60, 100, 140)}}, {kTileVertically, {"||", QColor(60, 100, 140)}},
      {kCascade, {"Cs", QColor(60, 100, 140)}},     {kCompile, {"Cp", QColor(30, 130, 70)}},
      {kBuild, {"B", QColor(200, 80, 30)}},         {kToggleBookmark, {"Bm", QColor(40, 80, 170)}},
      {kNextBookmark, {"B>", QColor(40, 80, 170)}}, {kPrevBookmark, {"<B", QColor(40, 80, 170)}},
      {kClearBookmarks, {"B0", QColor(40, 80, 170)}},
  };
  if (auto it = letters.find(id); it != letters.end())
    return LetterIcon(QString::fromUtf8(it->second.first), it->second.second);
  return QIcon();
}

}  // namespace studio
