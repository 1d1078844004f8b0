#include "foundation/fuzz/fuzzsetup.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/errorsink.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

const QString &fuzzFolder()
{
    static const QString folder = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        static QApplication app(argc, argv);
        // Every question is cancelled, every message dropped.
        SetDialogHandler([](const DialogRequest &) { return mrCancel; });
        SetHelpHandler([](int) {});
        SetBeepHandler([] {});
        SetErrorSink([](const QString &, int) {});
        // libFuzzer ends without running exit handlers: the folders of earlier
        // runs whose process is gone are removed here.
        const QString prefix = QStringLiteral("qv-fuzz-foundation-");
        const QDir tmp(QStringLiteral("/tmp"));
        for (const QString &name : tmp.entryList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const qint64 pid = name.mid(prefix.size()).toLongLong(&number);
            if (number && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
                QDir(tmp.filePath(name)).removeRecursively();
        }
        const QString path = tmp.filePath(prefix + QString::number(::getpid())) + u'/';
        QDir().mkpath(path);
        CurrCfg.CommonFilesPath = path;
        return path;
    }();
    return folder;
}

void clearErrorLog()
{
    QFile::remove(fuzzFolder() + QStringLiteral("Error.log"));
}

QString writeFuzzFile(const QString &name, const uint8_t *data, size_t size)
{
    clearErrorLog();
    const QString path = fuzzFolder() + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

void installHarmlessExpander(bool trap)
{
    static const char *const acting[] = {
        "execopendlg", "opendlg", "execsavedlg", "savedlg", "execdirdlg", "execinputquery", "execprintdlg",
        "messagedlg", "createdir", "changedir", "copyfile", "deletefile", "getbackupfilename", "readshortcuturl",
        "readlnfile", "writelnfile", "readadminini", "includemacrofile", "executemacrofile", "wait", "waitforfile",
        "processmessages", "exit", "showapplication", "setstayontop", "minimizeapplication", "shellexecute",
        "setactiveapplication", "winapi", "sendkey", "sendkeystr", "createkey", "sendmouseclick", "ddeopenlink",
        "ddecloselink", "setcomapplname", "qvapi", "readidentno", "execsql", "dbsearch", "dblocate", "dbsetfield",
        "dbcheckfieldvalue", "copydocfile", "adddoc", "addtodo",
    };
    for (const char *name : acting) {
        if (trap)
            RegisterMacroFunction(QString::fromLatin1(name), [](const TMacroCall &) -> QString { __builtin_trap(); });
        else
            RegisterMacroFunction(QString::fromLatin1(name), [](const TMacroCall &call) { return call.Argument; });
    }
    if (trap)
        SetMacroDataSetLookup([](const QString &) -> TDataSet * { __builtin_trap(); });
    else
        SetMacroDataSetLookup([](const QString &) -> TDataSet * { return nullptr; });
}
