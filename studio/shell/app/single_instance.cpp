#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/message.h"

namespace studio {

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}
SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerPath() {
  return QDir(QString::fromStdString(plat::msg::EndpointFolder())).filePath(QString::fromUtf8(kInstanceLockName));
}

bool SingleInstance::CheckAndHandOver(const QString& command) {
  const QString path = ServerPath();
  const int limit = static_cast<int>(kHandOverLimit.count());
  {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(limit)) {
      socket.write(command.toUtf8() + '\n');
      socket.waitForBytesWritten(limit);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(limit);
      return true;
    }
  }
  // Nobody answers: this is the first instance. The server lives in the
  // user's private endpoint folder; without one the program runs unguarded.
  if (!plat::msg::UsableEndpointFolder()) return false;
  QLocalServer::removeServer(path);  // a server file left by a crashed instance
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    server_.reset();
    return false;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  return false;
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto drain = [this, socket] {
      while (socket->canReadLine()) emit Activated(QString::fromUtf8(socket->readLine()).chopped(1));
    };
    connect(socket, &QLocalSocket::readyRead, this, drain);
    drain();
  }
}

}  // namespace studio
