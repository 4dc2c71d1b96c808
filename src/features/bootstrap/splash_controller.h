#pragma once

#include "core/models/bootstrap_config.h"
#include "core/reactive/data_source.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <functional>

namespace calyra {

// One visit of the splash screen: shows the bootstrap's state and, once the record is there,
// syncs the palette, runs the start-up update check and goes on to the home screen — each at
// most once per visit.
class SplashController : public QObject
{
    Q_OBJECT
    /// The bootstrap record's loading state, value and error.
    Q_PROPERTY(calyra::DataSourceBase *bootstrap READ bootstrapSource CONSTANT)
    /// The view to show: "loading", "error" or "data". A retry keeps the error shown until its
    /// result arrives.
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    /// For the error view's ways out: "network" (network failure or time-out), "unauthorized",
    /// or "other".
    Q_PROPERTY(QString errorKind READ errorKind NOTIFY viewChanged)
    /// The failure in the user's words, empty without one.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY viewChanged)
    /// Whether the screen is still the one shown; the view clears it when it is covered.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    struct Steps
    {
        // Brings the palette up to date from the server.
        std::function<QCoro::Task<>()> syncPalette;
        // Asks for a newer build and, when there is one, waits until its prompt is closed. Takes
        // the asking screen.
        std::function<QCoro::Task<>(QObject *)> startupUpdateCheck;
        std::function<void()> goHome;
        // Fetches the bootstrap again.
        std::function<void()> retry;
    };

    SplashController(DataSource<BootstrapConfig> &bootstrap, Steps steps, QObject *parent = nullptr);
    ~SplashController() override;

    [[nodiscard]] DataSourceBase *bootstrapSource() const;
    [[nodiscard]] QString view() const;
    [[nodiscard]] QString errorKind() const;
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);

    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] bool navigated() const { return m_navigated; }

    Q_INVOKABLE void retry();

Q_SIGNALS:
    void viewChanged();
    void shownChanged();

private:
    void onBootstrapChanged();
    QCoro::Task<> continueAfterFrame();

    DataSource<BootstrapConfig> &m_bootstrap;
    Steps m_steps;
    bool m_shown = true;
    bool m_started = false;
    bool m_navigated = false;
};

} // namespace calyra
