// Joining sections of one name and class across modules into one joined section.
#pragma once
#include <cstddef>
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

// Numbers (and joins) every section of the modules from `firstModule` on, in
// link order. False after a fatal message.
bool JoinSections(LinkTables& tables, std::size_t firstModule, LinkerMessages& messages);

// The leader of a member's joined section; nullptr when it is missing.
Section* FindLeader(LinkTables& tables, const Section& member);

// The memory a section belongs to: data-class sections are RAM, all others ROM.
bool IsDataSection(const LinkTables& tables, const Section& s);

}  // namespace tether
