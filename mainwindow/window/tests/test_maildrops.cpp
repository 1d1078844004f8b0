// Mails dropped on the window: ".eml" files and message/rfc822 data become
// mail documents in the configured save format, ".msg" files and Outlook data
// are read by the message reader and kept byte for byte, and what cannot be
// read is told without a document. Every drop is a real drag event.
#include "mainwindowtest.h"
#include "capture/dialogs/mail/maildrop.h"
#include "capture/dialogs/mail/mailview.h"
#include "capture/dialogs/mail/outlookmail.h"
#include "dbgrid/dbgrid.h"
#include "documents/handling/docexec.h"
#include "foundation/base/config.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/clipboardfiles.h"
#include "platform/db/tests/smalldisk.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace {

class MailDrops : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        saved = AdminCfg;
    }
    void TearDown() override
    {
        AdminCfg = saved;
        MainWindowTest::TearDown();
    }
    void startForMails(int saveFormat)
    {
        start();
        AdminCfg.ShowPropDlg = false;
        AdminCfg.SaveFormat = quint8(saveFormat);
        AdminCfg.FieldSubject = QStringLiteral("NAME");
        AdminCfg.FieldFrom = QStringLiteral("CATEGORY");
        AdminCfg.FieldTo = QStringLiteral("NOTE");
        AdminCfg.DefaultFilePath = m_dir.filePath(QStringLiteral("ablage/"));
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT"));
        lastBefore = r.next() ? r.value(0).toInt() : 0;
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("drop/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void drop(QMimeData &data)
    {
        QWidget *on = window().DokDBGrid();
        const QPoint at(on->width() / 2, on->height() - 20);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &dropped);
    }
    void dropFiles(const QStringList &files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        drop(data);
    }
    struct TStored
    {
        int id;
        QString name, from, to, created, fileName;
    };
    QList<TStored> mailDocuments()
    {
        QList<TStored> rows;
        TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral(
            "SELECT DOCID, NAME, CATEGORY, NOTE, CREATEDATE, FILENAME FROM DOCUMENT WHERE DOCID > :D ORDER BY DOCID"),
            {{QStringLiteral("D"), lastBefore}});
        while (r.next())
            rows << TStored{r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                            r.value(4).toString(), r.value(5).toString()};
        return rows;
    }
    QString fileOf(const TStored &doc)
    {
        EXPECT_TRUE(dm().LocateDocId(doc.id));
        return dm().GetDocFileName();
    }
    TAdminCfgRec saved;
    int lastBefore = 0;
};

const QByteArray plainMail = "From: =?utf-8?Q?J=C3=BCrgen?= <j@example.org>\r\n"
                             "To: Erika <a@b.de>\r\n"
                             "Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_M=FCnchen?=\r\n"
                             "Date: Mon, 03 Dec 2001 10:15:00 +0100\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n"
                             "\r\n"
                             "Gr=C3=BC=C3=9Fe und =D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82\r\n";

const QByteArray htmlMail = "From: Erika <e@example.org>\n"
                            "To: <a@b.de>\n"
                            "Subject: =?utf-8?B?0J/RgNC40LLQtdGC?= &\n"
                            " <Gruss>\n"
                            "Date: Tue, 4 Dec 2001 08:00:00 -0500\n"
                            "MIME-Version: 1.0\n"
                            "Content-Type: multipart/alternative; boundary=\"x\"\n"
                            "\n"
                            "--x\n"
                            "Content-Type: text/plain; charset=iso-8859-1\n"
                            "\n"
                            "Gr\xfc\xdf" "e\n"
                            "--x\n"
                            "Content-Type: text/html; charset=iso-8859-5\n"
                            "Content-Transfer-Encoding: base64\n"
                            "\n"
                            "PHA+v+DY0tXiPC9wPg==\n"
                            "--x--\n";

} // namespace

