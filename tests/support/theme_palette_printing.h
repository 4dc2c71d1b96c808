#pragma once

#include "core/theme/theme_palette.h"

#include <QtTest/qtest.h>

namespace calyra {

// QCOMPARE prints palettes that differ as their JSON. In the namespace of the type, where
// QTest's lookup finds it.
inline char *toString(const ThemePalette &palette)
{
    return qstrdup(palette.toJsonBytes().constData());
}

} // namespace calyra
