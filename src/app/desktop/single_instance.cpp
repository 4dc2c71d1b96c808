/*
 * Uses the D-Bus implementation on Linux and FreeBSD; on other platforms forThisPlatform returns
 * null, and main then skips the single-instance check.
 */
#include "app/desktop/single_instance.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include "app/desktop/dbus_single_instance.h"
#endif

namespace calyra {

std::unique_ptr<SingleInstance> SingleInstance::forThisPlatform()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return std::make_unique<DBusSingleInstance>();
#else
    return nullptr;
#endif
}

} // namespace calyra
