// The servo manager as the simulated board runs it: the statements of
// data/Servo/ServoUI.brb, each announced by its debug id, taking the
// editor's requests with its input statements and answering with its output
// statements, on a model of the robot's servo modules. A request for module
// 0 or 1 goes to the module at the bus id the image carries for it, as on the
// robot: two equal ids reach the same module, an id no module has gets no
// answer. The stop image runs no debug statement: it lets go of every channel
// and idles.
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "board_options.h"
#include "board_program.h"
#include "packet_log.h"
#include "servo_model.h"

namespace simboard {

// The debug ids of the servo manager's statements, in the order brisbc numbers
// them in ServoUI.brb (a test holds them against the built Lib/debug.tmp).
namespace servo_id {
constexpr std::uint8_t kRequest = 1;        // debugin request         (4 bytes)
constexpr std::uint8_t kMoveOne = 2;        // debugin motion          commands 0, 1, 2
constexpr std::uint8_t kMoveAll = 3;        // debugin motion, mask    command 3
constexpr std::uint8_t kFrameHead = 4;      // debugin motion          commands 4, 5
constexpr std::uint8_t kFrameMode = 5;      // debugin mode            per channel
constexpr std::uint8_t kFrameMotion = 6;    // debugin motion          per channel in the frame
constexpr std::uint8_t kReadFrameHead = 7;  // debugin motion          command 6
constexpr std::uint8_t kReadFrameMode = 8;   // debugout mode          per channel
constexpr std::uint8_t kReadFrameMotion = 9; // debugout motion        per channel
constexpr std::uint8_t kOffsetsHead = 10;    // debugin motion          command 9
constexpr std::uint8_t kOffsetsOut = 11;     // debugout offsets0 .. offsets3: ids 11 to 14
constexpr std::uint8_t kVersionHead = 15;    // debugin motion          command 11
constexpr std::uint8_t kVersionOut = 16;     // debugout version
constexpr std::uint8_t kOtherHead = 17;      // debugin motion          commands 8, 10 and unknown ones
constexpr std::uint8_t kAlarmT = 18;         // debugout "T"
constexpr std::uint8_t kAlarmE = 19;         // debugout "E"
constexpr std::uint8_t kAlarmR = 20;         // debugout "R"
}  // namespace servo_id

class ServoManagerProgram final : public BoardProgram {
 public:
  // `model` outlives resets; `alarms` are taken from the front as requests meet them.
  ServoManagerProgram(bool stopImage, std::array<std::uint8_t, kServoModules> imageIds,
                      std::shared_ptr<ServoModel> model,
                      std::shared_ptr<std::vector<BoardOptions::Alarm>> alarms, PacketLog* log);
  void Start() override;
  std::vector<OutPacket> Poll() override;
  void Input(const std::vector<std::uint8_t>& bytes) override;

 private:
  using OnInput = std::function<void(const std::vector<std::uint8_t>&)>;
  struct Step {
    enum Kind { Announce, Out, In } kind;
    std::uint8_t id = 0;
    std::vector<std::uint8_t> bytes;  // out
    int count = 0;                    // in
    OnInput onInput;
  };
  void Announce(std::uint8_t id) { steps_.push_back({Step::Announce, id, {}, 0, {}}); }
  void Out(std::vector<std::uint8_t> bytes) { steps_.push_back({Step::Out, 0, std::move(bytes), 0, {}}); }
  void In(int count, OnInput onInput) { steps_.push_back({Step::In, 0, {}, count, std::move(onInput)}); }

  void NextRequest();
  void Request(const std::vector<std::uint8_t>& header);
  void FrameChannel(int channel);
  void EndRequest();
  void Move(int module, int channel, std::uint8_t mode, const std::vector<std::uint8_t>& motion);
  void Note(const std::string& text);
  std::string ModuleName(int module) const;
  // The module the image's id for `module` reaches; nullptr when none answers there.
  ServoModule* Addressed(int module) const;

  bool stopImage_;
  std::array<std::uint8_t, kServoModules> imageIds_;
  std::shared_ptr<ServoModel> model_;
  std::shared_ptr<std::vector<BoardOptions::Alarm>> alarms_;
  PacketLog* log_;
  std::deque<Step> steps_;
  std::uint8_t argument_ = 0, module_ = 0, command_ = 0, offset_ = 0;
  ServoFrame frame_{};  // the frame of a play or store request, as it arrives
};

}  // namespace simboard
