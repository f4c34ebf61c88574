#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/message.h"
#include "platform/private_folder.h"

namespace studio {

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
      socket.write(command.toUtf8() + '\n');
      socket.waitForBytesWritten(limit);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(limit);
      return Outcome::kHandedOver;
    }
  }
  // Nobody answers: this is the first instance.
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
    auto drain = [this, socket] {
      while (socket->canReadLine()) emit Activated(QString::fromUtf8(socket->readLine()).chopped(1));
    };
    connect(socket, &QLocalSocket::readyRead, this, drain);
    drain();
  }
}

}  // namespace studio
