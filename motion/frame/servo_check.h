// The frame page: one frame of both servo modules (16 channels and an ALL row
// each), posed row by row and tried live on the robot. The page owns the robot
// link's life: it prepares the servo manager and connects when it opens, and
// gives the device back to the IDE when it goes.
//
// The model is taken from the controls (TakeFields) and shown in them
// (ShowModel) as a dialog's data exchange does; every change of a value
// field's text marks that field as the pending edit, which a focus loss or
// the Enter key commits.
#pragma once
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "frame/my_scroll_bar.h"
#include "frames/frame_model.h"
#include "kits/kit_table.h"
#include "link/servo_images.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace motion {

class QtRobotLinkUi;
class RobotLink;
struct FrameFileHooks;
struct LinkItem;

// The control numbers of the page; a row's control is its base + row (+ 17 for module 1).
namespace ctl {
constexpr int kFrameId = 990;
constexpr int kFrameName = 992;
constexpr int kPcSave = 994;
constexpr int kPcLoad = 996;
constexpr int kModuleSave = 998;
constexpr int kMatch = 1000;
constexpr int kCheck = 1008;
constexpr int kPosition = 1042;
constexpr int kBar = 1076;
constexpr int kSpeedButton = 1110;
constexpr int kSpeed = 1144;
constexpr int kTimeButton = 1178;
constexpr int kTime = 1212;
constexpr int kModuleLoad = 1248;
constexpr int kPositionAll0 = 1264;
constexpr int kPositionAll1 = 1265;
constexpr int kAdjustOffset = 1267;
constexpr int kModule1Enable = 1499;
constexpr int kVersion = 1512;
constexpr int kModuleVersion0 = 1514;
constexpr int kModuleVersion1 = 1515;
constexpr int kModuleId0 = 1549;
constexpr int kModuleId1 = 1550;
constexpr int kModuleStep = kRows;  // module 1's row controls follow module 0's
}  // namespace ctl

// Codes of the value fields in the pending edit.
inline int PositionCode(int module, int row) { return module * 100 + row; }
inline int SpeedCode(int module, int row) { return 200 + module * 100 + row; }
inline int TimeCode(int module, int row) { return 400 + module * 100 + row; }
constexpr int kNoEdit = -1;

class CServoCheck : public QWidget {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 110;

  // `link` is the editor's robot link; tests hand in their own.
  CServoCheck(const KitSelection& selection, RobotLink& link, QWidget* parent = nullptr);
  ~CServoCheck() override;

  // What ends the editor (the sheet closes); the page calls it for Cancel at
  // the start warning and when the servo manager images cannot be prepared.
  std::function<void()> endEditor;

  // The opening and the start that it posts; the first showing runs them.
  bool OnInitDialog();
  void OnPageStart();
  void OnLinkConnected();
  bool Opened() const { return opened_; }
  bool Started() const { return started_; }

  // The frame and its data exchange.
  const FrameModel& Model() const { return model_; }
  FrameModel& Model() { return model_; }
  bool TakeFields();
  void ShowModel();

  // Operations the pages and dialogs of the frame share.
  void ApplyKitPreset();
  void RefreshRowControls(int row, int module);
  void ApplyModuleKindLimits();
  void OnModuleEnable();
  int FetchModuleOffsets(int module);
  // Both modules' offsets, behind the wait window; false after the failure box.
  bool FetchBothModulesOffsets();
  void SendModuleFrame(int module, int sequence);
  // Module 0's frame and, when module 1 is in use, module 1's: the robot takes the page's pose.
  void PlayFrame();

  // Row editing (the controls call these; tests may too).
  void OnFieldChange(int code);
  void CommitPositionEdit(int code);
  void CommitSpeedEdit(int code);
  void CommitTimeEdit(int code);
  void OnEnterKey();
  void OnHScroll(int code, int thumb, CMyScrollBar* bar);
  void OnChannelCheck(int row, int module);
  void OnAllCheck(int module);
  void OnPositionAllCheck(int module);
  enum class ModeButton { Speed, Time };
  void ToggleRowMode(int row, int module, ModeButton button);

  // The buttons.
  void SaveFrameFile();
  void LoadFrameFile();
  void StoreFrameInModule();
  void FetchFrameFromModule();
  void OnMatch();
  void OnAdjustOffset();

  // The controls, for the sheet and for tests.
  QLineEdit* PositionEdit(int module, int row) const { return rows_[module][row].position; }
  QLineEdit* SpeedEdit(int module, int row) const { return rows_[module][row].speed; }
  QLineEdit* TimeEdit(int module, int row) const { return rows_[module][row].time; }
  CMyScrollBar* Bar(int module, int row) const { return rows_[module][row].bar; }
  QCheckBox* Check(int module, int row) const { return rows_[module][row].check; }
  QPushButton* SpeedButton(int module, int row) const { return rows_[module][row].speedButton; }
  QPushButton* TimeButton(int module, int row) const { return rows_[module][row].timeButton; }
  QtRobotLinkUi* LinkUi() const { return linkUi_.get(); }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct RowControls {
    QCheckBox* check = nullptr;
    QLineEdit* position = nullptr;
    CMyScrollBar* bar = nullptr;
    QPushButton* speedButton = nullptr;
    QLineEdit* speed = nullptr;
    QPushButton* timeButton = nullptr;
    QLineEdit* time = nullptr;
  };

  void BuildControls();
  // What the frame file commands need of the page.
  FrameFileHooks FileHooks();
  QWidget* BuildModuleGroup(int module);
  void OnDestroy();

  // Helpers of the editing rules.
  int Lowest(int module) const;
  int Highest(int module) const;
  int ClampToLimits(int module, int position) const;
  // The row's bar takes `position` clamped; the ALL bar only while position-all is set.
  void SetBarPosition(int module, int row, int position);
  void ShowModeButtons(int module, int row);
  void ClearAll(int module);
  void SendMoveChannel(int module, int row);
  void SendMoveAll(int module);
  int Post(const std::vector<LinkItem>& items);
  // A value field's text; the field of a code.
  QLineEdit* FieldOfCode(int code) const;
  void SetText(QLineEdit* edit, const QString& text);
  void EndEditor();
  void ShowBoxText(const QString& text);

  KitSelection selection_;
  RobotLink& link_;
  FrameModel model_;
  std::array<std::array<RowControls, kRows>, kModules> rows_{};
  QLineEdit* frameIdEdit_ = nullptr;
  QLineEdit* frameNameEdit_ = nullptr;
  QPushButton* pcSave_ = nullptr;
  QPushButton* pcLoad_ = nullptr;
  QPushButton* moduleSave_ = nullptr;
  QPushButton* moduleLoad_ = nullptr;
  QPushButton* match_ = nullptr;
  QPushButton* adjustOffset_ = nullptr;
  std::array<QCheckBox*, kModules> positionAll_{};
  QCheckBox* module1Enable_ = nullptr;
  QLabel* version_ = nullptr;
  std::array<QLabel*, kModules> moduleVersion_{};
  std::array<QLabel*, kModules> moduleId_{};

  std::unique_ptr<QtRobotLinkUi> linkUi_;
  ServoTempFolder tempFolder_;
  bool opened_ = false;
  bool started_ = false;
  bool initQueued_ = false;
  int taking_ = 0;  // a data exchange runs: focus changes of its prompts commit nothing
};

}  // namespace motion
