// The run-time's routines that reach the board, run on the simulated chip
// against models of the devices at the board's registers: the levels they put
// on the pins, when, and what they make of the devices' answers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hostrun/case_name.h"
#include "hostrun/host_run.h"

namespace brisbc_test {
namespace {

// The harness's side of the chip: the UART that carries its steps
// ("> <step>") and reports ("= <value>"), and its end, asleep with
// interrupts off.
const char* const kHarnessUart = R"(#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
static void uart_put(char c) { while (!(UCSR0A & (1 << UDRE0))) ; UDR0 = c; }
static void uart_text(const char *s) { while (*s) uart_put(*s++); }
static void uart_number(unsigned long v) {
  char d[11]; unsigned char n = 0;
  do { d[n++] = (char)('0' + v % 10); v /= 10; } while (v);
  while (n) uart_put(d[--n]);
}
static void step(const char *name) { uart_text("> "); uart_text(name); uart_put('\n'); }
static void report(unsigned long v) { uart_text("= "); uart_number(v); uart_put('\n'); }
static void end_run(void) { cli(); for (;;) sleep_mode(); }
)";

// A register of the board as the run-time file sees it: each value written
// to it goes to the UART as a line "w <value> <time>", and what the device
// behind it does comes from its hooks: `out` sees each value written, `in`
// gives what a read returns. The time is the board's timer, in ticks of
// 1/2,000,000 s: each read of the timer or of a register finds it a tick
// further on, as the chip's time passes while a routine looks.
// The harness marks its steps with lines "> <step>", reports values with
// "= <value>", and a device that sees a fault says "! <fault>".
const std::string kTracedRegister = std::string(kHarnessUart) + R"(static unsigned long now;
struct TickTimer {
  operator unsigned int() { return (unsigned int)++now; }
};
struct TracedRegister {
  unsigned char value;
  void (*out)(unsigned char);
  unsigned char (*in)(unsigned char);
  TracedRegister &operator=(unsigned char v) {
    value = v; uart_text("w "); uart_number(v); uart_put(' '); uart_number(now); uart_put('\n');
    if (out) out(v);
    return *this;
  }
  TracedRegister &operator|=(unsigned char v) { return *this = (unsigned char)(value | v); }
  TracedRegister &operator&=(unsigned char v) { return *this = (unsigned char)(value & v); }
  unsigned char operator++(int) { unsigned char v = value; *this = (unsigned char)(v + 1); return v; }
  unsigned char operator--(int) { unsigned char v = value; *this = (unsigned char)(v - 1); return v; }
  operator unsigned char() { ++now; return in ? in(value) : value; }
};
static void fault(const char *what) { uart_text("! "); uart_text(what); uart_put('\n'); }
static void begin_run(void) { UCSR0B = (1 << TXEN0); }
)";

// The statement window, for a file run without master_os.c.
const char* const kStatementWindow = "void _EIDI(void) {}\n";

// The board's timer of timer.c as the harness keeps it.
const std::pair<std::string, std::string> kTimer = {"volatile unsigned int _timer_ticks;", "TickTimer _timer_ticks;"};
const std::pair<std::string, std::string> kSerialPort = {"volatile unsigned char _serial_port;",
                                                         "TracedRegister _serial_port;"};

constexpr double kTicksPerSecond = 2000000.0;
const unsigned kRates[] = {2400, 4800, 9600, 19200};

struct Write {
  unsigned value = 0, time = 0;
};

// What the harness saw, step by step.
struct Trace {
  std::map<std::string, std::vector<Write>> writes;
  std::map<std::string, std::vector<unsigned>> reports;
  std::vector<std::string> faults;
  std::map<std::string, std::string> logs;  // lines "l <text>": what a device saw
};

std::vector<unsigned> Values(const std::vector<Write>& writes) {
  std::vector<unsigned> values;
  for (const Write& w : writes) values.push_back(w.value);
  return values;
}

Trace TraceOf(const std::string& text) {
  Trace t;
  std::istringstream lines(text);
  std::string current;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("> ", 0) == 0) {
      current = line.substr(2);
    } else if (line.rfind("w ", 0) == 0) {
      std::istringstream words(line.substr(2));
      Write w;
      words >> w.value >> w.time;
      t.writes[current].push_back(w);
    } else if (line.rfind("= ", 0) == 0) {
      t.reports[current].push_back(static_cast<unsigned>(std::stoul(line.substr(2))));
    } else if (line.rfind("l ", 0) == 0) {
      t.logs[current] += (t.logs[current].empty() ? "" : " ") + line.substr(2);
    } else if (line.rfind("! ", 0) == 0) {
      t.faults.push_back(current + ": " + line.substr(2));
    }
  }
  return t;
}


