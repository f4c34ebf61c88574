/*
 * Builds the IDE's error boxes and kind-specific boxes with the application name as caption and
 * hands them to CurrentPrompts(). A string's "%s" is filled through FormatWithText.
 */
#include "common/message_box.h"

#include "common/string_table.h"

namespace studio {

QString FormatWithText(const QString& format, const QString& text) {
  QString out;
  bool used = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    // A lone '%' at the very end of the format is copied as it is.
    if (c != u'%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    const QChar next = format[i + 1];
    if (next == u'%') {
      out += u'%';
      ++i;
    } else if (!used && (next == u's' || next == u'S')) {
      out += text;
      used = true;
      ++i;
    } else if (!used && next == u'l' && i + 2 < format.size() && format[i + 2] == u's') {
      out += text;
      used = true;
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

Button MessageBoxFmt(unsigned id, const QString& text) {
  const QString format = LoadString(id);
  MessageBoxRequest r;
  r.caption = LoadString(ids::kAppName);
  // An empty text shows the format untouched, so a "%%" in it stays doubled.
  r.text = text.isEmpty() ? format : FormatWithText(format, text);
  r.icon = BoxIcon::Error;
  r.beep = Beep::Error;
  r.systemModal = true;
  return CurrentPrompts().ShowMessageBox(r);
}

Button MessageBoxKind(int kind, const QString& text) {
  MessageBoxRequest r;
  r.caption = LoadString(ids::kAppName);
  r.text = text;
  r.systemModal = true;
  switch (kind) {
    case 0: r.icon = BoxIcon::Information; break;
    case 1: r.icon = BoxIcon::Warning; r.beep = Beep::Warning; break;
    case 2: r.icon = BoxIcon::Question; r.buttons = BoxButtons::OkCancel; r.beep = Beep::Question; break;
    case 3: r.icon = BoxIcon::Error; r.beep = Beep::Error; break;
    case 4: r.icon = BoxIcon::Question; r.buttons = BoxButtons::YesNoCancel; r.beep = Beep::Question; break;
    case 6: r.icon = BoxIcon::Question; r.buttons = BoxButtons::YesNo; r.beep = Beep::Question; break;
    // Kind 5 and any value not listed above reach this case and get only the simple beep.
    default: r.beep = Beep::Simple; break;
  }
  return CurrentPrompts().ShowMessageBox(r);
}

}  // namespace studio
