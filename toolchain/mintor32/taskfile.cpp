// The task file: "TK", the linker's version, the image offset, the image
// size, the chip name, then the image.
#include <cstdio>
#include <cstring>
#include <new>

#include "inputs.h"
#include "messages.h"
#include "platform/binio.h"
#include "toolshared/taskfile.h"

namespace mintor {
namespace {

// Reads the fields in file order; a short read or a wrong "TK" mark gives C0007, naming the field
// by its table text along with the path. The start address is read and dropped; the ROM size
// becomes imageSize.
int ReadFields(std::FILE* f, const std::string& path, TaskImage& task, std::string& errorLine) {
  auto fieldError = [&](int field) {
    errorLine = ErrorLine(kCannotReadField, {std::string(MessageText(field)), path});
    return kCannotReadField;
  };
  char mark[2];
  if (std::fread(mark, 1, 2, f) != 2 || mark[0] != 'T' || mark[1] != 'K') return fieldError(kFieldFileMark);
  using namespace toolshared;
  char version[kTaskVersionSize];
  if (std::fread(version, 1, kTaskVersionSize, f) != kTaskVersionSize) return fieldError(kFieldVersion);
  std::uint8_t word[4];
  if (std::fread(word, 1, 4, f) != 4) return fieldError(kFieldStartAddress);
  if (std::fread(word, 1, 4, f) != 4) return fieldError(kFieldRomSize);
  // The size is little-endian, so bytes 08 00 00 00 give 8. The top byte is widened first so
  // shifting it into bit 31 stays unsigned.
  task.imageSize = word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<std::uint32_t>(word[3]) << 24);
  char name[kTaskChipNameSize] = {};
  if (std::fread(name, 1, kTaskChipNameSize, f) != kTaskChipNameSize) return fieldError(kFieldMcuName);
  // The chip name ends at its first zero byte; a name filling all kTaskChipNameSize bytes is kept
  // whole.
  task.chipName.assign(name, strnlen(name, kTaskChipNameSize));
  // The zero-size check comes after the whole header is read, so a short header still reports the
  // missing field first.
  if (task.imageSize < 1) {
    errorLine = ErrorLine(kZeroBinary);
    return kZeroBinary;
  }
  // A size beyond the file is a short image, not a reason to ask for memory.
  const long here = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return fieldError(kFieldBinaryCode);
  const long end = std::ftell(f);
  // The bytes left after the header must cover imageSize before the read position is restored. For
  // example, 5 bytes left for size 8 gives C0007 for the binary code, before any allocation.
  if (here < 0 || end < here || static_cast<unsigned long>(end - here) < task.imageSize ||
      std::fseek(f, here, SEEK_SET) != 0)
    return fieldError(kFieldBinaryCode);
  // Failing to allocate the image gives C0001 rather than an exception.
  try {
    task.image.resize(task.imageSize);
  } catch (const std::bad_alloc&) {
    errorLine = ErrorLine(kNoMemory);
    return kNoMemory;
  }
  if (std::fread(task.image.data(), 1, task.imageSize, f) != task.imageSize) return fieldError(kFieldBinaryCode);
  return 0;
}

}  // namespace

int ReadTaskFile(const std::string& path, TaskImage& task, std::string& errorLine) {
  // Reset first, so a failed read leaves no part of an earlier image behind.
  task = TaskImage{};
  std::FILE* f = plat::OpenFileToRead(path, toolshared::kMostTaskFileBytes);
  if (!f) {
    errorLine = ErrorLine(kOpenError, {path});
    return kOpenError;
  }
  const int result = ReadFields(f, path, task, errorLine);
  if (std::fclose(f) != 0 && result == 0) {
    errorLine = ErrorLine(kCloseError, {path});
    return kCloseError;
  }
  return result;
}

}  // namespace mintor
