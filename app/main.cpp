// Quarvo: program entry point. Until the main window exists the program runs
// its start sequence (values, folders, the data module and its databases,
// created on a first start), reports what it did and ends.
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/startup.h"
#include "platform/dialogs/dialoghook.h"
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
    const bool withWindows = qobject_cast<QApplication *>(app.get()) != nullptr;
    if (withWindows)
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quarvo"));

    QTextStream out(stdout);
    if (!withWindows) {
        // Without a display the messages of the start go to the terminal.
        SetDialogHandler([&out](const DialogRequest &request) {
            out << QStringLiteral("Meldung: ") << request.text << '\n';
            out.flush();
            return request.defaultResult;
        });
    }

    TStartResult start = RunStartSequence(QCoreApplication::applicationFilePath(), QStringLiteral(QV_VERSION));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    TDModul dataModule;
    DModul = &dataModule;
    dataModule.DModulCreate(arguments);
    dataModule.ReadCommandLineDatabases(arguments);
    if (!dataModule.OpenStartDatabases(start.Lines))
        start.Ok = false;
    start.Lines << QString()
                << QStringLiteral("Das Hauptfenster ist noch nicht vorhanden: Quarvo beendet sich nach dem Start.");

    for (const QString &line : start.Lines)
        out << line << '\n';
    out.flush();
    if (withWindows)
        ShowMessage(start.Lines.join(QLatin1Char('\n')));

    dataModule.CloseDocDB();
    dataModule.DataModuleDestroy();
    DModul = nullptr;
    return start.Ok ? 0 : 1;
}
