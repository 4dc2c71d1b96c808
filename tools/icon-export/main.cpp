// Writes the application's icon files for the hicolor theme from the painter the window uses:
// calyra-icon-export OUTPUT_DIR writes OUTPUT_DIR/calyra.svg and OUTPUT_DIR/calyra-<size>.png.
#include "app/application_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr int kSvgSide = 256;
// Each side becomes one calyra-<side>.png file, for 48, 128 and 256.
constexpr int kPngSides[] = {48, 128, 256};

bool writeSvg(const QString &path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(kSvgSide, kSvgSide));
    // A view box equal to the size makes painter coordinates 0 to 256 map one to one onto the SVG.
    svg.setViewBox(QRect(0, 0, kSvgSide, kSvgSide));
    svg.setTitle(QStringLiteral("Calyra"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    calyra::paintApplicationIcon(painter, QRectF(0, 0, kSvgSide, kSvgSide));
    // end reports whether the generator managed to write the file.
    return painter.end();
}

bool writePng(const QString &path, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent keeps whatever the icon painter leaves unpainted clear in the PNG.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    calyra::paintApplicationIcon(painter, QRectF(0, 0, side, side));
    // The painter must finish before the image is saved, or the last drawing might be missing.
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char *argv[])
{
    // Painting needs no screen: run wherever the build runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: calyra-icon-export OUTPUT_DIR\n", stderr);
        return 2;
    }
    const QDir out(args.at(1));
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    bool ok = writeSvg(out.filePath(QStringLiteral("calyra.svg")));
    for (int side : kPngSides)
        ok = writePng(out.filePath(QStringLiteral("calyra-%1.png").arg(side)), side) && ok;
    if (!ok) {
        std::fputs("could not write every icon file\n", stderr);
        return 1;
    }
    return 0;
}
