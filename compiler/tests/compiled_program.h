// A compile by the brisbc deliverable with the real catalog: its C lines,
// its errors and the global list files it left in its scratch folder, read
// back with the catalog's own list reader.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "catalog/list_records.h"
#include "compiler_process.h"

namespace brisbc_test {

struct CompiledProgram {
  Compiled c;
  // By `program`, another brisbc than the build's (one installed beside other headers), when given.
  explicit CompiledProgram(const std::string& source, const std::vector<std::string>& switches = {},
                           const std::string& program = {});
  std::vector<std::string> CLines() const;
  // The C of each statement of Main's body, without its interrupt window.
  std::vector<std::string> Statements() const;
  // The debugger output that these errors (line, text) give.
  std::string Errors(const std::vector<std::pair<int, std::string>>& errors) const { return ErrorTrace(c, errors); }
  std::vector<std::string> Texts(int listType) const;  // lists 2 and 3
  std::vector<catalog::RomDataRecord> RomData() const;
  std::vector<catalog::PeripheralNameRecord> Peripherals() const;
  std::vector<catalog::RunTimeEventRecord> Events() const;
  // The debug records of "Debug.tmp", each as "id kind command | types".
  std::vector<std::string> DebugRecords() const;
};

}  // namespace brisbc_test
