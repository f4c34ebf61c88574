// What the application needs of the frame to open a document.
#pragma once
#include <QString>

class QWidget;

namespace studio {

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // Opens the file (or activates it when it is open already); null when it
  // cannot be opened, after telling the user.
  virtual QWidget* OpenDocument(const QString& path) = 0;
};

// The text when a document cannot be opened: the file and the reason.
inline QString FailedToOpenText(const QString& path, const QString& why) {
  return QStringLiteral("Failed to open document %1.\n%2").arg(path, why).trimmed();
}

}  // namespace studio
