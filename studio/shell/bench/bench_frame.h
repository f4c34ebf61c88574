// What the benches that time the IDE's frame start from: a source written to
// a file, and the frame as the program shows it, with the colours it loads.
#pragma once
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

#include "frame/main_frame.h"
#include "settings/colour_model.h"
#include "settings/profile_store.h"

namespace bench {

inline bool WriteSource(const QString& path, const QByteArray& source) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(source) == source.size();
}

inline std::unique_ptr<studio::CMainFrame> ShowFrame() {
  studio::LoadColourSettings(studio::Colours(), studio::CProfileStore());
  auto frame = std::make_unique<studio::CMainFrame>();
  frame->resize(1024, 768);
  frame->show();
  QApplication::processEvents();
  return frame;
}

}  // namespace bench
