/*
 * Maps string numbers to texts. FindString asks the lookup set by SetResourceStrings first and
 * falls back to a built-in table, and LoadString turns a miss into an empty string. The lookup is
 * held in an atomic, so it can be set while other threads read it.
 */
#include "common/string_table.h"

#include <atomic>
#include <map>

namespace studio {
namespace {

const std::map<unsigned, const char*>& BuiltInStrings() {
  // Built once, on the first call. std::map keeps the ids sorted whatever order they are listed
  // in, and lookup is by exact id.
  static const std::map<unsigned, const char*> table = {
      {101, "BrisBASIC Studio2 Version 2.0"},
      {124, "Standard"},
      {125, "Customize..."},
      {133, "&Windows..."},
      {148, "BrisvaneLogo.jpg"},
      {155, "File View"},
      {199, "AaBbYyZz"},
      {200, "AaBbCcXxYyZz"},
      {201, "If I= 5 Then str=\"XYZ\" 'test"},
      {202, "Confirm"},
      {204, "Printer Font Setup"},
      {205, "Select output folder of Debugfile command."},
      {206, "Select input folder of Debuginfile command."},
      {303, "Editor"},
      {304, "Fonts"},
      {305, "Colors"},
      {306, "Terminal Window"},
      {10006, "Are you sure reset all setting to default value ?"},
      {1018, "Rename file name not success ! Please make sure this file is not currently used."},
      {61703, "Failed to launch help."},
      {156, "Terminal Window"},
      {157, "Output Window"},
      {159, "Function List Window"},
      {128, "BrisBASIC Studio"},
      {130, "\nUntitle\nBrisBasic File\nBrisBasic Files (*.brb)\n.brb\nBrisBasicType\nBrisBASIC.Document"},
      {160, "Text"},
      {161, "Text Selection"},
      {162, "Foreground Cursor line"},
      {163, "Keyword"},
      {164, "Comment"},
      {165, "Number"},
      {166, "String"},
      {167, "Operator"},
      {168, "Background Cursor line"},
      {308, "Selected Margin"},
      {309, "Edit"},
      {312, "Edit Toolbar"},
      {313, "Build Toolbar"},
      {315, "Bookmark Toolbar"},
      {401, "Process income message failed"},
      {1029, "The file %s cannot be saved because it is write-protected. Do you want to remove the write protection?"},
      {4097, "USB Command Time Out."},
      {4098, "USB Communication Failed."},
      {4104, "Unknown NULL from  target !"},
      {4353, "Download failed !"},
      {4354, "Program size used %0.1f%%."},
      {4355, "Download size calculation failed."},
      {10011, "Copyright (C) Brisvane. All rights reserved."},
      {10012, "Compiling..."},
      {59137, "CAP"},
      {59138, "NUM"},
      {59139, "SCRL"},
      {59142, "Ln 00000, Col 00000"},
      {59143, " "},
      {57344, "BrisBASIC Studio2"},
  };
  return table;
}

// Null until SetResourceStrings is called; storing nullptr returns to the table alone.
std::atomic<ResourceStringLookup> gResourceLookup{nullptr};

}  // namespace

std::optional<QString> FindString(unsigned id) {
  if (ResourceStringLookup lookup = gResourceLookup.load()) {
    // A lookup that returns null for an id falls through to the table, so it need only supply the
    // texts it overrides. Its texts are read as UTF-8.
    if (const char* text = lookup(id)) return QString::fromUtf8(text);
  }
  const auto& table = BuiltInStrings();
  auto it = table.find(id);
  // An id unknown to both gives nullopt, which lets callers tell a missing id from an empty text.
  if (it == table.end()) return std::nullopt;
  return QString::fromUtf8(it->second);
}

// A missing id becomes an empty QString, so MessageBoxFmt with an unknown id shows an empty text.
QString LoadString(unsigned id) { return FindString(id).value_or(QString()); }

void SetResourceStrings(ResourceStringLookup lookup) { gResourceLookup.store(lookup); }

}  // namespace studio
