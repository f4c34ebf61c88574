// Turning an object file into a library module: the checks made before the
// library is touched, then the records framed anew with the module's sizes
// and public names collected.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "objlib/library_format.h"

namespace objlib::detail {

struct ObjectCheck {
  bool ok = true;
  std::vector<std::string> messages;  // in the order they are shown
};

// U0017 for the object at `path`, with what is wrong with it.
std::string BadObject(const std::string& path, const std::string& why);

// Duplicate module name, record lengths and sums, and publics the library
// already holds. A bad object's message names `path` and the record.
ObjectCheck CheckObject(std::span<const std::uint8_t> object, const std::string& path, const std::string& moduleName,
                        const LibraryDirectory& dir);

struct BuiltModule {
  bool ok = false;
  std::string ownMessage;             // shown before U0017 when the failure has one
  std::string why;                    // what U0017 says is wrong, naming the record
  ModuleEntry entry;                  // name, offset, sizes, publics
  std::vector<std::uint8_t> bytes;    // THEADR to MODEND
};

// The module as it is stored from `offset` on in the library.
BuiltModule BuildModule(std::span<const std::uint8_t> object, const std::string& moduleName, std::uint32_t offset);

}  // namespace objlib::detail
