/*
 * Wraps one brisbc compile for tests and reads its results back. The constructor writes the source
 * as prog.brb into the Compiled's scratch folder and runs brisbc with "/BAS=<path>" plus the
 * switches, with TMP pointed at that folder. The C readers split the generated C text. The list
 * readers share one template that loads a catalog list file from that same folder again on every
 * call.
 */
#include "compiled_program.h"

#include "catalog/ex_ptr_list.h"

namespace brisbc_test {

namespace {

// Entries for which Get<T> gives no T are skipped, so the result may be shorter than Count().
template <class T>
std::vector<T> Records(const Compiled& c, int listType) {
  catalog::CExPtrList list;
  catalog::LoadListFile(list, listType, c.scratch.Dir() + "/", 0);
  std::vector<T> out;
  for (std::size_t i = 0; i < list.Count(); ++i)
    if (const T* r = list.Get<T>(i)) out.push_back(*r);
  return out;
}

// Keeps only the low byte of each UTF-16 unit, so ASCII survives unchanged but a unit such as
// 0x0141 becomes 0x41.
std::string Narrow(const std::u16string& text) {
  std::string s;
  for (char16_t u : text) s += static_cast<char>(u & 0xFF);
  return s;
}

}  // namespace

CompiledProgram::CompiledProgram(const std::string& source, const std::vector<std::string>& switches,
                                 const std::string& program) {
  c.scratch.Write("prog.brb", source);
  std::string command = "/BAS=" + c.scratch.Path("prog.brb");
  for (const std::string& s : switches) command += " " + s;
  // The catalog writes its lists into the temporary folder.
  const std::vector<std::string> env = {"TMP=" + c.scratch.Dir()};
  // With no program given, the build's brisbc runs through Run; otherwise the given executable
  // gets the same command and environment.
  c.run = program.empty() ? c.scratch.Run(command, env) : c.scratch.RunProgram(program, command, env);
}

std::vector<std::string> CompiledProgram::CLines() const {
  const std::string text = c.cText();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only lines ended by "\r\n" are collected. Text after the last one is dropped and a bare "\n"
  // does not split, e.g. "a\r\nb" yields {"a"}.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::vector<std::string> CompiledProgram::Statements() const {
  const std::string window = "    _EIDI(); ";
  std::vector<std::string> statements;
  for (const std::string& line : CLines())
    if (line.rfind(window, 0) == 0) statements.push_back(line.substr(window.size()));
  return statements;
}

std::vector<std::string> CompiledProgram::Texts(int listType) const {
  std::vector<std::string> texts;
  for (const catalog::TextRecord& r : Records<catalog::TextRecord>(c, listType)) {
    texts.push_back(Narrow(r.text));
  }
  return texts;
}

std::vector<std::string> CompiledProgram::DebugRecords() const {
  std::vector<std::string> out;
  for (const catalog::DebugInfoRecord& r : Records<catalog::DebugInfoRecord>(c, catalog::kDebugInfoList))
    out.push_back(std::to_string(r.debugId) + " " + std::to_string(r.kind) + " " + Narrow(r.command) + " | " +
                  Narrow(r.dataType));
  return out;
}

std::vector<catalog::RomDataRecord> CompiledProgram::RomData() const {
  return Records<catalog::RomDataRecord>(c, catalog::kRomDataList);
}

std::vector<catalog::PeripheralNameRecord> CompiledProgram::Peripherals() const {
  return Records<catalog::PeripheralNameRecord>(c, catalog::kPeripheralNameList);
}

std::vector<catalog::RunTimeEventRecord> CompiledProgram::Events() const {
  return Records<catalog::RunTimeEventRecord>(c, catalog::kRunTimeEventList);
}

}  // namespace brisbc_test
