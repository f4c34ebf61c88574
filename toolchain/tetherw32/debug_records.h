// The debug records of every module as pass 2 reads them, for the debug file.
#pragma once
#include <string>
#include <vector>
#include "toolshared/objectmodule.h"

namespace tether {

struct ModuleDebugRecords {
  std::vector<std::string> sourceFiles;               // SRCFILE names, from 1
  std::vector<toolshared::DebugSymbols> symbols;      // DBGSYM records
  std::vector<toolshared::LineNumbers> lines;         // LINNUM records
  std::vector<toolshared::BlockDefinition> blocks;    // BLKDEF records
};

// Per module in link order.
using DebugRecords = std::vector<ModuleDebugRecords>;

}  // namespace tether
