// The help page written from the shipped module definitions and the frame's commands.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "frame/command_table.h"
#include "help/help_page.h"

namespace studio::help {
namespace {

// Searches the module's methods for an exact, case-sensitive name match. It returns a pointer into
// m.methods, so the pointer is valid only while that ModuleHelp lives unchanged, and it is nullptr
// when no method has the name.
const MethodHelp* Method(const ModuleHelp& m, const QString& name) {
  for (const MethodHelp& method : m.methods)
    if (method.name == name) return &method;
  return nullptr;
}

// Reads single definition files from DEF_FOLDER and checks that names, argument lists, return
// types and events come through, that _Stop is kept off the list, and that ReadModuleHelp returns
// false for a file that does not exist.
TEST(HelpPage, ModulesGiveTheirMethodsArgumentsValuesAndEvents) {
  ModuleHelp servo;
  ASSERT_TRUE(ReadModuleHelp(QString(DEF_FOLDER) + "/Servo16.txt", servo));
  EXPECT_EQ(servo.name, "Servo16");
  ASSERT_NE(Method(servo, "Move"), nullptr);
  // Arguments are the bare names in declaration order, so a reordering in the definition fails
  // here.
  EXPECT_EQ(Method(servo, "Move")->arguments, QStringList({"channel", "position", "time"}));
  // The return type is compared lower-cased, so the check holds whatever case the definition
  // writes it in.
  EXPECT_EQ(Method(servo, "GetPosition")->returnType.toLower(), "word");
  EXPECT_EQ(Method(servo, "_Stop"), nullptr);  // the runtime's own entry
  // This is an ASSERT rather than an EXPECT because the next lines index events[0].
  ASSERT_EQ(servo.events.size(), 3u);
  EXPECT_EQ(servo.events[0].name, "Arrived");
  // An event keeps its other names in aliases; Arrived carries the single alias Done.
  EXPECT_EQ(servo.events[0].aliases, QStringList{"Done"});

  ModuleHelp system;
  ASSERT_TRUE(ReadModuleHelp(QString(DEF_FOLDER) + "/System.txt", system));
  ASSERT_NE(Method(system, "ABS"), nullptr);
  // system is reused as the output here; only the false result is checked, not what is left in the
  // struct.
  EXPECT_FALSE(ReadModuleHelp(QString(DEF_FOLDER) + "/Missing.txt", system));
}

// Each call as a program writes it, with one line on what it does: never the
// argument checker's grammar nor the definition's own syntax.
TEST(HelpPage, EachCallShowsTheFormAProgramWritesAndWhatItDoes) {
  // Each row gives the module file, the method name, the expected call form and the expected
  // one-line note.
  struct Case {
    const char* module;
    const char* name;
    const char* call;
    const char* line;
  };
  const Case cases[] = {
      {"System", "EEWRITE", "EEWRITE(adr, [values])", "writes the values of its option list to the I2C device at adr."},
      {"System", "I2COUT", "I2COUT(pin, adr[ | flag], [items])", "writes the items to an I2C device."},
      {"System", "ABS", "ABS(n)", "the absolute value."},
      {"System", "ADCREAD", "ADCREAD(AN0 ... AN3)", "reads an analog input."},
      {"System", "PEEK", "PEEK(adr)", "the byte at adr."},
      {"System", "DELAY", "DELAY(ms)", "wait ms milliseconds."},
      {"System", "PAUSE", "PAUSE(ms)", "wait ms milliseconds."},
      {"Lcd", "Print", "Print(text)", "shows a string at the cursor."},
      {"Lcd", "PrintNum", "PrintNum(value)", "shows a whole number at the cursor."},
      {"Lcd", "DrawBitmap", "DrawBitmap(x, y, bitmap)", "draws the 8 bytes of the array bitmap at x, y."},
      {"Lcd", "Backlight", "Backlight(on)", "switches the backlight on (1) or off (0)."},
      {"Lcd", "Clear", "Clear()", "empties the display and puts the cursor at the top left."},
      {"Lcd", "GetKey", "GetKey()", "the key last pressed on the keypad."},
      {"Lcd", "displayleft", "displayleft(value, width)", "shows a whole number aligned left in width places."},
      {"Servo16", "Move", "Move(channel, position, time)",
       "moves the channel's servo to the position within the time in ms."},
  };
  // Each case reads its module file afresh, and SCOPED_TRACE tags any failure with the method
  // name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleHelp module;
    // The path is DEF_FOLDER with "/%1.txt" filled from the module, e.g. ".../Lcd.txt" for the Lcd
    // rows.
    ASSERT_TRUE(ReadModuleHelp((QString::fromUtf8(DEF_FOLDER) + QStringLiteral("/%1.txt")).arg(c.module), module));
    const MethodHelp* m = Method(module, c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->call.toStdString(), c.call);
    EXPECT_EQ(m->note.toStdString(), c.line);
  }
  // This second pass covers every shipped definition, not only the listed rows. Each call must
  // have the form name(...), and neither the call nor the note may hold any of the listed
  // fragments.
  for (const QString& name : QDir(DEF_FOLDER).entryList({"*.txt"})) {
    ModuleHelp module;
    ASSERT_TRUE(ReadModuleHelp(QDir(DEF_FOLDER).filePath(name), module));
    for (const MethodHelp& m : module.methods) {
      SCOPED_TRACE(module.name.toStdString() + "." + m.name.toStdString());
      // For example, "Clear()" passes, while "Clear" alone or a call starting with another name
      // fails.
      EXPECT_TRUE(m.call.startsWith(m.name + u'(') && m.call.endsWith(u')')) << m.call.toStdString();
      // These are plain substring checks, so a note that uses any of these characters or words,
      // even in ordinary prose, also fails.
      for (const char* grammar : {"{", "#", "%", "?ARG", "INT", "typeof"}) {
        EXPECT_FALSE(m.call.contains(QLatin1String(grammar))) << m.call.toStdString();
        EXPECT_FALSE(m.note.contains(QLatin1String(grammar))) << m.note.toStdString();
      }
    }
  }
}

// What a program calls, each with what it does: the display methods stand in
// for the primitives they become, and no method goes without a description.
TEST(HelpPage, EveryCallAProgramMakesIsListedWithWhatItDoes) {
  // Lcd must offer the whole display family and must not list the show* names.
  ModuleHelp lcd;
  ASSERT_TRUE(ReadModuleHelp(QString(DEF_FOLDER) + "/Lcd.txt", lcd));
  for (const char* name : {"display", "displayChar", "displayhex", "displaybin", "displayleft", "displayright"})
    EXPECT_NE(Method(lcd, name), nullptr) << name;
  // displayleft takes value, then width, matching the "displayleft(value, width)" call checked in
  // the earlier test.
  EXPECT_EQ(Method(lcd, "displayleft")->arguments, QStringList({"value", "width"}));
  for (const char* primitive : {"showChar", "show8B", "showByte", "showHexWord", "showLongRight", "showReal"})
    EXPECT_EQ(Method(lcd, primitive), nullptr) << primitive;
  ModuleHelp servo;
  ASSERT_TRUE(ReadModuleHelp(QString(DEF_FOLDER) + "/Servo16.txt", servo));
  EXPECT_EQ(Method(servo, "display"), nullptr);  // it shows nothing

  // Every method of every definition file needs a non-empty note.
  for (const QString& name : QDir(DEF_FOLDER).entryList({"*.txt"})) {
    ModuleHelp module;
    ASSERT_TRUE(ReadModuleHelp(QDir(DEF_FOLDER).filePath(name), module));
    for (const MethodHelp& m : module.methods)
      EXPECT_FALSE(m.note.isEmpty()) << module.name.toStdString() << "." << m.name.toStdString();
  }
  // Each entry from Statements() needs both its form and its one-line description.
  for (const StatementHelp& st : Statements()) {
    EXPECT_FALSE(st.form.isEmpty());
    EXPECT_FALSE(st.line.isEmpty()) << st.form.toStdString();
  }
}

// Builds the page from every definition in DEF_FOLDER, the frame's commands and the statements,
// then looks for literal HTML fragments. The strings are exact, so a change of markup such as cell
// order or heading ids fails the test.
TEST(HelpPage, PageHoldsCommandsKeysStatementsSystemCallsAndEachModule) {
  std::vector<ModuleHelp> modules;
  for (const QString& name : QDir(DEF_FOLDER).entryList({"*.txt"})) {
    modules.emplace_back();
    // The ASSERT inside the loop stops the test at the first file that cannot be read and names
    // it.
    ASSERT_TRUE(ReadModuleHelp(QDir(DEF_FOLDER).filePath(name), modules.back())) << name.toStdString();
  }
  const QString page = HelpPageHtml(FrameCommands(), Statements(), modules);
  for (const char* text : {"<td>Window</td><td>New Window</td>", "<td>Next Pane</td><td>F6</td>",
                           "<td>Previous Pane</td><td>Shift+F6</td>", "<td>Help Topics</td><td>F1</td>",
                           "<td>Comment Selection</td><td>Ctrl+K, Ctrl+C</td>",
                           "<td>Uncomment Selection</td><td>Ctrl+K, Ctrl+U</td>",
                           "<tr><td><code>For variable = start To end [Step step] ... Next [variable]</code></td><td>runs",
                           "<code>displayhex(value)</code>", "<h2 id=\"system\">System calls</h2>", "<code>DELAY(ms)</code>",
                           "<h3 id=\"module-Servo16\">Servo16</h3>", "<code>Move(channel, position, time)</code>",
                           "<h3 id=\"module-Lcd\">Lcd</h3>"})
    EXPECT_TRUE(page.contains(text)) << text;
  // Raw definition-file text must not appear on the page.
  EXPECT_FALSE(page.contains("{ Basic Dynamic Items}"));
  // The page the build staged is this page for the shipped definitions.
  QFile staged(qEnvironmentVariable("BRIS_STAGE") + "/BrisStudio2.html");
  // The staged page is read from the folder named by the BRIS_STAGE environment variable, and the
  // test fails if that file cannot be opened.
  ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(staged.readAll()).contains("<code>Move(channel, position, time)</code>"));
}

// The help's keys come from the accelerator table: every key a menu item
// names must be there, or the help shows the command without it.
TEST(HelpPage, EveryKeyAMenuNamesIsInTheTableTheHelpShows) {
  // For each menu command, the key it displays is the text after the first tab, if the command
  // text has one.
  for (int id : commands::MenuCommands()) {
    const QString named = commands::CommandText(id).section(u'\t', 1);
    // Items with no tab, or with nothing after it, name no key and are skipped.
    if (named.isEmpty()) continue;
    // QKeySequence parses the displayed text, so the text must be in a form that constructor reads
    // and must equal one of the command's accelerators.
    EXPECT_TRUE(commands::Accelerators(id).contains(QKeySequence(named))) << commands::CommandText(id).toStdString();
  }
}

}  // namespace
}  // namespace studio::help
