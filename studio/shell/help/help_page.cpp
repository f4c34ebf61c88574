/*
 * Builds the program's HTML help page from three sources: the frame's menu and key tables, a fixed
 * list of language statements, and module definition files. ReadModuleHelp reads one definition
 * through catalog::CModule for its methods, arguments, return types and events, and reads the same
 * file again as text to collect the comments above each [Method] entry; TakeForm then splits each
 * note into a call form and a description. FrameCommands and Statements give the other two tables,
 * and HelpPageHtml joins everything into one page with an index, escaping each text it inserts.
 */
#include "help/help_page.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTextStream>
#include <functional>

#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "frame/command_table.h"

namespace studio::help {

namespace {

QString Html(const QString& text) { return text.toHtmlEscaped(); }

// The comment lines right above each entry of the [Method] section, by entry name.
QHash<QString, QString> MethodNotes(const QString& path) {
  // Reads line by line: ';' lines gather in `comment`, and any other line, blank or not, clears it
  // afterwards, so only an unbroken run of comment lines right above an entry counts. Keys are
  // lowercased entry names, and a later entry of the same name replaces an earlier one. An
  // unreadable file gives an empty map.
  QHash<QString, QString> notes;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return notes;
  QString section;
  QStringList comment;
  QString previous;  // the note of the entry above
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(u';')) {
      const QString text = line.mid(1).trimmed();
      if (text.isEmpty()) comment.clear();  // a blank comment line parts general remarks from the entry's own
      else comment << text;
      continue;
    }
    if (line.startsWith(u'[')) {
      // The name between the brackets, lowercased, so [Method] and [METHOD] both match; a new
      // section forgets the previous entry's note.
      section = line.mid(1).chopped(1).trimmed().toLower();
      previous.clear();
    } else if (section == QLatin1String("method") && line.contains(u'=')) {
      const QString name = line.section(u'=', 0, 0).trimmed();
      // The entry's own words start at the line naming it; the lines before speak of the section.
      qsizetype from = 0;
      // The last comment line starting with the name, compared without case, opens the note; with
      // none, the whole run counts. Example: "Timing calls." then "DELAY ms and PAUSE ms: wait."
      // above "Delay=" gives the second line alone.
      for (qsizetype i = 0; i < comment.size(); ++i)
        if (comment[i].startsWith(name, Qt::CaseInsensitive)) from = i;
      QString note = comment.mid(from).join(u' ');
      // "DELAY ms and PAUSE ms: wait." serves the entry below it too.
      if (note.isEmpty() && QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)))
                                .match(previous).hasMatch())
        note = previous;
      // The reuse test is a whole-word match that keeps case, so the previous note must spell the
      // name as the entry does; a reused note becomes `previous` again and can serve a further
      // entry.
      notes.insert(name.toLower(), note);
      previous = note;
    }
    comment.clear();
  }
  return notes;
}

// A definition's comment reads "Name arguments: what it does." (or
// "Name(arguments): ..." for a call that gives a value); "DELAY ms and PAUSE
// ms: wait." serves two entries. The call as a program writes it and the line
// after the colon; without such a form, the entry's argument names.
void TakeForm(MethodHelp& method) {
  // Example: name Delay, note "DELAY ms and PAUSE ms: wait."; the form "DELAY ms" gives arguments
  // "ms", so the call is "Delay(ms)" and the note "wait.". A form already in parentheses is kept
  // as written, and the call always uses the entry's own spelling of the name. A note with no ": "
  // after its first character, or no form for this name, stays whole and the call lists the
  // argument names.
  const qsizetype colon = method.note.indexOf(QStringLiteral(": "));
  if (colon > 0) {
    const QStringList forms = method.note.left(colon).split(QStringLiteral(" and "));
    for (const QString& form : forms) {
      if (!form.startsWith(method.name, Qt::CaseInsensitive)) continue;
      const QString arguments = form.mid(method.name.size()).trimmed();
      // Rejects a form where the name only starts a longer word, such as "DELAYS x" for Delay.
      if (!arguments.isEmpty() && !arguments.startsWith(u'(') && !form[method.name.size()].isSpace()) continue;
      method.call = method.name + (arguments.startsWith(u'(') ? arguments : u'(' + arguments + u')');
      method.note = method.note.mid(colon + 2).trimmed();
      return;
    }
  }
  method.call = method.name + u'(' + method.arguments.join(QStringLiteral(", ")) + u')';
}

