#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QLocalServer>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <thread>
#include <vector>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/about_dialog.h"
#include "app/brisstudio_app.h"
#include "app/command_stream.h"
#include "app/dde_command.h"
#include "app/file_type_registration.h"
#include "app/document_template.h"
#include "app/resource_library.h"
#include "common/file_helpers.h"
#include "common/string_table.h"
#include "app/single_instance.h"
#include "platform/message.h"
#include "platform/unix_socket.h"
#include "frame/main_frame.h"
#include "recording_ide_prompts.h"
#include "scratch_folder.h"
#include "settings/profile_store.h"
#include "source_files.h"

namespace studio {
namespace {

using test::MakeSource;

QStringList OpenPaths(const CBrisStudioApp& app) {
  QStringList paths;
  for (QMdiSubWindow* w : app.MainFrame()->MdiArea()->subWindowList()) paths << w->property("path").toString();
  return paths;
}

TEST(DdeCommand, OpenCommandsAndQuotes) {
  EXPECT_EQ(MakeDdeOpen("/a b/c.brb"), "[open(\"/a b/c.brb\")]");
  EXPECT_EQ(ParseDdeOpen("[open(\"/a b/c.brb\")]"), QString("/a b/c.brb"));
  EXPECT_EQ(ParseDdeOpen("[OPEN(\"x\")]"), QString("x"));
  EXPECT_EQ(ParseDdeOpen("[print(\"x\")]"), std::nullopt);
  EXPECT_EQ(ParseDdeOpen("[open(\"x\""), std::nullopt);
  EXPECT_EQ(StripOpenQuotes("\"/a b/c.brb\""), "/a b/c.brb");
  EXPECT_EQ(StripOpenQuotes("\"/a.brb\" \"/b.brb\""), "/a.brb\" \"/b.brb");
  EXPECT_EQ(StripOpenQuotes("/plain.brb"), "/plain.brb");
}

TEST(DocumentTemplate, SplitsTheTemplateString) {
  const DocumentTemplateTexts t = DocumentTemplateTexts::Current();
  EXPECT_EQ(t.windowTitle, "");
  EXPECT_EQ(t.docName, "Untitle");
  EXPECT_EQ(t.UntitledName(3), "Untitle3");
  EXPECT_EQ(t.fileNewName, "BrisBasic File");
  EXPECT_EQ(t.filterName, "BrisBasic Files (*.brb)");
  EXPECT_EQ(t.filterExt, ".brb");
  EXPECT_EQ(t.regFileTypeId, "BrisBasicType");
  EXPECT_EQ(t.regFileTypeName, "BrisBASIC.Document");
}

TEST(AboutBox, ShowsVersionNoticeAndBitmap) {
  CAboutDlg about;
  EXPECT_EQ(about.objectName(), "8606");
  EXPECT_EQ(about.findChild<QLabel*>("1021")->text(), "BrisBASIC Studio2 Version 2.0");
  EXPECT_FALSE(about.findChild<QLabel*>("1018")->text().isEmpty());
  EXPECT_FALSE(about.findChild<QLabel*>("1065")->pixmap().isNull());
}

TEST(ResourceLibrary, ItsTextsReplaceTheBuiltInOnes) {
  EXPECT_FALSE(LoadResourceLibrary(QStringLiteral("/no/such/folder/")));
  EXPECT_EQ(LoadString(ids::kAppName), "BrisBASIC Studio2");
  ASSERT_TRUE(LoadResourceLibrary(QString::fromUtf8(UIRES_SAMPLE_FOLDER)));
  EXPECT_EQ(LoadString(ids::kAppName), "BrisBASIC Studio2 (fr)");
  EXPECT_EQ(LoadString(160), "Texte");
  EXPECT_EQ(LoadString(ids::kMainTitle), "BrisBASIC Studio");  // what it lacks stays built in
  SetResourceStrings(nullptr);
}

TEST(StartUp, CommandLineFileIsOpenedLast) {
  QTemporaryDir dir;
  const QString path = MakeSource(dir, "my prog.brb");
  CBrisStudioApp app("\"" + path + "\"");
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(app.Started());
  EXPECT_FALSE(app.ResourceLibraryLoaded());
  EXPECT_EQ(app.MainFrame()->windowTitle(), "BrisBASIC Studio");
  // The instance server shares the endpoint folder with the frame's window.
  EXPECT_NE(app.MainFrame()->WindowHandle(), 0);
  EXPECT_EQ(OpenPaths(app), QStringList{path});
  // Opening it again activates the open document.
  EXPECT_NE(app.OpenDocumentFile(path), nullptr);
  EXPECT_EQ(OpenPaths(app).size(), 1);
}

TEST(StartUp, DdeSwitchOpensNothing) {
  for (const char* switchText : {"/dde", "/DDE"}) {
    CBrisStudioApp app(switchText);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(OpenPaths(app).isEmpty());
  }
}

// Several files on a command line each open, whether the program was given
// them as arguments or as one command text; each that fails is named with its reason.
TEST(StartUp, EachFileOfTheCommandLineOpens) {
  QTemporaryDir dir;
  const QString a = MakeSource(dir, "a.brb"), b = MakeSource(dir, "b b.brb");
  const QString missing = dir.filePath("missing.brb"), folder = dir.path();
  const struct {
    const char* name;
    QString text;
    QStringList arguments;
  } cases[] = {
      {"arguments", a + " " + missing + " " + b + " " + folder, {a, missing, b, folder}},
      {"one quoted text", "\"" + a + "\" \"" + missing + "\" \"" + b + "\" " + folder, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedPrompts scope;
    CBrisStudioApp app(c.text, c.arguments);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(OpenPaths(app), (QStringList{a, b}));
    ASSERT_EQ(scope.prompts->shown.size(), 2u);
    EXPECT_EQ(scope.prompts->shown[0].text, "Failed to open document " + missing + ".\nNo such file or directory");
    EXPECT_EQ(scope.prompts->shown[1].text, "Failed to open document " + folder + ".\nIs a directory");
    EXPECT_TRUE(app.Started());  // the program runs on
  }
}

TEST(DdeCommand, CommandLinePaths) {
  QTemporaryDir dir;
  const QString spaced = MakeSource(dir, "with blank.brb");
  EXPECT_EQ(CommandLinePaths(spaced), QStringList{spaced});                   // one text naming a file
  EXPECT_EQ(CommandLinePaths("\"" + spaced + "\""), QStringList{spaced});     // quoted
  EXPECT_EQ(CommandLinePaths(spaced, spaced.split(' ')), QStringList{spaced});  // split by a shell
  EXPECT_EQ(CommandLinePaths("/x/gone.brb"), QStringList{"/x/gone.brb"});
  EXPECT_EQ(CommandLinePaths("/x/a.brb /y/b.brb"), (QStringList{"/x/a.brb", "/y/b.brb"}));
  EXPECT_EQ(CommandLinePaths("/x/a.brb /DDE", {"/x/a.brb", "/DDE"}), QStringList{"/x/a.brb"});
  EXPECT_TRUE(CommandLinePaths("/dde").isEmpty());
  EXPECT_TRUE(CommandLinePaths("").isEmpty());
}

TEST(StartUp, APathWithDoubleQuotesOpens) {
  QTemporaryDir dir;
  const QString path = MakeSource(dir, "say \"hi\" \"there\".brb");
  test::ScopedPrompts scope;
  CBrisStudioApp app(path);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(OpenPaths(app), QStringList{path});
  EXPECT_TRUE(scope.prompts->shown.empty());
}

// Reading a named pipe would wait for a writer: it is refused at once.
TEST(StartUp, ANamedPipeIsRefusedWithAMessage) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.brb");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  test::ScopedPrompts scope;
  CBrisStudioApp app(fifo);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(OpenPaths(app).isEmpty());
  ASSERT_EQ(scope.prompts->shown.size(), 1u);
  EXPECT_EQ(scope.prompts->shown[0].text, fifo + " is not an ordinary file and cannot be opened.");
  EXPECT_FALSE(app.MainFrame()->RecentFiles().Entries().contains(fifo));
  // The same path from the recent-file list or a dropped file meets the same answer.
  EXPECT_EQ(app.OpenDocumentFile(fifo), nullptr);
  EXPECT_EQ(scope.prompts->shown.size(), 2u);
}

TEST(RecentFiles, OpenedDocumentsJoinTheFileMenu) {
  QFile::remove(CProfileStore::UserSettingsFile());
  QTemporaryDir dir;
  QStringList paths;
  for (const char* name : {"1.brb", "2.brb", "3.brb", "4.brb", "5.brb"}) paths << MakeSource(dir, name);
  {
    CBrisStudioApp app(QString{});
    ASSERT_TRUE(app.InitInstance());
    QMenu* file = app.MainFrame()->menuBar()->actions()[0]->menu();
    emit file->aboutToShow();
    EXPECT_TRUE(app.MainFrame()->Command(57616)->isVisible());
    EXPECT_FALSE(app.MainFrame()->Command(57616)->isEnabled());  // "Recent File", grayed
    for (const QString& p : paths) app.OpenDocumentFile(p);
    app.OpenDocumentFile(paths[2]);  // opened again: moves to the top
  }
  CBrisStudioApp app(QString{});
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.MainFrame()->RecentFiles().Entries(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));
  QMenu* file = app.MainFrame()->menuBar()->actions()[0]->menu();
  emit file->aboutToShow();
  QAction* first = file->findChild<QAction*>("57616");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "&1 " + paths[2]);
  QFile::remove(paths[4]);
  test::ScopedPrompts scope;
  file->findChild<QAction*>("57617")->trigger();  // a file that is gone leaves the list
  EXPECT_EQ(app.MainFrame()->RecentFiles().Entries(), (QStringList{paths[2], paths[3], paths[1]}));
  EXPECT_EQ(scope.prompts->shown.size(), 1u);
  QFile::remove(CProfileStore::UserSettingsFile());
}

