/*
 * Carries out the manager's commands on one library file. Each command first calls ReadDirectory,
 * which clears dir_ and refills it only when the directory parses. The command then reads the
 * library bytes again, copies each module it keeps through CopyModule, and composes a new file
 * with ComposeLibrary. WriteLibrary replaces the library with that file. After a successful write,
 * dir_ holds the directory with its new offsets. Messages go through the show callback, and Shown
 * puts the user's file name in place of a draft registered by ShowLibraryAs.
 */
#include "objlib/library_manager.h"

#include <cstdio>
#include <filesystem>

#include "library_files.h"
#include "module_builder.h"
#include "objlib/library_texts.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace objlib {
namespace {

namespace fs = std::filesystem;
using detail::FileRead;
using text::WithPath;

// Both slash kinds count as separators, so "d\\x.lib" and "d/x.lib" both give "x.lib".
std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A module name becomes a file name in the work folder only as a plain name.
bool PlainFileName(const std::string& name) {
  // Refuses separators, "." , ".." and embedded NULs, so the joined path names a file directly in
  // the work folder.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  // Falls back to the path as given when no absolute form can be made. The result only fills the
  // header's stored path.
  return ec ? path : absolute.lexically_normal().string();
}

// The whole library: header, the modules' bytes as given, names and dictionary.
// The offsets of `dir` are set to where everything lands. No bytes, and why,
// when a directory record cannot hold what it must: such a library is never written.
ComposedLibrary ComposeLibrary(LibraryDirectory& dir, const std::vector<std::vector<std::uint8_t>>& modules) {
  dir.moduleCount = static_cast<std::uint16_t>(dir.modules.size());
  if (std::string fault = DirectoryFault(dir); !fault.empty()) return {std::nullopt, std::move(fault)};
  std::optional<std::vector<std::uint8_t>> out = EncodeHeader(dir);  // offsets do not change its size
  if (!out) return {};
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // Each module lands where the output currently ends. With a 60-byte header and modules of 100
    // and 40 bytes, the offsets are 60 and 160 and the names start at 200.
    dir.modules[i].offset = static_cast<std::uint32_t>(out->size());
    out->insert(out->end(), modules[i].begin(), modules[i].end());
  }
  dir.namesOffset = static_cast<std::uint32_t>(out->size());
  const std::optional<std::vector<std::uint8_t>> names = EncodeNames(dir);
  if (!names) return {};
  // The dictionary goes directly after the names record, where ParseDirectory looks for it.
  dir.dictionaryOffset = dir.namesOffset + static_cast<std::uint32_t>(names->size());
  out->insert(out->end(), names->begin(), names->end());
  const std::optional<std::vector<std::uint8_t>> dictionary = EncodeDictionary(dir);
  // The header is encoded again now that the offsets are known, and copied over the placeholder at
  // the start.
  const std::optional<std::vector<std::uint8_t>> header = EncodeHeader(dir);
  // These failures carry no fault text, so WriteLibrary shows U0022 with only the path.
  if (!dictionary || !header) return {};
  out->insert(out->end(), dictionary->begin(), dictionary->end());
  std::copy(header->begin(), header->end(), out->begin());
  return {std::move(out), {}};
}

// What a module that cannot be copied out of `library` shows: U0021 naming
// the library, or U0017.
std::string CopyFailure(const ModuleCopy& copy, const std::string& library) {
  // Only a checksum fault names the library. Truncation and a missing MODEND both show the plain
  // U0017.
  if (copy.error == CopyError::kBadSum) return WithPath(text::kBadSum, library);
  return text::kBadObject;
}

}  // namespace

LibraryManager::LibraryManager(ShowMessage show, std::string workFolder)
    : show_(std::move(show)), workFolder_(std::move(workFolder)) {}

void LibraryManager::ShowLibraryAs(std::string draft, std::string shown) {
  draft_ = std::move(draft);
  shownDraft_ = std::move(shown);
}

const std::string& LibraryManager::Shown(const std::string& library) const {
  // Only an exact match with the registered draft path is replaced. Every other path is shown as
  // given.
  return !draft_.empty() && library == draft_ ? shownDraft_ : library;
}

