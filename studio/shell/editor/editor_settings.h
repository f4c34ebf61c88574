// What the editor settings text tells an edit control.
#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

// A stretch drawn in a colour of its own: from `start` to `end`, or to the
// end of the line when there is no end string.
struct ColourBlock {
  QString start;
  QString end;
  QColor colour;
  bool wholeText = false;
};

struct OutlineBlockRule {
  QString start;
  QStringList endBefore;
  QString end;
  QString replaceString;
  bool allowNested = true;
  bool ignore = false;
};

struct OutlineRules {
  bool ignoreOneLineBlocks = false;
  bool includeSpaceLines = false;
  bool caseSensitive = true;
  bool wholeWords = false;
  QStringList escapeSequences;
  QList<OutlineBlockRule> blocks;
};

struct EditorSettings {
  QString wordDelimiters;
  QString specialDelimiters;
  QString intelliSenseChars;
  QList<ColourBlock> colourBlocks;
  OutlineRules outline;
  bool hyperlinks = false;
  bool highlightHyperlinks = false;
  QStringList urlPrefixes;
};

// Reads the settings text. Unknown elements are skipped; a missing element
// leaves its default.
EditorSettings ReadEditorSettings(const QString& text);

}  // namespace editor