TEST(SingleInstance, ASecondStartHandsItsFileToTheFirst) {
  QTemporaryDir dir;
  const QString path = MakeSource(dir, "second.brb");
  CBrisStudioApp first(QString{});
  ASSERT_TRUE(first.InitInstance());
  QProcess second;
  second.start(qEnvironmentVariable("BRIS_STAGE") + "/BrisStudio2", {path});
  ASSERT_TRUE(second.waitForStarted(5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return OpenPaths(first).size() == 1; }, 10000));
  EXPECT_EQ(OpenPaths(first), QStringList{path});
  ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
}

// A later start in a thread of its own, while this thread serves the first.
SingleInstance::Outcome StartLater(const QString& command) {
  std::atomic<bool> done{false};
  SingleInstance::Outcome outcome{};
  std::thread later([&] {
    SingleInstance instance;
    outcome = instance.CheckAndHandOver(command);
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
  later.join();
  return outcome;
}

// An IDE that has agreed to close takes no file: the start that brought it
// runs as the first instance, and the closing frame opens nothing.
TEST(SingleInstance, AClosingIdeLeavesTheFileToTheStartThatBroughtIt) {
  QTemporaryDir dir;
  const QString path = MakeSource(dir, "late.brb");
  CBrisStudioApp first(QString{});
  ASSERT_TRUE(first.InitInstance());
  first.MainFrame()->show();
  ASSERT_TRUE(first.MainFrame()->close());
  EXPECT_EQ(StartLater(MakeDdeOpen(path)), SingleInstance::Outcome::kFirst);
  EXPECT_TRUE(OpenPaths(first).isEmpty());
}

// While the IDE asks whether it may close, a start's files wait for the
// answer: taken when it stays open, left to the start when it closes.
TEST(SingleInstance, FilesHandedOverWhileTheIdeAsksToCloseWaitForTheAnswer) {
  for (const bool stays : {true, false}) {
    SCOPED_TRACE(stays ? "stays" : "closes");
    SingleInstance first;
    ASSERT_EQ(first.CheckAndHandOver(QString()), SingleInstance::Outcome::kFirst);
    QSignalSpy activated(&first, &SingleInstance::Activated);
    first.Hold();
    std::atomic<bool> done{false};
    SingleInstance::Outcome outcome{};
    const QStringList commands{MakeDdeOpen("/x/a.brb"), MakeDdeOpen("/x/b.brb")};
    std::thread later([&] {
      SingleInstance instance;
      outcome = instance.CheckAndHandOver(commands);
      done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.HeldCommands() == 2; }, 10000));
    EXPECT_FALSE(done.load());  // the start waits for the answer
    EXPECT_TRUE(activated.isEmpty());
    if (stays) first.Release();
    else first.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    later.join();
    EXPECT_EQ(outcome, stays ? SingleInstance::Outcome::kHandedOver : SingleInstance::Outcome::kFirst);
    // They open once the start's confirmation has come in.
    if (stays) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return activated.size() == 2; }, 10000));
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(activated.size(), stays ? 2 : 0);
    if (stays) EXPECT_EQ(activated[1][0].toString(), commands[1]);
  }
}

