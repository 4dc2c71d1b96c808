/*
 * Draws square placeholder cover art: a two-colour diagonal gradient from the spec's hue, a soft
 * white glow at the top right, up to two large initials and the full title along the bottom. The
 * image is encoded as JPEG or PNG by the file's extension, and coverContentType uses the same
 * test, so the bytes and the content type always agree.
 */
#include "demo_covers.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace calyra::demo {

namespace {

// Takes one upper-cased first character per space-separated word, skips words that open with
// punctuation, and stops at two: "les ondes" gives "LO", and a title with no usable word gives
// "?".
QString initialsOf(const QString &title)
{
    QString initials;
    for (const QString &word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.front().isLetterOrNumber())
            initials += word.front().toUpper();
        if (initials.size() == 2)
            break;
    }
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

} // namespace

QByteArray renderCover(const CoverSpec &cover, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, size, size);
    // With hue 200 the gradient fades from hue 200 to 250, getting darker toward the bottom right;
    // hue 340 wraps to an end hue of 30.
    background.setColorAt(0, QColor::fromHsv(cover.hue % 360, 150, 235));
    background.setColorAt(1, QColor::fromHsv((cover.hue + 50) % 360, 210, 70));
    painter.fillRect(image.rect(), background);

    QRadialGradient glow(size * 0.75, size * 0.25, size * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 90));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(glow);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(size * 0.75, size * 0.25), size * 0.6, size * 0.6);

    QFont big;
    big.setPixelSize(size * 2 / 5);
    big.setBold(true);
    painter.setFont(big);
    painter.setPen(QColor(255, 255, 255, 235));
    // At 512 px the initials are 204 px tall, and their box loses the bottom 64 px, which lifts
    // them above the 32 px title line.
    painter.drawText(image.rect().adjusted(0, 0, 0, -size / 8), Qt::AlignCenter, initialsOf(cover.title));

    QFont small;
    small.setPixelSize(size / 16);
    painter.setFont(small);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(image.rect().adjusted(size / 16, 0, -size / 16, -size / 14), Qt::AlignHCenter | Qt::AlignBottom,
                     cover.title);
    painter.end();

    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const bool jpeg = cover.file.endsWith(QLatin1String(".jpg")) || cover.file.endsWith(QLatin1String(".jpeg"));
    image.save(&buffer, jpeg ? "JPG" : "PNG", jpeg ? 88 : -1);
    return encoded;
}

QByteArray coverContentType(const QString &file)
{
    return file.endsWith(QLatin1String(".jpg")) || file.endsWith(QLatin1String(".jpeg")) ? "image/jpeg" : "image/png";
}

} // namespace calyra::demo
