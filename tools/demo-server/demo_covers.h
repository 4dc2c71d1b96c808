#pragma once

#include <QByteArray>
#include <QString>

namespace calyra::demo {

struct CoverSpec
{
    QString file; // "aurores.png"; the extension picks PNG or JPEG
    QString title;
    int hue = 200;
};

// Paints a gradient with the title's initials and encodes it as the file name's format.
[[nodiscard]] QByteArray renderCover(const CoverSpec &cover, int size = 512);
[[nodiscard]] QByteArray coverContentType(const QString &file);

} // namespace calyra::demo