// The primitives that a module's display methods become: the compiler's, not a program's.
bool IsDisplayPrimitive(const QString& name) {
  // Anchored, so only whole names match, e.g. showString or showHexByteLeft; the static expression
  // is built once.
  static const QRegularExpression primitive(QStringLiteral(
      "^show(8B|Char|String|Real|(Hex|Bin)?(Byte|Short|Word|Integer|Dword|Long)(Left|Right)?)$"));
  return primitive.match(name).hasMatch();
}

// The display methods the compiler turns into the primitives.
std::vector<MethodHelp> DisplayMethods() {
  // Each entry gives the name, the argument names, two fields left empty, and a note in the form
  // TakeForm reads.
  return {
      {QStringLiteral("display"), {QStringLiteral("value")}, {}, {},
       QStringLiteral("display value: shows a number by its type, a character, or a string character by "
                      "character; a real with five decimals.")},
      {QStringLiteral("displayChar"), {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("...")}, {}, {},
       QStringLiteral("displayChar c1, c2, ...: shows each value as a character.")},
      {QStringLiteral("displayhex"), {QStringLiteral("value")}, {}, {},
       QStringLiteral("displayhex value: shows a whole number in hexadecimal, with the digits of its type.")},
      {QStringLiteral("displaybin"), {QStringLiteral("value")}, {}, {},
       QStringLiteral("displaybin value: shows a whole number in binary, with the digits of its type.")},
      {QStringLiteral("displayleft"), {QStringLiteral("value"), QStringLiteral("width")}, {}, {},
       QStringLiteral("displayleft value, width: shows a whole number aligned left in width places.")},
      {QStringLiteral("displayright"), {QStringLiteral("value"), QStringLiteral("width")}, {}, {},
       QStringLiteral("displayright value, width: shows a whole number aligned right in width places.")},
  };
}

void Section(QString& page, const QString& id, const QString& title) {
  page += QStringLiteral("<h2 id=\"%1\">%2</h2>\n").arg(id, Html(title));
}

// Every cell is HTML-escaped; a method without a return type gets an empty Value cell.
QString MethodRows(const std::vector<MethodHelp>& methods) {
  QString rows = QStringLiteral("<table>\n<tr><th>Call</th><th>Value</th><th>Description</th></tr>\n");
  for (const MethodHelp& m : methods) {
    rows += QStringLiteral("<tr><td><code>%1</code></td><td>%2</td><td>%3</td></tr>\n")
                .arg(Html(m.call), Html(m.returnType), Html(m.note));
  }
  return rows + QStringLiteral("</table>\n");
}

}  // namespace

bool ReadModuleHelp(const QString& definitionPath, ModuleHelp& module) {
  catalog::CModule definition;
  // On a failed read `module` is left as it was; it is reset only after success.
  if (definition.ReadDefinitionFile(QFile::encodeName(definitionPath).toStdString()) != catalog::kResultOk) return false;
  module = ModuleHelp{};
  // The file's base name is only a fallback: any method record carrying a module name replaces it,
  // the last such record winning.
  module.name = QFileInfo(definitionPath).completeBaseName();
  const QHash<QString, QString> notes = MethodNotes(definitionPath);
  bool displays = false;
  for (const catalog::MethodRecord& m : definition.methods) {
    if (!m.moduleName.empty()) module.name = QString::fromStdString(m.moduleName);
    MethodHelp method;
    method.name = QString::fromStdString(m.head).trimmed();
    if (method.name.startsWith(u'_')) continue;  // the runtime's own entries are not for programs
    // Primitives are dropped and, when at least one was present, the six display methods are
    // appended once after all other methods.
    if (IsDisplayPrimitive(method.name)) {
      displays = true;
      continue;
    }
    // The last argument definition whose name matches without case sets the arguments; parts are
    // split at commas with their spaces kept.
    for (const catalog::EntryRecord& a : definition.argDefines)
      if (QString::fromStdString(a.name).compare(method.name, Qt::CaseInsensitive) == 0)
        method.arguments = QString::fromStdString(a.text).split(u',', Qt::SkipEmptyParts);
    // The return type comes from the definition's type list, looked up by the method name.
    method.returnType = QString::fromStdU16String(definition.GetTypeFromList(method.name.toStdU16String()));
    method.note = notes.value(method.name.toLower());
    TakeForm(method);
    module.methods.push_back(method);
  }
  if (displays) {
    for (MethodHelp& method : DisplayMethods()) {
      TakeForm(method);
      module.methods.push_back(method);
    }
  }
  for (const catalog::ModuleEventRecord& e : definition.events) {
    EventHelp event{QString::fromStdString(e.eventName), e.eventNumber, e.eventGroup, {}};
    // Events, like methods, are skipped when the name starts with '_'; aliases are matched by
    // exact name.
    if (event.name.startsWith(u'_')) continue;
    for (const catalog::EventAliasRecord& a : definition.eventAliases)
      if (QString::fromStdString(a.eventName) == event.name) event.aliases << QString::fromStdString(a.alias);
    module.events.push_back(event);
  }
  return true;
}