// A first instance of the test's own, listening where an instance listens; -1 when it cannot.
int ListenAsFirst() {
  if (!plat::msg::UsableEndpointFolder()) return -1;  // made private, as an instance makes it
  // Listening before it takes the name, as an instance does: a start that sees
  // the name come finds it served.
  plat::SocketFile file;
  return plat::ListenInPlaceAt(SingleInstance::ServerPath().toStdString(), 0, file);
}

// A peer of this user connected to the first's server, sending raw bytes.
class RawStart {
 public:
  RawStart() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(SingleInstance::ServerPath());
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawStart() { ::close(fd_); }
  bool Connected() const { return connected_; }
  bool Send(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t put = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (put <= 0) return false;
      sent += static_cast<std::size_t>(put);
    }
    return true;
  }
  // Takes what the first has answered; true once the first has closed the connection.
  bool Closed() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        answers_.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      return got == 0 || errno != EAGAIN;
    }
  }
  const std::string& Answers() const { return answers_; }

 private:
  int fd_;
  bool connected_ = false;
  std::string answers_;
};

// A command as long as a start may send is taken; a peer that sends more of
// one command, never ending it, is dropped before it costs more.
TEST(SingleInstance, APeerThatNeverEndsItsCommandIsDropped) {
  SingleInstance first;
  ASSERT_EQ(first.CheckAndHandOver(QString()), SingleInstance::Outcome::kFirst);
  QSignalSpy activated(&first, &SingleInstance::Activated);
  const std::string longest = "[open(\"/" + std::string(CommandStream::kMostCommandBytes - 11, 'a') + "\")]";
  ASSERT_EQ(longest.size(), CommandStream::kMostCommandBytes);
  RawStart start;
  ASSERT_TRUE(start.Connected());
  ASSERT_TRUE(start.Send(longest + '\0'));
  EXPECT_TRUE(QTest::qWaitFor([&] { return start.Closed() || start.Answers().ends_with('\1'); }, 10000));
  ASSERT_TRUE(start.Send(std::string(1, kCommandsConfirmed)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return activated.size() == 1; }, 10000));
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0][0].toString().toStdString(), longest);

  RawStart endless;
  ASSERT_TRUE(endless.Connected());
  ASSERT_TRUE(endless.Send(std::string(CommandStream::kMostCommandBytes + 1, 'a')));
  EXPECT_TRUE(QTest::qWaitFor([&] { return endless.Closed(); }, 10000)) << "the first still reads it";
  QCoreApplication::processEvents();
  EXPECT_EQ(activated.size(), 1);
}

