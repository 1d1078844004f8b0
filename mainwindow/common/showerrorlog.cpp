// The error log view of the settings store: Error.log of the common files
// folder in a large read-only text window; administrators may delete it
// afterwards.
#include "mainwindow/common/infoform.h"
#include "mainwindow/common/optionen.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

namespace {

// More than this of a log is not shown: its end, the newest lines, is.
constexpr qint64 ShownLogBytes = 4 * 1024 * 1024;

QString readLogEnd(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Logdatei ") + file + QStringLiteral(" kann nicht gelesen werden: ") + f.errorString();
    const qint64 size = f.size();
    if (size <= ShownLogBytes)
        return DecodeText(f.readAll());
    f.seek(size - ShownLogBytes);
    QByteArray tail = f.read(ShownLogBytes);
    const qsizetype firstLineEnd = tail.indexOf('\n');
    if (firstLineEnd >= 0)
        tail.remove(0, firstLineEnd + 1);   // the cut line is left out
    return QStringLiteral("(Die Logdatei ist %1 MB groß; gezeigt werden die letzten Zeilen.)\n")
               .arg(QLocale().toString(double(size) / (1024 * 1024), 'f', 1))
           + DecodeText(tail);
}

} // namespace

int ShowErrorLog()
{
    const QString file = CommonFilesPath() + QStringLiteral("Error.log");
    if (!FileExists(file))
        return 0;
    TInfoForm info;
    info.setWindowTitle(QStringLiteral("Logdatei ") + file);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    info.setGeometry(qRound(s.width() * 0.05), qRound(s.height() * 0.05), qRound(s.width() * 0.9), qRound(s.height() * 0.9));
    info.InfoMemo->setPlainText(readLogEnd(file));
    info.InfoMemo->moveCursor(QTextCursor::End);
    ShowModal(info);
    if (!IsAdmin)
        return 0;
    const int answer = MessageDlg(QStringLiteral("Soll die Logdatei gelöscht werden?"), mtConfirmation,
                                  TMsgDlgButtons{mbYes, mbNo}, 0);
    if (answer == mrYes)
        QFile::remove(file);
    return answer;
}
