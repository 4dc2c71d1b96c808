#pragma once

#include <QObject>

#include <memory>

namespace calyra {

// One Calyra per desktop session: the first start claims the session, a later one hands over to
// it. Each platform has its own way; where there is none every start runs on its own.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        // This run owns the session; later starts will ask it to show its window.
        First,
        // Another run owns it.
        Second,
        // Nobody can tell (no session bus): this run goes on alone.
        Alone,
    };

    using QObject::QObject;

    // Cheap enough to run before the window exists.
    virtual Role claim() = 0;
    // Asks the run that owns the session to show its window; false when it could not be reached.
    virtual bool activateRunning() = 0;

    [[nodiscard]] static std::unique_ptr<SingleInstance> forThisPlatform();

Q_SIGNALS:
    // A later start asked this run to show its window.
    void activationRequested();
};

} // namespace calyra
