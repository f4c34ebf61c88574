// The IDE's help page: its commands and keys, the language's statements and
// System calls, and each module's methods and events, as one HTML page
// written at build time from the module definitions.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace studio::help {

struct MethodHelp {
  QString name;
  QStringList arguments;
  QString returnType;  // empty for a statement
  QString call;        // as a program writes it: "Locate(column, row)"
  QString note;        // what it does, from the definition's comment above the entry
};

struct EventHelp {
  QString name;
  int number = 0;
  int group = 0;
  QStringList aliases;
};

struct ModuleHelp {
  QString name;
  std::vector<MethodHelp> methods;
  std::vector<EventHelp> events;
};

// A module definition text (".txt"); false when it cannot be read. A module
// that shows text offers the compiler's display methods (display,
// displayChar, ...) in place of the primitives they become.
bool ReadModuleHelp(const QString& definitionPath, ModuleHelp& module);

// One statement of the language: its form and what it does.
struct StatementHelp {
  QString form;
  QString line;
};

// The statements the compiler knows, in the order a program meets them.
const std::vector<StatementHelp>& Statements();

struct CommandHelp {
  QString menu;
  QString text;
  QString keys;
};

// The frame's menu commands with their keys, in menu order.
std::vector<CommandHelp> FrameCommands();

// The page. The module named "System" gives the System calls; the others are listed as modules.
QString HelpPageHtml(const std::vector<CommandHelp>& commands, const std::vector<StatementHelp>& statements,
                     const std::vector<ModuleHelp>& modules);

}  // namespace studio::help
