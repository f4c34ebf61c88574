/*
 * Simulates the servo manager program as a queue of pending steps in steps_: announcements of a
 * debug id, outputs of bytes, and inputs of a fixed byte count with a callback. Poll sends the
 * front announcement or output. Input hands the front input step its bytes, and the callback
 * usually lines up further steps. Whenever the queue runs empty, a new request prompt is queued,
 * so the program loops for ever. Each request's four-byte header picks a command that moves
 * channels, plays, stores or reads frames, sets, reads or saves offsets, or sends the version, all
 * on the shared ServoModel. Alarms from the options fire after requests. The stop image only
 * releases every channel and idles.
 */
#include "servo_manager_program.h"

#include <cstdlib>

namespace simboard {
namespace {

// Little-endian 16-bit read: {0x34, 0x12} gives 0x1234; too few bytes give 0.
std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b.size() >= at + 2 ? static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)) : 0;
}

// The same little-endian layout Move and FrameChannel read, position then value, so a frame read
// back looks like the motion that was sent.
std::vector<std::uint8_t> Motion(const ServoChannel& c) {
  return {static_cast<std::uint8_t>(c.position & 0xFF), static_cast<std::uint8_t>(c.position >> 8),
          static_cast<std::uint8_t>(c.value & 0xFF), static_cast<std::uint8_t>(c.value >> 8)};
}

// Every mode above 1 is named full speed.
const char* ModeName(std::uint8_t mode) {
  switch (mode) {
    case 0: return "time";
    case 1: return "speed";
    default: return "full speed";
  }
}

}  // namespace

ServoManagerProgram::ServoManagerProgram(bool stopImage, std::array<std::uint8_t, kServoModules> imageIds,
                                         std::shared_ptr<ServoModel> model,
                                         std::shared_ptr<std::vector<BoardOptions::Alarm>> alarms, PacketLog* log)
    : stopImage_(stopImage), imageIds_(imageIds), model_(std::move(model)), alarms_(std::move(alarms)), log_(log) {}

void ServoManagerProgram::Note(const std::string& text) {
  if (log_) log_->Note("servo " + text);
}

std::string ServoManagerProgram::ModuleName(int module) const {
  return "module " + std::to_string(module) + " (id " + std::to_string(imageIds_[module]) + ")";
}

// Maps the module slot to the id patched into the image, then to the model's module with that id;
// null when no module has that id, which Request checks before use.
ServoModule* ServoManagerProgram::Addressed(int module) const { return model_->AtId(imageIds_[module]); }

void ServoManagerProgram::Start() {
  // Dropping pending steps makes a restart begin a fresh conversation.
  steps_.clear();
  if (stopImage_) {
    // No step is queued, so Poll returns nothing from here on.
    for (ServoModule& m : model_->modules)
      for (ServoChannel& c : m.channels) c.mode = kChannelOff;
    Note("stop image: every channel released");
    return;
  }
  Note("manager started");
  NextRequest();
}

void ServoManagerProgram::NextRequest() {
  Announce(servo_id::kRequest);
  In(4, [this](const std::vector<std::uint8_t>& b) { Request(b); });
}

std::vector<OutPacket> ServoManagerProgram::Poll() {
  if (steps_.empty()) return {};  // the stop image idles
  Step& step = steps_.front();
  if (step.kind == Step::In) return {};  // waiting for input: the host reads busy
  std::vector<OutPacket> packets =
      step.kind == Step::Announce ? DebugIdPackets(step.id) : DebugOutPackets(step.bytes);
  steps_.pop_front();
  // Once the last step has gone out, the next request prompt follows.
  if (steps_.empty()) NextRequest();
  return packets;
}

void ServoManagerProgram::Input(const std::vector<std::uint8_t>& bytes) {
  if (steps_.empty() || steps_.front().kind != Step::In) {
    Note("input of " + std::to_string(bytes.size()) + " bytes while no input statement runs: ignored");
    return;
  }
  // The step leaves the queue before its callback runs, since the callback may queue new steps.
  // The emptiness check after it then adds a request prompt only when the callback queued none.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  // An operand takes the bytes it holds; what is missing reads as zero.
  std::vector<std::uint8_t> value(bytes);
  // The input is fitted to the step's count: {0x10, 0x00} for a four-byte step becomes {0x10, 0,
  // 0, 0}, and extra bytes are cut off.
  value.resize(static_cast<std::size_t>(step.count), 0);
  step.onInput(value);
  if (steps_.empty()) NextRequest();
}

