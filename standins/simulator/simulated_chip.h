// The simulated chip that our stand-in of the simulator library hands out:
// a machine with program memory, data space, the core and I/O option blocks
// and an identification, that writes what it is given to its dump files.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "spindle/machine.h"

namespace simulator {

// Twelve bytes: core, trace and each of the kSocketCount sockets take a type byte and a version
// byte (2 + 2 + 2*4 = 12). Socket n's pair sits at indexes 4+2n and 5+2n, so socket 3's version is
// the last byte.
inline constexpr std::size_t kIdentificationSize = 12;
// Program memory is counted in 16-bit words. A DOWN_LOAD of one word more than this is refused and
// returns 0.
inline constexpr std::size_t kProgramWords = 0x10000;
// Every 16-bit address is below this size, so the uint16_t addresses taken by READ_RAM and
// MODIFY_RAM cannot exceed it.
inline constexpr std::size_t kDataSpaceSize = 0x10000;
// kStartUpAddress + kStartUpWords = 0xFE00 + 0x200 = 0x10000, so the start-up block ends exactly
// at the end of program memory.
inline constexpr std::size_t kStartUpWords = 512;
inline constexpr std::uint32_t kStartUpAddress = 0xFE00;
inline constexpr std::uint16_t kResourceOptionAddress = 8032;
// Read_rsc_option hands back at most this many bytes. After 40 are written, byte 31 reads back as
// written and byte 32 keeps whatever the caller's buffer held.
inline constexpr std::uint16_t kMaxResourceOptionBytes = 32;
// Sockets are numbered 0 to kSocketCount-1. Socket 4 reads type 0, and Write_io_option on it
// returns 0.
inline constexpr int kSocketCount = 4;
inline constexpr std::uint16_t kMaxIoOptionBytes = 256;
// Progress goes to the callback once per piece of this many words.
inline constexpr int kProgressPiece = 1024;

// Built by DefaultChipSettings or ReadChipSettings and handed by value to SimulatedChip, which
// keeps it in settings_.
struct ChipSettings {
  // Core type and version, trace type and version, then type and version of sockets 0-3.
  std::array<std::uint8_t, kIdentificationSize> identification{};
  std::string dumpPath;  // empty: nothing is dumped
};

// The chip answers as a VK-ICE with a core, a trace board and one I/O board in socket 0.
ChipSettings DefaultChipSettings();
// BRIS_SIMULATOR_ID (twelve hexadecimal bytes) and BRIS_SIMULATOR_DUMP win over
// [Chip] Id and [Dump] File of the INI file `iniPath`.
ChipSettings ReadChipSettings(const std::string& iniPath);

// Program memory and data space live in vectors and answer reads and writes, and the
// identification calls read straight from settings_. The trace, stack, break-register and
// cycle-count calls keep no state and return a fixed value. Downloads report progress through the
// registered callback and go to the dump file at settings_.dumpPath. Option blocks are logged as
// text lines to dumpPath + ".options".
class SimulatedChip : public spindle::Machine {
 public:
  explicit SimulatedChip(ChipSettings settings);

