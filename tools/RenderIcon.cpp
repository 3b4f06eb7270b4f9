// Build-time helper: renders an SVG picture to square PNG files of the given sizes.
// Usage: codicarta_render_icon <picture.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/codicarta.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Loads the SVG once, then renders it anew for each size, stopping at the first failure. Exit code
// 2 means bad arguments, 1 a picture that cannot be read or written.
int main(int argc, char* argv[])
{
    // Must precede the QGuiApplication constructor, which picks the platform plugin; offscreen
    // needs no display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fputs("Usage: codicarta_render_icon <picture.svg> <output folder> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    for (const QString& sizeText : arguments.mid(3)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        // Sizes are checked one at a time, so PNGs written before a bad one stay on disk.
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "Not a size: %s\n", qPrintable(sizeText));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, which would show through wherever the picture
        // paints nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        // One arg() call fills both %2 places: size 48 gives 48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(2)).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/codicarta.png"))) {
            std::fprintf(stderr, "Cannot write the %dx%d picture in %s\n", size, size, qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
