/*
 * Keeps, for each servo image kind, the file offsets that hold the two module ids and writes or
 * reads the ids there. PatchPlaces builds each kind's list once and always returns that same
 * vector; PatchImageBytes and ReadModuleIds both walk it and use PlaceByte for the byte each place
 * holds. Ui lists its two scaled places, then the first table's places for module 0, then the
 * second table's for module 1. KindOfImageName picks the kind and the board digit from a file
 * name.
 */
#include "servo_image_places.h"

#include <cctype>

namespace servoimage {
namespace {

constexpr std::uint32_t kUiTable0[] = {
    0x1123, 0x128D, 0x1337, 0x1365, 0x1457, 0x14B7, 0x1513, 0x1723, 0x1805, 0x18E3, 0x1C1B, 0x1C49,
    0x1C9B, 0x1CC9, 0x1D43, 0x1DF9, 0x1E0B, 0x1E21, 0x1E3B, 0x1E59, 0x1E7B, 0x1EA1, 0x1ECB, 0x1EF9,
    0x1F2B, 0x1F61, 0x1F9B, 0x1FD9, 0x201B, 0x2061, 0x20AB, 0x2455, 0x248D, 0x24A3, 0x24BB, 0x2651};
constexpr std::uint32_t kUiTable1[] = {
    0x11B1, 0x12D9, 0x1351, 0x1399, 0x157B, 0x15DB, 0x1637, 0x19C7, 0x1AA9, 0x1B87, 0x1C5B, 0x1C89,
    0x1CD9, 0x1D07, 0x20CD, 0x2183, 0x2195, 0x21AB, 0x21C5, 0x21E3, 0x2205, 0x222B, 0x2255, 0x2283,
    0x22B5, 0x22EB, 0x2325, 0x2363, 0x23A5, 0x23EB, 0x2435, 0x2467, 0x255F, 0x2575, 0x258D, 0x2713};

// Both kinds carry the ids × 8 first.
void AddScaled(std::vector<PatchPlace>& places) {
  // Each of these places holds id × 8 cut to a byte: id 3 gives 24, and id 40 gives 64 (320 mod
  // 256).
  places.push_back({0x7F8, 0, true});
  places.push_back({0x7FA, 1, true});
}

std::vector<PatchPlace> UiPlaces() {
  std::vector<PatchPlace> places;
  AddScaled(places);
  for (std::uint32_t offset : kUiTable0) places.push_back({offset, 0, false});
  for (std::uint32_t offset : kUiTable1) places.push_back({offset, 1, false});
  return places;
}

std::vector<PatchPlace> StopPlaces() {
  std::vector<PatchPlace> places;
  AddScaled(places);
  places.push_back({0x843, 0, false});
  places.push_back({0x84F, 1, false});
  return places;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

const std::vector<PatchPlace>& PatchPlaces(ImageKind kind) {
  // Function-local statics are built on the first call only, and the returned reference stays
  // valid for the whole run.
  static const std::vector<PatchPlace> ui = UiPlaces();
  static const std::vector<PatchPlace> stop = StopPlaces();
  // Any kind other than Ui gets the Stop places.
  return kind == ImageKind::Ui ? ui : stop;
}

std::uint8_t PlaceByte(const PatchPlace& place, std::uint8_t id0, std::uint8_t id1) {
  const std::uint8_t id = place.module == 0 ? id0 : id1;
  return place.timesEight ? static_cast<std::uint8_t>(id * 8) : id;
}

bool KindOfImageName(std::string_view name, ImageKind& kind, int& boardId) {
  std::string_view rest;
  if (StartsWithNoCase(name, "ServoUI")) {
    kind = ImageKind::Ui;
    // 7 and 9 are the lengths of the matched prefixes, so "ServoUI3.MTP" leaves "3.MTP".
    rest = name.substr(7);
  } else if (StartsWithNoCase(name, "ServoStop")) {
    kind = ImageKind::Stop;
    rest = name.substr(9);
  } else {
    return false;
  }
  // One digit 0 to 4, then ".MTP" in any case; "ServoUI5.MTP" and "ServoUI3.MTP.bak" fail, and
  // kind may already be set when this returns false.
  if (rest.size() != 5 || rest[0] < '0' || rest[0] > '4' || !StartsWithNoCase(rest.substr(1), ".MTP")) return false;
  boardId = rest[0] - '0';
  return true;
}

bool PatchImageBytes(std::vector<std::uint8_t>& bytes, ImageKind kind, std::uint8_t id0, std::uint8_t id1) {
  // Every listed offset is below kMinImageFileSize, so this single check bounds every write below.
  if (bytes.size() < kMinImageFileSize) return false;
  for (const PatchPlace& place : PatchPlaces(kind)) bytes[place.offset] = PlaceByte(place, id0, id1);
  return true;
}

bool ReadModuleIds(const std::vector<std::uint8_t>& bytes, ImageKind kind, std::uint8_t& id0, std::uint8_t& id1) {
  if (bytes.size() < kMinImageFileSize) return false;
  const auto& places = PatchPlaces(kind);
  // The plain places say the ids; every other place must agree.
  for (const PatchPlace& place : places) {
    // A scaled byte cannot give the id back once it has wrapped, so scaled places are only checked
    // in the next loop.
    if (place.timesEight) continue;
    (place.module == 0 ? id0 : id1) = bytes[place.offset];
  }
  // Each id is the last plain byte read for its module; one disagreeing place fails, and the ids
  // stay written even then.
  for (const PatchPlace& place : places)
    if (bytes[place.offset] != PlaceByte(place, id0, id1)) return false;
  return true;
}

}  // namespace servoimage
