#include "library_search.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "pass1.h"
#include "platform/binio.h"
#include "platform/marked_folder.h"
#include "platform/scratch_files.h"
#include "platform/temp_folder.h"
#include "resolution.h"
#include "toolshared/objectmodule.h"
#include "toolshared/report.h"

namespace tether {
namespace {

constexpr std::size_t kPrefixLength = 8;
// Ends every temporary object's prefix, so that the random digits after it stand apart from a module name's.
constexpr char kPrefixEnd = '~';

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Only letters, digits and '_' of a module's name reach a file name, so that
// no name in a library can point outside the temporary folder.
std::string TemporaryPrefix(const std::string& moduleName) {
  std::string prefix;
  for (char c : moduleName.substr(0, moduleName.find('.'))) {
    if (prefix.size() == kPrefixLength) break;
    if (IsNameCharacter(c)) prefix += c;
  }
  return (prefix.empty() ? "lib" : prefix) + kPrefixEnd;
}

bool ReadLibrary(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = plat::OpenFileToRead(path, toolshared::kMostObjectFileBytes);
  if (f == nullptr) return false;
  std::uint8_t chunk[8192];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

void TemporaryObjects::Add(std::string path) { paths_.push_back(std::move(path)); }

void TemporaryObjects::DeleteAll() {
  for (const std::string& path : paths_) plat::RemoveScratchFile(path);
  paths_.clear();
}

bool LibrarySearch::Load(const std::string& path) {
  LoadedLibrary library;
  library.path = path;
  if (!ReadLibrary(path, library.bytes)) return messages_.Fatal(1013, {path});
  const objlib::DirectoryParse parse = objlib::ParseDirectory(library.bytes, library.directory);
  using objlib::DirectoryError;
  switch (parse.error) {
    case DirectoryError::kNone: break;
    case DirectoryError::kNoHeader: return messages_.Fatal(1044, {path});
    case DirectoryError::kBadSum: return messages_.Fatal(1011, {path, static_cast<long long>(parse.recordType)});
    case DirectoryError::kBadDictionary: return messages_.Fatal(1046, {path});
    case DirectoryError::kTruncated:
      if (parse.recordType == objlib::kLibHedRecord) return messages_.Fatal(1044, {path});
      if (parse.recordType == objlib::kLibDicRecord) return messages_.Fatal(1046, {path});
      return messages_.Fatal(1045, {path});
    default: return messages_.Fatal(1045, {path});
  }
  loaded_.push_back(std::move(library));
  return true;
}

bool LibrarySearch::SearchNew() {
  bool added = false;
  for (const Module& module : t_.modules) {
    for (const External& e : module.externals) {
      if (e.resolvedTo) continue;
      // The first library in load order, its first module, its first name.
      for (std::size_t l = 0; l < loaded_.size(); ++l) {
        const std::vector<objlib::ModuleEntry>& modules = loaded_[l].directory.modules;
        auto defines = [&e](const objlib::ModuleEntry& m) {
          return std::find(m.publics.begin(), m.publics.end(), e.name) != m.publics.end();
        };
        auto found = std::find_if(modules.begin(), modules.end(), defines);
        if (found == modules.end()) continue;
        const std::size_t m = static_cast<std::size_t>(found - modules.begin());
        auto same = [&](const PullEntry& p) { return p.library == l && p.module == m; };
        if (std::none_of(pulls_.begin(), pulls_.end(), same)) {
          pulls_.push_back({l, m, false, {}});
          added = true;
        }
        break;
      }
    }
  }
  return added;
}

bool LibrarySearch::Pull(PullEntry& entry) {
  const LoadedLibrary& library = loaded_[entry.library];
  const objlib::ModuleEntry& module = library.directory.modules[entry.module];
  // In this user's own temporary folder, under a name nobody can take first.
  std::string why;
  const auto folder = plat::TempFolder(&why);
  std::optional<std::string> path =
      folder ? plat::CreateScratchFile(*folder, TemporaryPrefix(module.name), &why) : std::nullopt;
  // No copy has a name yet: the module's own names the object file.
  if (!path) return messages_.Fatal(1016, {module.name}, {}, why);
  temporaries_.Add(*path);
  entry.object = *path;

  const objlib::ModuleCopy copy = objlib::CopyModule(library.bytes, module.offset);
  switch (copy.error) {
    case objlib::CopyError::kNone: break;
    case objlib::CopyError::kBadSum:
      return messages_.Fatal(1011, {library.path, static_cast<long long>(copy.recordType)});
    default:
      return messages_.Fatal(1009, {library.path, static_cast<long long>(copy.recordType)});
  }
  // The name was made exclusively above; the bytes take its place whole.
  if (!plat::WriteFileAtomic(*path, copy.bytes, plat::Flush::kNone))
    return messages_.Fatal(1016, {*path}, {}, plat::WriteFailureReason());
  messages_.ShowFileAs(*path, library.path);
  entry.extracted = true;
  return true;
}

bool LibrarySearch::Run(const std::vector<std::string>& libraries, std::vector<std::string>& objects) {
  // The temporary objects of links that were killed before they could delete theirs.
  if (const auto folder = plat::TempFolder(); folder && !libraries.empty())
    plat::SweepAbandonedFolders(*folder);
  for (const std::string& library : libraries) {
    if (!Load(library)) return false;
    // A pass that pulls nothing new moves on: a dictionary name that its module
    // does not define would otherwise be found again and again.
    while (SearchNew()) {
      std::vector<std::string> batch;
      for (PullEntry& entry : pulls_) {
        if (entry.extracted) continue;
        if (!Pull(entry)) return false;
        batch.push_back(entry.object);
      }
      objects.insert(objects.end(), batch.begin(), batch.end());
      SendLinkerNotice();
      const std::size_t firstNew = t_.modules.size();
      if (!RunPass1(batch, true, t_, messages_)) return false;
      for (std::size_t m = firstNew; m < t_.modules.size(); ++m) t_.modules[m].file = messages_.Shown(t_.modules[m].file);
      if (!ResolveTables(t_, messages_)) return false;
      if (UnresolvedExternals(t_).empty()) return true;
    }
  }
  return true;
}

}  // namespace tether
