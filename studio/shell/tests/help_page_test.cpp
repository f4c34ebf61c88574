// The help page written from the shipped module definitions and the frame's commands.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "help/help_page.h"

namespace studio::help {
namespace {

const MethodHelp* Method(const ModuleHelp& m, const QString& name) {
  for (const MethodHelp& method : m.methods)
    if (method.name == name) return &method;
  return nullptr;
}

TEST(HelpPage, ModulesGiveTheirMethodsArgumentsValuesAndEvents) {
  ModuleHelp servo;
  ASSERT_TRUE(ReadModuleHelp(DEF_FOLDER "/Servo16.txt", servo));
  EXPECT_EQ(servo.name, "Servo16");
  ASSERT_NE(Method(servo, "Move"), nullptr);
  EXPECT_EQ(Method(servo, "Move")->arguments, QStringList({"channel", "position", "time"}));
  EXPECT_EQ(Method(servo, "GetPosition")->returnType.toLower(), "word");
  EXPECT_EQ(Method(servo, "_Stop"), nullptr);  // the runtime's own entry
  ASSERT_EQ(servo.events.size(), 3u);
  EXPECT_EQ(servo.events[0].name, "Arrived");
  EXPECT_EQ(servo.events[0].aliases, QStringList{"Done"});

  ModuleHelp system;
  ASSERT_TRUE(ReadModuleHelp(DEF_FOLDER "/System.txt", system));
  ASSERT_NE(Method(system, "ABS"), nullptr);
  EXPECT_EQ(Method(system, "ABS")->note.toStdString(), "ABS(n): the absolute value.");
  EXPECT_EQ(Method(system, "PAUSE")->note.toStdString(), "DELAY ms and PAUSE ms: wait.");
  EXPECT_FALSE(ReadModuleHelp(DEF_FOLDER "/Missing.txt", system));
}

// What a program calls, each with what it does: the display methods stand in
// for the primitives they become, and no method goes without a description.
TEST(HelpPage, EveryCallAProgramMakesIsListedWithWhatItDoes) {
  ModuleHelp lcd;
  ASSERT_TRUE(ReadModuleHelp(DEF_FOLDER "/Lcd.txt", lcd));
  for (const char* name : {"display", "displayChar", "displayhex", "displaybin", "displayleft", "displayright"})
    EXPECT_NE(Method(lcd, name), nullptr) << name;
  EXPECT_EQ(Method(lcd, "displayleft")->arguments, QStringList({"value", "width"}));
  for (const char* primitive : {"showChar", "show8B", "showByte", "showHexWord", "showLongRight", "showReal"})
    EXPECT_EQ(Method(lcd, primitive), nullptr) << primitive;
  ModuleHelp servo;
  ASSERT_TRUE(ReadModuleHelp(DEF_FOLDER "/Servo16.txt", servo));
  EXPECT_EQ(Method(servo, "display"), nullptr);  // it shows nothing

  for (const QString& name : QDir(DEF_FOLDER).entryList({"*.txt"})) {
    ModuleHelp module;
    ASSERT_TRUE(ReadModuleHelp(QDir(DEF_FOLDER).filePath(name), module));
    for (const MethodHelp& m : module.methods)
      EXPECT_FALSE(m.note.isEmpty()) << module.name.toStdString() << "." << m.name.toStdString();
  }
  for (const StatementHelp& st : Statements()) {
    EXPECT_FALSE(st.form.isEmpty());
    EXPECT_FALSE(st.line.isEmpty()) << st.form.toStdString();
  }
}

TEST(HelpPage, PageHoldsCommandsKeysStatementsSystemCallsAndEachModule) {
  std::vector<ModuleHelp> modules;
  for (const QString& name : QDir(DEF_FOLDER).entryList({"*.txt"})) {
    modules.emplace_back();
    ASSERT_TRUE(ReadModuleHelp(QDir(DEF_FOLDER).filePath(name), modules.back())) << name.toStdString();
  }
  const QString page = HelpPageHtml(FrameCommands(), Statements(), modules);
  for (const char* text : {"<td>Window</td><td>New Window</td>", "<td>Next Pane</td><td>F6</td>",
                           "<td>Previous Pane</td><td>Shift+F6</td>", "<td>Help Topics</td><td>F1</td>",
                           
                           "<tr><td><code>For variable = start To end [Step step] ... Next [variable]</code></td><td>runs",
                           "<code>displayhex(value)</code>", "<h2 id=\"system\">System calls</h2>", "<code>DELAY(INT)</code>",
                           "<h3 id=\"module-Servo16\">Servo16</h3>", "<code>Move(channel, position, time)</code>",
                           "<h3 id=\"module-Lcd\">Lcd</h3>"})
    EXPECT_TRUE(page.contains(text)) << text;
  EXPECT_FALSE(page.contains("{ Basic Dynamic Items}"));
  // The page the build staged is this page for the shipped definitions.
  QFile staged(qEnvironmentVariable("BRIS_STAGE") + "/BrisStudio2.html");
  ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(staged.readAll()).contains("<code>Move(channel, position, time)</code>"));
}

}  // namespace
}  // namespace studio::help
