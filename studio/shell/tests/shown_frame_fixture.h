// A main frame on screen and active, with recording prompts, a scratch folder
// and settings of its own, for tests that drive the frame's commands.
#pragma once
#include <QApplication>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "frame/main_frame.h"
#include "recording_ide_prompts.h"
#include "settings/profile_store.h"

namespace studio::test {

class ShownFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(CProfileStore::UserSettingsFile());
    BeforeFrame();
    frame = std::make_unique<CMainFrame>();
    frame->openDocument = [this](const QString& p) { return frame->OpenDocument(p); };
    if (size.isValid()) frame->resize(size);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  }
  void TearDown() override {
    frame.reset();
    QFile::remove(CProfileStore::UserSettingsFile());
  }
  // Runs with the settings reset, before the frame is made.
  virtual void BeforeFrame() {}
  void Run(int id) {
    frame->Command(id)->trigger();
    QApplication::processEvents();
  }

  QSize size;  // the frame's, when set before SetUp
  ScopedPrompts scoped;
  QTemporaryDir dir;
  std::unique_ptr<CMainFrame> frame;
};

}  // namespace studio::test
