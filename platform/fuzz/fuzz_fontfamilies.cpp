// libFuzzer target: the file of font families kept in the user's cache
// folder, as anything may have left it (a cut write, another version, a hand
// edit). The input is that file twice over: behind this machine's stamp, so
// that its lines are read, and alone. Whatever it holds, each font comes back
// with a family to draw in, and the file as the first questions left it gives
// the same families when read again.
#include "platform/widgets/fontfamilies.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QFont> fontsAsked()
{
    return {QFont(QStringLiteral("MS Sans Serif"), 8), QFont(QStringLiteral("Tahoma"), 8, -1, true),
            QFont(QStringLiteral("Sans Serif"), 9)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static const bool platform = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }();
    static QGuiApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("font-families"));
    // This machine's stamp: what the file a run writes holds before its
    // empty line.
    static const QByteArray stamp = [&] {
        SetFontFamilyStoreForTesting(store);
        for (const QFont &font : fontsAsked())
            FontForDrawing(font);
        const QByteArray written = readFile(store);
        const qsizetype empty = written.indexOf("\n\n");
        return empty < 0 ? QByteArray() : written.left(empty + 1);
    }();
    (void)platform;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &bytes : {stamp + '\n' + input, input}) {
        writeFile(store, bytes);
        SetFontFamilyStoreForTesting(store);
        QStringList first;
        for (const QFont &font : fontsAsked()) {
            const QFont drawn = FontForDrawing(font);
            if (drawn.family().isEmpty() || drawn.pointSize() != font.pointSize() || drawn.italic() != font.italic())
                std::abort();
            first << drawn.family();
        }
        SetFontFamilyStoreForTesting(store);
        QStringList again;
        for (const QFont &font : fontsAsked())
            again << FontForDrawing(font).family();
        if (again != first)
            std::abort();
    }
    return 0;
}
