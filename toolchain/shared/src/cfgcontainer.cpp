/*
 * Converts between a CFG container and its plain text. The container is the letters "CFG", a check
 * byte, then each text byte rotated left: the first by kCfgFirstRotation, every later one by
 * CfgRotationAfter of the stored byte before it. ScrambleCfgText builds the container, and
 * Descramble undoes it into any stream. The two public readers open the source with a size limit
 * and send Descramble's output either to a file or to memory.
 */
#include "toolshared/cfgcontainer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/binio.h"

namespace toolshared {
namespace {

// n is taken modulo 8; for example RotateLeft(0x81, 1) gives 0x03.
constexpr std::uint8_t RotateLeft(std::uint8_t v, unsigned n) {
  n &= 7;
  return n == 0 ? v : static_cast<std::uint8_t>((v << n) | (v >> (8 - n)));
}
// Rotating right by n is rotating left by 8 - n, again modulo 8, so n of 0 or 8 leaves v as it is.
constexpr std::uint8_t RotateRight(std::uint8_t v, unsigned n) { return RotateLeft(v, (8 - (n & 7)) & 7); }

// Reads one byte: 1 read, 0 at the end of the file, -1 on a read error.
int ReadByte(std::FILE* f, std::uint8_t& b) {
  const int c = std::fgetc(f);
  if (c != EOF) {
    b = static_cast<std::uint8_t>(c);
    return 1;
  }
  // fgetc gives EOF both at the end and on an error; ferror tells them apart, so a read failure is
  // not taken for the end of the container.
  return std::ferror(f) ? -1 : 0;
}

int Descramble(std::FILE* source, std::FILE* target) {
  char mark[3];
  const std::size_t got = std::fread(mark, 1, 3, source);
  // Fewer than three bytes is no container, unless the stream reports an error.
  if (got != 3) return std::ferror(source) ? kCfgRead : kCfgNotConfig;
  if (mark[0] != 'C' || mark[1] != 'F' || mark[2] != 'G') return kCfgNotConfig;
  std::uint8_t seed = 0, stored = 0;
  // The check byte and at least one stored byte must follow the mark; ScrambleCfgText never writes
  // a container without one.
  if (ReadByte(source, seed) != 1 || ReadByte(source, stored) != 1) return kCfgRead;
  if (std::fputc(RotateRight(stored, kCfgFirstRotation), target) == EOF) return kCfgWrite;
  // The check starts from the check byte and adds each stored byte as it stands in the file,
  // before rotation.
  std::uint8_t check = static_cast<std::uint8_t>(seed + stored);
  std::uint8_t previous = stored;
  for (;;) {
    const int r = ReadByte(source, stored);
    if (r < 0) return kCfgRead;
    if (r == 0) break;
    // The rotation is derived from the previous stored byte, not the recovered one, which mirrors
    // ScrambleCfgText.
    if (std::fputc(RotateRight(stored, CfgRotationAfter(previous)), target) == EOF) return kCfgWrite;
    check = static_cast<std::uint8_t>(check + stored);
    previous = stored;
  }
  // The check byte, all stored bytes and kCfgCheckAdjustment must sum to 0 modulo 256; output
  // already written stays in target even when this check fails.
  return static_cast<std::uint8_t>(check + kCfgCheckAdjustment) == 0 ? kCfgOk : kCfgNotConfig;
}

}  // namespace

int DescrambleCfgFile(const std::string& sourcePath, const std::string& targetPath) {
  std::FILE* source = plat::OpenFileToRead(sourcePath, kMostCfgBytes);
  if (!source) return kCfgSourceOpen;
  std::FILE* target = std::fopen(targetPath.c_str(), "wb");
  if (!target) {
    // A failed close of the source outranks the failed create.
    return std::fclose(source) != 0 ? kCfgSourceClose : kCfgTargetCreate;
  }
  int result = Descramble(source, target);
  // A failed close replaces any earlier result, and a failed target close replaces a failed source
  // close.
  if (std::fclose(source) != 0) result = kCfgSourceClose;
  if (std::fclose(target) != 0) result = kCfgTargetClose;
  return result;
}

int DescrambleCfgToText(const std::string& sourcePath, std::string& plain) {
  plain.clear();
  std::FILE* source = plat::OpenFileToRead(sourcePath, kMostCfgBytes);
  if (!source) return kCfgSourceOpen;
  char* buffer = nullptr;
  std::size_t size = 0;
  // open_memstream (POSIX) gathers the output in a malloc'd buffer whose final address and size
  // are set at fclose.
  std::FILE* target = open_memstream(&buffer, &size);
  if (!target) {
    return std::fclose(source) != 0 ? kCfgSourceClose : kCfgTargetCreate;
  }
  int result = Descramble(source, target);
  if (std::fclose(source) != 0) result = kCfgSourceClose;
  if (std::fclose(target) != 0) result = kCfgTargetClose;
  // plain receives whatever was descrambled, on failure as well; the buffer is the caller's to
  // free.
  if (buffer) plain.assign(buffer, size);
  std::free(buffer);
  return result;
}

std::vector<std::uint8_t> ScrambleCfgText(std::span<const std::uint8_t> plain) {
  // An empty text gives an empty vector rather than a bare header, since Descramble needs at least
  // one stored byte.
  if (plain.empty()) return {};
  std::vector<std::uint8_t> out{'C', 'F', 'G', 0};
  out.reserve(plain.size() + 4);
  std::uint8_t sum = 0;
  std::uint8_t previous = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const unsigned rotation = i == 0 ? kCfgFirstRotation : CfgRotationAfter(previous);
    const std::uint8_t stored = RotateLeft(plain[i], rotation);
    out.push_back(stored);
    sum = static_cast<std::uint8_t>(sum + stored);
    previous = stored;
  }
  // The check byte is chosen so that it, the stored bytes and kCfgCheckAdjustment sum to zero:
  // with a stored sum of 0x10 and an adjustment A it is -(0x10 + A).
  out[3] = static_cast<std::uint8_t>(-(sum + kCfgCheckAdjustment));
  return out;
}

}  // namespace toolshared