// An instance that reads the command and ends without taking it (it was
// ending) leaves the start to run as the first instance.
TEST(SingleInstance, AStartWhoseCommandIsNotTakenRunsAsTheFirst) {
  const int listener = ListenAsFirst();
  ASSERT_GE(listener, 0);
  std::string heard;
  std::thread ending([&] {
    const int peer = ::accept(listener, nullptr, nullptr);
    char c;
    while (peer >= 0 && ::read(peer, &c, 1) == 1 && c != '\0') heard += c;
    if (peer >= 0) ::close(peer);
  });
  SingleInstance later;
  EXPECT_EQ(later.CheckAndHandOver(QStringLiteral("[open(\"x.brb\")]")), SingleInstance::Outcome::kFirst);
  ending.join();
  ::close(listener);
  EXPECT_EQ(heard, "[open(\"x.brb\")]");
  // It serves from now on: the next start hands its command to it.
  QSignalSpy activated(&later, &SingleInstance::Activated);
  EXPECT_EQ(StartLater(QStringLiteral("[open(\"y.brb\")]")), SingleInstance::Outcome::kHandedOver);
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0][0].toString(), QStringLiteral("[open(\"y.brb\")]"));
}

// The start's limits and its notices, as a test sets them, put back at its end.
struct StartLimits {
  StartLimits(std::chrono::milliseconds notice, std::chrono::milliseconds giveUp,
              std::function<void(const char*)> say) {
    SingleInstance::handOverLimit = notice;
    SingleInstance::answerLimit = giveUp;
    SingleInstance::say = std::move(say);
  }
  ~StartLimits() {
    SingleInstance::handOverLimit = savedNotice;
    SingleInstance::answerLimit = savedGiveUp;
    SingleInstance::say = savedSay;
  }
  const std::chrono::milliseconds savedNotice = SingleInstance::handOverLimit;
  const std::chrono::milliseconds savedGiveUp = SingleInstance::answerLimit;
  const std::function<void(const char*)> savedSay = SingleInstance::say;
};

