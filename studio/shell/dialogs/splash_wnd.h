// CSplashWnd: the start-up logo, shown once over the main frame for a moment.
#pragma once
#include <QPixmap>
#include <QWidget>
#include <chrono>

namespace studio {

class CSplashWnd : public QWidget {
  Q_OBJECT
 public:
  // How long the logo stays; a test may shorten it.
  static std::chrono::milliseconds lifetime;

  static void EnableSplashScreen(bool enable);
  // Shows the logo over `parentFrame` unless disabled or already shown.
  static void ShowSplash(QWidget* parentFrame);
  // The splash window on screen, or null.
  static CSplashWnd* Current();

  ~CSplashWnd() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit CSplashWnd(QWidget* parentFrame);
  QPixmap image_;
  QWidget* frame_;
};

}  // namespace studio
