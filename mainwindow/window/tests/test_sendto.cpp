// Sending documents: one to a file, several into a folder, as attachments of
// a new mail. The files that arrive are compared byte for byte, the protocol
// is read by sqlite3 as a second program.
#include "mainwindowtest.h"
#include "foundation/base/config.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QFileDialog>
#include <QProcess>

namespace {

class SendTo : public MainWindowTest
{
protected:
    QString protocol(int id)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"),
                                            QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1 AND (PROTOCOL LIKE 'Datei%' "
                                                           "OR PROTOCOL LIKE 'Als Datei%') ORDER BY rowid").arg(id)});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString docFile(int id, const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("akten/") + name);
        QDir().mkpath(ExtractFilePath(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + path + QStringLiteral("', APPLNAME = '")
                                 + fileType() + QStringLiteral("', DOCTYPE = 'D' WHERE DOCID = ") + QString::number(id));
        return path;
    }
    // A document type of files ("D").
    QString fileType()
    {
        TTable &types = dm().ApplTable;
        for (types.First(); !types.Eof(); types.Next())
            if (types.FieldByName(QStringLiteral("DOCTYPE"))->AsString().startsWith(u'D'))
                return types.FieldByName(QStringLiteral("APPLNAME"))->AsString();
        ADD_FAILURE() << "no document type of files";
        return QString();
    }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }
    // The next file dialog chooses path.
    void choose(const QString &path)
    {
        m_dialogs->answerWith([path](const DialogRequest &r) {
            auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
            if (!dialog)
                return int(mrCancel);
            dialog->selectFile(path);
            return int(mrOk);
        });
    }
    // A script in the test's bin folder, first on the PATH.
    void tool(const QString &name, const QByteArray &body)
    {
        QFile script(m_dir.filePath(QStringLiteral("bin/") + name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

} // namespace

TEST_F(SendTo, OneDocumentGoesToTheChosenFileButNeverOntoItself)
{
    start();
    AdminCfg.Protocol = true;
    const QByteArray bytes("Angebot\r\n\x00\xff Ende", 16);
    const QString source = docFile(2, QStringLiteral("angebot.txt"), bytes);
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    window().Documents().UpdateCurrentDocInfo();
    const QString target = m_dir.filePath(QStringLiteral("ziel/kopie.txt"));
    QDir().mkpath(ExtractFilePath(target));
    choose(target);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocSendTo")));
    EXPECT_EQ(contents(target), bytes);
    EXPECT_EQ(protocol(2), QStringLiteral("Datei nach ") + target + QStringLiteral(" kopiert"));

    // The source itself as target: said, and nothing written.
    const qsizetype asked = m_dialogs->requests().size();
    choose(source);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocSendTo")));
    ASSERT_EQ(m_dialogs->requests().size(), asked + 2);
    EXPECT_EQ(m_dialogs->requests().at(asked + 1).text, QStringLiteral("Quell- und Zieldatei sind gleich."));
    EXPECT_EQ(contents(source), bytes);
    EXPECT_EQ(protocol(2), QStringLiteral("Datei nach ") + target + QStringLiteral(" kopiert"));

    // A missing file is refused before the dialog.
    QFile::remove(source);
    const qsizetype before = m_dialogs->requests().size();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocSendTo")));
    ASSERT_EQ(m_dialogs->requests().size(), before + 1);
    EXPECT_EQ(m_dialogs->requests().at(before).text, QStringLiteral("Datei \"") + source + QStringLiteral("\" nicht vorhanden"));
}

TEST_F(SendTo, SelectedDocumentsGoIntoAFolderAndOnlyArrivedFilesAreWrittenDown)
{
    start();
    AdminCfg.Protocol = true;
    const QString a = docFile(2, QStringLiteral("a b.txt"), "erste"), c = docFile(3, QStringLiteral("c.txt"), "zweite");
    const QString missing = docFile(4, QStringLiteral("weg.txt"), "x");
    QFile::remove(missing);
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    window().Documents().UpdateCurrentDocInfo();   // the type allows sending
    selectDocs({2, 3, 4});
    window().Documents().UpdateCurrentDocInfo();
    const QString folder = m_dir.filePath(QStringLiteral("ausgang/neu"));
    choose(folder);
    QDir().mkpath(folder);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocSendTo")));
    EXPECT_EQ(contents(folder + QStringLiteral("/a b.txt")), QByteArray("erste"));
    EXPECT_EQ(contents(folder + QStringLiteral("/c.txt")), QByteArray("zweite"));
    // (The protocol keeps its lines without double quotes.)
    const QString line = QStringLiteral("Datei nach ") + folder + QStringLiteral("/ kopiert");
    EXPECT_EQ(protocol(2), line);
    EXPECT_EQ(protocol(3), line);
    EXPECT_EQ(protocol(4), QString());
    // The missing file is reported.
    EXPECT_TRUE(m_dialogs->texts().join(u'|').contains(QStringLiteral("Datei \"") + missing + QStringLiteral("\" nicht vorhanden")));

    // A full disk: what did not arrive is not written down.
    TSmallDisk disk(256);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    docFile(5, QStringLiteral("gross.bin"), QByteArray(400 * 1024, 'g'));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2, 5});
    window().Documents().UpdateCurrentDocInfo();
    m_dialogs->setFallback(mrOk);
    choose(disk.path());
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocSendTo")));
    EXPECT_EQ(contents(disk.path() + QStringLiteral("/a b.txt")), QByteArray("erste"));
    EXPECT_FALSE(QFile::exists(disk.path() + QStringLiteral("/gross.bin")) && contents(disk.path() + QStringLiteral("/gross.bin")).size() == 400 * 1024);
    EXPECT_EQ(protocol(5), QString());
    EXPECT_EQ(protocol(2), line + QStringLiteral("\nDatei nach ") + disk.path() + QStringLiteral("/ kopiert"));
}

