/*
 * Offers the breakpoint rules to QML as a stateless singleton. Each static invokable packs the
 * width and height into a size and delegates to ResponsiveBreakpoints.
 */
#pragma once

#include "core/navigation/responsive_breakpoints.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace calyra {

// The layout breakpoints for QML, given the window's width and height.
class ResponsiveBreakpointsElement : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ResponsiveBreakpoints)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The height is passed as 0 because this rule is given the width alone; extendedRail does the
    // same.
    Q_INVOKABLE static bool isDesktop(qreal width) { return ResponsiveBreakpoints::isDesktop({width, 0}); }
    Q_INVOKABLE static bool isLandscape(qreal width, qreal height)
    {
        return ResponsiveBreakpoints::isLandscape({width, height});
    }
    Q_INVOKABLE static bool useRailNavigation(qreal width, qreal height)
    {
        return ResponsiveBreakpoints::useRailNavigation({width, height});
    }
    Q_INVOKABLE static bool extendedRail(qreal width) { return ResponsiveBreakpoints::extendedRail({width, 0}); }
};

} // namespace calyra