// Walks the document menu depth first. The menu column is the top-level menu's title without '&',
// and nested submenus keep that top title; separators, empty texts and texts starting with '{' are
// left out, and any text after a tab is dropped. Five commands reached only through keys follow
// under "Keys".
std::vector<CommandHelp> FrameCommands() {
  std::vector<CommandHelp> list;
  std::function<void(const QString&, const std::vector<commands::MenuEntry>&)> walk =
      [&](const QString& menu, const std::vector<commands::MenuEntry>& entries) {
        for (const commands::MenuEntry& e : entries) {
          if (e.IsSubMenu()) {
            walk(menu.isEmpty() ? QString(e.title).remove(u'&') : menu, e.entries);
            continue;
          }
          if (e.IsSeparator()) continue;
          const QString text = commands::CommandText(e.id).section(u'\t', 0, 0).remove(u'&');
          if (text.isEmpty() || text.startsWith(u'{')) continue;
          QStringList keys;
          // Every key of the command, in portable text, joined with commas.
          for (const QKeySequence& k : commands::Accelerators(e.id)) keys << k.toString(QKeySequence::PortableText);
          list.push_back({menu, text, keys.join(QStringLiteral(", "))});
        }
      };
  // Each top entry is wrapped in a one-entry list so that it is met as a submenu under an empty
  // menu name and supplies its own title.
  for (const commands::MenuEntry& top : commands::DocumentMenu()) walk({}, {top});
  for (int id : {commands::kNextPane, commands::kPrevPane, commands::kFindNext, commands::kFindPrevious,
                 commands::kSelectAll}) {
    QStringList keys;
    for (const QKeySequence& k : commands::Accelerators(id)) keys << k.toString(QKeySequence::PortableText);
    list.push_back({QStringLiteral("Keys"), commands::CommandText(id), keys.join(QStringLiteral(", "))});
  }
  return list;
}

// Built on the first call only; the returned reference stays valid for the rest of the program.
// Each row is a written form, then its description.
const std::vector<StatementHelp>& Statements() {
  static const std::vector<StatementHelp> statements = {
      {"Peripheral name As Module @ id", "declares a module on the board's bus at its id; its methods are called as "
                                         "name.Method and its events handled by Event procedures."},
      {"Dim name As type [= value]", "declares a variable (Byte, Short, Word, Integer, Dword, Long, Float, Bit, "
                                     "Boolean, String * length); several may follow, parted by commas."},
      {"Dim name(last) As type [= {v0, v1, ...}]", "declares an array indexed 0 to last."},
      {"Dim name As PersistentByte [= value]", "a variable kept in the board's EEPROM (PersistentByte, Short, Word, "
                                               "Integer, Dword, Long, Float); the value is its initial data."},
      {"Const name As type = value", "names a constant value."},
      {"Enum name ... End Enum", "names a list of constants, one member a line, each optionally = value; "
                                 "a member is used as name.member."},
      {"Sub Main() ... End Sub", "where the program starts."},
      {"Sub name([ByVal|ByRef] arg As type, ...) ... End Sub", "a procedure; ByRef arguments pass the caller's "
                                                              "variable, ByVal a copy."},
      {"Function name(arguments) As type ... End Function", "a procedure that gives a value with Return."},
      {"Event object.event() ... End Event", "runs when the module declared as object raises the event."},
      {"[Call] name[(arguments)]", "calls a Sub, a Function, or a System function."},
      {"[Call] object.method[(arguments)]", "calls a method of a declared module."},
      {"variable = expression", "assigns a value; +=, -=, *=, /= and \\= combine it with the variable's value."},
      {"label:", "marks a place that Goto jumps to."},
      {"Goto label", "goes on at the label."},
      {"If condition Then statements", "runs the statements, written on the same line, when the condition holds."},
      {"If condition Then ... [ElseIf condition Then ...] [Else ...] End If",
       "runs the first part whose condition holds, or the Else part."},
      {"Select [Case] value ... Case v1[, v2 ...] ... [Case Else ...] End Select",
       "runs the part whose values include the value, or the Case Else part."},
      {"For variable = start To end [Step step] ... Next [variable]",
       "runs the statements for each value from start to end, adding step (1 when not given)."},
      {"Do [While|Until condition] ... Loop", "repeats the statements while the condition holds (or until it "
                                              "does), testing before each round; without a test, for ever."},
      {"Do ... Loop While|Until condition", "repeats the statements, testing after each round."},
      {"Exit Do | Exit For", "leaves the innermost Do or For loop."},
      {"Continue", "starts the next round of the innermost Do or For loop."},
      {"Return [value]", "leaves the procedure, a Function with its value."},
      {"Debugout item, ... | Debug item, ...", "sends values, texts, formatters (%DEC, %HEX, %STR, ...) and display "
                                               "words (CLS, HOME, CSRXY(x, y), BELL, ...) to the debug terminal."},
      {"Debugin variable, ...", "waits for values typed into the debug terminal."},
      {"Debugfile item, ...", "sends items to the debug terminal's output file."},
      {"Debuginfile variable, ...", "reads values from the debug terminal's input file."},
      {"Keyin variable", "waits for a key pressed in the debug terminal and gives its code."},
      {"Keyscan variable", "gives the key pressed in the debug terminal, or 0 at once when there is none."},
      {"#define name [value]", "passed to the C compiler; a name with a value is also a constant of the program."},
      {"#if, #ifdef, #ifndef, #elif, #else, #endif, #undef", "select the code the C compiler builds."},
      {"' comment", "the rest of the line is a comment."},
  };
  return statements;
}

