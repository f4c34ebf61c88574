// The continuous-frames page: an ordered list of items, each naming a frame of
// each module, whether each module takes part, and a delay. The list is saved
// as a .frs with a generated BrisBASIC program beside it, loaded back from the
// .frs, and played by handing the program (or a range of it) to the IDE.
#pragma once
#include <QWidget>
#include <optional>

#include "generate/basic_program.h"
#include "generate/ide_handoff.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace motion {

class CXListCtrl;

class CServoAction : public QWidget {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 154;
  static constexpr int kMaxItems = 450;
  static constexpr int kFramesOfOldModules = 120;
  static constexpr int kFramesOfNewModules = 250;
  // Cell colours of the frame and delay columns.
  static inline const QColor kFrameCellColor{210, 221, 244};
  static inline const QColor kDelayCellColor{255, 230, 162};

  explicit CServoAction(QWidget* parent = nullptr);

  // Control numbers, also the widgets' object names.
  enum Control : int {
    kRun0 = 1487, kRun1 = 1488, kId0 = 1004, kId1 = 1002, kRepeat = 1486, kFrame0 = 1007, kFrame1 = 1261,
    kDelay = 1483, kItemNumber = 1484, kFrom = 1492, kTo = 1493, kName = 1253, kVersion = 1513,
    kFrame0Label = 1491, kFrame1Label = 1498, kInsert = 1339, kDelete = 1478, kSave = 994, kLoad = 996,
    kPlayAll = 1496, kStop = 1497, kPlayRange = 1495, kGrid = 1341,
  };

  void InsertActionItem(int row, int frame0, int frame1, int delay, bool check0, bool check1, bool select);
  void DeleteActionItem(int row);
  void SelectActionItem(int row);
  void ApplyItemFrame(int module);
  void ApplyItemDelay();

  void SaveActionList();
  void LoadActionList();
  void PlayAllItems();
  void PlayItemRange();
  void StopPlayback();

  CXListCtrl* Grid() const { return grid_; }
  const QString& ContinuousFrameName() const { return name_; }
  const QString& ProgramPath() const { return programPath_; }
  const QString& ActionListPath() const { return actionListPath_; }
  const QString& RangeProgramPathInUse() const { return rangePath_; }
  int FramesOffered() const { return framesOffered_; }
  // What a pass would generate from the page as it stands.
  GenerationInput CurrentGenerationInput() const;
  void SetHandOffTimings(const IdeHandOffTimings& timings) { handOffTimings_ = timings; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Fields {
    bool run0 = true, run1 = false, repeat = false;
    int id0 = 0, id1 = 1;
    int delay = 0, from = 0, to = 0;
  };
  void BuildControls();
  void OnInitDialog();
  // Takes the controls' values; false (after the range message) when a number
  // is out of its range. `quiet` skips the message.
  bool TakeFields(bool quiet = false);
  void ShowFields();
  void UpdateItemButtons();
  void OnInsert();
  void OnDelete();
  // True, after the message, when `module` now holds the id of the other
  // module while that one runs.
  bool RefuseSameIds(int module);
  void OnRunSwitch(int module);
  void OnIdChoice(int module);
  void OnGridCurrentChanged();
  void ClearItemFields();
  bool RunSavePass();
  bool HandOff(const QString& path);
  void ShowFailedToCreate(const QString& path, const QString& why = {});

  CXListCtrl* grid_ = nullptr;
  QCheckBox* run_[2] = {};
  QComboBox* id_[2] = {};
  QCheckBox* repeat_ = nullptr;
  QComboBox* frame_[2] = {};
  QLabel* frameLabel_[2] = {};
  QLineEdit* delay_ = nullptr;
  QLabel* itemNumber_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLabel* name_label_ = nullptr;
  QLabel* version_ = nullptr;
  QPushButton* insert_ = nullptr;
  QPushButton* delete_ = nullptr;

  Fields fields_;
  QString name_;
  QString programPath_;
  QString actionListPath_;
  QString rangePath_;
  int framesOffered_ = kFramesOfOldModules;
  bool initialised_ = false;
  bool selecting_ = false;
  bool refusing_ = false;  // a number field's refusal box is up
  bool lastSaveOk_ = false;  // the last save dialog ended in written files
  IdeHandOffTimings handOffTimings_;
};

}  // namespace motion
