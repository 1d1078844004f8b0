// The error log view of the settings store: Error.log of the common files
// folder in a large read-only window; administrators may delete it afterwards.
#include "mainwindow/common/optionen.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

int ShowErrorLog()
{
    const QString file = CommonFilesPath() + QStringLiteral("Error.log");
    if (!FileExists(file))
        return 0;
    QDialog info;
    info.setObjectName(QStringLiteral("InfoForm"));
    info.setWindowTitle(QStringLiteral("Logdatei ") + file);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    info.setGeometry(qRound(s.width() * 0.05), qRound(s.height() * 0.05), qRound(s.width() * 0.9), qRound(s.height() * 0.9));
    auto *layout = new QVBoxLayout(&info);
    auto *memo = new QPlainTextEdit(&info);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    try {
        memo->setPlainText(ReadTextFile(file));
    } catch (const Exception &e) {
        memo->setPlainText(e.message());
    }
    layout->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &info);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &info, &QDialog::accept);
    layout->addWidget(buttons);
    ShowModal(info);
    if (!IsAdmin)
        return 0;
    const int answer = MessageDlg(QStringLiteral("Soll die Logdatei gelöscht werden?"), mtConfirmation,
                                  TMsgDlgButtons{mbYes, mbNo}, 0);
    if (answer == mrYes)
        QFile::remove(file);
    return answer;
}