TEST_F(MailDrops, DroppedEmlFilesAreStoredByteForByteWithTheirHeaderValues)
{
    startForMails(1);
    const QByteArray third = "Subject:ohne Leerzeichen\nFrom: x@example.org\nDate: kein Datum\n\nText \xe4\n";
    const QStringList files = {writeFile(QStringLiteral("a.eml"), plainMail), writeFile(QStringLiteral("b.EML"), htmlMail),
                               writeFile(QStringLiteral("c.eml"), third)};
    const TDateTime before = Now();
    dropFiles(files);
    const QList<TStored> docs = mailDocuments();
    ASSERT_EQ(docs.size(), 3);
    const QByteArray originals[] = {plainMail, htmlMail, third};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(docs[i].fileName.endsWith(QLatin1String(".eml"))) << docs[i].fileName.toStdString();
        EXPECT_EQ(ReadBinaryFile(fileOf(docs[i])), originals[i]) << i;
    }
    EXPECT_EQ(docs[0].name, QString::fromUtf8("Grüße aus München"));
    EXPECT_EQ(docs[0].from, QString::fromUtf8("Jürgen <j@example.org>"));
    EXPECT_EQ(docs[0].to, QStringLiteral("Erika <a@b.de>"));
    EXPECT_EQ(docs[1].name, QString::fromUtf8("Привет & <Gruss>"));
    EXPECT_EQ(docs[2].name, QStringLiteral("ohne Leerzeichen"));
    // The mail's date in this computer's time; an unreadable one gives now.
    EXPECT_EQ(QDateTime::fromString(docs[0].created, Qt::ISODate).toUTC(), QDateTime(QDate(2001, 12, 3), QTime(9, 15), Qt::UTC))
        << docs[0].created.toStdString();
    EXPECT_GE(QDateTime::fromString(docs[2].created, Qt::ISODate), DateTimeToQt(before).addSecs(-1)) << docs[2].created.toStdString();
}

TEST_F(MailDrops, PastedEmlFilesAreReadAsMailsAsADropReadsThem)
{
    startForMails(1);
    const QString mail = writeFile(QStringLiteral("kopiert.eml"), plainMail);
    const QString other = writeFile(QStringLiteral("notiz.txt"), "Notiz");
    ASSERT_TRUE(shell::putFilesOnClipboard(QStringList{mail, other}));
    window().show();
    window().DokDBGrid()->setFocus();
    m_dialogs->answer(mrOk);   // "2 Dateien aus der Zwischenablage übernehmen."
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActEditPaste")));
    const QList<TStored> docs = mailDocuments();
    ASSERT_EQ(docs.size(), 2) << m_dialogs->texts().join(u'|').toStdString();
    // The mail with its header's values and its bytes, the other file as a file.
    EXPECT_EQ(docs[0].name, QString::fromUtf8("Grüße aus München"));
    EXPECT_EQ(docs[0].from, QString::fromUtf8("Jürgen <j@example.org>"));
    EXPECT_EQ(ReadBinaryFile(fileOf(docs[0])), plainMail);
    EXPECT_EQ(docs[1].name, QStringLiteral("notiz"));
}