void ServoManagerProgram::Move(int module, int channel, std::uint8_t mode, const std::vector<std::uint8_t>& motion) {
  if (module < 0 || module >= kServoModules || channel < 0 || channel >= kServoChannels) {
    Note("move of module " + std::to_string(module) + " channel " + std::to_string(channel) + " ignored");
    return;
  }
  ServoChannel& c = Addressed(module)->channels[channel];
  c.mode = mode;
  c.position = Word(motion, 0);
  // Full speed (mode 2) carries no value.
  c.value = mode == 2 ? 0 : Word(motion, 2);
  Note(ModuleName(module) + " channel " + std::to_string(channel) + " moves to " + std::to_string(c.position) +
       " (" + ModeName(mode) + (mode == 2 ? "" : " " + std::to_string(c.value)) + ")");
}

void ServoManagerProgram::Request(const std::vector<std::uint8_t>& header) {
  // The header is argument, module slot, command, offset; Input has already sized it to four
  // bytes. A slot out of range falls back to module 0.
  argument_ = header[0];
  module_ = header[1] < kServoModules ? header[1] : 0;
  command_ = header[2];
  offset_ = header[3];
  Note("request: command " + std::to_string(command_) + " for " + ModuleName(module_) + ", argument " +
       std::to_string(argument_));
  // An unplug alarm for this command, or for any command (-1), ends the process at once with
  // std::_Exit, which runs no destructors or atexit handlers; Note has already flushed the log.
  for (const BoardOptions::Alarm& alarm : *alarms_) {
    if (alarm.letter != 'U' || (alarm.command != -1 && alarm.command != command_)) continue;
    // Pulled out: the host's next packet finds nobody.
    Note("unplugged");
    std::_Exit(0);
  }
  if (!Addressed(module_)) {
    // Nobody answers on the bus: the manager reports the module timeout.
    Note("no module answers at id " + std::to_string(imageIds_[module_]));
    // Only the announcement is queued and EndRequest is not reached, so the next request prompt
    // follows right after the timeout id is sent.
    Announce(servo_id::kAlarmT);
    return;
  }
  ServoModule& addressed = *Addressed(module_);
  switch (command_) {
    case 0:
    // For commands 0 to 2, the command number is itself the mode of the single move.
    case 1:
    case 2:
      Announce(servo_id::kMoveOne);
      In(4, [this](const std::vector<std::uint8_t>& motion) {
        Move(module_, argument_, command_, motion);
        EndRequest();
      });
      break;
    case 3: {
      Announce(servo_id::kMoveAll);
      // The motion is held in a shared vector so the second input step can use what the first one
      // stored. With mask 0x0005 channels 0 and 2 move, and the mode is the argument capped at 2.
      auto motion = std::make_shared<std::vector<std::uint8_t>>();
      In(4, [motion](const std::vector<std::uint8_t>& b) { *motion = b; });
      In(2, [this, motion](const std::vector<std::uint8_t>& mask) {
        const int bits = Word(mask, 0);
        for (int ch = 0; ch < kServoChannels; ++ch)
          if (bits & (1 << ch)) Move(module_, ch, argument_ > 2 ? 2 : argument_, *motion);
        EndRequest();
      });
      break;
    }
    case 4:
    case 5:
      Announce(servo_id::kFrameHead);
      // Command 4 plays the frame and 5 stores it; the header's bytes are not used, and
      // FrameChannel then asks for each channel in turn.
      In(4, [this](const std::vector<std::uint8_t>&) {
        frame_ = ServoFrame{};
        FrameChannel(0);
      });
      break;
    case 6:
      Announce(servo_id::kReadFrameHead);
      In(4, [this, &addressed](const std::vector<std::uint8_t>&) {
        const auto& frames = addressed.frames;
        const auto found = frames.find(argument_);
        // A slot that was never stored is sent as a default frame.
        const ServoFrame frame = found == frames.end() ? ServoFrame{} : found->second;
        Note(ModuleName(module_) + " sends frame " + std::to_string(argument_) +
             (found == frames.end() ? " (empty slot)" : ""));
        for (const ServoChannel& c : frame) {
          Announce(servo_id::kReadFrameMode);
          Out({c.mode});
          Announce(servo_id::kReadFrameMotion);
          Out(Motion(c));
        }
        EndRequest();
      });
      break;
    case 8:
      Announce(servo_id::kOtherHead);
      In(4, [this, &addressed](const std::vector<std::uint8_t>&) {
        if (argument_ < kServoChannels) {
          // The offset byte is read as signed: 0xFE sets -2. An argument out of range changes
          // nothing but still ends the request.
          addressed.offsets[argument_] = static_cast<std::int8_t>(offset_);
          Note(ModuleName(module_) + " channel " + std::to_string(argument_) + " offset " +
               std::to_string(static_cast<std::int8_t>(offset_)));
        }
        EndRequest();
      });
      break;
    case 9:
      Announce(servo_id::kOffsetsHead);
      In(4, [this, &addressed](const std::vector<std::uint8_t>&) {
        const auto& offsets = addressed.offsets;
        // The 16 offsets go out in four groups of four, each announced with the id kOffsetsOut
        // plus its group number.
        for (int part = 0; part < 4; ++part) {
          Announce(static_cast<std::uint8_t>(servo_id::kOffsetsOut + part));
          std::vector<std::uint8_t> four;
          for (int i = 0; i < 4; ++i) four.push_back(static_cast<std::uint8_t>(offsets[part * 4 + i]));
          Out(four);
        }
        EndRequest();
      });
      break;
    case 10:
      Announce(servo_id::kOtherHead);
      In(4, [this, &addressed](const std::vector<std::uint8_t>&) {
        addressed.savedOffsets = addressed.offsets;
        Note(ModuleName(module_) + " saves its offsets");
        EndRequest();
      });
      break;
    case 11:
      Announce(servo_id::kVersionHead);
      In(4, [this, &addressed](const std::vector<std::uint8_t>&) {
        Announce(servo_id::kVersionOut);
        std::vector<std::uint8_t> text(addressed.version.begin(), addressed.version.end());
        text.resize(8, 0);  // the program's String * 8
        Out(text);
        EndRequest();
      });
      break;
    default:
      Announce(servo_id::kOtherHead);
      In(4, [this](const std::vector<std::uint8_t>&) {
        Note("unknown command " + std::to_string(command_) + " ignored");
        EndRequest();
      });
      break;
  }
}

