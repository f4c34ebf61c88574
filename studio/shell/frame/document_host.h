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

// The framework's text when a document cannot be opened.
inline constexpr char kFailedToOpenDocument[] = "Failed to open document.";

}  // namespace studio
