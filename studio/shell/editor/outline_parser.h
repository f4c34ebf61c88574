// Finds the outline (foldable) blocks of a text from the outline rules.
#pragma once
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include "editor_settings.h"

namespace editor {

struct OutlineBlock {
  int rule = 0;       // index into the rules' blocks
  int start = 0;      // offset of the start string, in code units of the text given
  int end = 0;        // offset just after the block
  int startLine = 0;  // lines counted from 0
  int endLine = 0;    // line of the block's last character
};

// Blocks are recognised left to right: the longest start, end or end-before
// string at a position wins; an end closes the innermost open block that
// accepts it (blocks opened above it stay unclosed and are dropped); an
// end-before closes before its line and the rest of that construct up to its
// end string belongs to no block. Blocks that never close are dropped. Text
// between double quotes (with backslash escapes) is skipped when the rules
// list those escape sequences. Returns the blocks to show: neither ignored
// nor, when the rules say so, on one line; ordered by start.
QList<OutlineBlock> FindOutlineBlocks(QStringView text, const OutlineRules& rules, const QString& wordDelimiters);
// The same read from UTF-8 bytes in place (an edit control's text): rules,
// lines and blocks as for the wide text, offsets in bytes.
QList<OutlineBlock> FindOutlineBlocks(QByteArrayView utf8, const OutlineRules& rules, const QString& wordDelimiters);

}  // namespace editor