// A byte sent at each rate: the pin (2) idles high and sends a low start bit,
// the data bits from the lowest and a high stop bit, and stays high for the
// stop bit's time after it; each edge lies within 2% of its place at the
// rate, counted from the start bit's edge.
TEST(HostRunRuntime, SerialOutputKeepsEachRatesBitTime) {
  std::string harness = "int main(void) {\n  begin_run();\n";
  for (unsigned code = 0; code < 4; ++code)
    harness += "  step(\"" + std::to_string(kRates[code]) + "\");\n  _SER_OUT_BEGIN(2, " + std::to_string(code) +
               ");\n  _SER_OUT_BYTE(0x35);\n  _SER_OUT_END(2);\n";
  harness += "  end_run();\n}\n";
  const hostrun::ChipOutput out = hostrun::RunRuntimeFilesOnChip({"serial.c", "timer.c"}, {kSerialPort, kTimer},
                                                                 std::string(kTracedRegister) + kStatementWindow, harness);
  ASSERT_EQ(out.failure, "");
  const Trace t = TraceOf(out.text);
  for (const unsigned rate : kRates) {
    const std::vector<Write>& writes = t.writes.at(std::to_string(rate));
    const double bit = kTicksPerSecond / rate;
    std::vector<unsigned> levels;
    ASSERT_EQ(writes.size(), 11u) << rate << "\n" << out.text;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].value & ~4u, 0u) << rate << ": a pin other than 2 moved";
      levels.push_back((writes[i].value >> 2) & 1);
      const double at = writes[i].time - writes[0].time;
      if (i > 0) EXPECT_NEAR(at, bit * i, 0.02 * bit * i) << rate << " baud, edge " << i;
    }
    // 35H: 1 0 1 0 1 1 0 0 from the lowest bit, the pin left high by the end.
    EXPECT_EQ(levels, (std::vector<unsigned>{0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1})) << rate << "\n" << out.text;
  }
}

// Bytes received at each rate, sent back to back by a device that puts each
// bit on the line (pin 2) for its time at the rate; a data bit read outside
// the middle half of its time reads the opposite level, as a line does that
// is read on its edges. The other pins show the opposite of the line.
TEST(HostRunRuntime, SerialInputReadsEachBitInItsMiddle) {
  const char* device = R"(
static const unsigned char *line_bytes;
static unsigned char line_count, started;
static unsigned long edge, rate;
static unsigned char serial_line(unsigned char) {
  unsigned long bits, part;
  unsigned char level = 1, frame, bit;
  if (!started) { started = 1; edge = now + 40; }
  if (now >= edge) {
    bits = (now - edge) * rate / 2000000UL;
    part = (now - edge) * rate % 2000000UL;
    frame = (unsigned char)(bits / 10);
    bit = (unsigned char)(bits % 10);
    if (frame < line_count && bit < 9) {
      level = bit == 0 ? 0 : (unsigned char)((line_bytes[frame] >> (bit - 1)) & 1);
      if (bit > 0 && (part < 500000UL || part > 1500000UL)) level = !level;
    }
  }
  return level ? (unsigned char)(1 << 2) : (unsigned char)~(1 << 2);
}
static const unsigned char sent[] = {0x41, 0x80, 0xC1, 0x35, 0x00, 0xFF};
static void receive(unsigned int code, unsigned long baud) {
  unsigned char got[sizeof sent], i;
  line_bytes = sent; line_count = sizeof sent; started = 0; rate = baud;
  _SER_IN_BEGIN(2, code);
  _SER_IN_ARRAY(got, sizeof sent);
  for (i = 0; i < sizeof sent; i++) report(got[i]);
}
)";
  std::string harness = "int main(void) {\n  begin_run();\n  _serial_port.in = serial_line;\n";
  for (unsigned code = 0; code < 4; ++code)
    harness += "  step(\"" + std::to_string(kRates[code]) + "\");\n  receive(" + std::to_string(code) + ", " +
               std::to_string(kRates[code]) + "UL);\n";
  harness += "  end_run();\n}\n";
  const hostrun::ChipOutput out = hostrun::RunRuntimeFilesOnChip(
      {"serial.c", "timer.c"}, {kSerialPort, kTimer}, std::string(kTracedRegister) + kStatementWindow + device,
      harness);
  ASSERT_EQ(out.failure, "");
  Trace t = TraceOf(out.text);
  for (const unsigned rate : kRates)
    EXPECT_EQ(t.reports[std::to_string(rate)], (std::vector<unsigned>{0x41, 0x80, 0xC1, 0x35, 0x00, 0xFF}))
        << rate << " baud\n" << out.text;
}

// The serial read's time-out and the millisecond waits, by the board's timer:
// a line that stays idle times out after the milliseconds asked, as long as
// DELAY waits them; a start bit ends the wait at once, whenever it comes.
TEST(HostRunRuntime, SerialTimeOutAndDelayLastTheirMilliseconds) {
  const char* line = R"(
static unsigned long falls_at;
static unsigned char serial_line(unsigned char) {
  return now >= falls_at ? (unsigned char)~(1 << 2) : (unsigned char)0xFF;
}
static void timed(unsigned int ms, unsigned long falls) {
  unsigned long from = now;
  falls_at = now + falls;
  report(_SER_IN_TIMED_OUT(ms));
  report(now - from);
}
)";
  const hostrun::ChipOutput out = hostrun::RunRuntimeFilesOnChip(
      {"serial.c", "timer.c", "master_os.c"}, {kSerialPort, kTimer}, std::string(kTracedRegister) + line,
      "int main(void) {\n  unsigned long from;\n  begin_run();\n  _serial_port.in = serial_line;\n"
      "  _SER_IN_BEGIN(2, 2);\n  step(\"idle\");\n  timed(5, 100000UL);\n  timed(0, 100000UL);\n"
      "  step(\"falls\");\n  timed(5, 0);\n  timed(5, 3000);\n"
      "  step(\"delay\");\n  from = now;\n  _DELAY(5);\n  report(now - from);\n  end_run();\n}\n");
  ASSERT_EQ(out.failure, "");
  const Trace t = TraceOf(out.text);
  const std::vector<unsigned>& idle = t.reports.at("idle");
  ASSERT_EQ(idle.size(), 4u) << out.text;
  EXPECT_EQ(idle[0], 1u);
  EXPECT_NEAR(idle[1], 5 * 2000.0, 0.02 * 5 * 2000) << "a 5 ms time-out";
  EXPECT_EQ(idle[2], 1u);
  EXPECT_LT(idle[3], 20u) << "a time-out of 0 looks once";
  const std::vector<unsigned>& falls = t.reports.at("falls");
  ASSERT_EQ(falls.size(), 4u) << out.text;
  EXPECT_EQ(falls[0], 0u);
  EXPECT_LT(falls[1], 20u);
  EXPECT_EQ(falls[2], 0u);
  EXPECT_NEAR(falls[3], 3000, 20) << "the start bit 1.5 ms on ends the wait there";
  ASSERT_EQ(t.reports.at("delay").size(), 1u);
  EXPECT_NEAR(t.reports.at("delay")[0], 5 * 2000.0, 0.02 * 5 * 2000) << "DELAY 5";
}