  // Answers 1 when the identification's core type byte is 0x80, as in the test, and 0 when that
  // byte is 0x00.
  int xconnect(int port) override;
  // These reserved entries, the reset calls and emulation start and stop only report success.
  int Reserved3() override { return 1; }
  int Reserved4() override { return 1; }
  int Reserved5() override { return 1; }
  int Reserved6() override { return 1; }
  std::uint8_t Read_id_ver(std::uint8_t* twelveBytes) override;
  std::uint8_t Read_core_type() override { return settings_.identification[0]; }
  std::uint8_t Read_core_ver() override { return settings_.identification[1]; }
  std::uint8_t Read_trace_type() override { return settings_.identification[2]; }
  std::uint8_t Read_trace_ver() override { return settings_.identification[3]; }
  // Reads identification byte 4+2*socket, and a socket outside 0-3 gives 0. With "80 2 a0 3 40 1
  // 41 1 0 0 0 ff", socket 1 gives index 6, 0x41.
  std::uint8_t Read_io_type(int socket) override;
  // Reads byte 5+2*socket. In the same example socket 3 gives index 11, 0xFF.
  std::uint8_t Read_io_ver(int socket) override;
  int SW_RESET() override { return 1; }
  int POWER_ON_RESET() override { return 1; }
  int EMU_START() override { return 1; }
  int EMU_STOP() override { return 1; }
  // Stepping runs no code: the program counter comes back unchanged.
  std::uint16_t STEP() override { return pc_; }
  // The trace, stack, break-register and cycle-count calls with inline bodies keep nothing: reads
  // give 0 and writes return 0.
  int TRACE_START() override { return 0; }
  int TRACE_STOP() override { return 0; }
  int CLEAR_TRACE_COUNTER() override { return 0; }
  int CLEAR_TRACE_RECORD_POINT() override { return 0; }
  std::uint8_t READ_RAM(std::uint16_t address) override { return data_[address]; }
  int MODIFY_RAM(std::uint16_t address, std::uint8_t value) override;
  int ReadDataArray(std::uint16_t address, int count, std::uint8_t* buffer) override;
  int WriteDataArray(std::uint16_t address, int count, const std::uint8_t* data) override;
  std::uint16_t READ_CODE(std::uint32_t address) override;
  int WRITE_CODE(std::uint32_t address, std::uint16_t word) override;
  int UP_LOAD(int wordCount, std::uint8_t* buffer) override;
  // Takes wordCount words as 2*wordCount bytes, low byte first: bytes 6 and 9 at offsets 2 and 3
  // make word 1 read as 0x0906. Returns 1 on success, and 0 for zero words or more than
  // kProgramWords. The bytes are also dumped, and progress is reported per kProgressPiece.
  int DOWN_LOAD(int wordCount, const std::uint8_t* data) override;
  int READ_TRACE_RECORD(int, std::uint8_t*) override { return 0; }
  int READ_TRACE_BUF(int, int, std::uint8_t*) override { return 0; }
  int WRITE_TRACE_RECORD(int, const std::uint8_t*) override { return 0; }
  int Read_connect_status(std::uint8_t* sevenBytes) override;
  std::uint8_t Read_uc_status() override { return 0; }
  std::uint16_t Read_ext_data() override { return 0; }
  int Write_ext_data(std::uint16_t) override { return 0; }
  std::uint16_t Read_stack(int) override { return 0; }
  std::uint8_t ReadStackArray(int, std::uint8_t*) override { return 0; }
  int Write_stack(int, std::uint16_t) override { return 0; }
  int WriteStackArray(int, const std::uint8_t*) override { return 0; }
  std::uint8_t Read_stack_pt() override { return 0; }
  int Write_stack_pt(std::uint8_t) override { return 0; }
  std::uint8_t Read_control_port() override { return 0; }
  std::uint8_t Read_cor_control() override { return 0; }
  int Write_cor_control(std::uint8_t) override { return 0; }
  std::uint16_t Read_cycle_count() override { return 0; }
  int Write_cycle_count(std::uint16_t) override { return 0; }
  std::uint8_t Read_cycle_count_status() override { return 0; }
  int Read_break_register(int, std::uint8_t*) override { return 0; }
  int Write_break_register(int, const std::uint8_t*) override { return 0; }
  std::uint8_t Read_brc() override { return 0; }
  int Write_brc(std::uint8_t) override { return 0; }
  std::uint8_t Read_brs() override { return 0; }
  int Write_brs(std::uint8_t) override { return 0; }
  int ReadTracePointers(std::uint16_t*, std::uint16_t*) override { return 0; }
  std::uint8_t Read_trace_mode() override { return 0; }
  int Write_trace_mode(std::uint8_t) override { return 0; }
  std::uint16_t Read_trace_control() override { return 0; }
  int Write_trace_control(std::uint16_t) override { return 0; }
  std::uint8_t Read_trace_q_set_flag() override { return 0; }
  int Write_trace_q_set_flag(std::uint8_t) override { return 0; }
  std::uint8_t Read_trace_status() override { return 0; }
  int Write_trace_status(std::uint8_t) override { return 0; }
  std::uint16_t Read_trace_pt() override { return 0; }
  int Write_trace_pt(std::uint16_t) override { return 0; }
  std::uint16_t Read_trace_loop() override { return 0; }
  int Write_trace_loop(std::uint16_t) override { return 0; }
  std::uint16_t Read_trace_exc() override { return 0; }
  std::uint8_t Read_trace_depth() override { return 0; }
  int Write_trace_depth(std::uint8_t) override { return 0; }
  std::uint16_t Read_trace_cnt() override { return 0; }
  int Write_trace_cnt(std::uint16_t) override { return 0; }
  int Read_trace_break_register(int, std::uint8_t*) override { return 0; }
  int Write_trace_break_register(int, const std::uint8_t*) override { return 0; }
  int Read_trace_qualify_register(int, std::uint8_t*) override { return 0; }
  int Write_trace_qualify_register(int, const std::uint8_t*) override { return 0; }
  // Gives back at most kMaxResourceOptionBytes of what was written, whatever count asks for.
  int Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) override;
  // Keeps at most 32 bytes and logs them as one line: "core", then a space and two upper-case hex
  // digits per kept byte. Writing 40 bytes of 0x5A logs 32 " 5A".
  int Write_rsc_option(std::uint16_t count, const std::uint8_t* data) override;
  int Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer) override;
  // Returns 0 for a socket outside 0-3 and logs nothing. Otherwise it logs a line such as "socket
  // 1 01 02" and returns 1. The call returns 1 even when the log is refused.
  int Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data) override;
  std::uint16_t Read_pc() override { return pc_; }
  int JUMP(std::uint16_t address) override;
  std::uint16_t Read_exec_inst() override { return 0; }
  int Write_exec_inst(std::uint16_t) override { return 0; }
  int Write_prefetched_pc(std::uint16_t) override { return 0; }
  int getport() override { return port_; }
  spindle::FrWriteCallback RegisterFrWrite(std::uint16_t cookie, spindle::FrWriteCallback callback) override;
  int UnregisterFrWrite() override;
  int STAND_ALONE(const std::uint8_t* startUpCode) override;
  int get_rom_type() override { return 0; }
  int erase_flash_rom() override { return 0; }
  int download_flash_rom(std::uint32_t, int, const std::uint8_t*) override { return 0; }
  int download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) override;
  int Reserved95(int) override { return 0; }
  int Reserved96(int, int) override { return 0; }
  int Reserved97() override { return 0; }
  int Reserved98() override { return 0; }
  std::uint16_t Reserved99(int) override { return 0; }
  int Reserved100(int, int) override { return 0; }
  int Reserved101(int, int, int) override { return 0; }
  int Reserved102(int, int) override { return 0; }
  int Set_break_register(int, int, int, const std::uint8_t*) override { return 0; }

 private:
  // Stores words into program memory; false when they do not fit.
  bool StoreWords(std::uint32_t address, int wordCount, const std::uint8_t* data);
  // Called per word during a download, but the callback sees only the last index of each full
  // kProgressPiece and the final index. For example, 2050 words report 1023, 2047 and 2049.
  void Progress(int index);
  // Writes the download's bytes as they came, so the dump of a 2050-word download equals its 4100
  // input bytes.
  void DumpImage(const std::uint8_t* bytes, std::size_t size) const;
  // Appends one text line to dumpPath + ".options". If that name has more than one link, it prints
  // an error to stderr and leaves the file untouched.
  void DumpOptions(const std::string& line) const;

  ChipSettings settings_;
  // Indexed by word address, one 16-bit word per entry.
  std::vector<std::uint16_t> program_;
  std::vector<std::uint8_t> data_;
  std::array<std::vector<std::uint8_t>, kSocketCount> ioOptions_;
  // Starts at 0; STEP and Read_pc both report it.
  std::uint16_t pc_ = 0;
  int port_ = 0;
  // Back to nullptr after UnregisterFrWrite, so later downloads report nothing.
  spindle::FrWriteCallback progress_ = nullptr;
  std::uint16_t cookie_ = 0;
};

}  // namespace simulator
