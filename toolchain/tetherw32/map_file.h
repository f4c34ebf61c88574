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
  // Created exclusively; an existing file is truncated.
  Result Write(const std::string& text);
  // Appends to a map file already written; false when it cannot be reopened.
  bool Append(const std::string& text);

  const std::string& Path() const { return path_; }
  bool Written() const { return written_; }
  bool Attempted() const { return attempted_; }

 private:
  std::string path_;
  bool written_ = false;
  bool attempted_ = false;
};

}  // namespace tether