// The module named System fills its own "System calls" section and is left out of the module index
// and the Modules section; every other module gets the anchor "module-<name>" that its index entry
// links to.
QString HelpPageHtml(const std::vector<CommandHelp>& commands, const std::vector<StatementHelp>& statements,
                     const std::vector<ModuleHelp>& modules) {
  QString page = QStringLiteral(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>BrisBASIC Studio2 Help</title>\n<style>\n"
      "body{font-family:sans-serif;margin:2em;max-width:60em}table{border-collapse:collapse;margin-bottom:1em}"
      "td,th{border:1px solid #bbb;padding:.2em .6em;text-align:left;vertical-align:top}th{background:#eee}"
      "code{font-family:monospace}\n</style>\n</head>\n<body>\n"
      "<h1>BrisBASIC Studio2 Help</h1>\n<ul>\n<li><a href=\"#commands\">Commands and keys</a></li>\n"
      "<li><a href=\"#statements\">Statements</a></li>\n<li><a href=\"#system\">System calls</a></li>\n"
      "<li><a href=\"#modules\">Modules</a><ul>\n");
  for (const ModuleHelp& m : modules)
    if (m.name != QLatin1String("System")) page += QStringLiteral("<li><a href=\"#module-%1\">%1</a></li>\n").arg(Html(m.name));
  page += QStringLiteral("</ul></li>\n</ul>\n");

  Section(page, QStringLiteral("commands"), QStringLiteral("Commands and keys"));
  page += QStringLiteral("<table>\n<tr><th>Menu</th><th>Command</th><th>Keys</th></tr>\n");
  for (const CommandHelp& c : commands)
    page += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n").arg(Html(c.menu), Html(c.text), Html(c.keys));
  page += QStringLiteral("</table>\n");

  Section(page, QStringLiteral("statements"), QStringLiteral("Statements"));
  page += QStringLiteral("<table>\n<tr><th>Statement</th><th>Description</th></tr>\n");
  for (const StatementHelp& st : statements)
    page += QStringLiteral("<tr><td><code>%1</code></td><td>%2</td></tr>\n").arg(Html(st.form), Html(st.line));
  page += QStringLiteral("</table>\n");

  Section(page, QStringLiteral("system"), QStringLiteral("System calls"));
  for (const ModuleHelp& m : modules)
    if (m.name == QLatin1String("System")) page += MethodRows(m.methods);

  Section(page, QStringLiteral("modules"), QStringLiteral("Modules"));
  for (const ModuleHelp& m : modules) {
    if (m.name == QLatin1String("System")) continue;
    page += QStringLiteral("<h3 id=\"module-%1\">%1</h3>\n<h4>Methods</h4>\n").arg(Html(m.name));
    page += MethodRows(m.methods);
    // A module without events gets only its Methods table.
    if (m.events.empty()) continue;
    page += QStringLiteral("<h4>Events</h4>\n<table>\n<tr><th>Event</th><th>Number</th><th>Group</th><th>Also called</th></tr>\n");
    for (const EventHelp& e : m.events)
      page += QStringLiteral("<tr><td><code>%1</code></td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                  .arg(Html(e.name)).arg(e.number).arg(e.group).arg(Html(e.aliases.join(QStringLiteral(", "))));
    page += QStringLiteral("</table>\n");
  }
  return page + QStringLiteral("</body>\n</html>\n");
}

}  // namespace studio::help
