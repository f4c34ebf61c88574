// The example programs of the File > Example menus: found once at start-up
// in the Basic and Module folders of the example root, sub-folders flattened
// into one list each.
#pragma once
#include <QString>
#include <QStringList>

namespace studio {

// Each list gives its entries the command numbers base + index.
inline constexpr int kExampleBasicFirst = 25000;
inline constexpr int kExampleModuleFirst = 25500;
inline constexpr int kMaxExamplesPerList = 500;

struct ExampleLists {
  QStringList basic;
  QStringList module;
};

// The folder holding Basic/ and Module/: the Example Folder setting followed
// by "brisvane/Example/" when one is set, else the program folder's Example/.
QString ExampleRoot(const QString& exampleFolderSetting, const QString& programFolder);

// Appends the .brb files under `folder` (any case of the extension), in name
// order, each sub-folder's files where the sub-folder stands; stops at `limit`
// entries. Hidden files and folders are left out.
void CollectExampleFiles(const QString& folder, QStringList& list, int limit = kMaxExamplesPerList);

// Basic from root/Basic/ (or, when the root has no Basic folder, the root
// itself without its Module folder); Module from root/Module/.
ExampleLists ScanExampleFolders(const QString& root);

// The menu text of an example: its file name without folder and extension.
QString ExampleTitle(const QString& path);

}  // namespace studio
