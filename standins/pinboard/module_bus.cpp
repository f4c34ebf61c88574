/*
 * Connects the chip's writes and reads at one data address to the modules the devices file plugs
 * in, keyed by id. Written gathers a length byte and then that many bytes into frame_, and calls
 * Deliver once the frame is full. Deliver passes the command and arguments to the module with the
 * frame's id. That module's Answer fills answer_, and Give hands answer_ out one byte per read. A
 * frame that its module refuses, or that is shorter than two bytes, is posted as a 'U' report. A
 * frame for an unknown id is dropped.
 */
#include "module_bus.h"

#include <sstream>

#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>

#include "lcd_module.h"
#include "servo16_module.h"
#include "strider_module.h"

namespace pinboard {

namespace {

constexpr unsigned kIds = 32, kChannels = 16;
constexpr uint8_t kOpenBus = 0xFF;

// Each byte in decimal after a space, so {3,1,2} gives " 3 1 2".
std::string Numbers(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t b : bytes) text += " " + std::to_string(b);
  return text;
}

}  // namespace

ModuleBus::ModuleBus(avr_t* avr, uint16_t address, std::function<uint32_t()> now,
                     std::function<void(const std::vector<uint8_t>&)> post, std::function<void(const std::string&)> log)
    : now_(std::move(now)), post_(std::move(post)), log_(std::move(log)) {
  avr_register_io_write(avr, address, &ModuleBus::Written, this);
  avr_register_io_read(avr, address, &ModuleBus::Give, this);
}

bool ModuleBus::Read(const std::string& line) {
  // The words before the colon are the id, the kind and perhaps a channel; the values come after
  // the colon.
  const std::size_t colon = line.find(':');
  std::istringstream words(line.substr(0, colon));
  std::istringstream rest(colon == std::string::npos ? "" : line.substr(colon + 1));
  unsigned id = kIds;
  std::string kind, extra;
  if (!(words >> id >> kind) || id >= kIds) return false;
  const auto known = modules_.find(static_cast<uint8_t>(id));
  // A load line needs an existing Servo16Module at that id, a channel below 16, no further words,
  // and values that all read as integers, so "2 load 3: 10 20" gives channel 3 the loads {10, 20}.
  if (kind == "load") {
    unsigned channel = kChannels;
    auto* servo = known == modules_.end() ? nullptr : dynamic_cast<Servo16Module*>(known->second.get());
    std::vector<int> loads;
    for (int v; rest >> v;) loads.push_back(v);
    if (!servo || !(words >> channel) || channel >= kChannels || words >> extra || !rest.eof()) return false;
    servo->SetLoads(static_cast<int>(channel), std::move(loads));
    return true;
  }
  // Every other kind must name an unused id and have no extra words.
  if (known != modules_.end() || words >> extra) return false;
  std::unique_ptr<Module> module;
  if (kind == "lcd") {
    std::vector<uint8_t> keys;
    // Reading stops at the first value that is not a number or is 256 or more, so rest never
    // reaches eof and a line like "lcd: 1 300" is refused.
    for (unsigned k; rest >> k && k < 256;) keys.push_back(static_cast<uint8_t>(k));
    if (rest.eof()) module = std::make_unique<LcdModule>(static_cast<uint8_t>(id), std::move(keys));
  } else if (colon == std::string::npos && kind == "servo16") {
    module = std::make_unique<Servo16Module>(static_cast<uint8_t>(id));
  } else if (colon == std::string::npos && kind == "strider") {
    module = std::make_unique<StriderModule>(static_cast<uint8_t>(id));
  }
  if (!module) return false;
  modules_[static_cast<uint8_t>(id)] = std::move(module);
  return true;
}

void ModuleBus::Written(avr_t*, uint16_t, uint8_t value, void* self) {
  auto* bus = static_cast<ModuleBus*>(self);
  // length_ is 0 only while the next byte is a new frame's length.
  if (bus->length_ == 0) {
    // A new frame: what was left of the last answer is gone.
    bus->answer_.clear();
    bus->frame_.clear();
    bus->length_ = value;
    // An empty frame is delivered at once and is reported as 'U' with length 0.
    if (value == 0) bus->Deliver();
    return;
  }
  bus->frame_.push_back(value);
  if (bus->frame_.size() == bus->length_) bus->Deliver();
}

uint8_t ModuleBus::Give(avr_t*, uint16_t, void* self) {
  auto& answer = static_cast<ModuleBus*>(self)->answer_;
  if (answer.empty()) return kOpenBus;
  const uint8_t b = answer.front();
  answer.pop_front();
  return b;
}

void ModuleBus::Deliver() {
  std::vector<uint8_t> frame;
  // frame_ is emptied and length_ reset before Take runs, so the next write always starts a new
  // frame.
  frame.swap(frame_);
  length_ = 0;
  log_("module bus:" + Numbers(frame));
  if (frame.size() >= 2) {
    const auto module = modules_.find(frame[0]);
    if (module == modules_.end()) return;  // nobody's id
    if (module->second->Take(frame[1], {frame.begin() + 2, frame.end()}, *this)) return;
  }
  // The report is 'U', the frame's size, then the frame itself, so the frame {5} posts {'U', 1,
  // 5}.
  std::vector<uint8_t> report = {'U', static_cast<uint8_t>(frame.size())};
  report.insert(report.end(), frame.begin(), frame.end());
  Post(report);
}

}  // namespace pinboard
