// One IDE per user: the first start listens on a per-user local server named
// as the instance lock; a later start hands its open command to the first,
// which comes forward, and ends.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace studio {

inline constexpr char kInstanceLockName[] = "CheckStudio2Instance";

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // Time a later start waits for the first to take its command.
  static constexpr std::chrono::milliseconds kHandOverLimit{3000};

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // The server's path in the user's endpoint folder.
  static QString ServerPath();

  // true when another instance runs; `command` (may be empty) was handed to
  // it. false when this process is now the first instance.
  bool CheckAndHandOver(const QString& command);

 signals:
  // A later start arrived with its command (empty: just come forward).
  void Activated(const QString& command);

 private:
  void OnNewConnection();
  std::unique_ptr<QLocalServer> server_;
  QHash<QLocalSocket*, QByteArray> pending_;  // bytes of a command not yet ended
};

}  // namespace studio
