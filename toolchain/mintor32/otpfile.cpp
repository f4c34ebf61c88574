// The OTP image (.OTP): information, image records, option record (through
// the chip's conversion library when one is used), identification, trailer,
// then voice or memory data by the data file's ending.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "chipfiles.h"
#include "datafile.h"
#include "imagerecords.h"
#include "inputs.h"
#include "messages.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "writers.h"

namespace mintor {
namespace {

using MaskToOtpFunction = int (*)(const unsigned char* bodyOption, unsigned char* output);

// The loaded conversion library, released on every path.
class ChipLibrary {
 public:
  // Closes the library only if Load succeeded, so every return path of WriteOtpFile releases it.
  ~ChipLibrary() {
    if (handle_) dlclose(handle_);
  }
  bool Load(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
  }
  // Looks up the "MaskToOTP" symbol; a null result means the library lacks it, which WriteRecords
  // turns into C0014.
  MaskToOtpFunction MaskToOtp() const { return reinterpret_cast<MaskToOtpFunction>(dlsym(handle_, "MaskToOTP")); }
  bool Loaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// Room beyond the format's option length, so a library whose idea of its
// chip's option length differs still stays inside the buffers.
constexpr std::size_t kConversionSlack = 256;

// The comparison is case-sensitive, so "d.voc" does not match ".VOC".
bool EndsWith(const std::string& name, std::string_view ending) {
  return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// Data records come after the trailer. A .VOC file must match voiceSize and goes through LoadSplit
// with SIZE_MAX. A .MEM file must match memorySize and is skipped when empty.
int WriteDataRecords(const WriterContext& context, const std::string& output, const OptionInfo& info,
                     ImageRecordWriter& records, std::string& errorLine) {
  const std::string& dataFile = context.args.dataFile;
  const bool voice = EndsWith(dataFile, ".VOC");
  const bool memory = EndsWith(dataFile, ".MEM");
  // Any other ending, including an empty name, writes nothing and succeeds without opening the
  // file.
  if (!voice && !memory) return 0;
  std::vector<std::uint8_t> data;
  if (int r = ReadDataFile(dataFile, data, errorLine)) return r;
  if (voice) {
    if (data.size() != info.voiceSize) {
      errorLine = ErrorLine(kVoiceLength, {dataFile});
      return kVoiceLength;
    }
    return records.LoadSplit(kVoiceAddress, data, SIZE_MAX);
  }
  if (data.size() != info.memorySize) {
    errorLine = ErrorLine(kMemoryLength, {dataFile});
    return kMemoryLength;
  }
  return data.empty() ? 0 : records.Load(kMemoryAddress, data);
}

int WriteRecords(const WriterContext& context, const std::string& output, std::FILE* file, const TaskImage& task,
                 const OptionInfo& info, ChipLibrary* library, const std::string& libraryPath,
                 std::string& errorLine) {
  const MintorArguments& args = context.args;
  ImageRecordWriter records(file, output, errorLine);
  OidInfo oid{};
  if (int r = records.Head(args.formatId, task, oid)) return r;

  // Without a library the body option is written just as in the MTP file. With a library, the
  // option record is written only when the format gives an option length, and then the converted
  // bytes are written in place of the body option.
  if (!library) {
    if (!info.bodyOption.empty())
      if (int r = records.Load(oid.optionAddress, MoveOddBytes(info.bodyOption))) return r;
  } else if (oid.optionLength > 0) {
    const MaskToOtpFunction convert = library->MaskToOtp();
    if (!convert) {
      errorLine = ErrorLine(kNoTransformation, {libraryPath});
      return kNoTransformation;
    }
    // The input buffer covers both the body option and the option length, plus slack, zero-filled
    // past the body option; the output buffer is the option length plus slack. Only the first
    // optionLength output bytes are written. For example, a 40-byte body option with option length
    // 64 gives two 320-byte buffers and a 64-byte record.
    std::vector<std::uint8_t> in(std::max<std::size_t>(info.bodyOption.size(), oid.optionLength) + kConversionSlack, 0);
    std::copy(info.bodyOption.begin(), info.bodyOption.end(), in.begin());
    std::vector<std::uint8_t> out(oid.optionLength + kConversionSlack, 0);
    convert(in.data(), out.data());
    out.resize(oid.optionLength);
    if (int r = records.Load(oid.optionAddress, out)) return r;
  }

  // The packed user data is copied into an ID block of exactly idLength bytes: longer data is cut
  // and shorter data is padded with zeros.
  if (oid.idLength > 0) {
    std::vector<std::uint8_t> id(oid.idLength, 0);
    const auto packed = PackUserData(args.userData);
    std::copy_n(packed.begin(), std::min<std::size_t>(packed.size(), id.size()), id.begin());
    if (int r = records.Load(oid.idAddress, id)) return r;
  }
  // The trailer comes before the data records here, unlike the MTP file, where memory data
  // precedes the trailer.
  if (int r = records.Trailer(info.cfgVersion)) return r;
  return WriteDataRecords(context, output, info, records, errorLine);
}

}  // namespace

int WriteOtpFile(const WriterContext& context, const std::string& output, std::string& errorLine) {
  TaskImage task;
  OptionInfo info;
  if (int r = ReadInputs(context.args.taskFile, context.args.optionFile, false, task, info, errorLine)) return r;

  // A positive result means no library is used; only zero allows a library lookup.
  const int noDll = OtpNoDllCheck(context.programFolder, info.chipName);
  if (noDll < 0) return kInvalidCfg;  // the check has sent its message
  std::string libraryPath;
  // The library path is built from the task's chip name, and only when it passes IsSafeChipName.
  // It is kept only if the file exists; otherwise the option record is written unconverted.
  if (noDll == 0 && IsSafeChipName(task.chipName)) {
    const std::string path = ChipLibraryPath(context.programFolder, task.chipName);
    if (plat::FileExists(path)) libraryPath = path;
  }

  // Replaced whole through the platform's writer, never through another user's link.
  plat::AtomicFile out(output);
  std::FILE* file = out.Stream();
  if (!file) {
    errorLine = WriteErrorLine(kCannotCreate, output);
    return kCannotCreate;
  }
  ChipLibrary library;
  int result = 0;
  // A library file that exists but will not load gives C0013, and no records are written at all.
  if (!libraryPath.empty() && !library.Load(libraryPath)) {
    errorLine = ErrorLine(kLoadLibrary, {libraryPath});
    result = kLoadLibrary;
  }
  // The library is passed only when loaded; nullptr tells WriteRecords to skip the conversion.
  if (result == 0)
    result = WriteRecords(context, output, file, task, info, library.Loaded() ? &library : nullptr, libraryPath,
                          errorLine);
  if (result == 0 && !out.Commit(plat::Flush::kNone)) {
    errorLine = WriteErrorLine(kCannotWrite, output);
    result = kCannotWrite;
  }
  return result;
}

}  // namespace mintor