TEST_F(SendTo, TheMailProgramGetsTheExistingFilesAndOnlyTheirDocumentsAreWrittenDown)
{
    start();
    AdminCfg.Protocol = true;
    tool(QStringLiteral("xdg-email"), "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(m_dir.filePath(QStringLiteral("mail.txt"))) + "\"\n");
    AdminCfg.MailClient = QStringLiteral("Outlook.Application");
    const QString a = docFile(2, QStringLiteral("a b.txt"), "erste");
    const QString missing = docFile(3, QStringLiteral("weg.txt"), "x");
    QFile::remove(missing);
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    window().Documents().UpdateCurrentDocInfo();   // the type allows sending
    selectDocs({2, 3});
    window().Documents().UpdateCurrentDocInfo();
    struct Case { int answer; bool sent; };
    for (const Case c : {Case{mrNo, false}, Case{mrYes, true}}) {
        QFile::remove(m_dir.filePath(QStringLiteral("mail.txt")));
        const qsizetype asked = m_dialogs->requests().size();
        m_dialogs->answer(c.answer);
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocSendToEMail")));
        ASSERT_GT(m_dialogs->requests().size(), asked);
        EXPECT_TRUE(m_dialogs->requests().at(asked).text.startsWith(QStringLiteral("Meldungen:\rDatei nicht gefunden: ") + missing));
        for (int i = 0; i < 100 && c.sent && !QFile::exists(m_dir.filePath(QStringLiteral("mail.txt"))); ++i)
            QThread::msleep(50);
        QThread::msleep(100);
        const QString mail = QString::fromUtf8(contents(m_dir.filePath(QStringLiteral("mail.txt"))));
        if (!c.sent) {
            EXPECT_EQ(mail, QStringLiteral("<fehlt>"));
            EXPECT_EQ(protocol(2), QString());
            continue;
        }
        EXPECT_TRUE(mail.contains(QStringLiteral("--attach\n") + a + QLatin1Char('\n'))) << mail.toStdString();
        EXPECT_FALSE(mail.contains(missing));
        EXPECT_TRUE(mail.contains(QStringLiteral("--subject\nDokumente\n")));
        EXPECT_TRUE(mail.contains(QStringLiteral("Sehr geehrte Damen und Herren,\r\nmit dieser Mail erhalten Sie folgende Dokumente:\r\n -Projekt ")));
        EXPECT_EQ(protocol(2), QStringLiteral("Datei per EMail gesendet"));
        EXPECT_EQ(protocol(3), QString());
    }
}
