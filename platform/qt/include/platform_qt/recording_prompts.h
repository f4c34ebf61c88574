// For tests: prompts that answer message boxes and file dialogs from a script
// and keep what was shown. A program with prompts of its own records them on
// top of RecordingPromptsOver<its prompts class>.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform_qt/prompts.h"

namespace plat::qt::test {

template <class Base>
class RecordingPromptsOver : public Base {
 public:
  Button ShowMessageBox(const MessageBoxRequest& request) override {
    shown.push_back(request);
    if (onShow) onShow(request);
    if (answers.empty()) return Button::Ok;
    const Button b = answers.front();
    answers.pop_front();
    return b;
  }
  QString OpenFileName(const QString& caption, const QString& filter) override {
    captions.push_back(caption);
    lastFilter = filter;
    return nextPath;
  }
  QString OpenOrCreateFileName(const QString& caption, const QString& filter, const QString&, const QString&,
                               const QString& name) override {
    captions.push_back(caption);
    lastFilter = filter;
    lastInitialName = name;
    return nextPath;
  }
  FolderChoice BrowseFolder(const QString& title, const QString& initialFolder) override {
    captions.push_back(title);
    lastInitialFolder = initialFolder;
    return nextFolder;
  }
  std::optional<QFont> ChooseFont(const QString& caption, const QFont& initial, bool fixedPitchOnly) override {
    captions.push_back(caption);
    lastFont = initial;
    lastFixedPitchOnly = fixedPitchOnly;
    return nextFont;
  }

  std::vector<MessageBoxRequest> shown;
  std::deque<Button> answers;  // answers of message boxes; none left means Ok
  // Runs while a box is up, to look at the program behind it.
  std::function<void(const MessageBoxRequest&)> onShow;
  std::vector<QString> captions;
  QString nextPath;
  FolderChoice nextFolder;
  QString lastInitialFolder;
  QString lastInitialName;
  QString lastFilter;
  std::optional<QFont> nextFont;
  QFont lastFont;
  bool lastFixedPitchOnly = false;
};

using RecordingPrompts = RecordingPromptsOver<Prompts>;

// Installs recording prompts for the life of the object.
class ScopedPrompts {
 public:
  ScopedPrompts() : prompts(std::make_shared<RecordingPrompts>()), previous_(InstallPrompts(prompts)) {}
  ~ScopedPrompts() { InstallPrompts(previous_); }
  std::shared_ptr<RecordingPrompts> prompts;

 private:
  std::shared_ptr<Prompts> previous_;
};

}  // namespace plat::qt::test