// The board for a harness run by the pin board: the UART for the harness's
// steps and reports, the board's timer started; with the statement window
// empty, for files without master_os.c.
const std::string kBoardStart = std::string(kHarnessUart) + R"(
static void begin_run(void) { UCSR0B = (1 << TXEN0); TCCR1B = (1 << CS11); }
)";
const std::string kBoardHarness = kBoardStart + kStatementWindow;

// What the pin board's devices saw (their log) and what the harness reported,
// step by step: the steps of a table of cases, each a piece of the harness.
struct BoardCase {
  const char* name;
  const char* statements;  // C of the harness, the reports among them
  const char* log;
  std::vector<unsigned> reports;
};

// `locals`: Main's declarations before the cases.
void ExpectBoardCases(const std::vector<std::string>& files, const std::string& prelude, const std::string& devices,
                      const std::vector<BoardCase>& cases, const std::string& locals = "") {
  std::string harness = prelude + "int main(void) {\n" + locals + "  begin_run();\n";
  for (std::size_t i = 0; i < cases.size(); ++i)
    harness += "  step(\"" + std::to_string(i) + "\");\n  " + cases[i].statements + "\n";
  harness += "  end_run();\n  return 0;\n}\n";
  const hostrun::ChipOutput out = hostrun::RunRuntimeFilesOnBoard(files, harness, devices);
  ASSERT_EQ(out.failure, "");
  const Trace t = TraceOf(out.text);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string step = std::to_string(i);
    EXPECT_EQ(t.logs.count(step) ? t.logs.at(step) : "", cases[i].log) << cases[i].name << "\n" << out.text;
    EXPECT_EQ(t.reports.count(step) ? t.reports.at(step) : std::vector<unsigned>{}, cases[i].reports)
        << cases[i].name;
  }
}

// The I2C routines as the bus statements expand to them (I2CIN, I2COUT,
// EEREAD, EEWRITE), on the simulated chip against the pin board's devices: a
// sensor at address 80 on the port's pins 2 (data) and 3 (clock) and an
// EEPROM at 160 on the board's own bus. What each bus saw (standins/pinboard/
// i2c_bus.h gives its words) and what the program read.
TEST(HostRunRuntime, I2CStatementsAgainstDevicesOnOpenDrainLines) {
  ExpectBoardCases(
      {"i2c.c", "timer.c"}, kBoardHarness,
      "log\nport i2c 4A\nport board 4B\ni2c i2c 2 80: 200 201 202 203 204 205\neeprom board 0 160\n", {
      {"I2CIN 2, 80 | 1, [a, b]",
       "_I2C_START(2);_I2C_SEND_ADDR(80,1);a=_I2C_IN_VALUE();_I2C_INTERN_SEND_ACK();b=_I2C_IN_VALUE();"
       "_I2C_INTERN_SEND_NO_ACK();_I2C_STOP(2); report(a); report(b);",
       "S @81+ r200+ r201- P", {200, 201}},
      {"I2CIN 2, 80 | 1, [%SKIP 1, t\\2]",
       "_I2C_START(2);_I2C_SEND_ADDR(80,1);_I2C_SKIP(1);_I2C_READ_ARRAY(t,2,0,0);_I2C_INTERN_SEND_NO_ACK();"
       "_I2C_STOP(2); report(t[0]); report(t[1]);",
       "S @81+ r202+ r203+ r204- P", {203, 204}},
      {"I2COUT 2, 80, [5, \"ab\"]",
       "_I2C_START(2);_I2C_SEND_ADDR(80,0);_I2C_WRITE_BYTE(5);_I2C_WRITE_STRING((const unsigned char*)\"ab\",2);"
       "_I2C_STOP(2); report(_i2c_ack);",
       "S @80+ w5+ w97+ w98+ P", {0}},
      {"EEWRITE 160, [7, w]",
       "_I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE(7, 1);_I2C_WRITE_VALUE(w, sizeof(w));"
       "_I2C_STOP(160);",
       "S @160+ w7+ w52+ w18+ P", {}},
      {"EEWRITE 160, [7] then EEREAD 160, [w]",
       "w = 0; _I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE(7, 1);_I2C_STOP(160);"
       "_I2C_START(160);_I2C_SEND_ADDR(160,1);_I2C_READ_VALUE(&w, sizeof(w));_I2C_SEND_NO_ACK();_I2C_STOP(160);"
       "report(w);",
       "S @160+ w7+ P S @161+ r52+ r18- P", {0x1234}},
      {"I2COUT 2, 112, [5] and I2CIN 2, 112 | 1, [a] with no device at 112",
       "_I2C_START(2);_I2C_SEND_ADDR(112,0);report(_i2c_ack);_I2C_WRITE_BYTE(5);_I2C_STOP(2);"
       "_I2C_START(2);_I2C_SEND_ADDR(112,1);a=_I2C_IN_VALUE();_I2C_INTERN_SEND_NO_ACK();_I2C_STOP(2);report(a);",
       "S @112- w5- P S @113- P", {1, 255}},
      },
      "  unsigned char a = 0, b = 0, t[2] = {0, 0};\n  unsigned int w = 0x1234;\n");
}

