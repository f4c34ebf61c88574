// The recent-file list of the File menu: the last four documents opened,
// kept in the user's settings.
#pragma once
#include <QString>
#include <QStringList>

namespace studio {

class RecentFileList {
 public:
  static constexpr int kSize = 4;

  // Reads the list from the user's settings.
  void Load();
  // Puts a path at the top (an equal entry moves up) and stores the list.
  void Add(const QString& path);
  // Drops a path that no longer opens and stores the list.
  void Remove(const QString& path);
  const QStringList& Entries() const { return entries_; }

 private:
  void Save() const;
  QStringList entries_;
};

}  // namespace studio
