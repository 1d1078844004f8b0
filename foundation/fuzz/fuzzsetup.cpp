#include "foundation/fuzz/fuzzsetup.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialogtesting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>

const QString &fuzzFolder()
{
    static const QString folder = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        static QApplication app(argc, argv);
        static DialogAnswerer dialogs;
        static ErrorRecorder errors;
        const QString path = QStringLiteral("/tmp/qv-fuzz-foundation-%1/").arg(::getpid());
        QDir().mkpath(path);
        CurrCfg.CommonFilesPath = path;
        return path;
    }();
    return folder;
}

QString writeFuzzFile(const QString &name, const uint8_t *data, size_t size)
{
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
