/*
 * Keeps the recent paths in memory, newest first, and mirrors them to settings slots File1 to
 * File4 of one section after each change.
 */
#include "app/recent_files.h"

#include "settings/profile_store.h"

namespace studio {
namespace {
const QString kSection = QStringLiteral("Recent File List");
QString ValueName(int i) { return QStringLiteral("File%1").arg(i + 1); }
}  // namespace

void RecentFileList::Load() {
  entries_.clear();
  const CProfileStore store;
  for (int i = 0; i < kSize; ++i) {
    const QString path = store.GetString(kSection, ValueName(i));
    // Empty slots are skipped, so the list comes back packed.
    if (!path.isEmpty()) entries_ << path;
  }
}

void RecentFileList::Add(const QString& path) {
  // Removing first then prepending moves a duplicate to the top instead of listing it twice.
  entries_.removeAll(path);
  entries_.prepend(path);
  while (entries_.size() > kSize) entries_.removeLast();
  Save();
}

void RecentFileList::Remove(const QString& path) {
  if (entries_.removeAll(path) > 0) Save();
}

void RecentFileList::Save() const {
  const CProfileStore store;
  for (int i = 0; i < kSize; ++i)
    store.WriteString(kSection, ValueName(i), i < entries_.size() ? std::optional<QString>(entries_[i]) : std::nullopt);
}

}  // namespace studio
