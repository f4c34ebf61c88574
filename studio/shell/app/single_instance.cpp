#include "app/single_instance.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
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

// Reads the first's answers to `count` commands: true when it took them all.
// The start waits as long as the first lives: a first still starting, or
// slowed by a busy machine, answers in the end; after a "wait" the user decides.
bool AllTaken(QLocalSocket& socket, qsizetype count, int limit, QString* display) {
  qsizetype taken = 0;
  bool held = false;
  bool waitSaid = false;
  std::optional<QByteArray> name;  // while the display's name is read
  while (taken < count) {
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(held || waitSaid ? -1 : limit)) {
      if (socket.state() != QLocalSocket::ConnectedState) return false;  // the first has ended
      waitSaid = true;
      SingleInstance::say("The running IDE has not answered yet; this start waits for it.\n");
      continue;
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
  return true;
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
SingleInstance::~SingleInstance() = default;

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
      // An instance that is ending closes the connection, or never answers.
      const bool taken = AllTaken(socket, commands.size(), limit, &firstDisplay_);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(limit);
      if (taken) return Outcome::kHandedOver;
    }
  }
  // Nobody answers, or the one that did is ending: this is the first instance.
  QLocalServer::removeServer(path);  // a server file left by a crashed instance
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    server_.reset();
    return Outcome::kFirst;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  return Outcome::kFirst;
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
    connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Drain(socket); });
    Drain(socket);
  }
}

void SingleInstance::Drain(QLocalSocket* socket) {
  if (!server_->isListening()) return;  // stopped: the IDE is closing
  QByteArray pending = pending_.take(socket) + socket->readAll();
  QList<QByteArray> commands;
  for (qsizetype end; (end = pending.indexOf('\0')) >= 0; pending.remove(0, end + 1)) commands << pending.left(end);
  if (!pending.isEmpty()) pending_.insert(socket, pending);
  if (holding_) {
    for (const QByteArray& command : commands) held_.append({QPointer<QLocalSocket>(socket), QString::fromUtf8(command)});
    socket->write(QByteArray(commands.size(), kHeld));
    socket->flush();
    return;
  }
  // The start is answered before the file opens: a message the opening shows cannot keep it waiting.
  socket->write(QByteArray(commands.size(), kTaken));
  socket->flush();
  // Opening a file may run events that end this connection: nothing of it is used after here.
  for (const QByteArray& command : commands) emit Activated(QString::fromUtf8(command));
}

void SingleInstance::Hold() { holding_ = true; }

void SingleInstance::Release() {
  holding_ = false;
  const auto kept = std::exchange(held_, {});
  QStringList taken;
  for (const auto& [socket, command] : kept) {
    if (!socket || socket->state() != QLocalSocket::ConnectedState) continue;  // that start went on by itself
    socket->write(QByteArray(1, kTaken));
    socket->flush();
    taken << command;
  }
  // The question that held them is still being closed: the files open after it.
  if (!taken.isEmpty())
    QMetaObject::invokeMethod(this, [this, taken] { for (const QString& c : taken) emit Activated(c); }, Qt::QueuedConnection);
}

void SingleInstance::Stop() {
  holding_ = false;
  held_.clear();
  if (!server_) return;
  server_->close();
  // The starts waiting on these connections see them end unanswered and start on their own.
  for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>()) socket->abort();
}

}  // namespace studio
