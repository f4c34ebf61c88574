// Notes that name the siblings of saves where the file system keeps no mark on
// a file (vfat, some network mounts), kept in the user's own record folder:
// there a file is swept as a killed save's sibling only when a note names it.
#pragma once
#include <string>

namespace plat::detail {

// Notes the sibling `name` in the folder open as `folder`; false when no note
// can be kept. `made`, where given, tells whether this call made the note.
bool NoteSibling(int folder, const std::string& name, bool* made = nullptr);
// True when a note names `name` in that folder.
bool NotedSibling(int folder, const std::string& name);
// Takes the note on `name` in that folder off, where there is one.
void ForgetSibling(int folder, const std::string& name);

}  // namespace plat::detail