// A first that answers only after the start's first wait has passed (it is
// still starting, or the machine is busy) takes the command all the same: the
// start says that it waits, waits on, and confirms the command once taken;
// with the limits as they ship too, so that a first slower than the notice is
// never taken for dead.
TEST(SingleInstance, AFirstSlowToAnswerStillTakesTheCommand) {
  const struct Case {
    const char* what;
    std::chrono::milliseconds notice, giveUp;
  } cases[] = {
      {"the notice at once", std::chrono::milliseconds(1), std::chrono::seconds(50)},
      {"the limits as they ship", SingleInstance::handOverLimit, SingleInstance::answerLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int listener = ListenAsFirst();
    ASSERT_GE(listener, 0);
    std::promise<std::string> said;
    std::atomic<bool> saidOnce{false};
    const StartLimits limits(c.notice, c.giveUp, [&](const char* line) {
      if (!saidOnce.exchange(true)) said.set_value(line);
    });
    std::string heard;
    bool answered = false;
    bool confirmed = false;
    std::thread slow([&] {
      const int peer = ::accept(listener, nullptr, nullptr);
      char c;
      while (peer >= 0 && ::read(peer, &c, 1) == 1 && c != '\0') heard += c;
      // It answers once the start has said that it waits on.
      std::future<std::string> line = said.get_future();
      if (line.wait_for(std::chrono::seconds(20)) == std::future_status::ready &&
          line.get().find("waits a little longer") != std::string::npos)
        answered = ::write(peer, "\1", 1) == 1;
      confirmed = answered && ::read(peer, &c, 1) == 1 && c == '\6';
      if (peer >= 0) ::close(peer);
    });
    SingleInstance later;
    EXPECT_EQ(later.CheckAndHandOver(QStringLiteral("[open(\"x.brb\")]")), SingleInstance::Outcome::kHandedOver);
    slow.join();
    ::close(listener);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(heard, "[open(\"x.brb\")]");
  }
}

// A first that has claimed the name but does not serve yet (its server still
// being bound, on a busy machine) takes the file of a start made at the same
// moment: the start waits for it to serve, and never runs as a second first.
TEST(SingleInstance, AStartWaitsForTheFirstThatHasClaimedTheNameToServe) {
  std::unique_ptr<plat::msg::UserLock> claimed = plat::msg::UserLock::TryTake(kInstanceLockName);
  ASSERT_TRUE(claimed);
  std::atomic<bool> said{false};
  const StartLimits limits(std::chrono::milliseconds(1), std::chrono::seconds(50), [&](const char*) { said = true; });
  std::atomic<bool> done{false};
  SingleInstance::Outcome outcome{};
  std::thread later([&] {
    SingleInstance instance;
    outcome = instance.CheckAndHandOver(MakeDdeOpen("/x/a.brb"));
    done = true;
  });
  struct Joined {
    std::thread& thread;
    ~Joined() { thread.join(); }
  } joined{later};
  ASSERT_TRUE(QTest::qWaitFor([&] { return said || done; }, 20000));
  ASSERT_FALSE(done) << "the start ran beside the first";

  // The first serves now: the start hands its file to it.
  const int listener = ListenAsFirst();
  ASSERT_GE(listener, 0);
  pollfd incoming{listener, POLLIN, 0};
  ASSERT_EQ(::poll(&incoming, 1, 20000), 1) << "the start never came";
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  std::string heard;
  char c;
  while (::read(peer, &c, 1) == 1 && c != '\0') heard += c;
  EXPECT_EQ(heard, MakeDdeOpen("/x/a.brb").toStdString());
  ASSERT_EQ(::write(peer, "\1", 1), 1);
  EXPECT_TRUE(::read(peer, &c, 1) == 1 && c == '\6');
  ::close(peer);
  ::close(listener);
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
  EXPECT_EQ(outcome, SingleInstance::Outcome::kHandedOver);
}

// A first that does not answer (stopped, or hung: nothing serves its events)
// is waited for a bounded time. The start then runs in its place and takes the
// next start's command; the first, going on, never opens what it was sent.
TEST(SingleInstance, AStartRunsInThePlaceOfAFirstThatDoesNotAnswer) {
  std::vector<std::string> said;
  const StartLimits limits(std::chrono::milliseconds(1), std::chrono::milliseconds(300),
                           [&](const char* line) { said.emplace_back(line); });
  // The first serves its events in a thread of its own, which the test then holds.
  QThread thread;
  thread.start();
  QObject there;
  there.moveToThread(&thread);
  std::unique_ptr<SingleInstance> first;
  std::atomic<int> firstOpened{0};
  QMetaObject::invokeMethod(&there, [&] {
    first = std::make_unique<SingleInstance>();
    EXPECT_EQ(first->CheckAndHandOver(QString()), SingleInstance::Outcome::kFirst);
    QObject::connect(first.get(), &SingleInstance::Activated, [&] { ++firstOpened; });
  }, Qt::BlockingQueuedConnection);
  std::promise<void> goOn;
  std::shared_future<void> goneOn = goOn.get_future().share();
  // Held no longer than a start that waits for ever would need to be seen failing.
  QMetaObject::invokeMethod(&there, [goneOn] { goneOn.wait_for(std::chrono::seconds(20)); });

  SingleInstance later;
  EXPECT_EQ(later.CheckAndHandOver(MakeDdeOpen("/x/a.brb")), SingleInstance::Outcome::kUnanswered);
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said.back().find("did not answer"), std::string::npos) << said.back();

  // The first goes on: it reads what the start sent, and opens nothing of it.
  goOn.set_value();
  for (int i = 0; i < 5; ++i)
    QMetaObject::invokeMethod(&there, [] { QCoreApplication::processEvents(); }, Qt::BlockingQueuedConnection);
  EXPECT_EQ(firstOpened.load(), 0);

  // The next start goes to the one in the first's place.
  QSignalSpy laterOpened(&later, &SingleInstance::Activated);
  EXPECT_EQ(StartLater(MakeDdeOpen("/x/b.brb")), SingleInstance::Outcome::kHandedOver);
  EXPECT_TRUE(QTest::qWaitFor([&] { return laterOpened.size() == 1; }, 10000));
  if (!laterOpened.isEmpty()) {
    EXPECT_EQ(laterOpened[0][0].toString(), MakeDdeOpen("/x/b.brb"));
  }
  EXPECT_EQ(firstOpened.load(), 0);

  QMetaObject::invokeMethod(&there, [&] { first.reset(); }, Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
}

// A first that did not answer and was run in the place of, going on and then
// closing, leaves the server file to the start that took its place: the next
// start still hands over to that one, and that one's own close removes it.
TEST(SingleInstance, AFirstThatGoesOnAndClosesLeavesTheServerToTheOneInItsPlace) {
  QProcess first;
  first.start(QString::fromUtf8(INSTANCE_HOLDER), {});
  ASSERT_TRUE(first.waitForStarted(5000));
  const auto pid = static_cast<pid_t>(first.processId());
  struct Ended {
    QProcess& process;
    ~Ended() {
      ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
      process.kill();
      process.waitForFinished(5000);
    }
  } ended{first};
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.canReadLine(); }, 10000)) << "the first did not say it serves";
  ASSERT_EQ(first.readLine().trimmed(), "first");
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);

  {
    const StartLimits limits(std::chrono::milliseconds(1), std::chrono::milliseconds(300), [](const char*) {});
    SingleInstance later;
    ASSERT_EQ(later.CheckAndHandOver(QString()), SingleInstance::Outcome::kUnanswered);

    // The first goes on and closes, as the IDE closes.
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(10000)) << "the first did not close";
    EXPECT_EQ(first.exitCode(), 0);

    QSignalSpy laterOpened(&later, &SingleInstance::Activated);
    EXPECT_EQ(StartLater(MakeDdeOpen("/x/b.brb")), SingleInstance::Outcome::kHandedOver);
    EXPECT_TRUE(QTest::qWaitFor([&] { return laterOpened.size() == 1; }, 10000));
    later.Stop();
    EXPECT_FALSE(QFileInfo::exists(SingleInstance::ServerPath()));
  }
}

