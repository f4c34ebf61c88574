#include "app/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QFile>
#include <QLocalSocket>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/command_stream.h"
#include "platform/message.h"
#include "platform/private_folder.h"

namespace studio {
namespace {
// The byte the first instance answers a command it has taken with.
constexpr char kTaken = '\1';
// The byte it answers a command with that it keeps until the user has said whether the IDE closes.
constexpr char kHeld = '\2';
// The byte before the name of the display the first shows its windows on (ended by a zero byte),
// which it sends as it takes a connection.
constexpr char kDisplayNamed = '\3';
// The byte a start sends once all its commands are taken: it has stopped
// waiting, and the first opens them.
constexpr char kConfirmed = kCommandsConfirmed;

enum class Answer { kTaken, kEnded, kUnanswered };

// Reads the first's answers to `count` commands. A first still starting, or
// slowed by a busy machine, answers within the bound; after a "wait" the user
// decides, however long that takes.
// `waitSaid`: whether the start has said already that it waits.
Answer ReadAnswers(QLocalSocket& socket, qsizetype count, QString* display, bool& waitSaid) {
  const QDeadlineTimer notice(SingleInstance::handOverLimit);
  const QDeadlineTimer giveUp(SingleInstance::answerLimit);
  qsizetype taken = 0;
  bool held = false;
  std::optional<QByteArray> name;  // while the display's name is read
  while (taken < count) {
    if (socket.bytesAvailable() == 0) {
      const QDeadlineTimer until = held ? QDeadlineTimer(QDeadlineTimer::Forever) : waitSaid ? giveUp : notice;
      if (!socket.waitForReadyRead(static_cast<int>(until.remainingTime()))) {
        if (socket.state() != QLocalSocket::ConnectedState) return Answer::kEnded;
        if (held) continue;
        if (giveUp.hasExpired()) {
          SingleInstance::say("The running IDE did not answer; this start runs in its place.\n");
          return Answer::kUnanswered;
        }
        if (!waitSaid)
          SingleInstance::say("The running IDE has not answered yet; this start waits a little longer for it.\n");
        waitSaid = true;
        continue;
      }
    }
    for (const char answer : socket.readAll()) {
      if (name) {
        if (answer != '\0') {
          name->append(answer);
          continue;
        }
        if (display) *display = QString::fromUtf8(*name);
        name.reset();
      } else if (answer == kDisplayNamed) {
        name.emplace();
      } else if (answer == kTaken) ++taken;
      else if (answer == kHeld && !held) {
        held = true;
        // Said where the start was made: it may wait a while.
        SingleInstance::say("The running IDE asks whether it may close; this start waits for the answer.\n");
      }
    }
  }
  return Answer::kTaken;
}
}  // namespace

QString ThisDisplay() {
  QString x = qEnvironmentVariable("DISPLAY");
  if (!x.isEmpty()) {
    // ":1", ":1.0" and "unix:1" are one display.
    if (x.startsWith(QStringLiteral("unix:"))) x.remove(0, 4);
    const qsizetype colon = x.lastIndexOf(u':');
    if (const qsizetype dot = x.indexOf(u'.', colon); colon >= 0 && dot > colon) x.truncate(dot);
    return x;
  }
  const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
  return wayland.isEmpty() ? QGuiApplication::platformName() : wayland;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}
SingleInstance::~SingleInstance() {
  // The connections end first: their ends still reach the state of their starts.
  server_.reset();
  // Let go before the server file goes: a start that sees it go takes the lock.
  lock_.reset();
  RemoveServerFile();
}

QString SingleInstance::ServerPath() {
  return QDir(QString::fromStdString(plat::msg::EndpointFolder())).filePath(QString::fromUtf8(kInstanceLockName));
}

namespace {
enum class Look { kHandedOver, kRefused, kNone, kEnded, kUnanswered };

// The file at `path`, when there is one.
std::optional<plat::SocketFile> FileAt(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return plat::SocketFile{st.st_dev, st.st_ino};
}

bool SameSocketFile(const std::optional<plat::SocketFile>& a, const std::optional<plat::SocketFile>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

// Hands `commands` to the server at `path`. A server file that did not answer
// before (`deaf`) is not asked again; one that does not answer now becomes `deaf`.
Look HandOverAt(const QString& path, const QStringList& commands, std::optional<plat::SocketFile>& deaf,
                bool& waitSaid, QString* display, QString* why) {
  const int limit = static_cast<int>(SingleInstance::handOverLimit.count());
  const std::optional<plat::SocketFile> file = FileAt(path);
  if (!file || SameSocketFile(file, deaf)) return Look::kNone;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(limit)) return Look::kNone;
  if (!plat::PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) {
    socket.abort();
    if (why) *why = path + QStringLiteral(" is served by a program of another user");
    return Look::kRefused;
  }
  // A zero byte ends each command: a file name may hold any other byte.
  QByteArray sent;
  for (const QString& command : commands) sent += command.toUtf8() + '\0';
  socket.write(sent);
  socket.waitForBytesWritten(limit);
  // An instance that is ending closes the connection; one that is stopped or hung never answers.
  switch (ReadAnswers(socket, commands.size(), display, waitSaid)) {
    case Answer::kTaken:
      socket.write(QByteArray(1, kConfirmed));
      socket.waitForBytesWritten(limit);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(limit);
      return Look::kHandedOver;
    case Answer::kUnanswered:
      // Left unconfirmed, the commands are never opened there, should it go on.
      socket.abort();
      deaf = file;
      return Look::kUnanswered;
    case Answer::kEnded:
      break;
  }
  return Look::kEnded;
}

// Names coming and going in a folder: a server bound, moved into place or removed.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Until a name changes or `until` passes. Without a watch it looks again now and then.
  void Wait(const QDeadlineTimer& until) const {
    constexpr std::int64_t kLookAgainMs = 50;
    const std::int64_t left = std::max<std::int64_t>(0, until.remainingTime());
    pollfd p{fd_, POLLIN, 0};
    if (fd_ < 0) {
      ::poll(nullptr, 0, static_cast<int>(std::min(left, kLookAgainMs)));
      return;
    }
    if (::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, INT_MAX))) <= 0) return;
    alignas(inotify_event) char events[4096];
    while (::read(fd_, events, sizeof events) > 0) {
    }
  }

 private:
  int fd_;
};
}  // namespace