// Every form of read as the statements expand to it (I2CIN's items, EEREAD's
// option list) ends with the last byte read, kept or skipped, not
// acknowledged and the stop after it; each is followed by a read of one byte,
// which the device (answering 10, 11, ...) must take. A skip or a literal's
// byte in the middle is acknowledged like any other.
TEST(HostRunRuntime, TheLastByteOfEveryReadGetsTheNoAcknowledge) {
  const std::string next =
      " _I2C_START(2);_I2C_SEND_ADDR(80,1);n=_I2C_IN_VALUE();_I2C_INTERN_SEND_NO_ACK();_I2C_STOP(2);report(n);";
  const auto read = [&](const std::string& items) {
    return "_I2C_START(2);_I2C_SEND_ADDR(80,1);" + items + "_I2C_STOP(2);" + next;
  };
  const std::vector<std::string> statements = {
      read("t=_I2C_IN_VALUE();_I2C_INTERN_SEND_ACK();_I2C_SKIP(2);_I2C_INTERN_SEND_NO_ACK();") + "report(t);",
      read("_I2C_SKIP(2);_I2C_INTERN_SEND_NO_ACK();"),
      read("_I2C_SKIP(1);t=_I2C_IN_VALUE();_I2C_INTERN_SEND_NO_ACK();") + "report(t);",
      read("_I2C_READ_STRING(s,2,0,0);_I2C_INTERN_SEND_NO_ACK();") + "report(s[1]);",
      read("_I2C_SKIP(1);_I2C_SEND_ACK();_I2C_READ_VALUE(&w, sizeof(w));_I2C_SEND_NO_ACK();") + "report(w);",
      read("_I2C_READ_VALUE(&w, sizeof(w));_I2C_SEND_ACK();_I2C_SKIP(1);_I2C_SEND_NO_ACK();") + "report(w);",
  };
  ExpectBoardCases(
      {"i2c.c", "timer.c"}, kBoardHarness,
      "log\nport i2c 4A\ni2c i2c 2 80: 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32\n", {
      {"I2CIN 2, 80 | 1, [t, %SKIP 2]", statements[0].c_str(), "S @81+ r10+ r11+ r12- P S @81+ r13- P", {13, 10}},
      {"I2CIN 2, 80 | 1, [%SKIP 2]", statements[1].c_str(), "S @81+ r14+ r15- P S @81+ r16- P", {16}},
      {"I2CIN 2, 80 | 1, [%SKIP 1, t]", statements[2].c_str(), "S @81+ r17+ r18- P S @81+ r19- P", {19, 18}},
      {"I2CIN 2, 80 | 1, [s | 2]", statements[3].c_str(), "S @81+ r20+ r21- P S @81+ r22- P", {22, 21}},
      {"EEREAD's [\"x\", w]", statements[4].c_str(), "S @81+ r23+ r24+ r25- P S @81+ r26- P", {26, 0x1918}},
      {"EEREAD's [w, \"x\"]", statements[5].c_str(), "S @81+ r27+ r28+ r29- P S @81+ r30- P", {30, 0x1C1B}},
      },
      "  unsigned char t = 0, n = 0, s[3];\n  unsigned int w = 0;\n");
}

// A devices line whose device would take a register that the chip or another
// line's device has is refused, named, before the program runs.
struct TakenRegister {
  const char* devices;
  const char* refusal;
};
const TakenRegister kTakenRegisters[] = {
    {"converter 20 39 3A\n", "devices:1: cannot use \"converter 20 39 3A\": 20 is a register of the chip"},
    {"port p 23\n", "devices:1: cannot use \"port p 23\": 23 is a register of the chip"},
    {"terminal 2E 5F\n", "devices:1: cannot use \"terminal 2E 5F\": 5F is a register of the chip"},
    {"mailbox 31 32\nbuzzer 31\n", "devices:2: cannot use \"buzzer 31\": 31 is the register of line 1"},
    {"buzzer 31\nmodules 32\n", "devices:2: cannot use \"modules 32\": 32 is the register of line 1"},
    {"port p 3E\nmemory 3D 3E\n", "devices:2: cannot use \"memory 3D 3E\": 3E is the register of line 1"},
    {"memory 40 41\n", "devices:1: cannot use \"memory 40 41\": 41 is named twice"},
    {"buzzer FF\n", "devices:1: cannot use \"buzzer FF\": 100 is no register of the board"},
    {"modules 1F\n", "devices:1: cannot use \"modules 1F\": 1F is no register of the board"},
    {"mailbox 2C 100\n", "devices:1: cannot use \"mailbox 2C 100\": 100 is no register of the board"},
};