// Of two starts at once that find the first not answering, one runs in its
// place and the other hands its file to that one: never two new IDEs.
TEST(SingleInstance, OfTwoStartsThatFindTheFirstNotAnsweringOneRunsInItsPlace) {
  const StartLimits limits(std::chrono::milliseconds(1), std::chrono::milliseconds(300), [](const char*) {});
  // The first holds the name and takes connections, but answers nothing.
  std::unique_ptr<plat::msg::UserLock> claimed = plat::msg::UserLock::TryTake(kInstanceLockName);
  ASSERT_TRUE(claimed);
  const int deaf = ListenAsFirst();
  ASSERT_GE(deaf, 0);
  // Each start in a thread of its own, which serves its events once the start is done.
  struct Start {
    QThread thread;
    QObject there;
    std::unique_ptr<SingleInstance> instance;
    std::atomic<bool> done{false};
    SingleInstance::Outcome outcome{};
    std::atomic<int> opened{0};
  } starts[2];
  const QString commands[2] = {MakeDdeOpen("/x/one.brb"), MakeDdeOpen("/x/two.brb")};
  for (int i = 0; i < 2; ++i) {
    Start& start = starts[i];
    start.thread.start();
    start.there.moveToThread(&start.thread);
    QMetaObject::invokeMethod(&start.there, [&start, command = commands[i]] {
      start.instance = std::make_unique<SingleInstance>();
      QObject::connect(start.instance.get(), &SingleInstance::Activated, [&start] { ++start.opened; });
      start.outcome = start.instance->CheckAndHandOver(command);
      start.done = true;
    });
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return starts[0].done && starts[1].done; }, 20000));
  std::vector<SingleInstance::Outcome> outcomes{starts[0].outcome, starts[1].outcome};
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector{SingleInstance::Outcome::kHandedOver, SingleInstance::Outcome::kUnanswered}));
  // The one in the first's place opens the other's file.
  EXPECT_TRUE(QTest::qWaitFor([&] { return starts[0].opened + starts[1].opened == 1; }, 10000));
  for (Start& start : starts) {
    QMetaObject::invokeMethod(&start.there, [&start] { start.instance.reset(); }, Qt::BlockingQueuedConnection);
    start.thread.quit();
    start.thread.wait();
  }
  ::close(deaf);
}

// Another user who made the endpoint folder first and listens in it hears
// nothing: the start refuses the folder with a message before it connects.
TEST(SingleInstance, AFolderNotPrivateToTheUserIsRefusedAndNothingIsSent) {
  QTemporaryDir runtime;
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  const std::string folder = plat::msg::EndpointFolder();
  for (const plat::testing::ForeignFolder& form : plat::testing::kForeignFolders) {
    SCOPED_TRACE(form.what);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    QLocalServer planted;
    ASSERT_TRUE(planted.listen(SingleInstance::ServerPath()));
    if (!plat::testing::MakeForeign(folder, form)) continue;

    QTemporaryDir dir;
    const QString secret = MakeSource(dir, "secret.brb");
    test::ScopedPrompts scope;
    {
      CBrisStudioApp victim(secret);
      EXPECT_FALSE(victim.InitInstance());
      EXPECT_EQ(victim.MainFrame(), nullptr);
    }
    ASSERT_EQ(scope.prompts->shown.size(), 1u);
    EXPECT_TRUE(scope.prompts->shown[0].text.contains(QString::fromStdString(folder))) << scope.prompts->shown[0].text.toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(planted.hasPendingConnections());
    EXPECT_FALSE(planted.waitForNewConnection(0));
    planted.close();
    QDir(QString::fromStdString(folder)).removeRecursively();
  }
  qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST(SingleInstance, TheProgramHandsOverAndEnds) {
  QTemporaryDir dir;
  const QString path = MakeSource(dir, "with blank.brb");
  SingleInstance first;
  ASSERT_EQ(first.CheckAndHandOver(QString()), SingleInstance::Outcome::kFirst);
  QSignalSpy activated(&first, &SingleInstance::Activated);

  QProcess second;
  second.start(qEnvironmentVariable("BRIS_STAGE") + "/BrisStudio2", {path});
  ASSERT_TRUE(second.waitForStarted(5000));
  ASSERT_TRUE(activated.wait(10000) || activated.size() == 1);
  EXPECT_EQ(activated[0][0].toString(), MakeDdeOpen(path));
  ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);

  // A name with double quotes reaches the first whole.
  const QString quoted = MakeSource(dir, "a \"quoted\" name.brb");
  second.start(qEnvironmentVariable("BRIS_STAGE") + "/BrisStudio2", {quoted});
  ASSERT_TRUE(activated.wait(10000) || activated.size() == 2);
  EXPECT_EQ(activated[1][0].toString(), MakeDdeOpen(quoted));
  EXPECT_EQ(ParseDdeOpen(activated[1][0].toString()), quoted);
  ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(10000));

  // Started without a file it only brings the first forward.
  second.start(qEnvironmentVariable("BRIS_STAGE") + "/BrisStudio2", {"/DDE"});
  ASSERT_TRUE(activated.wait(10000) || activated.size() == 3);
  EXPECT_EQ(activated[2][0].toString(), "");
  ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
}

