// INI files with the behaviour of the Windows profile functions
// (GetPrivateProfileString / GetPrivateProfileInt / WritePrivateProfileString):
// case-insensitive sections and keys, first match wins, new keys at the end of
// their section, new sections at the end of the file, CR LF line ends, values
// trimmed and unquoted on read. Every write replaces the file atomically.
// A look-up or a write costs the same however long the file is: a batch of
// writes or a Snapshot's look-ups go through the file once, not once each.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::ini {

// Reads a value. Missing file, section or key gives `defaultValue` with its
// trailing blanks removed.
std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                       std::string_view defaultValue = {});
// The exact buffer form of GetPrivateProfileString (for callers that rely on
// its cut rules): section or key may be null to list sections or keys as
// "a\0b\0\0". Writes at most `size` bytes to `buf`, returns the count.
std::uint32_t ReadStringBuffer(const std::string& file, const char* section, const char* key,
                               const char* defaultValue, char* buf, std::uint32_t size);
std::uint32_t ReadInt(const std::string& file, std::string_view section, std::string_view key,
                      std::int32_t defaultValue);
std::vector<std::string> ListSections(const std::string& file);
// Every key of a section with its value as ReadString gives it (the first of
// keys that differ in case only), in file order, from one read of the file.
std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& file, std::string_view section);
std::vector<std::string> ListKeys(const std::string& file, std::string_view section);

namespace detail {
struct Document;
}
// A file read once for many look-ups, each giving what the function of the
// same name gives for the file; a file that cannot be read is an empty one.
class Snapshot {
 public:
  explicit Snapshot(const std::string& file);
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue = {}) const;
  std::uint32_t ReadInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;
  // A value as ReadStringBuffer hands it over: cut to fit `size` bytes with its closing zero.
  std::uint32_t ReadStringBuffer(std::string_view section, std::string_view key, const char* defaultValue, char* buf,
                                 std::uint32_t size) const;

 private:
  std::unique_ptr<detail::Document> doc_;
};

// Writes or replaces a value, editing the file in place: every line the call
// does not change keeps its bytes. Returns false when the file cannot be read
// or written (it is then left as it was), and for an empty section or key name
// or a line end in a name or value.
bool WriteString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value);
// Many writes, each as WriteString makes it, with the file read and stored once; nothing is
// stored when one of them is refused. With Start::kEmpty they go into an empty file that
// replaces the old one whole without reading it, so one that cannot be read is replaced
// too. An entry that keeps its leading blanks writes its value as given, for files whose
// values are padded to a width (a read still trims them).
struct Entry {
  std::string_view section, key, value;
  bool keepLeadingBlanks = false;
};
enum class Start { kFile, kEmpty };
bool WriteStrings(const std::string& file, std::span<const Entry> entries, Start start = Start::kFile);
// Deleting what is not there succeeds; in a missing file it leaves an empty file.
bool DeleteKey(const std::string& file, std::string_view section, std::string_view key);
bool DeleteSection(const std::string& file, std::string_view section);

}  // namespace plat::ini
