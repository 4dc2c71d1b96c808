#pragma once

#include <QObject>

#include <memory>

namespace calyra {

// The desktop's stated preference for light or dark colours. Each platform tells it its own way;
// where it says nothing, the caller falls back on the look of the window palette.
class DesktopColorScheme : public QObject
{
    Q_OBJECT

public:
    enum class Preference { None, Dark, Light };

    using QObject::QObject;

    [[nodiscard]] virtual Preference preference() const = 0;

    // This platform's own, or null where the platform has none.
    [[nodiscard]] static std::unique_ptr<DesktopColorScheme> forThisPlatform();

Q_SIGNALS:
    void preferenceChanged();
};

} // namespace calyra
