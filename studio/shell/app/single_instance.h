// One IDE per user: the first start listens on a per-user local server named
// as the instance lock; a later start hands its open commands to the first,
// which comes forward, and ends. The first answers each command it takes with
// one byte, and opens the taken commands once the start has confirmed them
// (the start has stopped waiting, so no file opens in both); a start whose
// commands are not all taken (the first is ending) becomes the first itself,
// so no file it was asked to open is lost. While the first asks whether to
// close, it answers "wait" and keeps the commands until the user has answered:
// taken when the IDE stays, left to the start when it closes. The first names
// the display it shows its windows on as it takes a connection, so that a
// start on another display can say where its files went. A first slow to
// answer (still starting, or on a busy machine) is waited for a bounded time;
// one that does not answer by then (stopped, or hung) never opens the
// commands, and the start runs as the first in its place.
//
// The first is the one start that holds the user's instance lock: it takes
// it before it looks for a server, and holds it until it stops taking
// commands. A start that finds the lock held waits for its holder to serve,
// however the two starts' steps interleave, so one user never gets two IDEs
// at once; only the holder binds the server, in place of a dead one's. A start
// that stands in for a first that does not answer takes the next lock of a
// row of them, so that of several such starts, one runs in its place.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/command_stream.h"
#include "platform/message.h"
#include "platform/unix_socket.h"

class QLocalServer;
class QLocalSocket;

namespace studio {

inline constexpr char kInstanceLockName[] = "CheckStudio2Instance";

// The display this program shows its windows on: the X display without its
// screen number, else the Wayland display, else the platform's name.
QString ThisDisplay();

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // Time a later start waits for the first to connect, and to take its
  // command before it says that it waits on.
  static inline std::chrono::milliseconds handOverLimit{3000};
  // Time it waits in all for a first that does not answer before it runs in its place.
  static inline std::chrono::milliseconds answerLimit{15000};
  // Where a start says why it waits (standard error).
  static inline std::function<void(const char* line)> say = [](const char* line) { std::fputs(line, stderr); };

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // The server's path in the user's endpoint folder.
  static QString ServerPath();

  enum class Outcome {
    kFirst,       // this process is now the first instance
    kHandedOver,  // another instance runs and took `command`
    kUnanswered,  // another instance runs but did not answer in time: this process is now the first instead
    kRefused,     // the endpoint folder is not private to this user: nothing was sent
  };
  // Hands `commands` (one empty command: just come forward) to a running
  // instance, or becomes the first. Nothing is sent to, nor served from, a
  // folder or a peer that is not this user's alone; `why` then says what was wrong.
  Outcome CheckAndHandOver(const QStringList& commands, QString* why = nullptr);
  Outcome CheckAndHandOver(const QString& command, QString* why = nullptr) {
    return CheckAndHandOver(QStringList{command}, why);
  }

  // After a hand-over: the display the running instance shows its windows on (empty when it did not say).
  const QString& FirstDisplay() const { return firstDisplay_; }

  // The IDE asks whether it may close: commands that come meanwhile are kept.
  void Hold();
  // It stays: the kept commands are taken (announced once control is back in the event loop).
  void Release();
  int HeldCommands() const { return static_cast<int>(held_.size()); }
  // The IDE is closing: no command is taken any more, and the starts whose
  // commands wait unanswered become the first instance themselves.
  void Stop();

 signals:
  // A later start arrived with its command (empty: just come forward).
  void Activated(const QString& command);

 private:
  void OnNewConnection();
  // Takes the socket's whole commands: answers and announces each.
  void Drain(QLocalSocket* socket);
  // Becomes the server at the instance's path, in place of whatever served there.
  void Listen(const QString& path);
  // Removes the server file, when the path still names the one this instance bound.
  void RemoveServerFile();
  // Takes the instance lock of `level` (0: the first's; a later one: a start's in the place of one that does not answer).
  bool TakeLock(int level);
  // Opens commands the starts have confirmed, or keeps them while holding.
  void Open(const QStringList& commands);
  std::unique_ptr<plat::msg::UserLock> lock_;  // held while this instance is the one that serves, or starts to
  std::unique_ptr<QLocalServer> server_;
  // The server file this instance bound, and its path: a start that ran in
  // its place while it did not answer may own the path by now.
  std::optional<plat::SocketFile> bound_;
  std::string boundPath_;
  QString firstDisplay_;
  struct Start {
    CommandStream stream;  // what it has sent, read so far
    QStringList taken;   // answered as taken, opened once the start confirms them
  };
  QHash<QLocalSocket*, Start> starts_;
  bool holding_ = false;
  QList<QPair<QPointer<QLocalSocket>, QString>> held_;  // commands kept while holding, with their starts
  QStringList confirmed_;  // confirmed while holding: opened when the IDE stays
};

}  // namespace studio
