// Quarvo: program entry point. Until the main window exists the program runs
// its start sequence, reports what it did and ends.
#include "foundation/startup.h"
#include "platform/db/database.h"
#include "platform/dialogs/msgdlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// A display is there when X11 or Wayland names one and no headless platform is asked for.
bool displayAvailable()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (displayAvailable())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quarvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    if (qobject_cast<QApplication *>(app.get()))
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quarvo"));

    TStartResult start = RunStartSequence(QCoreApplication::applicationFilePath(), QStringLiteral(QV_VERSION));
    start.Lines << QString()
                << QStringLiteral("Das Hauptfenster ist noch nicht vorhanden: Quarvo beendet sich nach dem Start.");

    QTextStream out(stdout);
    for (const QString &line : start.Lines)
        out << line << '\n';
    out.flush();
    if (qobject_cast<QApplication *>(app.get()))
        ShowMessage(start.Lines.join(QLatin1Char('\n')));

    if (start.DocDatabase)
        start.DocDatabase->Close();
    if (start.ApplDatabase)
        start.ApplDatabase->Close();
    return start.Ok ? 0 : 1;
}
