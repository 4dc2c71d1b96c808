/*
 * Implements the desktop's MPRIS root interface by forwarding Raise and Quit to the window actions
 * it was given; when an action is unset, its call does nothing.
 */
#include "app/desktop/mpris_root_adaptor.h"

namespace calyra {

MprisRootAdaptor::MprisRootAdaptor(QObject *service, WindowActions actions)
    : QDBusAbstractAdaptor(service)
    , m_actions(std::move(actions))
{
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Calyra");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QStringLiteral("calyra");
}

void MprisRootAdaptor::Raise()
{
    if (m_actions.raise)
        m_actions.raise();
}

void MprisRootAdaptor::Quit()
{
    if (m_actions.quit)
        m_actions.quit();
}

} // namespace calyra