// Each line is a test of its own: every one builds and runs the chip.
class ThePinBoardRefusesALineWhoseRegisterIsTaken : public ::testing::TestWithParam<TakenRegister> {};

TEST_P(ThePinBoardRefusesALineWhoseRegisterIsTaken, Case) {
  const TakenRegister& c = GetParam();
  const hostrun::ChipOutput out =
      hostrun::RunRuntimeFilesOnBoard({"timer.c"}, kBoardHarness + "int main(void) { end_run(); return 0; }\n",
                                      c.devices);
  EXPECT_NE(out.failure.find(c.refusal), std::string::npos) << c.devices << out.failure;
}

INSTANTIATE_TEST_SUITE_P(HostRunRuntime, ThePinBoardRefusesALineWhoseRegisterIsTaken,
                         ::testing::ValuesIn(kTakenRegisters),
                         [](const ::testing::TestParamInfo<TakenRegister>& info) {
                           return hostrun::CaseName(info.param.devices);
                         });

// The module bus's routines against the pin board's module bus: a servo
// module at 5, a display at 6 with the key 7, no module at 7. What the bus saw
// of each frame and what the chip read: an answer, then 255 once it is read
// out, anything an id without a module is asked, and after a new frame.
TEST(HostRunRuntime, ModuleBusFramesReachTheModuleOfTheirId) {
  ExpectBoardCases({"modules/module_bus.c"}, kBoardHarness, "log\nmodules 30\nmodule 5 servo16\nmodule 6 lcd: 7\n", {
      {"a servo set to 1500 stands there",
       "_bus_begin(5, 1); _bus_put(3); _bus_put_word(1500); _bus_send();"
       "_bus_begin(5, 2); _bus_put(3); _bus_send(); report(_bus_get_word()); report(_bus_get());",
       "module bus: 5 1 3 220 5 module bus: 5 2 3", {1500, 255}},
      {"the display answers its key, then nothing",
       "_bus_begin(6, 11); _bus_send(); report(_bus_get()); report(_bus_get());", "module bus: 6 11", {7, 255}},
      {"no module answers at 7", "_bus_begin(7, 5); _bus_put(0); _bus_send(); report(_bus_get_word());",
       "module bus: 7 5 0", {0xFFFF}},
      {"a new frame drops the answer left unread",
       "_bus_begin(5, 2); _bus_put(3); _bus_send(); report(_bus_get()); _bus_begin(5, 8); _bus_send();"
       "report(_bus_get());",
       "module bus: 5 2 3 module bus: 5 8", {220, 255}},
      {"a channel past the sixteen is none of the servo's",
       "_bus_begin(5, 1); _bus_put(16); _bus_put_word(900); _bus_send();"
       "_bus_begin(5, 2); _bus_put(0); _bus_send(); report(_bus_get_word());",
       "module bus: 5 1 16 132 3 module bus: 5 2 0", {0}},
      });
}

// A serial line at each rate between the simulated chip and the pin board's
// peers at that rate, by the chip's clock: what the peer on pin 1 read of the
// chip's bytes, sampling each bit in its middle, and what the chip read of
// the bytes the peer on pin 2 sent. (A peer sends when the chip listens,
// which it cannot tell from another pin's listening: one peer sends a run.)
TEST(HostRunRuntime, SerialBytesBetweenTheChipAndAPeerAtEachRate) {
  for (unsigned code = 0; code < 4; ++code) {
    const std::string rate = std::to_string(kRates[code]);
    const std::string harness =
        std::string(kBoardHarness) +
        "static const unsigned char sent[] = {0x41, 0x80, 0xC1, 0x35, 0x00, 0xFF};\n"
        "int main(void) {\n  unsigned char got[sizeof sent], i;\n  begin_run();\n"
        "  _SER_OUT_BEGIN(1, " + std::to_string(code) + ");\n  _SER_OUT_ARRAY(sent, sizeof sent);\n"
        "  _SER_OUT_END(1);\n  _SER_IN_BEGIN(2, " + std::to_string(code) + ");\n"
        "  _SER_IN_ARRAY(got, sizeof sent);\n  for (i = 0; i < sizeof sent; i++) report(got[i]);\n"
        "  end_run();\n  return 0;\n}\n";
    const hostrun::ChipOutput out = hostrun::RunRuntimeFilesOnBoard(
        {"serial.c", "timer.c"}, harness,
        "log\nport serial 3E\nserial serial 1 " + rate + "\nserial serial 2 " + rate + ": 65 128 193 53 0 255\n");
    ASSERT_EQ(out.failure, "") << rate;
    const Trace t = TraceOf(out.text);
    EXPECT_EQ(t.logs.count("") ? t.logs.at("") : "",
              "serial 1: 65 serial 1: 128 serial 1: 193 serial 1: 53 serial 1: 0 serial 1: 255")
        << rate << " baud\n" << out.text;
    EXPECT_EQ(t.reports.count("") ? t.reports.at("") : std::vector<unsigned>{},
              (std::vector<unsigned>{65, 128, 193, 53, 0, 255}))
        << rate << " baud\n" << out.text;
  }
}

