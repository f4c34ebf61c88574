/*
 * Parses a line-based debug script into ScriptEvent records and replays them as the board's reply
 * packets. ParseDebugScript strips '#' comments and surrounding whitespace, picks the event from
 * each line's first word, and stops at the first line it cannot read. ScriptProgram walks the
 * events with the index next_: Poll sends the packets of id and out events and moves on, stays on
 * an in event until Input arrives, and rewinds to the first event on reset. Input records every
 * byte vector it is given, whether or not an in event was waiting.
 */
#include "debug_script.h"

#include <cctype>
#include <charconv>
#include <sstream>

namespace simboard {
namespace {

// The casts to unsigned char keep std::isspace defined for bytes above 0x7F; an all-space line
// ends with b == e and yields an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// True only when the whole text is one decimal int: "12x" fails the ptr check, "+5" is refused by
// from_chars, and a value past int's range gives result_out_of_range.
bool ParseNumber(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

// Hex bytes and double-quoted texts, in any mix.
bool ParseBytes(const std::string& text, std::vector<std::uint8_t>& bytes) {
  std::size_t i = 0;
  // Builds the bytes in order and appends them to `bytes`; on failure the caller drops the event,
  // so a partial fill does no harm.
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"') {
      // Quoted text is copied byte for byte with no escapes, so "hi" 0a gives the two characters'
      // bytes and then 0x0A; a quote with no closing quote fails the line.
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return false;
      for (std::size_t k = i + 1; k < close; ++k) bytes.push_back(static_cast<std::uint8_t>(text[k]));
      i = close + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      unsigned value = 0;
      const char* first = text.data() + i;
      auto [ptr, ec] = std::from_chars(first, text.data() + end, value, 16);
      // Each hex token must be one or two digits with nothing else: "100" fails on length, and
      // "0x41" stops at the 'x'.
      if (ec != std::errc() || ptr != text.data() + end || end - i > 2) return false;
      bytes.push_back(static_cast<std::uint8_t>(value));
      i = end;
    }
  }
  return true;
}

// A '#' starts a comment, except inside a quoted text.
std::string WithoutComment(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Each quote flips the state, so after an unmatched quote no '#' ends the line.
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

}  // namespace

std::optional<std::vector<ScriptEvent>> ParseDebugScript(const std::string& text, std::string& error) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string raw;
  // The counter advances for blank and comment lines too, so an error names the line as it stands
  // in the file.
  for (int line = 1; std::getline(in, raw); ++line) {
    const std::string body = Trim(WithoutComment(raw));
    if (body.empty()) continue;
    // The first space or tab ends the keyword; with none, the whole body is the word and rest is
    // empty.
    const std::size_t space = body.find_first_of(" \t");
    const std::string word = body.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trim(body.substr(space));
    ScriptEvent e;
    bool ok = true;
    if (word == "id") {
      e.kind = ScriptEvent::Id;
      // The id travels as one byte (Poll casts it to uint8_t), hence 0..255.
      ok = ParseNumber(rest, e.number) && e.number >= 0 && e.number <= 255;
    } else if (word == "in") {
      e.kind = ScriptEvent::In;
      ok = ParseNumber(rest, e.number) && e.number >= 0 && e.number <= 255;
    } else if (word == "out") {
      // The byte count goes into a single reply byte, so at most 255 bytes fit in one out event.
      e.kind = ScriptEvent::Out;
      // A count of 0xF5 would read as an id announcement.
      ok = ParseBytes(rest, e.bytes) && e.bytes.size() <= 255 && e.bytes.size() != usb::kDebugIdMark;
    } else if (word == "reset") {
      e.kind = ScriptEvent::Reset;
      // reset takes no operand: "reset now" is an error.
      ok = rest.empty();
    } else {
      ok = false;
    }
    if (!ok) {
      // The quoted text is the line without its comment and outer whitespace.
      error = "line " + std::to_string(line) + ": cannot read \"" + body + "\"";
      return std::nullopt;
    }
    events.push_back(std::move(e));
  }
  return events;
}

// Three packets: a DebugOut reply whose count byte is kDebugIdMark, then a packet with the id in
// its first byte and zeros after it, then an ack.
std::vector<OutPacket> DebugIdPackets(std::uint8_t id) {
  usb::Packet idPacket{};
  idPacket[0] = id;
  return {{usb::ReplyPacket(usb::ReplyKind::DebugOut, usb::kDebugIdMark), "debug id follows"},
          {idPacket, "debug id " + std::to_string(id)},
          {usb::ReplyPacket(usb::ReplyKind::Ack), "ack"}};
}

// A header carrying the count, one packet per started 8 bytes, then an ack: 10 bytes give the
// header, packets at offsets 0 and 8, and the ack, which is four packets; 0 bytes give only the
// header and the ack.
std::vector<OutPacket> DebugOutPackets(const std::vector<std::uint8_t>& bytes) {
  const int n = static_cast<int>(bytes.size());
  std::vector<OutPacket> out{{usb::ReplyPacket(usb::ReplyKind::DebugOut, static_cast<std::uint8_t>(n)),
                              "debug out " + std::to_string(n) + " bytes"}};
  for (int offset = 0; offset < n; offset += 8) out.push_back({usb::PacketAt(bytes.data(), n, offset), "data"});
  out.push_back({usb::ReplyPacket(usb::ReplyKind::Ack), "ack"});
  return out;
}

std::vector<OutPacket> ScriptProgram::Poll() {
  // Past the last event the program idles and sends nothing.
  if (next_ >= events_.size()) return {};
  const ScriptEvent& e = events_[next_];
  switch (e.kind) {
    case ScriptEvent::Id:
      ++next_;
      return DebugIdPackets(static_cast<std::uint8_t>(e.number));
    case ScriptEvent::Out:
      ++next_;
      return DebugOutPackets(e.bytes);
    case ScriptEvent::In:
      return {};  // waiting: the host reads busy until it sends the input
    case ScriptEvent::Reset:
      // Rewinding makes the script replay from its first event on the next Poll.
      next_ = 0;
      return {{usb::ReplyPacket(usb::ReplyKind::TargetReset), "target reset"}};
  }
  return {};
}

void ScriptProgram::Input(const std::vector<std::uint8_t>& bytes) {
  inputs_.push_back(bytes);
  // Only an in event at the current position is consumed. Input that arrives at any other time is
  // still recorded, but no event is skipped.
  if (next_ < events_.size() && events_[next_].kind == ScriptEvent::In) ++next_;
}

}  // namespace simboard
