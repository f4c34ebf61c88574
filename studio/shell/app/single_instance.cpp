#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/message.h"
#include "platform/private_folder.h"

namespace studio {
namespace {
// The byte the first instance answers a command it has taken with.
constexpr char kTaken = '\1';
}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}
SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerPath() {
  return QDir(QString::fromStdString(plat::msg::EndpointFolder())).filePath(QString::fromUtf8(kInstanceLockName));
}

SingleInstance::Outcome SingleInstance::CheckAndHandOver(const QString& command, QString* why) {
  // The folder is checked before anything connects: a server in a folder
  // that another user made is theirs.
  std::string problem;
  if (!plat::msg::UsableEndpointFolder(&problem)) {
    if (why) *why = QString::fromStdString(problem);
    return Outcome::kRefused;
  }
  const QString path = ServerPath();
  const int limit = static_cast<int>(kHandOverLimit.count());
  {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(limit)) {
      if (!plat::PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) {
        socket.abort();
        if (why) *why = path + QStringLiteral(" is served by a program of another user");
        return Outcome::kRefused;
      }
      // A zero byte ends the command: a file name may hold any other byte.
      socket.write(command.toUtf8() + '\0');
      socket.waitForBytesWritten(limit);
      // An instance that is ending closes the connection, or never answers.
      const bool taken = (socket.bytesAvailable() > 0 || socket.waitForReadyRead(limit)) && socket.read(1) == QByteArray(1, kTaken);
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
  // The start is answered before the file opens: a message the opening shows cannot keep it waiting.
  socket->write(QByteArray(commands.size(), kTaken));
  socket->flush();
  // Opening a file may run events that end this connection: nothing of it is used after here.
  for (const QByteArray& command : commands) emit Activated(QString::fromUtf8(command));
}

void SingleInstance::Stop() {
  if (!server_) return;
  server_->close();
  // The starts waiting on these connections see them end unanswered and start on their own.
  for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>()) socket->abort();
}

}  // namespace studio