// A peer on the serial port, as the chip sees it polling the line: its
// frames at 9600 baud (0 from start bit to last data bit: 9 bits low) come
// 2% slow and 2% fast in turn.
TEST(HostRunRuntime, SerialPeerSendsItsFramesSlowAndFastInTurn) {
  const std::string harness = std::string(kBoardHarness) + R"(
static unsigned int low_ticks(void) {
  unsigned int from;
  while ((_serial_port >> 2) & 1) ;
  from = _ticks_now();
  while (!((_serial_port >> 2) & 1)) ;
  return _ticks_now() - from;
}
int main(void) {
  unsigned int slow, fast;
  begin_run();
  slow = low_ticks();
  fast = low_ticks();
  report(slow);
  report(fast);
  end_run();
  return 0;
}
)";
  const hostrun::ChipOutput out =
      hostrun::RunRuntimeFilesOnBoard({"serial.c", "timer.c"}, harness, "port serial 3E\nserial serial 2 9600: 0 0\n");
  ASSERT_EQ(out.failure, "");
  const std::vector<unsigned> lows = TraceOf(out.text).reports[""];
  ASSERT_EQ(lows.size(), 2u) << out.text;
  const double nine = 9 * kTicksPerSecond / 9600;
  EXPECT_NEAR(lows[0], nine * 1.02, 8) << "the first frame, 2% slow";
  EXPECT_NEAR(lows[1], nine * 0.98, 8) << "the second frame, 2% fast";
}

// The pin board's peer reads frames whose bits are 2% short or long, as a
// sender's clock gives them: it samples each bit in its middle, far from
// both of its edges.
TEST(HostRunRuntime, SerialPeerReadsFramesOfAClock2PercentOff) {
  for (const auto& [bitTicks, what] : {std::pair{204u, "2% fast"}, std::pair{212u, "2% slow"}}) {
    const std::string harness = std::string(kBoardHarness) + R"(
static void send_frame(unsigned char v) {
  unsigned int frame = (unsigned int)(0x200 | (v << 1)), at = _ticks_now();
  unsigned char i;
  for (i = 0; i < 10; i++) {
    if (frame & 1) _serial_port |= 4; else _serial_port &= (unsigned char)~4;
    frame >>= 1;
    at = _wait_until(at, )" + std::to_string(bitTicks) + R"();
  }
}
int main(void) {
  begin_run();
  send_frame(0x00); send_frame(0x55); send_frame(0xFF); send_frame(0x7E);
  end_run();
  return 0;
}
)";
    const hostrun::ChipOutput out = hostrun::RunRuntimeFilesOnBoard({"serial.c", "timer.c"}, harness,
                                                                    "log\nport serial 3E\nserial serial 2 9600\n");
    ASSERT_EQ(out.failure, "") << what;
    EXPECT_EQ(TraceOf(out.text).logs[""], "serial 2: 0 serial 2: 85 serial 2: 255 serial 2: 126") << what;
  }
}

// _wait_until returns the moment it waited for, `from` + `ticks` (round the
// timer's 65536), not when it noticed that moment had come: the timer here
// moves 7 ticks between reads. A moment already past returns at once.
TEST(HostRunRuntime, WaitUntilReturnsTheMomentItWaitedFor) {
  const char* timer = R"(
static unsigned long now;
struct JumpTimer {
  operator unsigned int() { now += 7; return (unsigned int)now; }
};
)";
  const hostrun::ChipOutput out = hostrun::RunRuntimeFileOnChip(
      "timer.c", {{"volatile unsigned int _timer_ticks;", "JumpTimer _timer_ticks;"}}, std::string(kHarnessUart) + timer,
      "int main(void) {\n  unsigned int from;\n  UCSR0B = (1 << TXEN0);\n"
      "  from = _ticks_now(); report((unsigned int)(_wait_until(from, 100) - from));\n"
      "  from = _ticks_now(); report((unsigned int)(_wait_until(from, 2000) - from));\n"
      "  now = 65520; from = _ticks_now(); report((unsigned int)(_wait_until(from, 30) - from));\n"
      "  from = _ticks_now(); report((unsigned int)(_wait_until(from - 500, 20) - from));\n"
      "  end_run();\n}\n");
  ASSERT_EQ(out.failure, "");
  EXPECT_EQ(TraceOf(out.text).reports[""], (std::vector<unsigned>{100, 2000, 30, 65056})) << out.text;
}

// DELAY waits without opening the statement window, PAUSE opens it once a
// millisecond; each lasts its milliseconds by the board's timer.
TEST(HostRunRuntime, WaitsLastTheirMilliseconds) {
  const hostrun::ChipOutput out = hostrun::RunRuntimeFilesOnChip(
      {"master_os.c", "timer.c"}, {{"unsigned char _interrupt_depth;", "TracedRegister _interrupt_depth;"}, kTimer},
      kTracedRegister,
      "int main(void) {\n  unsigned long from;\n  begin_run();\n"
      "  step(\"pause\");\n  from = now;\n  _PAUSE(2);\n  report(now - from);\n"
      "  step(\"delay\");\n  from = now;\n  _DELAY(2);\n  report(now - from);\n  end_run();\n}\n");
  ASSERT_EQ(out.failure, "");
  Trace t = TraceOf(out.text);
  EXPECT_EQ(Values(t.writes["pause"]), (std::vector<unsigned>{1, 0, 1, 0}));
  ASSERT_EQ(t.reports["pause"].size(), 1u);
  EXPECT_NEAR(t.reports["pause"][0], 4000, 80);
  EXPECT_EQ(Values(t.writes["delay"]), std::vector<unsigned>{});
  ASSERT_EQ(t.reports["delay"].size(), 1u);
  EXPECT_NEAR(t.reports["delay"][0], 4000, 80);
}

