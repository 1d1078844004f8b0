// Archiving versions of a document through the versions dialog: the file
// copy and its name, documents without a file, a second program archiving the
// same document meanwhile, and deleting a version.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "documents/dialogs/forms/docversdlg.h"
#include "foundation/base/config.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <sys/stat.h>

class DocVersions : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
    }
    QString sql(const QString &table, const QString &query)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"), query});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString folder() const { return m_dir.filePath(QStringLiteral("akten/")); }
    QString makeDocFile(int id, const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(folder());
        QFile f(folder() + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // A document type of files, as the versions dialog asks the type.
        TSqlResult type = dm().DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'D'"));
        EXPECT_TRUE(type.next());
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + folder() + name
                                 + QStringLiteral("', DOCTYPE = 'D', APPLNAME = '") + type.value(0).toString().trimmed()
                                 + QStringLiteral("' WHERE DOCID = ") + QString::number(id));
        return folder() + name;
    }
    // ActDocVersNew; before (when given) runs in the shown dialog before its OK.
    bool archive(int id, const std::function<void(TFormDocVers &)> &before = {})
    {
        window().ExecuteAction(QStringLiteral("ActSearchAll"));
        selectDocs({id});
        bool shown = false;
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *dlg = dynamic_cast<TFormDocVers *>(r.dialog);
            if (!dlg)
                return int(mrCancel);
            shown = true;
            if (before)
                before(*dlg);
            dlg->BtnOk->click();
            return dlg->result();
        });
        EXPECT_TRUE(window().ExecuteAction(QStringLiteral("ActDocVersNew")));
        return shown;
    }
    QString read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The copy's name follows the pattern, skips a name that is taken, and the