// The library is replaced whole through the platform's writer: a failed
// write leaves it as it was, no fixed temporary name is ever used, and another
// user's link at its name is never followed.
bool LibraryManager::WriteLibrary(const std::string& library, const ComposedLibrary& composed,
                                  const char* cannotOpen, const char* cannotWrite) {
  const std::optional<std::vector<std::uint8_t>>& bytes = composed.bytes;
  if (!bytes) {
    // When ComposeLibrary gave a reason it goes into the message, and the library file is never
    // opened.
    Show(composed.fault.empty() ? WithPath(text::kCannotWrite, Shown(library))
                                : text::WithPathBecause(text::kCannotWrite, Shown(library), composed.fault));
    return false;
  }
  plat::AtomicFile file(library);
  if (!file.Ok()) {
    Show(WithPath(cannotOpen, Shown(library)));
    return false;
  }
  if (!file.Write(*bytes) || !file.Commit()) {
    Show(WithPath(cannotWrite, Shown(library)));
    return false;
  }
  return true;
}

std::optional<std::string> LibraryManager::CheckName(const std::string& path) {
  // "*.lib" in any case counts as no name.
  if (path.empty() || plat::EqualsNoCase(path, "*.lib")) {
    Show(text::kNoName);
    return std::nullopt;
  }
  // Only the last component is searched for a dot. "lib.d/core" becomes "lib.d/core.LIB", while
  // "core.v2" stays as it is.
  if (LastComponent(path).find('.') == std::string::npos) return path + ".LIB";
  return path;
}

DirectoryResult LibraryManager::ReadDirectory(const std::string& library) {
  dir_ = {};
  std::vector<std::uint8_t> bytes;
  switch (detail::ReadWholeFile(library, bytes)) {
    // A missing library shows nothing here. Each caller decides what that means.
    case FileRead::kMissing: return DirectoryResult::kMissing;
    case FileRead::kUnreadable: Show(WithPath(text::kCannotOpen, Shown(library))); return DirectoryResult::kBad;
    case FileRead::kOk: break;
  }
  LibraryDirectory dir;
  const DirectoryParse parse = ParseDirectory(bytes, dir);
  switch (parse.error) {
    case DirectoryError::kNone:
      dir_ = std::move(dir);
      return DirectoryResult::kLoaded;
    case DirectoryError::kBadSum: Show(WithPath(text::kBadSum, Shown(library))); break;
    // A truncated directory record shows U0017 without naming the library.
    case DirectoryError::kTruncated: Show(text::kBadObject); break;
    case DirectoryError::kNamesOffset: {
      char line[80];
      // dir still holds the offset read from the header, and it is printed in hex.
      std::snprintf(line, sizeof line, text::kSeekFails, static_cast<unsigned>(dir.namesOffset));
      Show(line);
      break;
    }
    // kNoHeader, kBadNames, kBadDictionary and kEntryInEmpty all show U0008.
    default: Show(text::kIncorrect); break;
  }
  return DirectoryResult::kBad;
}

bool LibraryManager::Create(const std::string& library) {
  LibraryDirectory dir;
  dir.storedPath = AbsolutePath(library);
  // With no modules, each of the names and dictionary records is a single zero byte.
  const ComposedLibrary bytes = ComposeLibrary(dir, {});
  if (!WriteLibrary(library, bytes, text::kCannotCreate, text::kCannotWriteHeader)) return false;
  // Reading the written file back checks it and loads dir_.
  if (ReadDirectory(library) != DirectoryResult::kLoaded) {
    Show(text::kCannotSetUp);
    return false;
  }
  return true;
}

bool LibraryManager::Add(const std::string& library, const std::string& objectPath, const std::string& fileName) {
  const DirectoryResult read = ReadDirectory(library);
  // ReadDirectory has already shown its own message, and U0008 follows it.
  if (read == DirectoryResult::kBad) {
    Show(text::kIncorrect);
    return false;
  }
  // Unlike CheckName, the whole fileName is searched for a dot.
  const std::string name = fileName.find('.') == std::string::npos ? fileName + ".OBJ" : fileName;

  std::vector<std::uint8_t> libraryBytes;
  // Add never creates a library, so a missing one is refused here.
  if (read == DirectoryResult::kMissing || detail::ReadWholeFile(library, libraryBytes) != FileRead::kOk) {
    Show(WithPath(text::kCannotOpen, Shown(library)));
    return false;
  }

  std::vector<std::uint8_t> object;
  if (detail::ReadWholeFile(objectPath, object) != FileRead::kOk) {
    Show(WithPath(text::kCannotOpenObject, objectPath));
    return false;
  }
  const detail::ObjectCheck check = detail::CheckObject(object, objectPath, name, dir_);
  // Every message CheckObject returns is shown, whether or not the check passes.
  for (const std::string& message : check.messages) Show(message);
  if (!check.ok) return false;

  // Every module keeps its bytes; the new one follows the last.
  LibraryDirectory dir = dir_;
  std::vector<std::vector<std::uint8_t>> modules;
  for (const ModuleEntry& m : dir.modules) {
    // Each kept record is checked and framed anew. The old offsets are replaced when
    // ComposeLibrary places the modules.
    ModuleCopy module = CopyModule(libraryBytes, m.offset);
    if (module.error != CopyError::kNone) {
      // A bad checksum shows U0021 before U0008. Other copy faults show only U0008.
      if (module.error == CopyError::kBadSum) Show(CopyFailure(module, Shown(library)));
      Show(text::kIncorrect);
      return false;
    }
    modules.push_back(std::move(module.bytes));
  }
  detail::BuiltModule built = detail::BuildModule(object, name, 0);
  if (!built.ok) {
    if (!built.ownMessage.empty()) Show(WithPath(built.ownMessage, objectPath));
    Show(detail::BadObject(objectPath, built.why));
    return false;
  }
  dir.modules.push_back(std::move(built.entry));
  modules.push_back(std::move(built.bytes));
  const ComposedLibrary bytes = ComposeLibrary(dir, modules);

  if (!WriteLibrary(library, bytes, text::kCannotOpen, text::kLastData)) {
    // The failed write left the library as it was, and dir_ is loaded from it again.
    ReadDirectory(library);
    return false;
  }
  dir_ = std::move(dir);
  return true;
}