// debugin mode, then for a channel in the frame debugin motion.
void ServoManagerProgram::FrameChannel(int channel) {
  // After the last channel, command 4 moves every channel that is not off, and command 5 stores
  // the frame in slot argument_.
  if (channel >= kServoChannels) {
    ServoModule& m = *Addressed(module_);
    if (command_ == 4) {
      for (int ch = 0; ch < kServoChannels; ++ch) {
        const ServoChannel& c = frame_[ch];
        if (c.mode != kChannelOff) Move(module_, ch, c.mode, Motion(c));
      }
      Note(ModuleName(module_) + " plays the frame");
    } else {
      m.frames[argument_] = frame_;
      Note(ModuleName(module_) + " stores frame " + std::to_string(argument_));
    }
    EndRequest();
    return;
  }
  Announce(servo_id::kFrameMode);
  // Each callback queues the steps of the next channel, so the channels are asked for one at a
  // time, each on a later Input, and the stack does not grow.
  In(1, [this, channel](const std::vector<std::uint8_t>& mode) {
    // A mode at or above kChannelOff counts as off, and an off channel skips its motion input.
    frame_[channel].mode = mode[0] < kChannelOff ? mode[0] : kChannelOff;
    if (frame_[channel].mode == kChannelOff) {
      FrameChannel(channel + 1);
      return;
    }
    Announce(servo_id::kFrameMotion);
    In(4, [this, channel](const std::vector<std::uint8_t>& motion) {
      frame_[channel].position = Word(motion, 0);
      frame_[channel].value = Word(motion, 2);
      FrameChannel(channel + 1);
    });
  });
}

// The alarm statements after every request: an alarm that was asked for.
void ServoManagerProgram::EndRequest() {
  // Only the first matching alarm that is not an unplug fires per request, and it is erased so it
  // fires once. 'T' and 'E' have their own ids, and any other letter sends kAlarmR. The return
  // right after erase keeps the loop off the invalidated iterator.
  for (auto it = alarms_->begin(); it != alarms_->end(); ++it) {
    if (it->letter == 'U' || (it->command != -1 && it->command != command_)) continue;
    const char letter = it->letter;
    alarms_->erase(it);
    Note(std::string("alarm ") + letter);
    Announce(letter == 'T' ? servo_id::kAlarmT : letter == 'E' ? servo_id::kAlarmE : servo_id::kAlarmR);
    return;
  }
}

}  // namespace simboard
