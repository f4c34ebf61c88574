// The shell's open command, "[open(\"path\")]", as the IDE understands it.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace studio {

QString MakeDdeOpen(const QString& path);
// The path of an open command; nullopt for any other command.
std::optional<QString> ParseDdeOpen(const QString& command);
// The command-line text as the document open takes it: a leading double quote
// dropped and the text cut at its last double quote.
QString StripOpenQuotes(const QString& text);
// The file that the command-line text names: the text itself when a file or
// folder of that name exists (a Linux name may hold double quotes), else the
// text with its quotes stripped.
QString CommandLinePath(const QString& text);
// The files a command line names, in order. `arguments` are the program's
// arguments when it was started with several; empty when it was given one
// text (as a parent passes it). Text that names a file as a whole is that one
// file; otherwise each argument, or each part of the one text (blanks
// separate them, double quotes group), is a file. "/DDE" names none.
QStringList CommandLinePaths(const QString& text, const QStringList& arguments = {});

}  // namespace studio
