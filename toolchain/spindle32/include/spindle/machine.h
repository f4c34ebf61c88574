// Machine: the emulator interface. Callers reach every operation through the
// object's virtual slots, so the order of the virtual functions below is the
// contract between Spindle32, the simulator library and the loader: slot n is
// the n-th virtual function as declared (slot 0, the destructor, first). Never
// reorder, insert or overload.
//
// "byte" results are unsigned 8-bit, "word" results unsigned 16-bit. The slots
// that Machine implements itself are built from other slots and are the same
// for every machine; all others are abstract.
#pragma once
#include <cstdint>

namespace spindle {

// The download progress callback: (cookie, byte lane, word index, value).
using FrWriteCallback = int (*)(std::uint16_t cookie, int lane, int index, int value);

// A simulator library hands out an instance through a GetMachineFunction export. Machine declares
// no data members, so everything callers use goes through the slots below; for a non-pure slot, a
// derived machine may keep Machine's version.
class Machine {
 public:
  // Virtual, so deleting a machine through a Machine pointer runs the derived destructor.
  virtual ~Machine() = default;                                                   // 0
  virtual int xconnect(int port) = 0;                                             // 1
  // Not pure: a derived machine may keep Machine's body here.
  virtual int Is_connected();                                                     // 2
  // Reserved slots 3-6, like 95-102, only hold their positions; dropping any would renumber every
  // later slot and break callers that use the numbers.
  virtual int Reserved3() = 0;                                                    // 3
  virtual int Reserved4() = 0;                                                    // 4
  virtual int Reserved5() = 0;                                                    // 5
  virtual int Reserved6() = 0;                                                    // 6
  // Twelve bytes: 0-1 are the core type and version, 4-9 the type and version of sockets 0-2, and
  // 10 the socket 3 type, as ice_type.cpp compares them. Bytes 2, 3 and 11 are not used there.
  virtual std::uint8_t Read_id_ver(std::uint8_t* twelveBytes) = 0;                // 7
  virtual std::uint8_t Read_core_type() = 0;                                      // 8
  virtual std::uint8_t Read_core_ver() = 0;                                       // 9
  virtual std::uint8_t Read_trace_type() = 0;                                     // 10
  virtual std::uint8_t Read_trace_ver() = 0;                                      // 11
  // A socket-indexed pair: the type and the version of one I/O socket, each a byte.
  virtual std::uint8_t Read_io_type(int socket) = 0;                              // 12
  virtual std::uint8_t Read_io_ver(int socket) = 0;                               // 13
  virtual int SW_RESET() = 0;                                                     // 14
  virtual int POWER_ON_RESET() = 0;                                               // 15
  virtual int EMU_START() = 0;                                                    // 16
  virtual int EMU_STOP() = 0;                                                     // 17
  // STEP alone among the control slots returns a word rather than an int status.
  virtual std::uint16_t STEP() = 0;                                               // 18
  virtual int TRACE_START() = 0;                                                  // 19
  virtual int TRACE_STOP() = 0;                                                   // 20
  virtual int CLEAR_TRACE_COUNTER() = 0;                                          // 21
  virtual int CLEAR_TRACE_RECORD_POINT() = 0;                                     // 22
  virtual std::uint8_t READ_RAM(std::uint16_t address) = 0;                       // 23
  virtual int MODIFY_RAM(std::uint16_t address, std::uint8_t value) = 0;          // 24
  // The array forms next to READ_RAM and MODIFY_RAM take a 16-bit data address and an int count.
  virtual int ReadDataArray(std::uint16_t address, int count, std::uint8_t* buffer) = 0;         // 25
  virtual int WriteDataArray(std::uint16_t address, int count, const std::uint8_t* data) = 0;    // 26
  // Program addresses are 32-bit, unlike the 16-bit data addresses of slots 23-26.
  virtual std::uint16_t READ_CODE(std::uint32_t address) = 0;                     // 27
  virtual int WRITE_CODE(std::uint32_t address, std::uint16_t word) = 0;          // 28
  // Counted in words, while the buffers are byte pointers.
  virtual int UP_LOAD(int wordCount, std::uint8_t* buffer) = 0;                   // 29
  virtual int DOWN_LOAD(int wordCount, const std::uint8_t* data) = 0;            // 30
  // Trace records move as five-byte images: singly in slots 31 and 33, or as a run in slot 32.
  virtual int READ_TRACE_RECORD(int record, std::uint8_t* fiveBytes) = 0;         // 31
  virtual int READ_TRACE_BUF(int record, int count, std::uint8_t* buffer) = 0;    // 32
  virtual int WRITE_TRACE_RECORD(int record, const std::uint8_t* fiveBytes) = 0;  // 33
  virtual int Read_connect_status(std::uint8_t* sevenBytes) = 0;                  // 34
  virtual std::uint8_t Read_uc_status() = 0;                                      // 35
  virtual std::uint16_t Read_ext_data() = 0;                                      // 36
  virtual int Write_ext_data(std::uint16_t value) = 0;                            // 37
  virtual std::uint16_t Read_stack(int level) = 0;                                // 38
  // ReadStackArray returns a byte, where the other array slots return int.
  virtual std::uint8_t ReadStackArray(int count, std::uint8_t* buffer) = 0;       // 39
  virtual int Write_stack(int level, std::uint16_t value) = 0;                    // 40
  virtual int WriteStackArray(int count, const std::uint8_t* data) = 0;           // 41
  virtual std::uint8_t Read_stack_pt() = 0;                                       // 42
  virtual int Write_stack_pt(std::uint8_t value) = 0;                             // 43
  virtual std::uint8_t Read_control_port() = 0;                                   // 44
  virtual std::uint8_t Read_cor_control() = 0;                                    // 45
  virtual int Write_cor_control(std::uint8_t value) = 0;                          // 46
  virtual std::uint16_t Read_cycle_count() = 0;                                   // 47
  virtual int Write_cycle_count(std::uint16_t value) = 0;                         // 48
  virtual std::uint8_t Read_cycle_count_status() = 0;                             // 49
  // Break and trace register images are ten bytes; the Access_, Get_ and Set_ slots below exchange
  // the same image plus a mode field and, for some, an enable field.
  virtual int Read_break_register(int breakNumber, std::uint8_t* tenBytes) = 0;   // 50
  virtual int Write_break_register(int breakNumber, const std::uint8_t* tenBytes) = 0;  // 51
  virtual std::uint8_t Read_brc() = 0;                                            // 52
  virtual int Write_brc(std::uint8_t value) = 0;                                  // 53
  virtual std::uint8_t Read_brs() = 0;                                            // 54
  virtual int Write_brs(std::uint8_t value) = 0;                                  // 55
  // Gives both trace values through pointers in one call.
  virtual int ReadTracePointers(std::uint16_t* counter, std::uint16_t* pointer) = 0;  // 56
  virtual std::uint8_t Read_trace_mode() = 0;                                     // 57
  virtual int Write_trace_mode(std::uint8_t value) = 0;                           // 58
  virtual std::uint16_t Read_trace_control() = 0;                                 // 59
  virtual int Write_trace_control(std::uint16_t value) = 0;                       // 60
  virtual std::uint8_t Read_trace_q_set_flag() = 0;                               // 61
  virtual int Write_trace_q_set_flag(std::uint8_t value) = 0;                     // 62
  virtual std::uint8_t Read_trace_status() = 0;                                   // 63
  virtual int Write_trace_status(std::uint8_t value) = 0;                         // 64
  virtual std::uint16_t Read_trace_pt() = 0;                                      // 65
  virtual int Write_trace_pt(std::uint16_t value) = 0;                            // 66
  virtual std::uint16_t Read_trace_loop() = 0;                                    // 67
  virtual int Write_trace_loop(std::uint16_t value) = 0;                          // 68
  virtual std::uint16_t Read_trace_exc() = 0;                                     // 69
  virtual std::uint8_t Read_trace_depth() = 0;                                    // 70
  virtual int Write_trace_depth(std::uint8_t value) = 0;                          // 71
  virtual std::uint16_t Read_trace_cnt() = 0;                                     // 72
  virtual int Write_trace_cnt(std::uint16_t value) = 0;                           // 73
  virtual int Read_trace_break_register(int index, std::uint8_t* tenBytes) = 0;   // 74
  virtual int Write_trace_break_register(int index, const std::uint8_t* tenBytes) = 0;     // 75
  virtual int Read_trace_qualify_register(int index, std::uint8_t* tenBytes) = 0;          // 76
  virtual int Write_trace_qualify_register(int index, const std::uint8_t* tenBytes) = 0;   // 77
  // Option blocks move count bytes; slots 80-81 do so per I/O socket.
  virtual int Read_rsc_option(std::uint16_t count, std::uint8_t* buffer) = 0;     // 78
  virtual int Write_rsc_option(std::uint16_t count, const std::uint8_t* data) = 0;  // 79
  virtual int Read_io_option(int socket, std::uint16_t count, std::uint8_t* buffer) = 0;     // 80
  virtual int Write_io_option(int socket, std::uint16_t count, const std::uint8_t* data) = 0;  // 81
  // Read_pc and JUMP use 16-bit addresses, while READ_CODE and WRITE_CODE take 32-bit ones.
  virtual std::uint16_t Read_pc() = 0;                                            // 82
  virtual int JUMP(std::uint16_t address) = 0;                                    // 83
  virtual std::uint16_t Read_exec_inst() = 0;                                     // 84
  virtual int Write_exec_inst(std::uint16_t value) = 0;                           // 85
  virtual int Write_prefetched_pc(std::uint16_t value) = 0;                       // 86
  // The exported getport has the same name; flash.cpp compares that value with kAdaptorPort to
  // choose its transfer path.
  virtual int getport() = 0;                                                      // 87
  // The callback's first argument is a uint16_t cookie, the same type as the cookie registered
  // here.
  virtual FrWriteCallback RegisterFrWrite(std::uint16_t cookie, FrWriteCallback callback) = 0;  // 88
  virtual int UnregisterFrWrite() = 0;                                            // 89
  virtual int STAND_ALONE(const std::uint8_t* startUpCode) = 0;                   // 90: 1,024 bytes
  virtual int get_rom_type() = 0;                                                 // 91
  virtual int erase_flash_rom() = 0;                                              // 92
  // Address and count are in words; ProgramFlashWords in flash.cpp takes the same shape and reads
  // two data bytes per word.
  virtual int download_flash_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) = 0;  // 93
  virtual int download_sram_rom(std::uint32_t address, int wordCount, const std::uint8_t* data) = 0;   // 94
  // Slots 95-102 keep the Access_ slots at 103 onward, so their declarations must stay in place as
  // they are.
  virtual int Reserved95(int a) = 0;                                              // 95
  virtual int Reserved96(int a, int b) = 0;                                       // 96
  virtual int Reserved97() = 0;                                                   // 97
  virtual int Reserved98() = 0;                                                   // 98
  virtual std::uint16_t Reserved99(int a) = 0;                                    // 99
  virtual int Reserved100(int a, int b) = 0;                                      // 100
  virtual int Reserved101(int a, int b, int c) = 0;                               // 101
  virtual int Reserved102(int a, int b) = 0;                                      // 102
  // The Access_ slots take the fields of the Get_/Set_ slots 108-117 as pointers, plus a direction
  // argument; Machine gives them bodies.
  virtual int Access_break_register(int breakNumber, int* enable, int* mode, std::uint8_t* tenBytes,
                                    int direction);                               // 103
  virtual int Access_trace_break_register(int index, int* mode, std::uint8_t* tenBytes, int direction);  // 104
  virtual int Access_trace_qualify_register(int index, int* enable, int* mode, std::uint8_t* tenBytes,
                                            int direction);                       // 105
  virtual int Access_trace_mode_high(int* value, int direction);                  // 106
  virtual int Access_trace_mode_low(int* value, int direction);                   // 107
  // Get_break_register has a body in Machine, while its Set_ partner, slot 109, is pure, so each
  // concrete machine must supply the setter.
  virtual int Get_break_register(int breakNumber, int* enable, int* mode, std::uint8_t* tenBytes);  // 108
  virtual int Set_break_register(int breakNumber, int enable, int mode, const std::uint8_t* tenBytes) = 0;  // 109
  virtual int Get_trace_break_register(int index, int* mode, std::uint8_t* tenBytes);             // 110
  virtual int Set_trace_break_register(int index, int mode, const std::uint8_t* tenBytes);         // 111
  virtual int Get_trace_qualify_register(int index, int* enable, int* mode, std::uint8_t* tenBytes);  // 112
  virtual int Set_trace_qualify_register(int index, int enable, int mode, const std::uint8_t* tenBytes);  // 113
  // Trace mode high and low each go through an int, read by pointer and written by value.
  virtual int Get_trace_mode_high(int* value);                                    // 114
  virtual int Set_trace_mode_high(int value);                                     // 115
  virtual int Get_trace_mode_low(int* value);                                     // 116
  virtual int Set_trace_mode_low(int value);                                      // 117
  // Slots 118-120 have bodies in Machine: a word read, and an int field read and write, of the
  // resource option.
  virtual std::uint16_t Read_rsc_option_word();                                   // 118
  virtual int Read_rsc_option_field();                                            // 119
  // Slot 120 is the last; its number, like every number above, holds only while nothing is
  // inserted before it.
  virtual int Write_rsc_option_field(int value);                                  // 120
};

// The export of the simulator library that hands out its machine.
using GetMachineFunction = Machine* (*)();

}  // namespace spindle
