#include "app/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <utility>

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
// waiting, and the first opens them. No command begins with it.
constexpr char kConfirmed = '\6';

enum class Answer { kTaken, kEnded, kUnanswered };

// Reads the first's answers to `count` commands. A first still starting, or
// slowed by a busy machine, answers within the bound; after a "wait" the user
// decides, however long that takes.
Answer ReadAnswers(QLocalSocket& socket, qsizetype count, QString* display) {
  const QDeadlineTimer notice(SingleInstance::handOverLimit);
  const QDeadlineTimer giveUp(SingleInstance::answerLimit);
  qsizetype taken = 0;
  bool held = false;
  bool waitSaid = false;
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
  RemoveServerFile();
}

QString SingleInstance::ServerPath() {
  return QDir(QString::fromStdString(plat::msg::EndpointFolder())).filePath(QString::fromUtf8(kInstanceLockName));
}

SingleInstance::Outcome SingleInstance::CheckAndHandOver(const QStringList& commands, QString* why) {
  // The folder is checked before anything connects: a server in a folder
  // that another user made is theirs.
  std::string problem;
  if (!plat::msg::UsableEndpointFolder(&problem)) {
    if (why) *why = QString::fromStdString(problem);
    return Outcome::kRefused;
  }
  const QString path = ServerPath();
  const int limit = static_cast<int>(handOverLimit.count());
  {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(limit)) {
      if (!plat::PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) {
        socket.abort();
        if (why) *why = path + QStringLiteral(" is served by a program of another user");
        return Outcome::kRefused;
      }
      // A zero byte ends each command: a file name may hold any other byte.
      QByteArray sent;
      for (const QString& command : commands) sent += command.toUtf8() + '\0';
      socket.write(sent);
      socket.waitForBytesWritten(limit);
      // An instance that is ending closes the connection; one that is stopped or hung never answers.
      switch (ReadAnswers(socket, commands.size(), &firstDisplay_)) {
        case Answer::kTaken:
          socket.write(QByteArray(1, kConfirmed));
          socket.waitForBytesWritten(limit);
          socket.disconnectFromServer();
          if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(limit);
          return Outcome::kHandedOver;
        case Answer::kUnanswered:
          // Left unconfirmed, the commands are never opened there, should it go on.
          socket.abort();
          Listen(path);
          return Outcome::kUnanswered;
        case Answer::kEnded:
          break;
      }
    }
  }
  // Nobody answers, or the one that did is ending: this is the first instance.
  Listen(path);
  return Outcome::kFirst;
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
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Drain(socket); });
    Drain(socket);
  }
}

void SingleInstance::Drain(QLocalSocket* socket) {
  if (!server_ || !server_->isListening()) return;  // stopped: the IDE is closing
  Start& start = starts_[socket];
  QByteArray bytes = std::exchange(start.pending, {}) + socket->readAll();
  QStringList commands;
  QStringList confirmed;
  while (!bytes.isEmpty()) {
    if (bytes.front() == kConfirmed) {
      confirmed += std::exchange(start.taken, {});
      bytes.remove(0, 1);
      continue;
    }
    const qsizetype end = bytes.indexOf('\0');
    if (end < 0) break;
    commands << QString::fromUtf8(bytes.left(end));
    bytes.remove(0, end + 1);
  }
  start.pending = bytes;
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
  if (!server_) return;
  server_->close();
  RemoveServerFile();
  // The starts waiting on these connections see them end unanswered and start on their own.
  for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>()) socket->abort();
}

}  // namespace studio
