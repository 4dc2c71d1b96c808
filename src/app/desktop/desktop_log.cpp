/*
 * Warnings and above are shown by default; lower levels need logging rules.
 */
#include "app/desktop/desktop_log.h"

namespace calyra {

Q_LOGGING_CATEGORY(lcDesktop, "calyra.desktop", QtWarningMsg)

} // namespace calyra
