/*
 * Reads the header of a COD file and the blocks it lists. ReadCodHeader takes the fixed-size
 * header, checks its mark and bounds, and collects the directory entries. ReadCodBlock then opens
 * the file again for each entry it is given.
 */
#include "toolshared/codfile.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/binio.h"

namespace toolshared {

int ReadCodHeader(const std::string& path, CodHeader& header) {
  header = CodHeader{};
  std::FILE* f = plat::OpenFileToRead(path, kMostCodFileBytes);
  if (!f) return kCodOpen;
  std::vector<std::uint8_t> bytes(kCodHeaderSize);
  const bool whole = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  // A file shorter than the header counts as corrupt as well.
  if (!whole || bytes[0] != 'C' || bytes[1] != 'D') return kCodCorrupt;
  plat::LeReader r(bytes);
  r.Skip(2);
  const std::uint16_t end = r.U16();
  r.Skip(2);
  // The eleventh byte stays zero, so a 10-byte name with no terminator still ends.
  char name[11] = {};
  r.Bytes(name, 10);
  header.chipName = name;
  r.Skip(2);
  header.cfgVersion = r.U16();
  const std::uint16_t start = r.U16();
  header.opnVersion = r.U16();
  // This check comes after the fields above are stored, so on this failure header keeps the name
  // and versions but no entries.
  if (end > kCodHeaderSize || start < kCodDirectoryOffset || start > end) return kCodCorrupt;
  // A partial entry before end is ignored, and an entry of type 0 ends the directory early.
  for (std::size_t at = start; at + kCodEntrySize <= end; at += kCodEntrySize) {
    plat::LeReader e(std::span<const std::uint8_t>(bytes).subspan(at, kCodEntrySize));
    CodEntry entry;
    entry.type = e.U16();
    entry.length = e.U32();
    entry.offset = e.U32();
    if (entry.type == 0) break;
    header.entries.push_back(entry);
  }
  return kCodOk;
}

bool ReadCodBlock(const std::string& path, const CodEntry& entry, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::FILE* f = plat::OpenFileToRead(path, kMostCodFileBytes);
  if (!f) return false;
  struct stat info {};
  if (::fstat(::fileno(f), &info) != 0 ||
      std::uint64_t{entry.offset} + entry.length > static_cast<std::uint64_t>(info.st_size)) {
    std::fclose(f);
    return false;
  }
  bytes.resize(entry.length);
  const bool ok = std::fseek(f, static_cast<long>(entry.offset), SEEK_SET) == 0 &&
                  std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  // bytes is empty whenever the answer is false.
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace toolshared