// BEEP, BEEP with a time and FREQOUT against the pin board's buzzer, timed by
// the chip's clock: each tone lasts until a new frequency or off, one of 0 ms
// too, or until the board's reset line stops it (and the frequency reads 0),
// a BEEP alone until the next tone or the run's end (the last case).
TEST(HostRunRuntime, BuzzerSoundsEachToneForItsMilliseconds) {
  ExpectBoardCases({"sound.c", "master_os.c", "timer.c"}, kBoardStart, "log\nbuzzer 31\nreset 3A\n",
                   {{"FREQOUT 440, 3", "_SOUND(440, 3);", "beep: 440 3", {}},
                    {"BEEP 880, 2", "_BEEP(880); _BEEP_TIME(2);", "beep: 880 2", {}},
                    {"BEEP 660 goes on through BEEP 660, 2", "_BEEP(660); _DELAY(4); _BEEP(660); _BEEP_TIME(2);",
                     "beep: 660 6", {}},
                    {"BEEP 300 ends at FREQOUT 500, 3", "_BEEP(300); _DELAY(2); _SOUND(500, 3);",
                     "beep: 300 2 beep: 500 3", {}},
                    {"FREQOUT 0 sounds nothing", "_SOUND(0, 2);", "", {}},
                    {"FREQOUT 440, 0 sounds for 0 ms", "_SOUND(440, 0);", "beep: 440 0", {}},
                    {"a reset stops BEEP 500",
                     "_BEEP(500); _DELAY(3); *(volatile unsigned char *)0x3A = 1; report(_beep_frequency);",
                     "beep: 500 3", {0}},
                    {"BEEP 700 sounds until the run ends", "_BEEP(700); _DELAY(5);", "beep: 700 5", {}}});
}

// The persistent variables' routines against the pin board's persistent
// memory of 256 bytes, its first bytes 9 8 7: a Word and a DWord low byte
// first, each value touching its own bytes only, every byte written seen; an
// address past 255 (a negative one among them) refused, and nothing lands
// anywhere else. PEEK and POKE reach the chip's data memory instead (the
// array d): a Word low byte first, a Byte alone; the persistent memory sees
// none of it.
TEST(HostRunRuntime, PersistentRoutinesReachThePersistentMemoryAndPeekAndPokeTheDataMemory) {
  ExpectBoardCases(
      {"memory.c"}, kBoardHarness, "log\nmemory 33 4F: 9 8 7\n",
      {{"a Word, a DWord, a Byte and a Float",
        "_POKEWORD(10, 0x1234); _POKEDWORD(12, 0x89ABCDEFUL); _POKEBYTE(16, 0x78); _POKEFLOAT(17, 1.5f);",
        "poke 10: 52 poke 11: 18 poke 12: 239 poke 13: 205 poke 14: 171 poke 15: 137 poke 16: 120 poke 17: 0 "
        "poke 18: 0 poke 19: 192 poke 20: 63",
        {}},
       {"read them back, and the first bytes",
        "report(_PEEKWORD(10)); report(_PEEKDWORD(12)); report(_PEEKWORD(11)); report(_PEEKBYTE(11));"
        "report(_PEEKFLOAT(17) == 1.5f); report(_PEEKBYTE(16)); report(_PEEKWORD(0)); report(_PEEKBYTE(3));",
        "",
        {0x1234, 0x89ABCDEFu, 0xEF12, 0x12, 1, 0x78, 0x0809, 0}},
       {"the last byte", "_POKEBYTE(255, 1); report(_PEEKBYTE(255));", "poke 255: 1", {1}},
       {"one past it", "_POKEBYTE(256, 2); report(_PEEKBYTE(256)); report(_PEEKBYTE(0));",
        "memory: a write at 256 refused memory: a read at 256 refused", {0, 9}},
       {"a Word over the end", "_POKEWORD(255, 0x0504); report(_PEEKWORD(254));",
        "poke 255: 4 memory: a write at 256 refused", {0x0400}},
       {"far past it",
        "_POKEBYTE(0x1000, 5); _POKEBYTE(0x100A, 6); report(_PEEKBYTE(0x100A)); report(_PEEKBYTE(0));"
        "report(_PEEKBYTE(10));",
        "memory: a write at 4096 refused memory: a write at 4106 refused memory: a read at 4106 refused", {0, 9, 0x34}},
       {"a negative address", "_POKEBYTE(-1, 3); report(_PEEKBYTE(255));", "memory: a write at 65535 refused", {4}},
       {"PEEK and POKE in data memory",
        "_POKE((unsigned int)&d[1], 0x5678, 2); _POKE((unsigned int)&d[3], 0x1BC, 1);"
        "report(d[0]); report(d[1]); report(d[2]); report(d[3]); report(d[4]);"
        "report(_PEEK((unsigned int)&d[1], 2)); report(_PEEK((unsigned int)&d[2], 1)); report(_PEEKBYTE(1));",
        "", {0xAA, 0x78, 0x56, 0xBC, 0xAA, 0x5678, 0x56, 8}}},
      "  static volatile unsigned char d[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};\n");
}

