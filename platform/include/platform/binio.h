// Little-endian readers and writers. Readers never read past their data: a
// short read sets a sticky failure flag and yields zeros.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class LeReader {
 public:
  explicit LeReader(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // Copies n bytes; fails (and copies nothing) when fewer remain.
  bool Bytes(void* out, std::size_t n);
  bool Skip(std::size_t n);
  std::size_t Offset() const { return pos_; }
  std::size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  bool Ok() const { return ok_; }

 private:
  bool Take(std::size_t n);
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class LeWriter {
 public:
  void U8(std::uint8_t v) { buf_.push_back(v); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Bytes(const void* p, std::size_t n);
  void Zeros(std::size_t n) { buf_.resize(buf_.size() + n); }
  // UTF-16 units, each little-endian.
  void Units(std::u16string_view units);
  // Empties the writer and keeps its buffer for the next bytes.
  void Clear() { buf_.clear(); }
  // Overwrites bytes already written (for lengths known only afterwards).
  void PatchU16(std::size_t at, std::uint16_t v);
  void PatchU32(std::size_t at, std::uint32_t v);
  std::size_t Size() const { return buf_.size(); }
  const std::vector<std::uint8_t>& Data() const { return buf_; }
  std::vector<std::uint8_t>& Data() { return buf_; }

 private:
  std::vector<std::uint8_t> buf_;
};

// Stream forms over a FILE*: false on a short read or write.
bool ReadU8(std::FILE* f, std::uint8_t& v);
bool ReadU16(std::FILE* f, std::uint16_t& v);
bool ReadU32(std::FILE* f, std::uint32_t& v);
bool WriteU8(std::FILE* f, std::uint8_t v);
bool WriteU16(std::FILE* f, std::uint16_t v);
bool WriteU32(std::FILE* f, std::uint32_t v);

// Whole files, as a reader of a user's file takes them: only a regular file of
// at most `limit` bytes is read. A named pipe or a device is refused without
// waiting on it (errno EINVAL; a folder gives EISDIR), a larger file with EFBIG;
// a missing or unreadable file fails with the errno of its open. On failure
// `out` is left as it was.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit);
bool ReadTextFile(const std::string& path, std::string& out, std::size_t limit);
// The same checks for a reader that streams the file: a FILE* opened for
// binary reading, or null with errno set as above.
std::FILE* OpenFileToRead(const std::string& path, std::size_t limit);
// The same checks alone, for a reader that goes through another layer (the INI
// module): true when the file would be read.
bool FileFitsToRead(const std::string& path, std::size_t limit);
// Writes to a temporary sibling and renames it over the file, so a failed
// write never leaves a half-written file under the final name, and the old
// file goes only as the new one takes its place. This user's existing file
// keeps its mode (and its group where this user belongs to it); a read-only
// one is not replaced; another user's file at the name is refused (EACCES,
// "it belongs to another user"), as its mode is not ours to take; a new file
// gets 0666 less the umask. A symbolic link at the name, or on the way to it, is
// followed only where the kernel's protection of links in shared folders
// (fs.protected_symlinks) would follow it, whatever that setting is: a link of
// this user, of the folder's owner, or in a folder nobody else can write. A
// link of another user in a folder others can write (a sticky /tmp) fails the
// write with EACCES and nothing is written; a link that is followed stays a
// link. The sibling has no name until it is complete where the file system
// can make such files; else it is ".<name>.<random>.new" (with the name cut
// short where that would pass the file system's limit), created
// exclusively; either way it is open to nobody else until it takes the file's
// place, and locked (flock) until then. A save killed at any moment leaves
// nothing, or a sibling marked (or noted, where the file system keeps no
// extended attributes) under the name it has. Siblings of this file that a
// save killed before this program started are removed, never one a running
// save holds locked, nor a file no save marked or noted under its name (a
// user's file of such a name, a copy of a sibling, a saved file its user
// renamed); each folder is listed for them once per process.
// kToDisk also waits until the bytes reach the disk before the rename; a
// file that is rebuilt whenever it is lost may skip that wait (kNone), though
// a file system may still start writing it out at the rename over the old
// file (ext4 does, so that a crash soon after leaves one of the two whole).
// kScratch asks for neither, for a working file that every run writes anew
// and that nothing takes up again after a crash of the system (a compile's C
// file, line map and list files): the file system writes it when it will, or
// never where it is gone by then. It takes the old file's place by an
// exchange of the two names, after which the old file's goes.
enum class Flush { kToDisk, kNone, kScratch };

// The same replacement written in pieces, for a file too large to build whole
// in memory. Dropped without Commit (or after a failed Write) the temporary
// sibling is removed and the file stays as it was; errno tells what failed.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // False when the sibling could not be created or a write failed.
  bool Ok() const { return fd_ >= 0; }
  bool Write(std::span<const std::uint8_t> data);
  // The pieces one after another, as Write of each in turn, in few system calls.
  bool Write(std::span<const std::span<const std::uint8_t>> pieces);
  // Overwrites bytes already written, at `offset` from the start (a field
  // whose value was known only later); the next Write still goes at the end.
  bool WriteAt(std::size_t offset, std::span<const std::uint8_t> data);
  // The sibling as a stdio stream, for a writer that writes (and seeks)
  // through a FILE*; null when the sibling could not be created. Commit
  // flushes and closes it; use either the stream or Write, not both.
  std::FILE* Stream();
  bool Commit(Flush flush = Flush::kToDisk);

 private:
  bool Open();
  bool Finish(Flush flush);
  void Discard();
  std::string path_;        // as the caller named the file
  int folder_ = -1;         // the folder the file lands in (O_PATH)
  std::string name_;        // the file's name in it
  std::string stem_;        // what the sibling's name holds of name_
  std::string temp_;        // the sibling's name; empty while it has none
  std::string named_;       // the name its mark or note names (the one it takes, while it has none)
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  mode_t mode_ = 0600;  // the file's mode once in place
  bool existed_ = false;
  gid_t gid_ = 0;
  bool marked_ = false;  // the sibling carries the mark
  bool noted_ = false;   // a note names the sibling (where the file system keeps no mark)
};

bool WriteFileAtomic(const std::string& path, std::span<const std::uint8_t> data, Flush flush = Flush::kToDisk);
bool WriteFileAtomic(const std::string& path, std::string_view text, Flush flush = Flush::kToDisk);

// For an output that is written as it goes (a log another program follows):
// the file itself is opened, found as AtomicFile finds it (links followed only
// where no other user could have planted them), created exclusively with the
// umask's mode when missing, and emptied first unless `append`. Only this
// user's own regular file with no other name is written: another user's file
// (EACCES), a second name of a file (EMLINK), a named pipe or a device
// (EINVAL) at the name is refused before it is opened, without waiting on it.
// null with errno (and WriteFailureText) on failure.
std::FILE* OpenOutputFile(const std::string& path, bool append = false);

// Why this thread's last write through AtomicFile, WriteFileAtomic or
// OpenOutputFile failed, for a tool's message that names the file itself:
//   it is a link of another user in a folder others can write
//   '<link on the way>' is a link of another user in a folder others can write
//   it belongs to another user
//   it has more than one link
//   it is not a regular file
//   the name is too long
//   the disk is full
//   <the system's text for any other error>
// Empty before the first failure.
std::string WriteFailureReason();
// The same for a message that does not name the file: "'<path>': <reason>".
std::string WriteFailureText();

// Test seam for a disk that fills: after `bytes` more bytes written through
// AtomicFile in this process, every further write fails with ENOSPC, as a full
// file system fails it. std::nullopt lets writes through again.
void FailAtomicWritesAfter(std::optional<std::size_t> bytes);
// Test seam: false makes every sibling a named one from the start, as on a
// file system that cannot make files without a name; true restores the default.
void UseUnnamedSiblings(bool use);
// Test seam: false makes every save act as on a file system that keeps no
// extended attributes (vfat, some network mounts): no sibling is marked, none
// is found marked; true restores the default.
void UseSiblingMarks(bool use);
// Test seam for a file system that reports a write it could not complete
// only when the file is closed (as a network file system may): every close
// of a sibling a save wrote reports `error`; 0 lets closes through again.
void FailSiblingClosesWith(int error);
// Test seam: `step` is called with the name of each step of a save after
// which a process killed there leaves something new behind ("created",
// "named", "placed", ...), so that a test can end the process there; null
// for none.
void OnSaveSteps(void (*step)(const char* name));
// How many folders this process has listed for stale siblings: each at most
// once, however often files are saved in it (for tests and benchmarks).
std::size_t SiblingFolderListings();
// Test seam: the next save in any folder lists it again, as in a new process
// (a test's fresh folder may reuse the inode number of one removed before).
void ForgetListedFolders();

}  // namespace plat
