// The core archives: one zip per board kind in the Lib folder, stored through
// the core byte transform. A build turns the board's archive back into a
// plain zip in the temporary folder and extracts its entries (~Temp.a) there.
#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>

namespace studio {

// Bytes turned and copied per piece.
inline constexpr std::size_t kCoreTransferBufferSize = 1 << 20;

// programFolder + "Lib/KSM1.cor" when no board answered (targetId -1), else
// "Lib/KSM<targetId>.cor"; the names are looked up without regard to case.
QString CoreArchivePath(const QString& programFolder, int targetId);

// Turns the archive into a plain copy (created exclusively as "~~tmp<n>" in
// TMP, else in the working folder), extracts every entry beside it and removes
// the copy. True when every entry was extracted; `extracted` receives the
// paths written, so that the build can remove them afterwards. An entry whose
// name is absolute or climbs out with ".." is refused and fails the step.
bool ExtractCoreArchives(const QString& archivePath, QStringList* extracted = nullptr);

}  // namespace studio