bool LibraryManager::Extract(const std::string& library, const std::string& name) {
  const DirectoryResult read = ReadDirectory(library);
  if (read == DirectoryResult::kBad) {
    Show(text::kIncorrect);
    return false;
  }
  if (read == DirectoryResult::kMissing) {
    // The message ends in a newline here, as it does for every failure in Extract.
    Show(WithPath(text::kCannotOpen, Shown(library), "\n"));
    return false;
  }
  const ModuleEntry* module = FindModule(dir_, name);
  if (module == nullptr) {
    Show(text::kNoModule);
    return false;
  }
  // A module name that is not a plain file name is refused before anything is read or written.
  if (!PlainFileName(module->name)) {
    Show(std::string(text::kCannotCreateObject) + "\n");
    return false;
  }
  std::vector<std::uint8_t> libraryBytes;
  if (detail::ReadWholeFile(library, libraryBytes) != FileRead::kOk) {
    Show(WithPath(text::kCannotOpen, Shown(library), "\n"));
    return false;
  }
  // A module offset at or past the end of the file is refused before any copying.
  if (module->offset >= libraryBytes.size()) {
    Show(text::kCannotAccess);
    return false;
  }
  const ModuleCopy copy = CopyModule(libraryBytes, module->offset);
  if (copy.error != CopyError::kNone) {
    Show(CopyFailure(copy, Shown(library)));
    return false;
  }
  // An existing file of that name is never overwritten.
  if (!detail::WriteNewFile(plat::JoinPath(workFolder_, module->name), copy.bytes)) {
    Show(std::string(text::kCannotCreateObject) + "\n");
    return false;
  }
  return true;
}

bool LibraryManager::Delete(const std::string& library, const std::string& name) {
  const DirectoryResult read = ReadDirectory(library);
  if (read == DirectoryResult::kBad) {
    Show(text::kIncorrect);
    return false;
  }
  if (read == DirectoryResult::kMissing) {
    Show(WithPath(text::kCannotOpen, Shown(library)));
    return false;
  }
  // doomed points into dir_, so dir_ must stay unchanged until the loop below has compared
  // addresses.
  const ModuleEntry* doomed = FindModule(dir_, name);
  if (doomed == nullptr) {
    Show(text::kNoModule);
    return false;
  }
  std::vector<std::uint8_t> libraryBytes;
  if (detail::ReadWholeFile(library, libraryBytes) != FileRead::kOk) {
    Show(WithPath(text::kCannotOpen, Shown(library)));
    return false;
  }
  LibraryDirectory dir = dir_;
  dir.modules.clear();
  std::vector<std::vector<std::uint8_t>> modules;
  for (const ModuleEntry& m : dir_.modules) {
    // Skipping by address drops exactly the entry FindModule returned, even when another name
    // differs from it only in case.
    if (&m == doomed) continue;
    ModuleCopy module = CopyModule(libraryBytes, m.offset);
    if (module.error != CopyError::kNone) {
      Show(CopyFailure(module, Shown(library)));
      return false;
    }
    dir.modules.push_back(m);
    modules.push_back(std::move(module.bytes));
  }
  const ComposedLibrary bytes = ComposeLibrary(dir, modules);

  // On failure dir_ keeps the directory as read, matching the library that was left untouched.
  if (!WriteLibrary(library, bytes, text::kCannotOpen, text::kDeleteFails)) return false;
  dir_ = std::move(dir);
  return true;
}

}  // namespace objlib
