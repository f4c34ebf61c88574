// Readers of the record bodies that pass 1 skips and pass 2 and the debug file
// read. Each returns false when a field would leave its record (L1009).
#pragma once
#include <string>
#include <vector>
#include "object_reader.h"
#include "toolshared/objectmodule.h"

namespace tether {

bool ReadSourceFiles(ObjectRecordReader& in, std::vector<std::string>& names);    // SRCFILE
bool ReadDebugSymbols(ObjectRecordReader& in, toolshared::DebugSymbols& symbols);  // DBGSYM
bool ReadLineNumbers(ObjectRecordReader& in, toolshared::LineNumbers& lines);      // LINNUM
bool ReadBlockDefinition(ObjectRecordReader& in, toolshared::BlockDefinition& block);  // BLKDEF
bool ReadFixupTemplate(ObjectRecordReader& in, toolshared::FixupTemplate& fixupTemplate);  // FIXMTH
bool ReadFixups(ObjectRecordReader& in, std::vector<toolshared::Fixup>& fixups);  // FIXUPP
bool ReadDataRecord(ObjectRecordReader& in, toolshared::DataRecord& data);        // LEDATA

}  // namespace tether
