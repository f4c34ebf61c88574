// The slots every machine shares, on an emulator object whose registers are
// plain fields here.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "emulator.h"

namespace spindle {
namespace {

// The register reads and writes of CEmulator are replaced by plain fields, so the Machine logic
// built on them can be checked with no transport. Write_break_register returns 7, the qualify
// write 9 and the trace break write 5, which shows which override a combined call returned
// through.
class RegisterFile : public CEmulator {
 public:
  std::uint8_t coreType = 0, traceType = 0;
  std::uint8_t brc = 0, brs = 0, traceMode = 0, qSetFlags = 0;
  std::uint16_t traceControl = 0;
  std::array<std::uint8_t, 32> rscOptions{};
  std::vector<int> writtenBreakRegisters, writtenQualifyRegisters;

  std::uint8_t Read_core_type() override { return coreType; }
  std::uint8_t Read_trace_type() override { return traceType; }
  std::uint8_t Read_brc() override { return brc; }
  int Write_brc(std::uint8_t v) override { return brc = v, 1; }
  std::uint8_t Read_brs() override { return brs; }
  int Write_brs(std::uint8_t v) override { return brs = v, 1; }
  int Read_break_register(int, std::uint8_t* bytes) override { return bytes[0] = 0xB0, 1; }
  int Write_break_register(int n, const std::uint8_t*) override { return writtenBreakRegisters.push_back(n), 7; }
  std::uint8_t Read_trace_mode() override { return traceMode; }
  int Write_trace_mode(std::uint8_t v) override { return traceMode = v, 1; }
  std::uint16_t Read_trace_control() override { return traceControl; }
  int Write_trace_control(std::uint16_t v) override { return traceControl = v, 1; }
  std::uint8_t Read_trace_q_set_flag() override { return qSetFlags; }
  int Write_trace_q_set_flag(std::uint8_t v) override { return qSetFlags = v, 1; }
  int Read_trace_qualify_register(int, std::uint8_t* bytes) override { return bytes[0] = 0xC0, 1; }
  int Write_trace_qualify_register(int i, const std::uint8_t*) override { return writtenQualifyRegisters.push_back(i), 9; }
  int Write_trace_break_register(int, const std::uint8_t*) override { return 5; }
  // At most 32 bytes are copied whatever the count, and buffer bytes past that stay as they were.
  int Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) override {
    for (std::uint16_t i = 0; i < count && i < rscOptions.size(); ++i) buffer[i] = rscOptions[i];
    return 1;
  }
  int Write_rsc_option(std::uint16_t count, const std::uint8_t* data) override {
    for (std::uint16_t i = 0; i < count && i < rscOptions.size(); ++i) rscOptions[i] = data[i];
    return 1;
  }
};

// Is_connected gives 1 only for core type 80H with trace type A0H. A0H with any other core, or A1H
// with 80H, gives 0.
TEST(MachineTest, ConnectedOnlyWithCoreAndTraceBoardsAnswering) {
  struct Case {
    std::uint8_t core, trace;
    int connected;
  };
  for (const Case& c : {Case{0x80, 0xA0, 1}, Case{0x80, 0xA1, 0}, Case{0x00, 0xA0, 0}, Case{0xFF, 0xFF, 0}}) {
    RegisterFile machine;
    machine.coreType = c.core;
    machine.traceType = c.trace;
    EXPECT_EQ(machine.Is_connected(), c.connected) << int(c.core) << " " << int(c.trace);
  }
}

// The word is bytes 7 and 8 taken low byte first: 0x34 | 0x12 << 8 = 0x1234. Writing the field
// turns byte 9 from 0xE5 into 0xE3.
TEST(MachineTest, ResourceOptionFields) {
  RegisterFile machine;
  machine.rscOptions[7] = 0x34;
  machine.rscOptions[8] = 0x12;
  EXPECT_EQ(machine.Read_rsc_option_word(), 0x1234);
  machine.rscOptions[9] = 0x2A;
  EXPECT_EQ(machine.Read_rsc_option_field(), 11);
  machine.rscOptions[9] = 0xE5;
  machine.Write_rsc_option_field(4);
  EXPECT_EQ(machine.rscOptions[9], 0xE3);
  EXPECT_EQ(machine.rscOptions[8], 0x12);  // the other bytes go back as read
}

// Break register n keeps its mode in bits 2n..2n+1 of brc and its enable in bit n of brs. With brc
// 11 00 01 10, register 2 has mode 00 and register 3 has mode 11 = 3, and brs 0100 enables only
// register 2.
TEST(MachineTest, BreakRegisterFieldsOffTheAdaptor) {
  RegisterFile machine;
  machine.brc = 0b11'00'01'10;
  machine.brs = 0b0100;
  std::uint8_t bytes[10] = {};
  int enable = -1, mode = -1;
  EXPECT_EQ(machine.Access_break_register(2, &enable, &mode, bytes, 0), 1);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(enable, 1);
  EXPECT_EQ(bytes[0], 0xB0);
  machine.Get_break_register(3, &enable, &mode, bytes);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(enable, 0);

  enable = 1;
  mode = 2;
  // Writing register 1 with mode 2 turns bits 2-3 of brc from 01 to 10 and sets bit 1 of brs. The
  // call returns the 7 of Write_break_register.
  EXPECT_EQ(machine.Access_break_register(1, &enable, &mode, bytes, 1), 7);
  EXPECT_EQ(machine.brc, 0b11'00'10'10);
  EXPECT_EQ(machine.brs, 0b0110);
  EXPECT_EQ(machine.writtenBreakRegisters, std::vector<int>{1});

  // A fifth break register does not exist: nothing is touched.
  EXPECT_EQ(machine.Set_break_register(4, 1, 3, bytes), 0);
  // A negative register number is also out of range. It returns 0 before writing enable, mode or
  // bytes, and brc is left as it was.
  EXPECT_EQ(machine.Get_break_register(-1, &enable, &mode, bytes), 0);
  EXPECT_EQ(machine.brc, 0b11'00'10'10);
}

TEST(MachineTest, TraceRegisterFieldsInTheControlWord) {
  RegisterFile machine;
  machine.traceControl = 0xFFFF;
  machine.qSetFlags = 0x3F;
  std::uint8_t bytes[10] = {};
  // Trace break register 1's mode sits in bits 2-3 of the control word. Mode 1 there turns 0xFFFF
  // into 0xFFF7, and the result is the 5 of the register write.
  EXPECT_EQ(machine.Set_trace_break_register(1, 1, bytes), 5);
  EXPECT_EQ(machine.traceControl, 0xFFF7);  // bits 2-3 now 01

  // Qualify register 5 with enable 0 clears bit 5 of the q-set flags (0x3F to 0x1F) and puts mode
  // 2 in bits 14-15. The call returns the register write's 9.
  EXPECT_EQ(machine.Set_trace_qualify_register(5, 0, 2, bytes), 9);
  EXPECT_EQ(machine.qSetFlags, 0x1F);
  EXPECT_EQ(machine.traceControl, 0xBFF7);  // bits 14-15 now 10
  int enable = -1, mode = -1;
  machine.Access_trace_qualify_register(5, &enable, &mode, bytes, 0);
  EXPECT_EQ(enable, 0);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(bytes[0], 0xC0);
  // Qualify register 6 and trace break register 2 are refused with 0.
  EXPECT_EQ(machine.Set_trace_qualify_register(6, 1, 1, bytes), 0);
  EXPECT_EQ(machine.Get_trace_break_register(2, &mode, bytes), 0);
}

// The high part is bits 4-5 and the low part the low nibble: 0x37 reads high 3. Writing 6 keeps
// only 10 binary, giving 0x27, and setting low 2 gives 0x22.
TEST(MachineTest, TraceModeHalves) {
  RegisterFile machine;
  machine.traceMode = 0x37;
  int value = 0;
  machine.Access_trace_mode_high(&value, 0);
  EXPECT_EQ(value, 3);
  value = 6;  // only its low two bits count
  machine.Access_trace_mode_high(&value, 1);
  EXPECT_EQ(machine.traceMode, 0x27);
  machine.Set_trace_mode_low(2);
  EXPECT_EQ(machine.traceMode, 0x22);
  machine.Get_trace_mode_low(&value);
  EXPECT_EQ(value, 2);
}

TEST(MachineTest, EmulatorAnswersItsUnnamedSlotsAndFailsWithoutTransport) {
  CEmulator emulator;
  Machine& machine = emulator;
  // The four reserved slots 3-6 add up to 4, while 95, 99 and 101 all answer 0.
  EXPECT_EQ(machine.Reserved3() + machine.Reserved4() + machine.Reserved5() + machine.Reserved6(), 4);
  EXPECT_EQ(machine.Reserved95(1) + machine.Reserved99(1) + machine.Reserved101(1, 2, 3), 0);
  // No emulator answers here: no driver, no adaptor.
  std::uint8_t id[12] = {1, 2, 3};
  // Without a driver or adaptor the id read fails with 0 and clears id[0]. Connection checks and
  // the download also return 0.
  EXPECT_EQ(machine.Read_id_ver(id), 0);
  EXPECT_EQ(id[0], 0);
  EXPECT_EQ(machine.Is_connected(), 0);
  EXPECT_EQ(machine.xconnect(0), 0);
  EXPECT_EQ(machine.DOWN_LOAD(4, id), 0);
}

}  // namespace
}  // namespace spindle