bool SingleInstance::TakeLock(int level) {
  std::string name = kInstanceLockName;
  if (level > 0) name += "." + std::to_string(level);
  lock_ = plat::msg::UserLock::TryTake(name);
  return lock_ != nullptr;
}

SingleInstance::Outcome SingleInstance::CheckAndHandOver(const QStringList& commands, QString* why) {
  // The folder is checked before anything connects: a server in a folder
  // that another user made is theirs.
  std::string problem;
  const std::optional<std::string> folder = plat::msg::UsableEndpointFolder(&problem);
  if (!folder) {
    if (why) *why = QString::fromStdString(problem);
    return Outcome::kRefused;
  }
  const QString path = ServerPath();
  // Watched before the first look: a server bound after it is seen.
  const FolderWatch watch(*folder);
  int level = 0;
  TakeLock(level);
  // The lock's holder is starting (it serves within moments) or ending (it lets go soon).
  QDeadlineTimer notice(handOverLimit);
  QDeadlineTimer holder(answerLimit);
  bool waitSaid = false;
  std::optional<plat::SocketFile> deaf;
  for (;;) {
    switch (HandOverAt(path, commands, deaf, waitSaid, &firstDisplay_, why)) {
      case Look::kHandedOver:
        lock_.reset();
        return Outcome::kHandedOver;
      case Look::kRefused:
        lock_.reset();
        return Outcome::kRefused;
      case Look::kUnanswered:
        // Of the starts that found it so, the one that takes the next lock runs in its place.
        if (!lock_) {
          TakeLock(++level);
          holder = QDeadlineTimer(answerLimit);
        }
        if (lock_) {
          Listen(path);
          return Outcome::kUnanswered;
        }
        continue;
      case Look::kNone:
      case Look::kEnded:
        break;
    }
    if (lock_ || TakeLock(level)) {
      Listen(path);
      return level == 0 ? Outcome::kFirst : Outcome::kUnanswered;
    }
    if (holder.hasExpired()) {
      // The holder serves nobody: it stopped, or hung, before it bound its server.
      if (TakeLock(++level)) say("The running IDE did not answer; this start runs in its place.\n");
      holder = QDeadlineTimer(answerLimit);
      continue;
    }
    if (notice.hasExpired() && !waitSaid) {
      say("The running IDE has not answered yet; this start waits a little longer for it.\n");
      waitSaid = true;
    }
    watch.Wait(waitSaid || holder.deadline() < notice.deadline() ? holder : notice);
  }
}

