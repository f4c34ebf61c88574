// Every export of the library, by name, from the file a program loads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// In the order of their ordinals.
constexpr const char* kExports[] = {
    "BEGIN_CONFIG", "CLEAR_TRACE_COUNTER", "CLEAR_TRACE_RECORD_POINT", "CloseSpindle", "DOWN_LOAD",
    "EMU_START", "EMU_STOP", "END_CONFIG", "GetCircuitNameFromFPGASection", "GetExecMode", "GetICEType",
    "GetMachine", "Initialize", "JUMP", "LCDGetCOMNumber", "LCDVK33ChangingCOM", "LCDInitialize",
    "LCDReadBlock", "MODIFY_CORE", "MODIFY_RAM", "POWER_ON_RESET", "READ_CODE", "READ_CORE", "READ_RAM",
    "READ_TRACE_BUF", "Read_brc", "Read_break_register", "Read_brs", "Read_carry_test", "Read_connect_status",
    "Read_control_port", "Read_cor_control", "Read_core_type", "Read_core_ver", "Read_cycle_count",
    "Read_cycle_count_status", "Read_data_space_resource", "Read_exec_inst", "Read_ext_data", "Read_id_ver",
    "Read_index_high", "Read_index_low", "Read_io_option", "Read_io_type", "Read_io_ver", "Read_pc",
    "Read_pc_high", "Read_rsc_option", "Read_serial_data", "Read_stack", "Read_stack_pt",
    "Read_system_resource", "Read_trace_break_register", "Read_trace_cnt", "Read_trace_control",
    "Read_trace_depth", "Read_trace_exc", "Read_trace_loop", "Read_trace_mode", "Read_trace_pt",
    "Read_trace_q_set_flag", "Read_trace_qualify", "Read_trace_qualify_register", "Read_trace_status",
    "Read_trace_trigger", "Read_trace_type", "Read_trace_ver", "Read_uc_status", "RegisterFrWrite",
    "STAND_ALONE", "STEP", "SW_RESET", "SetConnectionSpeed", "SetExecMode", "TRACE_START", "TRACE_STOP",
    "Test_code_space", "Test_data_space", "Test_large_code_space", "Test_system_space", "Test_trace_space",
    "Test_uc_resource_option", "UP_LOAD", "UnregisterFrWrite", "VxD_FLASH_Download", "VxD_Upload",
    "VxD_VROM_Download", "WRITE_CODE", "WRITE_TRACE_BUF", "Write_brc", "Write_break_register", "Write_brs",
    "Write_carry_test", "Write_cor_control", "Write_cycle_count", "Write_data_space_resource",
    "Write_exec_inst", "Write_ext_data", "Write_io_option", "Write_pc", "Write_pc_high",
    "Write_prefetched_pc", "Write_rsc_option", "Write_serial_data", "Write_stack", "Write_stack_pt",
    "Write_system_resource", "Write_trace_break_register", "Write_trace_cnt", "Write_trace_control",
    "Write_trace_depth", "Write_trace_exc", "Write_trace_loop", "Write_trace_mode", "Write_trace_pt",
    "Write_trace_q_set_flag", "Write_trace_qualify", "Write_trace_qualify_register", "Write_trace_status",
    "Write_trace_trigger", "_config_before_test", "_hreadary", "_hwriteary", "_mask_compare", "_mask_test",
    "_range_test", "_reset_io_option", "_test", "download_flash_rom", "download_sram_rom", "erase_flash_rom",
    "get_rom_type", "getport", "isconnect", "test_erase", "test_read", "test_read_id", "test_rom",
    "test_write", "xconnect",
};

// The library is opened from SPINDLE32_PATH rather than linked, so every check below is on the
// symbol table of the file a program would load. RTLD_NOW makes dlopen fail here, with dlerror's
// text, if any symbol the library itself needs is missing.
TEST(Spindle32ExportsTest, EveryExportIsFoundByName) {
  void* library = ::dlopen(SPINDLE32_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  // The two counts guard the table itself. A name typed twice would keep the array at 140 but
  // shrink the set below it, so together they prove 140 distinct names.
  EXPECT_EQ(std::size(kExports), 140u);
  EXPECT_EQ(std::set<std::string>(std::begin(kExports), std::end(kExports)).size(), 140u);
  // Each missing name is streamed into the failure message, so one run lists every absent export
  // instead of stopping at the first.
  for (const char* name : kExports) EXPECT_NE(::dlsym(library, name), nullptr) << name;
  // Two pairs of names share one implementation.
  EXPECT_EQ(::dlsym(library, "JUMP"), ::dlsym(library, "Write_pc"));
  // Only addresses are compared, so this holds whether the second name is an alias or the same
  // entry exported under two names. Two separate functions would give two addresses and fail here
  // even if their bodies matched.
  EXPECT_EQ(::dlsym(library, "Read_index_high"), ::dlsym(library, "Read_index_low"));
  // Nothing of the inside shows.
  for (const char* inside : {"_ZN7spindle9CEmulatorD0Ev", "_ZN7spindle7ProcessEv", "SendAdaptorCommand"})
    EXPECT_EQ(::dlsym(library, inside), nullptr) << inside;
  ::dlclose(library);
}

}  // namespace