TEST_F(MailDrops, Rfc822DataInSaveFormatTwoIsDecodedTextOrHtmlWithAnEscapedHeader)
{
    startForMails(2);
    for (const QByteArray &mail : {plainMail, htmlMail}) {
        QMimeData data;
        data.setData(QStringLiteral("message/rfc822"), mail);
        drop(data);
    }
    const QList<TStored> docs = mailDocuments();
    ASSERT_EQ(docs.size(), 2);
    ASSERT_TRUE(docs[0].fileName.endsWith(QLatin1String(".txt"))) << docs[0].fileName.toStdString();
    ASSERT_TRUE(docs[1].fileName.endsWith(QLatin1String(".htm"))) << docs[1].fileName.toStdString();

    const QString text = QString::fromUtf8(ReadBinaryFile(fileOf(docs[0])));
    EXPECT_TRUE(text.contains(QString::fromUtf8(" . . .\r\n\r\nGrüße und Привет\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("From: =?utf-8?Q?J=C3=BCrgen?= <j@example.org>\r\n")));

    const QByteArray html = ReadBinaryFile(fileOf(docs[1]));
    EXPECT_TRUE(html.startsWith("\xEF\xBB\xBF<p><nobr><font face=\"Courier New\">\r\n"));
    EXPECT_TRUE(html.contains("To: &lt;a@b.de&gt;<br>")) << html.constData();
    EXPECT_TRUE(html.endsWith(QString::fromUtf8("<p>Привет</p>\r\n").toUtf8())) << html.constData();

    // What the viewer reads back of both.
    const struct
    {
        int doc;
        bool html;
        const char *from, *to, *subject, *date;
    } shown[] = {
        {0, false, "Jürgen <j@example.org>", "Erika <a@b.de>", "Grüße aus München", "Mon, 03 Dec 2001 10:15:00 +0100"},
        {1, true, "Erika <e@example.org>", "<a@b.de>", "Привет & <Gruss>", "Tue, 4 Dec 2001 08:00:00 -0500"},
    };
    for (const auto &s : shown) {
        const TMailHeaderValues v = ReadMailHeaderValues(DecodeText(ReadBinaryFile(fileOf(docs[s.doc]))), s.html);
        EXPECT_EQ(v.From, QString::fromUtf8(s.from));
        EXPECT_EQ(v.To, QString::fromUtf8(s.to));
        EXPECT_EQ(v.Subject, QString::fromUtf8(s.subject));
        EXPECT_EQ(v.Date, QString::fromUtf8(s.date));
    }

    // Opened, the viewer shows them.
    bool viewed = false;
    m_dialogs->answerWith([&viewed](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormEMail *>(r.dialog);
        if (!form)
            return int(mrCancel);
        form->FormShow();
        EXPECT_EQ(form->LabelSubjectVal->text(), QString::fromUtf8("Привет & <Gruss>"));
        EXPECT_EQ(form->LabelToVal->text(), QStringLiteral("<a@b.de>"));
        EXPECT_EQ(form->ViewKind, u'h');
        viewed = true;
        return int(mrCancel);
    });
    EXPECT_TRUE(ExecuteDocument(dm(), docs[1].id, QStringLiteral("open")));
    EXPECT_TRUE(viewed);
}

TEST_F(MailDrops, OutlookMessagesAreReadAndKeptAndUnreadableMailsAreTold)
{
    startForMails(1);
    const QString msg = m_dir.filePath(QStringLiteral("drop/anlage.msg"));
    QDir().mkpath(QFileInfo(msg).absolutePath());
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/capture/fuzz/make_msg_seeds.py"), QStringLiteral("mail"), msg});
    ASSERT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0) << make.readAllStandardError().constData();

    const qsizetype asked = m_dialogs->requests().size();
    const QString notMessage = writeFile(QStringLiteral("kaputt.msg"), "kein Compound-File");
    const QString vanished = m_dir.filePath(QStringLiteral("drop/weg.eml"));
    const QString noHeader = writeFile(QStringLiteral("leer.eml"), "\r\n\r\nnur Text");
    dropFiles({notMessage, msg, vanished, noHeader});
    QMimeData outlook;
    outlook.setData(QStringLiteral("application/vnd.ms-outlook"), "auch kein Compound-File");
    drop(outlook);

    const QList<TStored> docs = mailDocuments();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(docs[0].name, QString::fromUtf8("Привет из Москвы"));
    EXPECT_EQ(docs[0].from, QString::fromUtf8("Jürgen Absender"));
    EXPECT_EQ(docs[0].to, QStringLiteral("Erika Mustermann"));
    EXPECT_EQ(QDateTime::fromString(docs[0].created, Qt::ISODate).toUTC(), QDateTime(QDate(2001, 12, 3), QTime(9, 15), Qt::UTC));
    const QString stored = fileOf(docs[0]);
    EXPECT_TRUE(stored.endsWith(QLatin1String(".msg")));
    EXPECT_EQ(ReadBinaryFile(stored), ReadBinaryFile(msg));
    // Read back by an independent reader.
    QProcess read;
    read.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                               "print(o.openstream('__substg1.0_0037001E').read().rstrip(b'\\0').decode('cp1251'))"),
                stored});
    ASSERT_TRUE(read.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()).trimmed(), QString::fromUtf8("Привет из Москвы"))
        << read.readAllStandardError().constData();

    // Four mails in no readable form, each told.
    const QStringList told = m_dialogs->texts().mid(asked);
    EXPECT_EQ(told.size(), 4) << told.join(u'\n').toStdString();
    for (const QString &t : told)
        EXPECT_TRUE(t.contains(MailNotReadableText())) << t.toStdString();
}

TEST_F(MailDrops, AMailTooBigForAFullDiskLeavesNeitherADocumentNorAFile)
{
    TSmallDisk disk(4096);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    startForMails(1);
    AdminCfg.DefaultFilePath = disk.path() + u'/';
    QByteArray big = plainMail;
    big.reserve(20 * 1024 * 1024 + 4096);
    while (big.size() < 20 * 1024 * 1024)
        big += "Eine lange Zeile der grossen Mail, die nicht auf die Platte passt. 0123456789\r\n";
    const QString small = writeFile(QStringLiteral("klein.eml"), plainMail);
    const QString large = writeFile(QStringLiteral("gross.eml"), big);
    const qsizetype asked = m_dialogs->requests().size();
    dropFiles({large});
    EXPECT_TRUE(mailDocuments().isEmpty());
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString();
    EXPECT_TRUE(m_dialogs->texts().mid(asked).join(u'|').contains(QStringLiteral("Die Mail konnte nicht gespeichert werden")))
        << m_dialogs->texts().mid(asked).join(u'|').toStdString();
    // The disk still takes a mail that fits.
    dropFiles({small});
    const QList<TStored> docs = mailDocuments();
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(ReadBinaryFile(fileOf(docs[0])), plainMail);
}

