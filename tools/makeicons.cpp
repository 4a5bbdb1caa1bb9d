// Writes the application icon at the sizes desktops look for: makeicons OUTDIR
#include "platform/qt/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Runs at build time, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: makeicons OUTDIR\n";
        return 2;
    }
    const QDir dir(args.at(1));
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "makeicons: cannot create " << dir.path() << '\n';
        return 1;
    }

    struct Output {
        int size;
        const char* name;
    };
    const Output outputs[] = {{32, "tarvik.png"},
                              {64, "tarvik-64.png"},
                              {128, "tarvik-128.png"},
                              {256, "tarvik-256.png"}};
    for (const Output& out : outputs) {
        // Drawn at each size rather than scaled, so the big ones stay sharp.
        const QString path = dir.filePath(QString::fromLatin1(out.name));
        if (!FrameIconPicture(out.size).save(path, "PNG")) {
            err << "makeicons: cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
