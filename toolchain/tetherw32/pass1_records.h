// The pass-1 handling of one record of each type.
#pragma once
#include "link_tables.h"
#include "linker_messages.h"
#include "object_reader.h"

namespace tether {

enum class RecordStep {
  kDone,     // the record is taken
  kIllegal,  // a field could not be read: L1009
  kStop,     // a fatal message has been given
};

struct Pass1Context {
  LinkTables& tables;
  LinkerMessages& messages;
  Module& module;
};

RecordStep ReadMcuInfo(ObjectRecordReader& in, bool longRange, Pass1Context& cx);
RecordStep ReadComent(ObjectRecordReader& in, Pass1Context& cx);
RecordStep ReadLNames(ObjectRecordReader& in, Pass1Context& cx);
RecordStep ReadSegDef(ObjectRecordReader& in, Pass1Context& cx);
RecordStep ReadGrpDef(ObjectRecordReader& in, Pass1Context& cx);
RecordStep ReadPubDef(ObjectRecordReader& in, Pass1Context& cx);
RecordStep ReadExtDef(ObjectRecordReader& in, Pass1Context& cx);
RecordStep ReadCallRel(ObjectRecordReader& in, Pass1Context& cx);
RecordStep ReadTypDef(ObjectRecordReader& in, Pass1Context& cx);

}  // namespace tether