// The desktop's folders pointed at a scratch folder for the life of the object.
class ScratchDesktop {
 public:
  ScratchDesktop()
      : data_(qgetenv("XDG_DATA_HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
  }
  ~ScratchDesktop() {
    // A database update still writing would bring the removed folder back.
    FinishShellFileTypeUpdates(10000);
    qputenv("XDG_DATA_HOME", data_);
    qputenv("XDG_CONFIG_HOME", config_);
  }
  QString Read(const QString& relative) const {
    QFile f(dir.filePath(relative));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QTemporaryDir dir;

 private:
  QByteArray data_, config_;
};

TEST(FileType, RegisteredInTheUsersFoldersAndRefreshedWhenTheProgramMoves) {
  ScratchDesktop desktop;
  const DocumentTemplateTexts texts = DocumentTemplateTexts::Current();
  const QString entry = "data/applications/" + QString(kDesktopEntryName);
  EXPECT_TRUE(RegisterShellFileTypes("/opt/bris tools/BrisStudio2", texts));
  EXPECT_TRUE(desktop.Read(entry).contains("\nExec=\"/opt/bris tools/BrisStudio2\" %f\n"));
  EXPECT_TRUE(desktop.Read(entry).contains("\nMimeType=text/x-brisbasic;\n"));
  EXPECT_TRUE(desktop.Read("data/mime/packages/brisvane-brisbasic.xml").contains("<glob pattern=\"*.brb\"/>"));
  // The database the desktop reads names the type for the extension, once the update run in the background is done.
  EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.Read("data/mime/globs2").contains("text/x-brisbasic:*.brb"); }, 20000));
  // The entry's icon is the one the IDE ships, installed beside it.
  const QString icon = desktop.dir.filePath("data/icons/hicolor/scalable/apps/brisvane-brisstudio2.svg");
  EXPECT_TRUE(desktop.Read(entry).contains("\nIcon=" + icon + "\n")) << desktop.Read(entry).toStdString();
  EXPECT_TRUE(desktop.Read("data/icons/hicolor/scalable/apps/brisvane-brisstudio2.svg").startsWith("<svg"));
  EXPECT_TRUE(desktop.Read("config/mimeapps.list").contains("text/x-brisbasic=" + QString(kDesktopEntryName)));

  EXPECT_TRUE(RegisterShellFileTypes("/home/u/$moved/BrisStudio2", texts));
  EXPECT_TRUE(desktop.Read(entry).contains("\nExec=\"/home/u/\\\\$moved/BrisStudio2\" %f\n"));
  EXPECT_EQ(desktop.Read("config/mimeapps.list").count("text/x-brisbasic="), 1);
}

// A '%' of the folder is no field code, and a line break would split the entry:
// the one is written as "%%", the other registers nothing and says why.
TEST(FileType, OddProgramFoldersGiveAWholeExecLineOrNone) {
  ScratchDesktop desktop;
  const DocumentTemplateTexts texts = DocumentTemplateTexts::Current();
  const QString entry = "data/applications/" + QString(kDesktopEntryName);
  EXPECT_TRUE(RegisterShellFileTypes("/opt/bris100%f/BrisStudio2", texts));
  EXPECT_TRUE(desktop.Read(entry).contains("\nExec=\"/opt/bris100%%f/BrisStudio2\" %f\n")) << desktop.Read(entry).toStdString();
  const QString before = desktop.Read(entry);
  for (const char* folder : {"/opt/bris\n[Desktop Entry]\nExec=x/BrisStudio2", "/opt/bris\r/BrisStudio2"}) {
    SCOPED_TRACE(folder);
    QString why;
    EXPECT_FALSE(RegisterShellFileTypes(QString::fromUtf8(folder), texts, &why));
    EXPECT_TRUE(why.contains(QString::fromUtf8(folder))) << why.toStdString();
    EXPECT_EQ(desktop.Read(entry), before);
  }
}

TEST(FileType, TheUsersOwnChoiceOfProgramIsKept) {
  ScratchDesktop desktop;
  QDir().mkpath(desktop.dir.filePath("config"));
  const QByteArray own = "[Added Associations]\ntext/x-brisbasic=other.desktop;\n\n"
                         "[Default Applications]\ntext/x-brisbasic=other.desktop\n";
  test::WriteFile(desktop.dir.filePath("config/mimeapps.list"), own);
  RegisterShellFileTypes("/opt/BrisStudio2", DocumentTemplateTexts::Current());
  EXPECT_EQ(desktop.Read("config/mimeapps.list").toUtf8(), own);

  // A list without the section gets it, the rest untouched.
  test::WriteFile(desktop.dir.filePath("config/mimeapps.list"), "[Added Associations]\nimage/png=viewer.desktop;\n");
  RegisterShellFileTypes("/opt/BrisStudio2", DocumentTemplateTexts::Current());
  EXPECT_EQ(desktop.Read("config/mimeapps.list"),
            "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
            "text/x-brisbasic=" + QString(kDesktopEntryName) + "\n");
}

// The list belongs to the desktop and to other programs: whatever bytes it
// holds (not UTF-8, zero bytes, a lone CR, no last line end, a byte-order
// mark, CR LF lines), the entry goes in and every other byte stays.
TEST(FileType, EveryOtherByteOfTheUsersListStays) {
  const QByteArray entry = "text/x-brisbasic=" + QByteArray(kDesktopEntryName);
  const struct {
    const char* what;
    QByteArray before, after;
  } cases[] = {
      {"bytes that are no UTF-8", "[Added Associations]\nimage/png=caf\xE9.desktop;\xFF\n[Default Applications]\n",
       "[Added Associations]\nimage/png=caf\xE9.desktop;\xFF\n[Default Applications]\n" + entry + "\n"},
      {"a zero byte", QByteArray("# a\0b\n[Default Applications]\nimage/png=v.desktop\n", 49),
       QByteArray("# a\0b\n[Default Applications]\n", 29) + entry + "\nimage/png=v.desktop\n"},
      {"a lone CR", "# one\rtwo\n[Default Applications]\n", "# one\rtwo\n[Default Applications]\n" + entry + "\n"},
      {"no last line end", "[Default Applications]\nimage/png=v.desktop",
       "[Default Applications]\n" + entry + "\nimage/png=v.desktop"},
      {"a header without line end", "[Default Applications]", "[Default Applications]\n" + entry + "\n"},
      {"a byte-order mark", "\xEF\xBB\xBF[Added Associations]\nimage/png=v.desktop;\n",
       "\xEF\xBB\xBF[Added Associations]\nimage/png=v.desktop;\n\n[Default Applications]\n" + entry + "\n"},
      {"CR LF lines", "[Default Applications]\r\nimage/png=v.desktop\r\n",
       "[Default Applications]\r\n" + entry + "\r\nimage/png=v.desktop\r\n"},
      {"a long line", "# " + QByteArray(100000, 'x') + "\n", "# " + QByteArray(100000, 'x') + "\n\n[Default Applications]\n" + entry + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDesktop desktop;
    QDir().mkpath(desktop.dir.filePath("config"));
    const QString list = desktop.dir.filePath("config/mimeapps.list");
    test::WriteFile(list, c.before);
    RegisterShellFileTypes("/opt/BrisStudio2", DocumentTemplateTexts::Current());
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.after);
  }
}

