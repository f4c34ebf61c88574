/*
 * Joins each section with a same-named, same-class section of an earlier module, in link order.
 * JoinSections visits every section without a global number. Join looks for the first earlier
 * non-member whose combine code can join it, then either gives the section a fresh global number
 * or makes it a member of that leader's group with kMemberFlag. Common sections share the largest
 * length, a leading section goes in front of the group, and other sequential sections are placed
 * one after another, ahead of any trailing section. Offsets and lengths are kept in memberOffset
 * and joinedLength.
 */
#include "joining.h"

#include <string>

namespace tether {
namespace {

constexpr std::uint32_t kRomBankWords = 8192;
constexpr std::uint32_t kRamBankBytes = 256;

struct SectionRef {
  std::size_t module = 0;
  Section* section = nullptr;
};

// Equal codes always join. Public, leading and trailing sections also join one another, so a
// common section joins only common ones.
bool Joinable(std::uint8_t a, std::uint8_t b) {
  auto sequential = [](std::uint8_t c) { return c == kPublicCombine || c == kLeading || c == kTrailing; };
  return a == b || (sequential(a) && sequential(b));
}

// Every section before `s` in link order, with its module.
template <typename Visit>
void ForEarlier(LinkTables& t, const Section* s, Visit visit) {
  for (std::size_t m = 0; m < t.modules.size(); ++m)
    for (Section& other : t.modules[m].sections) {
      // The walk stops on reaching `s`, so only earlier sections are visited; a visit that returns
      // false ends it early.
      if (&other == s) return;
      if (!visit(SectionRef{m, &other})) return;
    }
}

// The members of group `group` in link order, the leader excluded.
template <typename Visit>
void ForMembers(LinkTables& t, std::uint16_t group, Visit visit) {
  for (Module& module : t.modules)
    for (Section& s : module.sections)
      if (s.IsMember() && s.Group() == group) visit(s);
}

// Without the first character, as the messages name constant and leading sections.
std::string ShortName(const std::string& name) { return name.empty() ? name : name.substr(1); }

std::uint32_t UnitsOf(const LinkTables& t, const Section& s) {
  // Data sections count in bytes. Code counts in units of the chip's width, or 1 when there is no
  // chip.
  return IsDataSection(t, s) ? 1 : t.chip ? t.chip->Width() : 1;
}

std::uint32_t AlignedUp(std::uint32_t value, std::uint8_t alignCode, std::uint32_t unit) {
  // For example, unit 2 with align code 3 gives a step of 32, so 40 rounds up to 64. Other codes
  // use step 1, which leaves the value as it is.
  std::uint32_t step = alignCode == 2 ? 2 * unit : alignCode == 3 ? 16 * unit : alignCode == 4 ? 256 * unit : 1;
  return (value + step - 1) / step * step;
}

bool JoinCommon(LinkTables& t, Section& s, Section& leader) {
  // The group takes the largest common length. Each earlier common section of the same name and
  // class, and `s`, ends with the stricter of their two alignment codes.
  if (s.length > leader.joinedLength) leader.joinedLength = s.length;
  ForEarlier(t, &s, [&](SectionRef r) {
    Section& x = *r.section;
    if (x.combineCode == kCommon && x.globalName == s.globalName && x.globalClass == s.globalClass) {
      if (x.alignCode < s.alignCode) x.alignCode = s.alignCode;
      else if (x.alignCode > s.alignCode) s.alignCode = x.alignCode;
    }
    return true;
  });
  return true;
}

bool JoinLeading(LinkTables& t, Section& s, const Module& sModule, Section& leader, const Module& leaderModule,
                 LinkerMessages& messages) {
  // A group may hold only one leading section; a second one gives message 1064.
  if (leader.combineCode == kLeading)
    return messages.Fatal(1064, {ShortName(sModule.SectionName(s)), sModule.file, leaderModule.file});
  const std::uint16_t group = leader.Group();
  // `s` goes in front: every other member moves up by s.length, the old leader becomes a member at
  // offset s.length, and `s` takes the group's number. For example, with joinedLength 10 and
  // length 4, s.joinedLength becomes 14.
  ForMembers(t, group, [&](Section& m) {
    if (&m == &s) return;
    m.memberOffset = static_cast<std::uint16_t>(m.memberOffset + s.length);
    m.flags |= kTakeFromLeaderFlag;
  });
  leader.memberOffset = s.length;
  leader.globalNumber = group | Section::kMemberFlag;
  leader.flags |= kTakeFromLeaderFlag;
  s.globalNumber = group;
  s.joinedLength = static_cast<std::uint16_t>(s.length + leader.joinedLength);
  return true;
}

bool JoinSequential(LinkTables& t, Section& s, const Module& sModule, Section& leader, LinkerMessages& messages) {
  Section* trailing = nullptr;
  // Finds the first earlier trailing section of the leader's group, if there is one.
  ForEarlier(t, &s, [&](SectionRef r) {
    Section& x = *r.section;
    if (x.Group() == leader.Group() && x.combineCode == kTrailing) {
      trailing = &x;
      return false;
    }
    return true;
  });
  if (trailing == &leader)  // a trailing section cannot lead: there is no place to insert before it
    return messages.Fatal(1039);
  if (trailing != nullptr) {
    // Inserted just before the trailing section: `s` takes its offset and the trailing section
    // moves past `s`. No alignment is applied on this path.
    s.memberOffset = trailing->memberOffset;
    trailing->memberOffset = static_cast<std::uint16_t>(trailing->memberOffset + s.length);
    leader.joinedLength = static_cast<std::uint16_t>(leader.joinedLength + s.length);
    return true;
  }
  // Otherwise `s` is appended at the aligned end, and the whole group must fit one bank. For
  // example, data joined at 250 plus a length of 10 gives 260, which is more than 256 bytes and
  // fails with 1057.
  const std::uint32_t offset = AlignedUp(leader.joinedLength, s.alignCode, UnitsOf(t, s));
  const std::uint32_t joined = offset + s.length;
  const std::uint32_t bankSize = IsDataSection(t, s) ? kRamBankBytes : kRomBankWords * UnitsOf(t, s);
  if (joined > bankSize) return messages.Fatal(1057, {sModule.SectionName(s)});
  s.memberOffset = static_cast<std::uint16_t>(offset);
  leader.joinedLength = static_cast<std::uint16_t>(joined);
  return true;
}

bool Join(LinkTables& t, std::size_t moduleIndex, Section& s, LinkerMessages& messages) {
  const Module& sModule = t.modules[moduleIndex];
  s.joinedLength = s.length;
  SectionRef found;
  ForEarlier(t, &s, [&](SectionRef r) {
    const Section& x = *r.section;
    if (x.globalName == s.globalName && x.globalClass == s.globalClass && !x.IsMember() &&
        Joinable(x.combineCode, s.combineCode)) {
      found = r;
      return false;
    }
    return true;
  });
  if (found.section == nullptr) {
    // A section with no leader gets the next global section number, counted from 1.
    s.globalNumber = ++t.globalSections;
    return true;
  }
  Section& leader = *found.section;
  const Module& leaderModule = t.modules[found.module];
  // A private or local section cannot share an earlier section's name and class: message 1062 for
  // a private section with align code 5, 1048 otherwise.
  if (s.combineCode == kPrivate && s.alignCode == 5)
    return messages.Fatal(1062, {ShortName(sModule.SectionName(s)), sModule.file, leaderModule.file});
  if (s.combineCode == kPrivate || s.combineCode == kLocal) return messages.Fatal(1048, {sModule.SectionName(s)});

  // A section with no bank takes the other's bank. Two different fixed banks keep the sections
  // apart, each with its own number.
  if (s.bank != leader.bank) {
    if (leader.bank == kNoBank) {
      leader.bank = s.bank;
    } else if (s.bank == kNoBank) {
      s.bank = leader.bank;
    } else {
      s.globalNumber = ++t.globalSections;
      return true;
    }
  }
  // Becomes a member of the leader's group; JoinLeading replaces this number with the plain group
  // number.
  s.globalNumber = leader.Group() | Section::kMemberFlag;
  switch (s.combineCode) {
    case kCommon: return JoinCommon(t, s, leader);
    case kLeading: return JoinLeading(t, s, sModule, leader, leaderModule, messages);
    default: return JoinSequential(t, s, sModule, leader, messages);
  }
}

}  // namespace

// When dataClass is 0, no section counts as data.
bool IsDataSection(const LinkTables& t, const Section& s) { return t.dataClass != 0 && s.globalClass == t.dataClass; }

// The leader is the non-member whose global number equals the member's group; null when none has
// it.
Section* FindLeader(LinkTables& t, const Section& member) {
  for (Module& module : t.modules)
    for (Section& s : module.sections)
      if (!s.IsMember() && s.globalNumber == member.Group()) return &s;
  return nullptr;
}

// Modules before firstModule are not visited, but their sections are still seen as earlier
// sections. Sections that already have a number are skipped, and the first fatal message stops the
// join.
bool JoinSections(LinkTables& t, std::size_t firstModule, LinkerMessages& messages) {
  for (std::size_t m = firstModule; m < t.modules.size(); ++m)
    for (Section& s : t.modules[m].sections)
      if (s.globalNumber == 0 && !Join(t, m, s, messages)) return false;
  return true;
}

}  // namespace tether
