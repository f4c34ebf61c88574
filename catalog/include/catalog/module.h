// One module definition: read from its definition text or its archive (.arf).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binio.h"

namespace catalog {

// Widths of the fixed text fields of the definition records, terminating
// zero included; a text that does not fit is refused, never cut.
inline constexpr std::size_t kModuleNameWidth = 128;
inline constexpr std::size_t kEntryWidth = 4096;
inline constexpr std::size_t kEventNameWidth = 256;
inline constexpr std::size_t kOtherFunctionNameWidth = 32;
inline constexpr std::size_t kCheckTextWidth = 8192;
inline constexpr std::size_t kReturnTypeNameArchived = 32;  // archive keeps 32 characters
inline constexpr std::int32_t kArchiveVersion = 10;
// Far beyond any definition text or archive of a module; a larger file is no
// module's and is refused before it is read.
inline constexpr std::size_t kMostDefinitionBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMostArchiveBytes = std::size_t{64} << 20;

struct MethodRecord {
  std::string moduleName;
  std::string head;          // text before the first "="
  std::string templateText;  // text after it
  std::int32_t returnTypeId = -1;
};

struct ModuleEventRecord {
  std::string moduleName;
  std::string eventName;
  std::uint16_t eventNumber = 0;
  std::uint16_t eventGroup = 0;
  std::uint8_t moduleId = 255;
};

struct EntryRecord {         // argument definitions and the bus formatter functions
  std::string moduleName;
  std::string name;
  std::string text;
};

struct ReturnTypeRecord {
  std::u16string name;
  std::u16string typeName;
};

struct OtherFunctionRecord {
  std::string kind;
  std::string name;
  std::string text;
};

struct ParamTypeRecord {
  std::string owner;         // always "System"
  std::string name;
  std::int32_t value = 0;
};

struct EventAliasRecord {
  std::string moduleName;
  std::string eventName;     // text after "="
  std::string alias;         // text before "="
};

struct ParamCheckRecord {
  std::string owner;         // always "System"
  std::string name;
  std::string checkText;
};

class CModule {
 public:
  CModule() = default;
  // Stores the path as the definition path and reads it; the result is not kept.
  explicit CModule(const std::string& definitionPath);
  CModule(const CModule&) = delete;
  CModule& operator=(const CModule&) = delete;
  virtual ~CModule() { FreeModuleObject(); }

  // Definition text. Returns 1 or the first result code met.
  std::uint32_t ReadDefinitionFile(const std::string& fileName);

  // Archive. Write: 1, or 2011 without a definition path or when the file
  // cannot be written. Read: 1, or 2000 without an archive path, when the file
  // cannot be opened or when it ends early (complete records stay).
  std::uint32_t WriteDefinitionFileObject(const std::string& path);
  std::uint32_t ReadDefinitionFileObject(const std::string& path);
  // Writes the archive to the given path (the archive path is set to it).
  std::uint32_t WriteArchive(const std::string& archivePath);
  void Serialize(plat::LeWriter& out);
  bool Serialize(plat::LeReader& in);

  // Look-ups.
  std::u16string GetTypeFromList(std::u16string_view name) const;
  static std::int32_t GetTypeID(std::u16string_view word);
  static std::u16string GetTypeString(std::int32_t id);
  std::u16string EventAliasNameCheck(std::u16string_view name) const;
  std::u16string GetFormatIOInfo(std::u16string_view text) const;
  std::u16string GetFormatterFunction(std::u16string_view name, std::u16string_view kind) const;
  std::int32_t GetARFVersion() const { return version; }

  void FreeModuleObject();
  // Sets up the seven global lists of a compile.
  static void InitialGlobalList();

  std::int32_t version = kArchiveVersion;
  std::string archivePath;
  std::string definitionPath;

  std::vector<MethodRecord> methods;
  std::vector<ModuleEventRecord> events;
  std::vector<EntryRecord> argDefines;
  std::vector<ReturnTypeRecord> returnTypes;
  std::vector<OtherFunctionRecord> otherFunctions;
  std::vector<ParamTypeRecord> paramTypes;
  std::vector<EventAliasRecord> eventAliases;
  std::vector<ParamCheckRecord> paramChecks;
  std::vector<EntryRecord> i2cInFunctions;
  std::vector<EntryRecord> i2cOutFunctions;
  std::vector<EntryRecord> serInFunctions;
  std::vector<EntryRecord> serOutFunctions;

  std::u16string peripheralName;
  std::int16_t eventGroup = 0;
  std::int16_t eventTotal = 0;

 protected:
  enum class Section {
    kNone, kMethod, kEvent, kPeripheral, kHead, kField, kArgDefine, kReturnType,
    kOtherFunction, kParamType, kEventAlias, kParamCheck, kI2CIn, kI2COut, kSerIn, kSerOut,
  };

  std::uint32_t ParserLine(std::u16string line);
  std::uint32_t AddMethodToList(std::u16string_view line);
  std::uint32_t AddEventToList(std::u16string_view line);
  std::uint32_t AddEventAliasToList(std::u16string_view line);
  std::uint32_t AddArgDefineToList(std::u16string_view line);
  std::uint32_t AddI2CInFuncToList(std::u16string_view line);
  std::uint32_t AddI2COutFuncToList(std::u16string_view line);
  std::uint32_t AddSERInFuncToList(std::u16string_view line);
  std::uint32_t AddSEROutFuncToList(std::u16string_view line);
  std::uint32_t AddTypeToList(std::u16string_view line);
  std::uint32_t AddOtherFunctionToList(std::u16string_view line);
  std::uint32_t AddParamTypeDefineToList(std::u16string_view line);
  std::uint32_t AddParamTypeCheckToList(std::u16string_view line);

  Section section_ = Section::kNone;
  std::u16string functionKind_;

 private:
  std::uint32_t AddEntry(std::vector<EntryRecord>& list, std::u16string_view line, bool trimText,
                         std::uint32_t failCode);
};

}  // namespace catalog