TEST_F(MailDrops, AMailDocumentLeftInOutlookIsOpenedFromItsMessageFileWhenThereIsOne)
{
    startForMails(1);
    const QString msg = m_dir.filePath(QStringLiteral("drop/gesendet.msg"));
    QDir().mkpath(QFileInfo(msg).absolutePath());
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/capture/fuzz/make_msg_seeds.py"), QStringLiteral("mail"), msg});
    ASSERT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0);
    dropFiles({msg});
    QList<TStored> docs = mailDocuments();
    ASSERT_EQ(docs.size(), 1);
    const QString stored = fileOf(docs[0]);
    const QString missing = m_dir.filePath(QStringLiteral("drop/nie-gesendet.msg"));
    // As a mail written in Outlook leaves it: the file name behind the prefix.
    const auto leaveInOutlook = [this](int id, const QString &file) {
        ASSERT_TRUE(dm().LocateDocId(id));
        dm().DokSQL.Edit();
        dm().DokSQL.FieldByName(QStringLiteral("FILENAME"))->setAsString(QStringLiteral("Outlook.Application:") + file);
        dm().DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("noch ohne Betreff"));
        dm().DokSQL.Post();
    };
    leaveInOutlook(docs[0].id, stored);
    const qsizetype asked = m_dialogs->requests().size();
    EXPECT_TRUE(ExecuteDocument(dm(), docs[0].id, QStringLiteral("open")));
    docs = mailDocuments();
    EXPECT_EQ(docs[0].fileName, stored);
    EXPECT_EQ(docs[0].name, QString::fromUtf8("Привет из Москвы"));
    // Then the file is opened (this desktop has no program for ".msg" files).
    QStringList told = m_dialogs->texts().mid(asked);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(stored)) << told[0].toStdString();

    leaveInOutlook(docs[0].id, missing);
    EXPECT_TRUE(ExecuteDocument(dm(), docs[0].id, QStringLiteral("open")));
    told = m_dialogs->texts().mid(asked + 1);
    EXPECT_EQ(told, QStringList{QStringLiteral("Die Mail wurde in Outlook nicht gefunden.")});
    EXPECT_EQ(mailDocuments().value(0).fileName, QStringLiteral("Outlook.Application:") + missing);
}

TEST_F(MailDrops, ANewMailDocumentForOutlookIsToldThatOutlookIsMissingAndIsNotMarkedAsKeptThere)
{
    startForMails(1);
    if (!dm().FindMailDocumentType()) {
        ASSERT_TRUE(dm().CreateMailDocumentType(QStringLiteral("EMail")));
    }
    const QString type = dm().ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString();
    const struct
    {
        const char *client;
        bool result;
        const char *told;
    } cases[] = {{"MAPI", true, nullptr}, {"Outlook.Application", false, "Outlook (Outlook.Application) steht hier nicht zur Verfügung."}};
    for (const auto &c : cases) {
        AdminCfg.MailClient = QString::fromLatin1(c.client);
        dm().DokSQL.Append();
        dm().DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Neue Mail"));
        dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->setAsString(type);
        dm().DokSQL.FieldByName(QStringLiteral("FILENAME"))->setAsString(QStringLiteral("[automatisch].msg"));
        const qsizetype asked = m_dialogs->requests().size();
        EXPECT_EQ(CreateMailDocument(dm()), c.result) << c.client;
        const QStringList told = m_dialogs->texts().mid(asked);
        EXPECT_EQ(told, c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList()) << c.client;
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
        const QString fileName = mailDocuments().constLast().fileName;
        EXPECT_FALSE(fileName.startsWith(QStringLiteral("Outlook.Application:"))) << fileName.toStdString();
        EXPECT_TRUE(fileName.endsWith(QStringLiteral(".msg"))) << fileName.toStdString();
        EXPECT_FALSE(fileName.contains(QStringLiteral("[automatisch]"))) << fileName.toStdString();
    }
}