// copy is write-protected; the protocol names each file.
TEST_F(DocVersions, EachVersionGetsAFileOfItsOwn)
{
    start();
    AdminCfg.Protocol = true;
    makeDocFile(2, QStringLiteral("Brief.txt"), "Stand 1");
    bool readOnlyOffered = false;
    QString shownName;
    ASSERT_TRUE(archive(2, [&](TFormDocVers &dlg) {
        readOnlyOffered = dlg.CBFileReadOnly->isEnabled() && dlg.CBFileReadOnly->isChecked();
        shownName = dlg.DBEditFileName->text();
    }));
    EXPECT_TRUE(readOnlyOffered);
    EXPECT_EQ(shownName, QStringLiteral("[automatisch]"));
    // Version 2's name is taken by a file that is no version.
    QFile taken(folder() + QStringLiteral("Brief_Vers2.txt"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("fremd");
    taken.close();
    QFile::setPermissions(folder() + QStringLiteral("Brief.txt"), QFile::ReadOwner | QFile::WriteOwner);
    QFile doc(folder() + QStringLiteral("Brief.txt"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("Stand 2");
    doc.close();
    ASSERT_TRUE(archive(2));
    EXPECT_EQ(sql(QStringLiteral("DOCVERS"), QStringLiteral("SELECT DOCVERS, FILENAME FROM DOCVERS WHERE DOCID = 2 ORDER BY DOCVERS")),
              QStringLiteral("1|") + folder() + QStringLiteral("Brief_Vers1.txt\n2|") + folder() + QStringLiteral("Brief_Vers21.txt"));
    EXPECT_EQ(read(folder() + QStringLiteral("Brief_Vers1.txt")), QStringLiteral("Stand 1"));
    EXPECT_EQ(read(folder() + QStringLiteral("Brief_Vers21.txt")), QStringLiteral("Stand 2"));
    EXPECT_EQ(read(folder() + QStringLiteral("Brief_Vers2.txt")), QStringLiteral("fremd"));
    EXPECT_FALSE(QFile::permissions(folder() + QStringLiteral("Brief_Vers1.txt")) & QFile::WriteOwner);
    EXPECT_EQ(sql(QStringLiteral("DOCPRTCL"), QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE PROTOCOL LIKE 'Dokumentversion%' ORDER BY rowid")),
              QStringLiteral("Dokumentversion 1 archiviert, Datei: ") + folder() + QStringLiteral("Brief_Vers1.txt\n")
                  + QStringLiteral("Dokumentversion 2 archiviert, Datei: ") + folder() + QStringLiteral("Brief_Vers21.txt"));
}

// Another program archives the same document while the dialog is open: its
// number and its file stay, this one gets the next number and a file of its own.
TEST_F(DocVersions, AVersionArchivedMeanwhileKeepsItsNumberAndFile)
{
    start();
    AdminCfg.Protocol = true;
    makeDocFile(2, QStringLiteral("Plan.txt"), "hier");
    const QString other = folder() + QStringLiteral("Plan_Vers1.txt");
    ASSERT_TRUE(archive(2, [&](TFormDocVers &) {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dort");
        f.close();
        EXPECT_EQ(sql(QStringLiteral("DOCVERS"), QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME) VALUES (2, 1, 'dort', '")
                                                     + other + QStringLiteral("'); SELECT 'ok';")),
                  QStringLiteral("ok"));
    }));
    EXPECT_EQ(sql(QStringLiteral("DOCVERS"), QStringLiteral("SELECT DOCVERS, FILENAME FROM DOCVERS WHERE DOCID = 2 ORDER BY DOCVERS")),
              QStringLiteral("1|") + other + QStringLiteral("\n2|") + folder() + QStringLiteral("Plan_Vers2.txt"));
    EXPECT_EQ(read(other), QStringLiteral("dort"));
    EXPECT_EQ(read(folder() + QStringLiteral("Plan_Vers2.txt")), QStringLiteral("hier"));
}

// No file: a file document is refused with its message and no dialog; an
// internet address is archived as the address, with nothing copied.
TEST_F(DocVersions, DocumentsWithoutAFile)
{
    start();
    AdminCfg.Protocol = true;
    const QString gone = makeDocFile(2, QStringLiteral("weg.txt"), "x");
    QFile::remove(gone);
    const int asked = int(m_dialogs->requests().size());
    EXPECT_FALSE(archive(2));
    ASSERT_GT(m_dialogs->requests().size(), asked);
    const QString refusal = m_dialogs->requests().at(asked).text;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Dokument 2: Die zugeordnete Datei \"") + gone
                                   + QStringLiteral("\" ist nicht vorhanden. Es kann keine Version archiviert werden.")))
        << refusal.toStdString();
    EXPECT_EQ(sql(QStringLiteral("DOCVERS"), QStringLiteral("SELECT COUNT(*) FROM DOCVERS WHERE DOCID = 2")), QStringLiteral("0"));

    const QString address = QStringLiteral("https://www.quarvo.example/preise");
    TSqlResult web = dm().DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'W'"));
    ASSERT_TRUE(web.next());
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + address + QStringLiteral("', DOCTYPE = 'W', APPLNAME = '")
                             + web.value(0).toString().trimmed() + QStringLiteral("' WHERE DOCID = 3"));
    const QStringList before = QDir(folder()).entryList(QDir::Files);
    ASSERT_TRUE(archive(3));
    EXPECT_EQ(sql(QStringLiteral("DOCVERS"), QStringLiteral("SELECT DOCVERS, FILENAME FROM DOCVERS WHERE DOCID = 3")),
              QStringLiteral("1|") + address);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), before);
}

// Deleting a version with its file: the row goes, the file into the trash.
TEST_F(DocVersions, DeletingAVersionWithItsFile)
{
    start();
    AdminCfg.Protocol = true;
    makeDocFile(2, QStringLiteral("Akte.txt"), "x");
    ASSERT_TRUE(archive(2, [](TFormDocVers &dlg) { dlg.CBFileReadOnly->setChecked(false); }));
    const QString version = folder() + QStringLiteral("Akte_Vers1.txt");
    ASSERT_TRUE(FileExists(version));
    dm().OpenDocVersions(2);
    m_dialogs->answerWith([](const DialogRequest &r) {
        auto *dlg = dynamic_cast<TFormDeleteFileDlg *>(r.dialog);
        if (!dlg)
            return int(mrCancel);
        EXPECT_EQ(dlg->LabelMessage->text(), QStringLiteral("Soll die markierte Dokumentversion 'Version 1' aus der Datenbank entfernt werden?"));
        dlg->CBDelFiles->setChecked(true);
        dlg->CBDelConfirm->setChecked(false);
        dlg->BtnYes->click();
        return dlg->result();
    });
    window().Records().UpdateDocVersActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocVersDelete")));
    EXPECT_EQ(sql(QStringLiteral("DOCVERS"), QStringLiteral("SELECT COUNT(*) FROM DOCVERS WHERE DOCID = 2")), QStringLiteral("0"));
    EXPECT_FALSE(FileExists(version));
}

