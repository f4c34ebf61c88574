// The map file: input files, placed sections, local sections, publics, the
// run's warnings and errors, memory use and the call tree, written as far as
// the link has come.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "banks.h"
#include "call_tree.h"
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

struct MapContents {
  const LinkTables& tables;
  const Banks& banks;      // empty before allocation
  const CallTree& tree;
  const LinkerMessages& messages;
  std::vector<std::string> objects;    // the command line's objects
  std::vector<std::string> libraries;  // full paths
  bool listCallTree = true;            // false when the call tree is recursive
  std::string entryLine;               // empty when the link had errors
};

// The map text with "\n" line ends.
std::string MapText(const MapContents& contents);

// Creating and appending to the map file, with CR LF line ends.
class MapFile {
 public:
  explicit MapFile(std::string path) : path_(std::move(path)) {}

  enum class Result { kWritten, kCannotTruncate, kCannotCreate };
  // Replaces the file whole (kCannotTruncate: a file of that name was there).
  Result Write(const std::string& text);
  // Adds to a map file already written; false when it cannot be replaced.
  bool Append(const std::string& text);

  const std::string& Path() const { return path_; }
  bool Written() const { return written_; }
  bool Attempted() const { return attempted_; }

 private:
  std::string path_;
  std::string bytes_;  // what the file holds, once written
  bool written_ = false;
  bool attempted_ = false;
};

}  // namespace tether
