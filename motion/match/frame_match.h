// The frame match dialog: reads frames out of the modules' slots into frame
// files, sends frame files into chosen slots, and records at closing which
// file went to which slot in FrameMatch.txt.
#pragma once
#include <QDialog>
#include <array>
#include <functional>

#include "match/frame_match_list.h"

class QLabel;
class QListWidget;

namespace motion {

class RobotLink;

class CFrameMatch : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 136;
  static constexpr int kFileList = 1253;
  static constexpr int kModuleList[kModules] = {1257, 1260};
  static constexpr int kModuleLabel[kModules] = {1263, 1266};
  static constexpr int kNew = 1254;
  static constexpr int kRead = 994;
  static constexpr int kReadAll = 1255;
  static constexpr int kSend = 1256;
  static constexpr int kBrowse = 1258;
  static constexpr int kFolderText = 1259;
  static constexpr int kClose = 2;

  CFrameMatch(int moduleId0, int moduleId1, bool module1InUse, QWidget* parent = nullptr, RobotLink* link = nullptr);

  // The questions of the small dialogs; tests answer them directly.
  std::function<int(int slot0, int slot1)> askFrameSlot;  // CChooseID's ending id
  std::function<int()> askOverwrite;                      // COverWrite's ending id

  void FillFrameFileList(const QString& folder);
  int ChooseFrameNumber();
  const QString& Folder() const { return folder_; }
  int SlotCount() const { return slotCount_; }
  QListWidget* FileList() const { return files_; }
  QListWidget* ModuleList(int module) const { return lists_[module]; }

  // The buttons' commands.
  void OnNew();
  void OnRead();
  void OnReadAll();
  void SendMatchedFrames();
  void OnBrowse();
  void SaveFrameMatchList();

  // Close, Escape and the close box all write the match list first.
  void reject() override;

 private:
  void TakeFields();
  bool ReadSelectedSlots(std::array<LinkItem, 64>& replies);
  bool WriteFrame(const QString& path, int frameId, const std::array<bool, kModules>& selected,
                  const std::array<LinkItem, 64>& replies);
  QStringList SelectedFiles() const;
  void Refill() { FillFrameFileList(folder_); }

  RobotLink& link_;
  std::array<int, kModules> moduleIds_;
  bool module1InUse_;
  int slotCount_;
  QString folder_;
  std::array<int, kModules> selected_{0, 0};  // slots as last taken from the lists, -1 for none
  QListWidget* files_ = nullptr;
  std::array<QListWidget*, kModules> lists_{};
  QLabel* folderText_ = nullptr;
};

}  // namespace motion
