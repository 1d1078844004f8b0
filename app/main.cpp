// Quarvo: program entry point. Runs the start sequence (values, folders, the
// data module) and opens the main window, which opens (on a first start
// creates) the databases. Without any display the program reports what the
// start did and ends.
//
// QUARVO_SCREENSHOT=<file.png> in the environment: once the main window has
// opened its databases, it is saved as a picture and closed as a user would
// close it (for the program's own start test and its screenshots); windows
// it shows before (the first start's set-up assistant) are cancelled, or,
// with QUARVO_WINDOWS=enter, passed with Enter (their default button) until
// they close, as a user who takes every proposal would.
#include "mainwindow/common/appexception.h"
#include "mainwindow/window/formmain.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/startup.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/language.h"
#include "platform/dialogs/msgdlg.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QCoreApplication>
#include <QTextStream>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Windows are shown on X11 or Wayland, and on the offscreen platform when it is asked for.
bool windowsAvailable()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform == QLatin1String("offscreen"))
        return true;
    if (platform == QLatin1String("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int runWithoutWindows(QTextStream &out, TStartResult &start)
{
    SetDialogHandler([&out](const DialogRequest &request) {
        out << QStringLiteral("Meldung: ") << request.text << '\n';
        out.flush();
        return request.defaultResult;
    });
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    TDModul dataModule;
    DModul = &dataModule;
    dataModule.DModulCreate(arguments);
    dataModule.ReadCommandLineDatabases(arguments);
    if (!dataModule.OpenStartDatabases(start.Lines))
        start.Ok = false;
    start.Lines << QString() << QStringLiteral("Ohne Bildschirm zeigt Quarvo kein Hauptfenster und beendet sich nach dem Start.");
    for (const QString &line : start.Lines)
        out << line << '\n';
    out.flush();
    dataModule.CloseDocDB();
    dataModule.DataModuleDestroy();
    DModul = nullptr;
    return start.Ok ? 0 : 1;
}

// Presses a shown window's default button until the window closes (at most
// 50 times; a window that stays then is cancelled). Each press is printed as
// "Taste: <caption>: <button>".
int passWithEnter(QDialog &dialog, QTextStream &out)
{
    dialog.setResult(mrNone);
    dialog.show();
    // No events are processed meanwhile: the run's own timer would close the
    // main window under the open window.
    for (int press = 0; press < 50 && dialog.isVisible(); ++press) {
        QPushButton *button = nullptr;
        // The window's own buttons, not those of a window it owns (its help).
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (b->window() == &dialog && b->isDefault() && b->isVisible() && b->isEnabled())
                button = b;
        if (!button)
            break;
        out << QStringLiteral("Taste: ") << dialog.windowTitle() << QStringLiteral(": ") << button->text() << '\n';
        out.flush();
        button->click();
    }
    if (dialog.isVisible())
        dialog.reject();
    // As exec() answers: the code the window closed with, a rejection as Cancel.
    return dialog.result() == QDialog::Rejected ? int(mrCancel) : dialog.result();
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    const bool withWindows = windowsAvailable();
    if (withWindows)
        app = std::make_unique<TQvApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    SetApplicationNames();
    QCoreApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    // The desktop finds the program's menu entry and icon by this name (the
    // installed quarvo.desktop; under Wayland it is the window's application id).
    if (withWindows)
        QGuiApplication::setDesktopFileName(QStringLiteral("quarvo"));
    // Qt's own texts and every widget's locale are German, whatever the machine's locale.
    if (const QString missing = UseGermanLanguage(*app); !missing.isEmpty())
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());

    QTextStream out(stdout);
    TStartResult start = RunStartSequence(QCoreApplication::applicationFilePath(), QStringLiteral(QV_VERSION));
    if (!withWindows)
        return runWithoutWindows(out, start);

    const QString screenshot = qEnvironmentVariable("QUARVO_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // An unattended run: every message is answered with its default and
        // printed; a window (the first start's set-up assistant) is named and
        // cancelled as a user would close it, or passed with Enter.
        const bool enter = qEnvironmentVariable("QUARVO_WINDOWS") == QLatin1String("enter");
        SetDialogHandler([&out, enter](const DialogRequest &request) {
            if (request.kind == DialogKind::Modal && request.dialog) {
                out << QStringLiteral("Fenster: ") << request.caption << '\n';
                out.flush();
                if (enter)
                    return passWithEnter(*request.dialog, out);
                request.dialog->reject();
                return int(mrCancel);
            }
            out << QStringLiteral("Meldung: ") << request.text << '\n';
            out.flush();
            return request.defaultResult;
        });
    }
    int result = 0;
    {
        TDModul dataModule;
        DModul = &dataModule;
        dataModule.DModulCreate(QCoreApplication::arguments().mid(1));
        TFormMain window(dataModule);
        window.show();
        if (!screenshot.isEmpty()) {
            QTimer::singleShot(500, &window, [&window, &dataModule, &out, screenshot] {
                window.FormShow();
                QApplication::processEvents();
                window.grab().save(screenshot);
                const QRect g(window.pos(), window.size());
                out << QStringLiteral("Hauptfenster: %1,%2 %3x%4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height())
                    << '\n'
                    << QStringLiteral("Tabelle: ") << window.Status().TableCaption() << '\n'
                    << QStringLiteral("Titel: ") << window.windowTitle() << '\n';
                out.flush();
                // As a user would, wait until the index of a new database is written.
                QElapsedTimer waited;
                waited.start();
                while (dataModule.IsFtiThreadRunning() && waited.elapsed() < 60000) {
                    QApplication::processEvents(QEventLoop::AllEvents, 50);
                    QThread::msleep(20);
                }
                if (!window.close())
                    QApplication::exit(2);
            });
        }
        result = QApplication::exec();
        dataModule.CloseDocDB();
        dataModule.DataModuleDestroy();
        DModul = nullptr;
    }
    return result;
}