void SingleInstance::Listen(const QString& path) {
  // Replaces a server file left by a crashed instance, or served by one that does not answer.
  // Bound here, not by Qt: closing, Qt removes the name its socket was bound under, which is gone by then.
  plat::SocketFile file;
  const std::string where = path.toStdString();
  const int fd = plat::ListenInPlaceAt(where, 0, file);
  if (fd < 0) return;
  bound_ = file;
  boundPath_ = where;
  server_ = std::make_unique<QLocalServer>();
  if (!server_->listen(fd)) {
    ::close(fd);
    server_.reset();
    RemoveServerFile();
    return;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
}

void SingleInstance::RemoveServerFile() {
  if (bound_) plat::RemoveSocketFileIfOurs(boundPath_, *bound_);
  bound_.reset();
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!plat::PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
      socket->abort();  // another user's program: nothing it says is taken
      socket->deleteLater();
      continue;
    }
    socket->write(kDisplayNamed + ThisDisplay().toUtf8() + '\0');
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { starts_.remove(socket); });
    // Qt keeps no more of what the start sends than one command may hold, until it is drained.
    socket->setReadBufferSize(static_cast<qint64>(CommandStream::kMostCommandBytes) + 1);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Drain(socket); });
    Drain(socket);
  }
}

void SingleInstance::Drain(QLocalSocket* socket) {
  if (!server_ || !server_->isListening()) return;  // stopped: the IDE is closing
  Start& start = starts_[socket];
  const QByteArray bytes = socket->readAll();
  std::vector<CommandStream::Piece> pieces;
  if (!start.stream.Take(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), pieces)) {
    // No start sends a command that long: a peer that does is dropped, and nothing it sent is taken.
    socket->abort();
    return;
  }
  QStringList commands;
  QStringList confirmed;
  for (const CommandStream::Piece& piece : pieces) {
    if (piece.confirmed) confirmed += std::exchange(start.taken, {});
    else commands << QString::fromUtf8(piece.command.data(), static_cast<qsizetype>(piece.command.size()));
  }
  if (!commands.isEmpty()) {
    if (holding_) {
      for (const QString& command : commands) held_.append({QPointer<QLocalSocket>(socket), command});
    } else {
      start.taken += commands;
    }
    // The start is answered before a file opens: a message the opening shows cannot keep it waiting.
    socket->write(QByteArray(commands.size(), holding_ ? kHeld : kTaken));
    socket->flush();
  }
  // Opening a file may run events that end this connection: nothing of it is used after here.
  Open(confirmed);
}

void SingleInstance::Open(const QStringList& commands) {
  if (holding_) {
    confirmed_ += commands;
    return;
  }
  for (const QString& command : commands) emit Activated(command);
}

void SingleInstance::Hold() { holding_ = true; }

void SingleInstance::Release() {
  holding_ = false;
  const auto kept = std::exchange(held_, {});
  for (const auto& [socket, command] : kept) {
    if (!socket || socket->state() != QLocalSocket::ConnectedState) continue;  // that start went on by itself
    socket->write(QByteArray(1, kTaken));
    socket->flush();
    starts_[socket.data()].taken << command;
  }
  // The question that held them is still being closed: the files open after it.
  const QStringList confirmed = std::exchange(confirmed_, {});
  if (!confirmed.isEmpty())
    QMetaObject::invokeMethod(this, [this, confirmed] { Open(confirmed); }, Qt::QueuedConnection);
}

void SingleInstance::Stop() {
  holding_ = false;
  held_.clear();
  confirmed_.clear();
  // No command is taken from here on: the next start is the first. Let go
  // before the server file goes, so that a start that sees it go takes the lock.
  lock_.reset();
  if (!server_) return;
  server_->close();
  RemoveServerFile();
  // The starts waiting on these connections see them end unanswered and start on their own.
  for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>()) socket->abort();
}

}  // namespace studio
