// The offsets dialog: trims the rest position of every channel of both servo
// modules by -128..127. Every change goes to its module at once over the robot
// link; the offsets can be read from the modules, saved in them, cleared, and
// kept in offset files.
#pragma once
#include <QDialog>
#include <array>

#include "offsets/offset_file.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace motion {

class CMyScrollBar;
class RobotLink;

class COffsetCheck : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 149;
  static constexpr int kFirstEdit[kModules] = {1270, 1286};
  static constexpr int kFirstLabel[kModules] = {1302, 1318};
  static constexpr int kFirstBar[kModules] = {1440, 1456};
  static constexpr int kGroup[kModules] = {1335, 1336};
  static constexpr int kSaveToModule[kModules] = {1505, 1507};
  static constexpr int kUpload = 1480;
  static constexpr int kClearAll = 1337;
  static constexpr int kSaveToFile = 1472;
  static constexpr int kFileName = 1473;
  static constexpr int kLoadFromFile = 1474;
  static constexpr int kClose = 2;

  explicit COffsetCheck(QWidget* parent = nullptr);
  COffsetCheck(RobotLink& link, QWidget* parent);

  // What the frame page hands in before the dialog runs.
  void SetModuleCaptions(const QString& module0, const QString& module1);
  void SetChannelEnabled(const std::array<std::array<bool, kChannels>, kModules>& enabled);
  void SetModulesInUse(bool module0, bool module1);

  // Sets the dialog up and reads the offsets from the modules; exec() runs it
  // first, tests that show the dialog modelessly call it themselves.
  void Initialise();
  int exec() override;

  const OffsetValues& Offsets() const { return offsets_; }
  CMyScrollBar* Bar(int module, int channel) const { return bars_[module][channel]; }
  QLineEdit* Edit(int module, int channel) const { return edits_[module][channel]; }

  // The buttons' commands.
  void ClearAll();
  void SaveOffsetFile();
  void LoadOffsetFile();
  void WriteModuleOffsets(int module);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void OnScrolled(int code, int thumb, CMyScrollBar* bar);
  void OnEditLeft(int module, int channel);
  void SendChannelOffset(int offset, int channel, int module);
  void ShowEndArrows(int module, int channel);
  void ApplyModuleOffset(std::uint8_t byte, int module, int channel);
  void SendAllOffsets();
  bool ReadModuleOffsets(int module);
  bool PostOffsetRequest(std::uint8_t argument, int module, std::uint8_t command, std::uint8_t extra = 0);
  void ShowOffsets();

  RobotLink& link_;
  OffsetValues offsets_{};
  std::array<std::array<bool, kChannels>, kModules> enabled_{};
  std::array<bool, kModules> inUse_{};
  std::array<QString, kModules> captions_;
  std::array<std::array<QLineEdit*, kChannels>, kModules> edits_{};
  std::array<std::array<CMyScrollBar*, kChannels>, kModules> bars_{};
  std::array<QGroupBox*, kModules> groups_{};
  std::array<QPushButton*, kModules> saveToModule_{};
  QLineEdit* fileName_ = nullptr;
  bool initialised_ = false;
  bool checkingEdit_ = false;
};

// The frame page's Adjust Offset: runs the dialog and, whatever closed it,
// takes its offsets as the editor's ServoOffsetTable.
void AdjustOffsets(QWidget* parent, const std::array<std::array<bool, kChannels>, kModules>& enabled,
                   const QString& caption0, const QString& caption1, bool module0InUse, bool module1InUse,
                   RobotLink* link = nullptr);

}  // namespace motion
