// A fresh folder per test, removed afterwards; TMP points at it while it lives.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace catalog_test {

// Creates a unique folder under the system temporary directory and points TMP at it. The
// destructor restores the former TMP, or unsets it when there was none, and then deletes the
// folder with its contents, ignoring any error.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "catalog-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX inside the buffer it is given, so the pattern has to be a
    // writable string rather than a literal.
    path_ = mkdtemp(pattern.data());
    // The former TMP is kept so the destructor can put it back; when TMP was unset the optional
    // stays empty.
    if (const char* old = std::getenv("TMP")) oldTmp_ = old;
    setenv("TMP", path_.c_str(), 1);
  }
  ~TempFolder() {
    if (oldTmp_) setenv("TMP", oldTmp_->c_str(), 1); else unsetenv("TMP");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // The folder with a trailing '/'.
  std::string Folder() const { return path_ + "/"; }
  std::string File(const std::string& name) const { return Folder() + name; }

  // Both Write overloads replace the file in binary mode; the stream is a temporary, so it is
  // flushed and closed at the end of the statement.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream(File(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Reads the whole file as raw bytes; when the file cannot be opened the result is an empty
  // vector.
  std::vector<std::uint8_t> Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
  std::optional<std::string> oldTmp_;
};

// Expected bytes, written by hand at the offsets the layout tables give.
struct Bytes {
  // The buffer is zero-filled to the size given, and every setter writes through at(), so an
  // offset past the end throws std::out_of_range instead of growing it.
  std::vector<std::uint8_t> data;
  explicit Bytes(std::size_t size) : data(size, 0) {}
  Bytes& Text(std::size_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) data.at(at + i) = static_cast<std::uint8_t>(text[i]);
    return *this;
  }
  Bytes& U8(std::size_t at, std::uint8_t v) { data.at(at) = v; return *this; }
  // U16 and U32 store little-endian: U16(0, 0x1234) puts 0x34 at offset 0 and 0x12 at offset 1.
  Bytes& U16(std::size_t at, std::uint16_t v) {
    data.at(at) = v & 0xFF;
    data.at(at + 1) = v >> 8;
    return *this;
  }
  Bytes& U32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data.at(at + i) = (v >> (8 * i)) & 0xFF;
    return *this;
  }
  // UTF-16 little-endian units.
  Bytes& Units(std::size_t at, std::u16string_view text) {
    // Each unit takes two bytes, so unit i lands at offset at + 2*i.
    for (std::size_t i = 0; i < text.size(); ++i) U16(at + 2 * i, text[i]);
    return *this;
  }
};

}  // namespace catalog_test
