// What pass 1 learns about the modules of a link, and the global numbering.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "toolshared/objectmodule.h"

namespace tether {

inline constexpr std::uint16_t kNoBank = 0x8000;

// Combine codes of a section.
enum CombineCode : std::uint8_t {
  kPrivate = 0,
  kPublicCombine = 1,
  kCommon = 2,
  kLocal = 3,
  kLeading = 4,
  kTrailing = 5,
};

struct Section {
  std::uint8_t alignCode = 0;
  std::uint8_t combineCode = 0;
  std::uint16_t address = 0;
  std::uint16_t length = 0;
  std::uint16_t nameIndex = 0;   // into the module's names, from 1
  std::uint16_t classIndex = 0;
  std::uint16_t globalName = 0;  // after resolution
  std::uint16_t globalClass = 0;
  std::uint16_t bank = kNoBank;
  bool bankIsRom = false;
  std::uint8_t flags = 0;        // bit 0: its module has line numbers

  // Joining and placement.
  std::uint16_t globalNumber = 0;  // bit 15: a member of a joined section
  std::uint16_t memberOffset = 0;  // a member's offset in bytes inside its joined section
  std::uint16_t joinedLength = 0;  // a leader's length with all its members
  std::uint8_t treeState = 0;      // call-tree steps: 0, 1 visited, 2 done

  bool IsMember() const { return (globalNumber & kMemberFlag) != 0; }
  std::uint16_t Group() const { return globalNumber & ~kMemberFlag; }
  // The space the section takes when placed: a leader takes its joined length.
  std::uint16_t Extent() const { return IsMember() ? length : joinedLength; }

  static constexpr std::uint16_t kMemberFlag = 0x8000;
};

inline constexpr std::uint8_t kLineNumbersFlag = 0x01;
inline constexpr std::uint8_t kTakeFromLeaderFlag = 0x02;  // the offset is taken from the leader at the end
// Combine codes the linker sets during allocation.
inline constexpr std::uint8_t kPlacedLocal = 6;
inline constexpr std::uint8_t kPlacedIndependentLocal = 7;

struct Public {
  std::string name;
  std::size_t module = 0;
  std::uint16_t section = 0;  // the module's section index, from 1
  std::uint16_t offset = 0;
  std::uint8_t localType = 0;
  std::uint16_t globalType = 0;  // after resolution
};

struct External {
  std::string name;
  std::uint8_t localType = 0;
  std::uint16_t globalType = 0;
  std::optional<std::size_t> resolvedTo;  // index into LinkTables::publics
};

struct CallRelation {
  std::uint16_t caller = 0;
  std::vector<std::pair<std::uint8_t, std::uint16_t>> callees;  // (kind, index), each once
};

struct Module {
  std::string name;
  std::string file;
  bool fromLibrary = false;
  bool hasLineNumbers = false;
  std::string chipName;
  std::vector<std::string> names;  // LNAMES, numbered from 1
  std::vector<std::uint16_t> globalNames;
  std::vector<Section> sections;   // numbered from 1
  std::vector<External> externals; // numbered from 1
  std::vector<CallRelation> callRelations;
  std::vector<toolshared::TypeDefinition> types;
  std::vector<std::uint16_t> globalTypes;  // parallel to types, after resolution

  const std::string& SectionName(const Section& s) const { return names[s.nameIndex - 1]; }
};

struct LinkTables {
  std::vector<Module> modules;  // link order
  std::vector<Public> publics;  // read order
  std::map<std::string, std::size_t> firstPublic;  // name -> first public of that name

  std::optional<toolshared::McuInformation> chip;
  std::string chipFile;  // the object whose MCUINFO defined the chip information
  std::string chipName;
  bool chipNamed = false;

  // Global numbering.
  std::vector<std::string> globalNames;  // numbered from 1
  std::map<std::string, std::uint16_t> globalNameNumbers;
  std::uint16_t codeClass = 0;
  std::uint16_t dataClass = 0;
  std::vector<std::pair<std::size_t, std::size_t>> globalTypes;  // (module, type) of numbers 32 upward

  // How far resolution has come, so that each run handles only new entries.
  std::size_t resolvedModules = 0;
  std::size_t resolvedPublics = 0;
  std::uint16_t globalSections = 0;  // the last global section number given
};

inline constexpr std::uint16_t kFirstGlobalType = 32;
inline constexpr std::uint16_t kBasicTypeLimit = 30;  // local numbers below are basic types

}  // namespace tether
