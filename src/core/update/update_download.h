#pragma once

#include "core/update/update_file_rules.h"
#include "core/update/update_info.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

namespace calyra {

// Called after each chunk is on disk. `expected` is the announced size, 0 when unknown.
using UpdateProgress = std::function<void(qint64 received, qint64 expected)>;

inline constexpr char updateFolderPrefix[] = "calyra_update";

// Downloads the offered build into a new folder under the system's temporary folder, hashing
// it while it arrives, and returns the file's path (with the platform's separators) once its
// size and SHA-256 match the announced ones. Throws UpdateVerificationException for a missing
// address or digest and for a mismatch; transport failures (HttpFailure) and file-system
// failures (std::runtime_error with the system's description) pass unchanged. On any failure
// the folder is gone. A verified file stays where it is.
QCoro::Task<QString> downloadArtifactAndVerify(UpdateInfo info, UpdateProgress onProgress = {});

} // namespace calyra