// The module bus: a command frame goes out whole after its length, the
// module's id first, a Word argument low byte first; an answer's Word comes
// low byte first.
TEST(HostRunRuntime, ModuleBusSendsTheWholeFrameAndReadsAnswersLowByteFirst) {
  const char* module = R"(
static const unsigned char answers[] = {0x34, 0x12, 0x56};
static unsigned char answered;
static unsigned char bus_answer(unsigned char) { return answers[answered++ % 3]; }
)";
  const hostrun::ChipOutput out = hostrun::RunRuntimeFileOnChip(
      "modules/module_bus.c", {{"volatile unsigned char _bus_port;", "TracedRegister _bus_port;"}},
      std::string(kTracedRegister) + module,
      "int main(void) {\n  begin_run();\n  step(\"send\");\n  _bus_begin(5, 3);\n  _bus_put_word(0x1234);\n"
      "  _bus_put(7);\n  _bus_send();\n  step(\"answer\");\n  _bus_port.in = bus_answer;\n  report(_bus_get_word());\n"
      "  report(_bus_get());\n  end_run();\n}\n");
  ASSERT_EQ(out.failure, "");
  const Trace t = TraceOf(out.text);
  const std::vector<unsigned> sent = Values(t.writes.at("send"));
  EXPECT_EQ(sent, (std::vector<unsigned>{5, 5, 3, 0x34, 0x12, 7})) << out.text;
  EXPECT_EQ(t.reports.at("answer"), (std::vector<unsigned>{0x1234, 0x56})) << out.text;
}

// The debug channel: the terminal takes a byte only now and then (every third
// look at the state register, bit 0) and has one to give still more rarely
// (every sixth, bit 1), and each byte to or from it waits for its own bit; a
// statement's id goes first, then its operand's bytes, the lowest first; an
// input is its byte count, then its bytes.
TEST(HostRunRuntime, DebugChannelWaitsForTheTerminalEachByte) {
  const char* terminal = R"(
static unsigned char state, looks;
static const unsigned char typed[] = {3, 'a', 'b', 'c'};
static unsigned char typed_at;
static unsigned char ready_line(unsigned char) {
  ++looks;
  state = (unsigned char)((looks % 3 == 0 ? 1 : 0) | (looks % 6 == 0 ? 2 : 0));
  return state;
}
static void terminal_takes(unsigned char) {
  if (!(state & 1)) fault("a byte sent while the terminal was busy");
  state = 0;
}
static unsigned char terminal_gives(unsigned char) {
  if (!(state & 2)) fault("a byte read before the terminal sent one");
  state = 0;
  return typed[typed_at++ % 4];
}
)";
  const hostrun::ChipOutput out = hostrun::RunRuntimeFileOnChip(
      "debug_channel.c",
      {{"volatile unsigned char _debug_port;", "TracedRegister _debug_port;"},
       {"volatile unsigned char _debug_ready;", "TracedRegister _debug_ready;"}},
      std::string(kTracedRegister) + kStatementWindow + terminal,
      "int main(void) {\n  unsigned int w = 0x0102;\n  unsigned char buffer[4] = {9, 9, 9, 9};\n  begin_run();\n"
      "  _debug_ready.in = ready_line;\n  _debug_port.out = terminal_takes;\n  _debug_port.in = terminal_gives;\n"
      "  step(\"send\");\n  _DEBUG_ID(7);\n  _DEBUG_OUT(&w, 2);\n  step(\"receive\");\n  _DEBUG_IN(buffer);\n"
      "  report(buffer[0]);\n  report(buffer[1]);\n  report(buffer[2]);\n  report(buffer[3]);\n  end_run();\n}\n");
  ASSERT_EQ(out.failure, "");
  const Trace t = TraceOf(out.text);
  EXPECT_EQ(t.faults, std::vector<std::string>{}) << out.text;
  const std::vector<unsigned> sent = Values(t.writes.at("send"));
  EXPECT_EQ(sent, (std::vector<unsigned>{7, 2, 1})) << out.text;
  EXPECT_EQ(t.reports.at("receive"), (std::vector<unsigned>{'a', 'b', 'c', 9})) << out.text;
}

// ADCREAD against the pin board's converter: each conversion gives the
// input's next value once it is done, the last one repeating, the result's
// high byte above its low; an input without values reads 0.
TEST(HostRunRuntime, AnalogReadTakesEachInputsValuesHighByteFirst) {
  ExpectBoardCases({"system.c"}, kBoardHarness, "log\nconverter 58 59 5A\nanalog 2: 4660 513\nanalog 0: 65535\n",
                   {{"input 2, three times", "report(_ADC_READ(2)); report(_ADC_READ(2)); report(_ADC_READ(2));",
                     "adc 2: 4660 adc 2: 513 adc 2: 513", {0x1234, 513, 513}},
                    {"input 0", "report(_ADC_READ(0));", "adc 0: 65535", {65535}},
                    {"inputs 1 and 3, without values", "report(_ADC_READ(1)); report(_ADC_READ(3));",
                     "adc 1: 0 adc 3: 0", {0, 0}},
                    {"inputs past the board's four, none read as another",
                     "report(_ADC_READ(4)); report(_ADC_READ(6)); report(_ADC_READ(128)); report(_ADC_READ(255));",
                     "adc 4: no such input adc 6: no such input adc 127: no such input adc 127: no such input",
                     {0, 0, 0, 0}}});
}

}  // namespace
}  // namespace brisbc_test
