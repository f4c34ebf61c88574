// Global type numbers: equal types in different modules share one number.
#pragma once
#include <cstdint>
#include <optional>
#include "link_tables.h"

namespace tether {

// Gives every type of the modules from `firstModule` on its global number.
// False when a type refers to a local number no TYPDEF defines.
bool NumberTypes(LinkTables& tables, std::size_t firstModule);

// The global number of a module's local type number; nullopt when no TYPDEF defines it.
std::optional<std::uint16_t> GlobalTypeNumber(const Module& module, std::uint8_t localNumber);

}  // namespace tether
