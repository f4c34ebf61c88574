/*
 * Saves a run-time event list and a debug list to files, reads them back and checks the text
 * modcat::DumpList prints for them: a header with type and record count, then one line of fields
 * per record. It also checks that ListTypeFromFileName recognises the fixed list file names,
 * DEBUG.TMP in any letter case, and gives -1 for any other name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "catalog/ex_ptr_list.h"
#include "dump.h"
#include "temp_folder.h"

using namespace catalog;
using catalog_test::TempFolder;

TEST(ListDump, ShowsCountsAndFieldsOfAWrittenList) {
  TempFolder tmp;
  CExPtrList events;
  InitListPath(events, kRunTimeEventList);
  events.Append(RunTimeEventRecord{"Servo16", "_M2E1()", "arm", 0, 0, 2, 4, 0x0003});
  events.Append(RunTimeEventRecord{"Servo16", "_M2E2()", "arm", 1, 1, 2, 4, 0x0003});
  ASSERT_EQ(SaveListFile(events), 1);

  const std::string path = tmp.File("ListObject1.tmp");
  ASSERT_EQ(modcat::ListTypeFromFileName(path), kRunTimeEventList);
  EXPECT_EQ(modcat::ListTypeFromFileName(tmp.File("DEBUG.TMP")), kDebugInfoList);
  EXPECT_EQ(modcat::ListTypeFromFileName(tmp.File("other.tmp")), -1);

  CExPtrList back;
  back.path = path;
  // With the last argument 1 the load reads back.path as set; the debug load below passes 0 and
  // builds the path from the folder instead.
  ASSERT_EQ(LoadListFile(back, kRunTimeEventList, {}, 1), 1);
  std::ostringstream out;
  modcat::DumpList(back, out);
  EXPECT_EQ(out.str(),
            "list type 0 (run-time events), 2 records\n"
            "  event function \"_M2E1()\", module type \"Servo16\", instance \"arm\", event number 0, group 0, "
            "module id 2, event count 4, group mask 0x0003\n"
            "  event function \"_M2E2()\", module type \"Servo16\", instance \"arm\", event number 1, group 1, "
            "module id 2, event count 4, group mask 0x0003\n");

  CExPtrList debug;
  InitListPath(debug, kDebugInfoList);
  debug.Append(DebugInfoRecord{3, 1, u"%d,%s", u"BYTE,STRING 8"});
  ASSERT_EQ(SaveListFile(debug), 1);
  CExPtrList debugBack;
  ASSERT_EQ(LoadListFile(debugBack, kDebugInfoList, tmp.Folder(), 0), 1);
  std::ostringstream debugOut;
  modcat::DumpList(debugBack, debugOut);
  EXPECT_EQ(debugOut.str(),
            "list type 4 (debug information), 1 records\n"
            "  id 3, kind 1, command \"%d,%s\", data types \"BYTE,STRING 8\"\n");
}