// A document whose file name holds quotation marks: opening and mailing take
// the name the data module gives, a version copies that file, and deleting
// with the file moves it, never the file of the same name without them.
TEST_F(DocVersions, ADocumentWithQuotationMarksInItsFileNameTakesItsOwnFile)
{
    start();
    const QString quoted = makeDocFile(2, QStringLiteral("Angebot \"Meier\".txt"), "Angebot mit Anführungszeichen");
    const QString plain = makeDocFile(3, QStringLiteral("Angebot Meier.txt"), "ein anderes Angebot");
    window().ExecuteAction(QStringLiteral("ActSearchAll"));

    // Opening, mailing and the preview take the name the data module gives.
    selectDocs({2});
    EXPECT_EQ(dm().GetDocFileName(), quoted);

    // A version is a copy of the document's own file.
    ASSERT_TRUE(archive(2));
    EXPECT_EQ(read(sql(QStringLiteral("DOCVERS"), QStringLiteral("SELECT FILENAME FROM DOCVERS WHERE DOCID = 2"))),
              QStringLiteral("Angebot mit Anführungszeichen"));

    // Deleting with its file moves that file into the trash, no other.
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    bool offered = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dlg = dynamic_cast<TFormDeleteFileDlg *>(r.dialog);
        if (!dlg)
            return int(mrOk);
        offered = dlg->CBDelFiles->isEnabled();
        dlg->CBDelFiles->setChecked(true);
        dlg->CBDelConfirm->setChecked(false);
        dlg->BtnYes->click();
        return dlg->result();
    });
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocDelete")));
    EXPECT_TRUE(offered);
    EXPECT_FALSE(FileExists(quoted));
    EXPECT_EQ(read(plain), QStringLiteral("ein anderes Angebot"));
    QStringList trashed;
    QDirIterator it(m_dir.filePath(QStringLiteral("data/Trash/files")), QDir::Files);
    while (it.hasNext())
        trashed << QFileInfo(it.next()).fileName();
    EXPECT_TRUE(trashed.contains(QStringLiteral("Angebot \"Meier\".txt"))) << trashed.join(u'|').toStdString();
}

// A FIFO or a link to a device in the document file's place: archiving is
// refused at once with its message, no version row and no file (a FIFO
// blocked the copy inside the version's transaction, the zero device gave an
// empty version reported as archived).
TEST_F(DocVersions, AFifoOrADeviceIsNoVersion)
{
    start();
    const struct { const char *name; const char *kind; } cases[] = {
        {"Rohr.txt", "Named Pipe (FIFO)"},
        {"Null.txt", "Gerätedatei"},
    };
    for (const auto &c : cases) {
        const QString file = makeDocFile(2, QString::fromUtf8(c.name), "x");
        QFile::remove(file);
        if (QByteArray(c.kind) == "Gerätedatei")
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file));
        else
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        const QStringList before = QDir(folder()).entryList(QDir::Files | QDir::System);
        const int asked = int(m_dialogs->requests().size());
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(archive(2)) << c.name;
        EXPECT_LT(took.elapsed(), 5000) << c.name;
        ASSERT_GT(m_dialogs->requests().size(), asked) << c.name;
        const QString refusal = m_dialogs->requests().at(asked).text;
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Dokument 2: \"") + file + QStringLiteral("\" ist keine gewöhnliche Datei (")
                                       + QString::fromUtf8(c.kind) + QStringLiteral("). Es kann keine Version archiviert werden.")))
            << refusal.toStdString();
        EXPECT_EQ(sql(QStringLiteral("DOCVERS"), QStringLiteral("SELECT COUNT(*) FROM DOCVERS WHERE DOCID = 2")), QStringLiteral("0"));
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::System), before) << c.name;
    }
}
