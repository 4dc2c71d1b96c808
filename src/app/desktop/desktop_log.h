#pragma once

#include <QLoggingCategory>

namespace calyra {

// The desktop around the window: one instance, media controls, their cover file.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

} // namespace calyra
