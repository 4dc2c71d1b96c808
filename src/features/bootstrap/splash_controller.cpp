#include "features/bootstrap/splash_controller.h"

#include "core/api/http_failure.h"
#include "features/catalog/error_message.h"

#include <QPointer>
#include <QTimer>

namespace calyra {

SplashController::SplashController(DataSource<BootstrapConfig> &bootstrap, Steps steps, QObject *parent)
    : QObject(parent)
    , m_bootstrap(bootstrap)
    , m_steps(std::move(steps))
{
    connect(&m_bootstrap, &DataSourceBase::stateChanged, this, &SplashController::onBootstrapChanged);
    onBootstrapChanged();
}

SplashController::~SplashController() = default;

DataSourceBase *SplashController::bootstrapSource() const
{
    return &m_bootstrap;
}

QString SplashController::view() const
{
    const AsyncValue<BootstrapConfig> &value = m_bootstrap.value();
    switch (value.state()) {
    case AsyncValue<BootstrapConfig>::State::Data:
        return QStringLiteral("data");
    case AsyncValue<BootstrapConfig>::State::Error:
        return QStringLiteral("error");
    case AsyncValue<BootstrapConfig>::State::Loading:
        break;
    }
    if (value.hasError())
        return QStringLiteral("error");
    return value.hasValue() ? QStringLiteral("data") : QStringLiteral("loading");
}

QString SplashController::errorKind() const
{
    const AsyncValue<BootstrapConfig> &value = m_bootstrap.value();
    if (!value.hasError())
        return {};
    const ApiExceptionPtr apiError = apiErrorOf(value.error());
    if (apiError) {
        switch (apiError->kind()) {
        case ApiException::Kind::Network:
        case ApiException::Kind::NetworkTimeout:
            return QStringLiteral("network");
        case ApiException::Kind::Unauthorized:
            return QStringLiteral("unauthorized");
        default:
            break;
        }
    }
    return QStringLiteral("other");
}

QString SplashController::errorMessage() const
{
    const AsyncValue<BootstrapConfig> &value = m_bootstrap.value();
    return value.hasError() ? calyra::errorMessage(value.error()) : QString();
}

void SplashController::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void SplashController::retry()
{
    if (m_steps.retry)
        m_steps.retry();
}

void SplashController::onBootstrapChanged()
{
    Q_EMIT viewChanged();
    // Every change that still shows the record runs the continuation once more; the flags keep
    // the palette sync, the update check and the navigation to one each.
    if (view() == QLatin1String("data"))
        QTimer::singleShot(0, this, [this] { (void)continueAfterFrame(); });
}

QCoro::Task<> SplashController::continueAfterFrame()
{
    if (!m_shown || m_navigated)
        co_return;
    if (!m_started) {
        m_started = true;
        QPointer<SplashController> self(this);
        // Copied: they must stay callable when the screen goes away meanwhile.
        const auto syncPalette = m_steps.syncPalette;
        const auto updateCheck = m_steps.startupUpdateCheck;
        try {
            if (syncPalette)
                co_await syncPalette();
        } catch (...) {
            // The palette keeps its fallbacks; the splash goes on.
        }
        // The update check asks on behalf of this screen; a screen already gone asks nothing.
        if (!self)
            co_return;
        try {
            if (updateCheck)
                co_await updateCheck(this);
        } catch (...) {
            // The update check never holds the splash back.
        }
        // A later continuation may have gone on meanwhile: one navigation per visit.
        if (!self || !m_shown || m_navigated)
            co_return;
    }
    m_navigated = true;
    if (m_shown && m_steps.goHome)
        m_steps.goHome();
}

} // namespace calyra
