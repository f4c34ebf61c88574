// CMCUShowList: the frame's list of microcontroller entries, kept for the
// whole run and saved as "MCUSL.LT" beside the program when the frame goes.
// The file is the framework archive's form of the list.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace studio {

struct CMCUShowInfo {
  QString text;        // what FindInfo returns
  QString name;        // FindInfo's key
  QStringList texts;
  std::int32_t flag = 1;
};

class CMCUShowList {
 public:
  static constexpr char kFileName[] = "MCUSL.LT";

  CMCUShowList() = default;
  // Saves the list beside the program; a folder that cannot be written leaves
  // the old file (if any) and ends nothing.
  ~CMCUShowList();
  CMCUShowList(const CMCUShowList&) = delete;
  CMCUShowList& operator=(const CMCUShowList&) = delete;

  // The text of the first entry whose name matches without regard to case; empty when none does.
  QString FindInfo(const QString& name) const;
  void RemoveAllInfo() { entries_.clear(); }
  std::vector<std::unique_ptr<CMCUShowInfo>>& Entries() { return entries_; }

  // The archive bytes of the list.
  std::string Serialize() const;
  // Writes "MCUSL.LT" into `folder` (the program folder when empty), replacing
  // an old file; false when it cannot be written.
  bool SaveToFile(const QString& folder = {}) const;

 private:
  std::vector<std::unique_ptr<CMCUShowInfo>> entries_;
};

}  // namespace studio
