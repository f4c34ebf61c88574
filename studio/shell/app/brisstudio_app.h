// CBrisStudioApp: BrisStudio2's application object. It refuses a second
// instance, loads the optional resource library, creates the main frame,
// loads the colour maps and opens the file named on the command line.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/document_template.h"

namespace studio {

class CMainFrame;
class SingleInstance;

class CBrisStudioApp : public QObject {
  Q_OBJECT
 public:
  // `commandText` is everything after the program name.
  explicit CBrisStudioApp(QString commandText, QObject* parent = nullptr);
  // `arguments`: the program's arguments, when it was started with several.
  CBrisStudioApp(QString commandText, const QStringList& arguments, QObject* parent = nullptr);
  ~CBrisStudioApp() override;

  // The application object of this process (null before one exists).
  static CBrisStudioApp* Instance();

  // true when the program is to run, false to end at once.
  bool InitInstance();
  int ExitInstance(int exitCode);

  // true when another instance runs (it has been handed the command line).
  bool CheckSingleInstance();
  void LoadColourSettings();
  // Opens a document; null when it cannot be opened.
  QWidget* OpenDocumentFile(const QString& path);
  // Executes a shell command handed over by a later start.
  void OnDDECommand(const QString& command);
  // Asks the motion editor to release the USB device (before a Build).
  static void NotifyMotionEditor();
  void ShowAbout();

  bool Started() const { return started_; }
  bool ResourceLibraryLoaded() const { return resourceLibraryLoaded_; }
  const DocumentTemplateTexts& DocumentTemplate() const { return template_; }
  CMainFrame* MainFrame() const { return frame_.get(); }

 private:
  void BringForward();
  void TellWhereTheFilesWent(const QString& firstDisplay) const;
  // After the running IDE did not answer: the user learns why this one opened.
  void TellThisOneRunsInstead() const;

  QString commandText_;
  QStringList paths_;  // the files the command line names
  bool started_ = false;
  bool firstUnanswered_ = false;  // another IDE runs but did not take the command line
  bool resourceLibraryLoaded_ = false;
  DocumentTemplateTexts template_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace studio
