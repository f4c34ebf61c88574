#include "mcu_show_list.h"

#include <QDir>

#include "platform/binio.h"
#include "platform/paths.h"

namespace studio {
namespace {

constexpr std::int32_t kSchema = 1;
constexpr char kInfoClassName[] = "CMCUShowInfo";
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;

// Little-endian writers in the archive's forms.
class ArchiveWriter {
 public:
  void Byte(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void Word(std::uint16_t v) {
    Byte(v & 0xFF);
    Byte(v >> 8);
  }
  void Dword(std::uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  void Count(std::size_t n) {
    if (n < 0xFFFF) {
      Word(static_cast<std::uint16_t>(n));
    } else {
      Word(0xFFFF);
      Dword(static_cast<std::uint32_t>(n));
    }
  }
  // A UTF-16 string: the wide-string mark, then the length in the shortest form that holds it.
  void String(const QString& s) {
    Byte(0xFF);
    Word(0xFFFE);
    const auto n = static_cast<std::uint32_t>(s.size());
    if (n < 0xFF) {
      Byte(static_cast<std::uint8_t>(n));
    } else {
      Byte(0xFF);
      if (n < 0xFFFE) {
        Word(static_cast<std::uint16_t>(n));
      } else {
        Word(0xFFFF);
        Dword(n);
      }
    }
    for (QChar c : s) Word(c.unicode());
  }
  std::string& Bytes() { return out_; }

 private:
  std::string out_;
};

void WriteInfo(ArchiveWriter& ar, const CMCUShowInfo& info) {
  ar.Dword(kSchema);
  ar.Dword(static_cast<std::uint32_t>(info.flag));
  ar.Count(static_cast<std::size_t>(info.texts.size()));
  for (const QString& t : info.texts) ar.String(t);
  ar.String(info.name);
  ar.String(info.text);
}

QString ProgramFolder() { return QString::fromStdString(plat::ProgramFolder()); }

}  // namespace

CMCUShowList::~CMCUShowList() { SaveToFile(); }

QString CMCUShowList::FindInfo(const QString& name) const {
  for (const auto& e : entries_)
    if (e->name.compare(name, Qt::CaseInsensitive) == 0) return e->text;
  return {};
}

std::string CMCUShowList::Serialize() const {
  ArchiveWriter ar;
  ar.Dword(kSchema);
  ar.Dword(static_cast<std::uint32_t>(entries_.size()));
  for (const auto& e : entries_) WriteInfo(ar, *e);
  // The same entries again as an object list: the class record once, then
  // references to it by its index in the archive's map (0 is the null object).
  ar.Count(entries_.size());
  std::uint32_t mapCount = 1;
  std::uint32_t classIndex = 0;
  for (const auto& e : entries_) {
    if (classIndex == 0) {
      ar.Word(kNewClassTag);
      ar.Word(kSchema);
      ar.Word(static_cast<std::uint16_t>(sizeof(kInfoClassName) - 1));
      for (const char* p = kInfoClassName; *p; ++p) ar.Byte(static_cast<std::uint8_t>(*p));
      classIndex = mapCount++;
    } else {
      ar.Word(static_cast<std::uint16_t>(kClassTag | classIndex));
    }
    ++mapCount;  // the object's own index
    WriteInfo(ar, *e);
  }
  return std::move(ar.Bytes());
}

bool CMCUShowList::SaveToFile(const QString& folder) const {
  const QString dir = folder.isEmpty() ? ProgramFolder() : folder;
  // Replaces the name, never a file that a planted link or second name leads to.
  return plat::WriteFileAtomic(QDir(dir).filePath(QString::fromLatin1(kFileName)).toStdString(), Serialize());
}

}  // namespace studio
