#include "app/servo_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/motion_strings.h"
#include "continuous/servo_action_page.h"
#include "frame/servo_check.h"
#include "link/robot_link.h"
#include "platform/message.h"
#include "platform_qt/message_pump.h"

namespace motion {

CServoSheet::CServoSheet(const KitSelection& selection, std::function<void()> releaseDevice, QWidget* parent)
    : QDialog(parent), selection_(selection), releaseDevice_(std::move(releaseDevice)) {
  setObjectName(QStringLiteral("ServoSheet"));
  setWindowTitle(QString::fromLatin1(kEditorTitle));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  pages_ = new QTabWidget(this);
  framePage_ = new CServoCheck(selection_, RobotLink::Instance(), pages_);
  // Cancel at the start warning, or no servo manager to download: the editor ends.
  framePage_->endEditor = [this] { done(0); };
  pages_->addTab(framePage_, LoadString(ids::kFramePageCaption));
  auto* continuousPage = new CServoAction(pages_);
  pages_->addTab(continuousPage, LoadString(ids::kContinuousPageCaption));
  pages_->setCurrentIndex(0);

  // A sheet's OK (1) is hidden and its Cancel (2) reads "Exit": that is the only button.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton* exit = buttons->button(QDialogButtonBox::Cancel);
  exit->setObjectName(QStringLiteral("2"));
  exit->setText(LoadString(ids::kExit));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addWidget(buttons);
  resize(1200, 660);

  pump_ = std::make_unique<plat::qt::MessagePump>();
  window_ = plat::msg::Window::Create(kEditorClass, kEditorTitle, [this](const plat::msg::Message& m) -> std::uint32_t {
    // Any copy-data message is the IDE asking for the device; it waits for the answer.
    if (m.id == plat::msg::WM_COPYDATA && releaseDevice_) releaseDevice_();
    return 0;
  });
}

CServoSheet::~CServoSheet() = default;

unsigned CServoSheet::MessageHandle() const { return window_ ? window_->GetHandle() : 0; }

}  // namespace motion
