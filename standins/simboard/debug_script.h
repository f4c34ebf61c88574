// The debug-channel script: what the simulated board's running program does,
// one event per line ('#' starts a comment):
//   id N           announce debug id N (0..255)
//   out BYTES      send an operand's bytes: hex bytes ("41 00") and "quoted text"
//   in N           wait for debug input of N bytes
//   reset          the target resets itself and the program starts again
// After the last event the program idles (reads answer busy).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board_program.h"

namespace simboard {

struct ScriptEvent {
  enum Kind { Id, Out, In, Reset } kind = Id;
  int number = 0;                    // the id, or the input byte count
  std::vector<std::uint8_t> bytes;   // out
};

// Parses a script's text; nullopt with `error` naming the line otherwise.
std::optional<std::vector<ScriptEvent>> ParseDebugScript(const std::string& text, std::string& error);

class ScriptProgram final : public BoardProgram {
 public:
  explicit ScriptProgram(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  void Start() override { next_ = 0; }
  std::vector<OutPacket> Poll() override;
  void Input(const std::vector<std::uint8_t>& bytes) override;
  // The debug input received so far, in order.
  const std::vector<std::vector<std::uint8_t>>& Inputs() const { return inputs_; }

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  std::vector<std::vector<std::uint8_t>> inputs_;
};

}  // namespace simboard
