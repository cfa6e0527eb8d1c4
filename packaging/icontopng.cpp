// Build-time helper: writes the frames of the program's ICO as the PNG files
// the hicolor icon theme wants, so the installed icons are always the ones
// the program itself carries.
//
//   dorvenya-icon-png ICON.ico OUTDIR NAME SIZE...
//
// writes OUTDIR/SIZExSIZE/apps/NAME.png for every SIZE, and fails when the
// ICO holds no frame of that size.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QList>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "dorvenya-icon-png: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return fail(QStringLiteral("usage: dorvenya-icon-png ICON.ico OUTDIR NAME SIZE..."));

    const QString icoPath = args.at(1);
    const QString outDir = args.at(2);
    const QString name = args.at(3);

    QImageReader reader(icoPath, "ico");
    if (!reader.canRead())
        return fail(QStringLiteral("%1: %2").arg(icoPath, reader.errorString()));

    QList<QImage> frames;
    do {
        QImage frame = reader.read();
        if (frame.isNull())
            return fail(QStringLiteral("%1: %2").arg(icoPath, reader.errorString()));
        frames.append(frame);
    } while (reader.jumpToNextImage());

    for (int i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0)
            return fail(QStringLiteral("bad size: %1").arg(args.at(i)));

        const QImage* match = nullptr;
        for (const QImage& frame : frames) {
            if (frame.width() == size && frame.height() == size) {
                match = &frame;
                break;
            }
        }
        if (!match)
            return fail(QStringLiteral("%1 holds no %2x%2 image").arg(icoPath).arg(size));

        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("cannot create %1").arg(dir));
        const QString pngPath = QStringLiteral("%1/%2.png").arg(dir, name);

        // The icon has no transparent pixel; a plain RGB PNG says so.
        QImageWriter writer(pngPath, "png");
        if (!writer.write(match->convertToFormat(QImage::Format_RGB32)))
            return fail(QStringLiteral("%1: %2").arg(pngPath, writer.errorString()));
    }
    return 0;
}