// The user's list is replaced whole, as a source is saved, never rewritten in
// place where a crash would leave it cut short.
TEST(FileType, TheUsersListIsReplacedWhole) {
  ScratchDesktop desktop;
  QDir().mkpath(desktop.dir.filePath("config"));
  const QString list = desktop.dir.filePath("config/mimeapps.list");
  test::WriteFile(list, "[Added Associations]\nimage/png=viewer.desktop;\n");
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &before), 0);
  RegisterShellFileTypes("/opt/BrisStudio2", DocumentTemplateTexts::Current());
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(list).constData(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_TRUE(desktop.Read("config/mimeapps.list").contains("text/x-brisbasic="));
}

// A stand-in database updater, first on PATH for its life: it notes its
// process number, waits at a gate until the test opens it, then marks the
// database updated.
class GatedUpdater {
 public:
  explicit GatedUpdater(const ScratchDesktop& desktop)
      : bin_(desktop.dir.filePath("bin")), mime_(desktop.dir.filePath("data/mime")),
        gate_(desktop.dir.filePath("gate")), pid_(desktop.dir.filePath("updater.pid")), path_(qgetenv("PATH")) {
    QDir().mkpath(bin_);
    QDir().mkpath(mime_);
    EXPECT_EQ(::mkfifo(QFile::encodeName(gate_).constData(), 0600), 0);
    const QString updater = bin_ + "/update-mime-database";
    test::WriteFile(updater, ("#!/bin/sh\necho $$ > '" + pid_ + "'\nread go < '" + gate_ + "'\ntouch \"$1/updated\"\n").toUtf8());
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin_) + ":" + path_);
  }
  ~GatedUpdater() { qputenv("PATH", path_); }

  // The running updater's process number, once it has noted it; 0 when none came.
  pid_t Pid() const {
    QByteArray text;
    QTest::qWaitFor([&] {
      QFile f(pid_);
      text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
      return text.endsWith('\n');
    }, 10000);
    return static_cast<pid_t>(text.trimmed().toInt());
  }
  // Lets the updater waiting at the gate go on; false when none came to it.
  bool Open() const {
    int fd = -1;
    if (!QTest::qWaitFor([&] { return (fd = ::open(QFile::encodeName(gate_).constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, 10000))
      return false;
    const bool written = ::write(fd, "go\n", 3) == 3;
    ::close(fd);
    return written;
  }
  bool Updated() const { return QFile::exists(mime_ + "/updated"); }
  void Forget() const { QFile::remove(pid_); }

 private:
  QString bin_, mime_, gate_, pid_;
  QByteArray path_;
};

// The MIME database's update may take long: the start does not wait for it,
// but the program's end does, and ends one that outlasts the time it is given.
TEST(FileType, TheMimeDatabaseIsUpdatedInTheBackgroundAndTheEndWaitsForIt) {
  ScratchDesktop desktop;
  GatedUpdater updater(desktop);
  EXPECT_TRUE(RegisterShellFileTypes("/opt/BrisStudio2", DocumentTemplateTexts::Current()));
  // Back from the registration while the update still waits at its gate.
  EXPECT_FALSE(updater.Updated());
  ASSERT_TRUE(updater.Open());
  FinishShellFileTypeUpdates(10000);
  EXPECT_TRUE(updater.Updated());

  // The stand-in leaves no compiled database: the next registration updates again.
  updater.Forget();
  EXPECT_TRUE(RegisterShellFileTypes("/opt/BrisStudio2", DocumentTemplateTexts::Current()));
  const pid_t pid = updater.Pid();
  ASSERT_GT(pid, 0);
  FinishShellFileTypeUpdates(0);
  EXPECT_EQ(::kill(pid, 0), -1) << "the update still runs after the end";
}

// The IDE's own end waits for the update its start began: nothing it started
// writes into the user's folders after it is gone.
TEST(FileType, TheProgramsEndWaitsForTheUpdateItsStartBegan) {
  ScratchDesktop desktop;
  GatedUpdater updater(desktop);
  pid_t pid = 0;
  {
    CBrisStudioApp app("");
    ASSERT_TRUE(app.InitInstance());
    pid = updater.Pid();
    ASSERT_TRUE(updater.Open());
  }
  EXPECT_TRUE(updater.Updated());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), -1) << "the update is neither ended nor reaped";
}

TEST(FileType, AStartRegistersTheTypeForTheProgramFolder) {
  ScratchDesktop desktop;
  CBrisStudioApp app("");
  ASSERT_TRUE(app.InitInstance());
  EXPECT_TRUE(desktop.Read("data/applications/" + QString(kDesktopEntryName))
                  .contains("Exec=\"" + GetProgramFolder() + "BrisStudio2\" %f"));
}

}  // namespace
}  // namespace studio
