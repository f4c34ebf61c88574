/*
 * Turns an event name of a module instance into the name of the C function that handles it, and
 * records the event in two global lists. The module archive supplies the events and aliases; the
 * name is matched after alias resolution, and the event's number and group build both function
 * names. A run-time event record is appended on each successful call, while the event group record
 * with the same module id and type name is updated in place, or appended when none exists. The
 * global lists lock is held from the first append to the return.
 */
#include "catalog/event_translation.h"

#include <cstdio>

#include "catalog/expansion_support.h"
#include "catalog/global_lists.h"
#include "catalog/list_records.h"
#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "catalog/wide_text.h"

namespace catalog {
namespace {

const ModuleEventRecord* FindEvent(const CModule& module, std::u16string_view name) {
  for (const auto& e : module.events) {
    std::u16string entry = FieldToWide(e.eventName);
    // A leading underscore on the stored name is ignored, so "_Click" matches "Click".
    if (!entry.empty() && entry[0] == u'_') entry.erase(0, 1);
    if (EqualsNoCase(entry, name)) return &e;
  }
  return nullptr;
}

std::string Printf(const char* format, int id, int n, int group = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, id, n, group);
  return buffer;
}

}  // namespace

EventFunction TranslateEvent(std::string_view typeName, std::string_view instanceName, std::u16string_view eventName,
                             std::int32_t id) {
  CModule module;
  if (LoadModuleArchive(typeName, module) != kResultOk) return {kArchiveMissing, {}};
  // The records hold the names in fixed fields: longer names are refused.
  if (typeName.size() >= kModuleTypeNameWidth || instanceName.size() >= kInstanceNameWidth)
    return {kListRecordFailed, {}};
  const EventGroupSummary groups = EventGroupInfo(module);

  std::u16string name(eventName);
  // Trailing ")" and then trailing "(" are removed: "Click()" becomes "Click".
  name.erase(name.find_last_not_of(u')') + 1);
  name.erase(name.find_last_not_of(u'(') + 1);
  name = Trim(module.EventAliasNameCheck(name));
  const ModuleEventRecord* event = FindEvent(module, name);
  if (!event) return {kNoSuchEvent, {}};

  const int number = event->eventNumber;
  const int group = event->eventGroup;
  // Names count events from 1 and groups as letters from A: id 2, number 0 and group 1 give
  // "_M2E1()" and "__M2E_1_B()".
  const std::string eventFunction = Printf("_M%dE%d()", id, number + 1);
  const std::string cFunction = Printf("__M%dE_%d_%c()", id, number + 1, 'A' + group);

  RunTimeEventRecord record;
  record.moduleTypeName = std::string(typeName);
  record.eventFunctionName = eventFunction;
  record.instanceName = std::string(instanceName);
  record.eventNumber = static_cast<std::uint16_t>(number);
  record.eventGroup = static_cast<std::uint16_t>(group);
  record.moduleId = static_cast<std::uint8_t>(id);
  record.eventCount = static_cast<std::uint8_t>(groups.highestNumber + 1);
  record.groupMask = groups.groupMask;
  std::lock_guard<std::mutex> lock(GlobalListsMutex());
  GlobalList(kRunTimeEventList)->Append(std::move(record));

  CExPtrList& eventGroups = *GlobalList(kEventGroupList);
  bool matched = false;
  // Every record with this id and type name gets the event's flag, not only the first.
  for (std::size_t i = 0; i < eventGroups.Count(); ++i) {
    auto* g = eventGroups.Get<EventGroupRecord>(i);
    if (!g || g->moduleId != static_cast<std::uint16_t>(id) || !EqualsNoCase(FieldToWide(g->moduleTypeName), FieldToWide(typeName)))
      continue;
    g->SetEventFlag(number);
    matched = true;
  }
  if (!matched) {
    EventGroupRecord g;
    g.moduleTypeName = std::string(typeName);
    // The prefix drops the last three characters: "_M2E1()" gives "_M2E".
    g.eventFunctionPrefix = eventFunction.substr(0, eventFunction.size() - 3);
    g.instanceName = std::string(instanceName);
    g.firstEventNumber = static_cast<std::uint16_t>(number);
    g.moduleId = static_cast<std::uint16_t>(id);
    g.SetEventFlag(number);
    eventGroups.Append(std::move(g));
  }
  return {kResultOk, FieldToWide(cFunction)};
}

}  // namespace catalog
