// The conversion of an older document database on table files: the older
// layouts built here (auto-increment key with BOOLEAN, DATE and TIME columns,
// DocImage and the protocol memo; the current key with DocImage), the rows,
// protocol lines, description and layout files afterwards, a cancel that
// changes nothing, and a program killed at the commit or while the files are
// put in place.
#include "dbfieldsfixture.h"
#include "foundation/dialogs/admin/convertdoc.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/convertfiles.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/infoform.h"
#include "mainwindow/common/warten.h"
#include "platform/runtime/inifile.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"
#include "tests/qstringprinter.h"
#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Values in failure messages as their text.
inline void PrintTo(const QVariant &v, std::ostream *os) { *os << '"' << v.toString().toStdString() << '"'; }

namespace {

const char *const ConvertChildFolder = "QV_CONVERT_CHILD_FOLDER";

// A data module on a document folder and an application folder of its own.
struct TConvertSetup
{
    explicit TConvertSetup(const QString &root) : root(root)
    {
        QDir().mkpath(root + "/doc");
        QDir().mkpath(root + "/appl");
        QDir().mkpath(root + "/common");
        CurrCfg = TCurrConfigRec();
        CurrCfg.DocDbPath = root + "/doc/";
        CurrCfg.DocDbFile = root + "/doc/DOCUMENT.DB";
        CurrCfg.CommonFilesPath = root + "/common/";
        dm = std::make_unique<TDModul>(&session);
        SetParadoxParams(dm->DatabaseDoc, root + "/doc/");
        SetParadoxParams(dm->DatabaseAppl, root + "/appl/");
    }
    ~TConvertSetup()
    {
        dm->DokSQL.Close();
        dm->CloseApplDB();
        dm.reset();
        CurrCfg = TCurrConfigRec();
    }
    void openAll()
    {
        dm->OpenApplDB();
        dm->DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT"};
        dm->DatabaseDoc.Open();
    }
    QString root;
    TSession session;
    std::unique_ptr<TDModul> dm;
};

// The older layout: an auto-increment key, BOOLEAN, DATE and TIME columns,
// the picture and the protocol memo; and the application database.
void buildOlderDatabases(const QString &root, bool currentKey)
{
    TConvertSetup setup(root);
    TDatabase &appl = setup.dm->DatabaseAppl;
    appl.Open();
    ASSERT_TRUE(CreateApplicationTables(appl, root + "/appl/"));
    appl.execute("INSERT INTO APPL (APPLNAME, DOCTYPE) VALUES ('Brief', 'D')");
    TDatabase &doc = setup.dm->DatabaseDoc;
    doc.Open();
    // The current key layout already has its type column.
    doc.execute(QString("CREATE TABLE DOCUMENT (DOCID %1, NAME CHAR(40), APPLNAME CHAR(40), FILENAME CHAR(254), "
                        "RTFTEXT BLOB(1,3), PRIVAT BOOLEAN, CREATEDATE DATE, CREATETIME TIME, EDITDATE DATE, "
                        "EDITTIME TIME, PROTOCOL BLOB(1,1), DOCIMAGE BLOB(1,5), %2PRIMARY KEY (DOCID))")
                    .arg(currentKey ? "INTEGER" : "AUTOINC", currentKey ? "DOCTYPE CHAR(2), " : ""));
    doc.execute("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, PRIVAT, CREATEDATE, CREATETIME, EDITDATE, EDITTIME, PROTOCOL) "
                "VALUES (1, 'Brief an Meier', 'Brief', 'T', '2000-02-01', '10:15:00', '2000-02-03', '08:00:30', "
                "'[01.02.2000 10:15:00 Meier]: Dokument \"erstellt\"' || char(13) || char(10) || '[kurz]')");
    doc.execute("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, PRIVAT) VALUES (2, 'Verloren', 'Unbekannt', '/gibt/es/nicht.doc', 'F')");
    doc.execute("INSERT INTO DOCUMENT (DOCID, NAME, FILENAME) VALUES (3, 'Seite', 'HTTP://example.org/seite.html')");
    if (currentKey)
        return;
    // The tasks of the older layout: the reminder's date and time apart.
    doc.execute("CREATE TABLE TODO (DOCID INTEGER NOT NULL, TODOID AUTOINC, ADRID INTEGER, TODONAME CHAR(254), HINTDATE DATE, "
                "HINTTIME TIME, PERIOD CHAR(20), TODOTYPE CHAR(50), USERNAME CHAR(30), CREATORNAME CHAR(30), PRIVAT BOOLEAN, "
                "PRIORITY CHAR(50), PRIMARY KEY (DOCID, TODOID))");
    doc.execute("INSERT INTO TODO (DOCID, TODOID, TODONAME, HINTDATE, HINTTIME, PRIVAT) VALUES (1, 1, 'Anrufen', '2000-03-04', '14:30:00', 'T')");
    doc.execute("INSERT INTO TODO (DOCID, TODOID, TODONAME, HINTDATE, HINTTIME) VALUES (1, 2, 'Ohne Zeit', '2000-03-05', NULL)");
    doc.execute("INSERT INTO TODO (DOCID, TODOID, TODONAME) VALUES (2, 3, 'Ohne Datum')");
}

QStringList columnsOf(TDatabase &db, const QString &table)
{
    QStringList names;
    for (const TFieldDef &def : db.fieldDefsOf(table))
        names << def.Name.toUpper();
    return names;
}

QVariantList columnValues(TDatabase &db, const QString &sql)
{
    QVariantList values;
    TSqlResult q = db.execute(sql);
    while (q.next())
        values << (q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toString().trimmed()));
    return values;
}

class ConvertDoc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedShare = qgetenv("QUARVO_SHARE_DIR");
        qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    }
    void TearDown() override
    {
        m_savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", m_savedShare);
    }
    QString root() const { return m_dir.path(); }
    QTemporaryDir m_dir;
    QByteArray m_savedShare;
};

} // namespace

TEST(ConvertDocProtocol, LinesOfTheOlderProtocol)
{
    struct Case
    {
        const char *line;
        bool ok;
        const char *when, *user, *text;
    } cases[] = {
        {"[01.02.2000 10:15:00 Meier]: Dokument erstellt", true, "01.02.2000 10:15:00", "Meier", "Dokument erstellt"},
        {"[01.02.2000 10:15:00 Anna Maria]:  'Text' mit \"Zeichen\" ", true, "01.02.2000 10:15:00", "Anna Maria", "Text mit Zeichen"},
        {"[kurz]: x", false, "", "", ""},
        {"123456789", false, "", "", ""},
        {"kein Protokoll", false, "", "", ""},
    };
    for (const Case &c : cases) {
        QString when, user, text;
        EXPECT_EQ(SplitProtocolLine(QString::fromUtf8(c.line), when, user, text), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(when, c.when);
            EXPECT_EQ(user, c.user);
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST_F(ConvertDoc, AnAutoIncrementLayoutBecomesTheCurrentOne)
{
    buildOlderDatabases(root(), false);
    TConvertSetup setup(root());
    setup.openAll();
    TDatabase &db = setup.dm->DatabaseDoc;
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &) { return int(mrOk); });
    // The closing list: its window shown while the progress window still
    // stands at the end of its bar.
    QString listCaption, listText;
    int barValue = -1, barMaximum = -1;
    dialogs.answerWith([&](const DialogRequest &r) {
        if (auto *info = dynamic_cast<TInfoForm *>(r.dialog)) {
            listCaption = info->windowTitle();
            listText = info->InfoMemo->toPlainText();
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *wait = dynamic_cast<TWartenForm *>(w); wait && wait->isVisible()
                                                              && wait->windowTitle() == "konvertiere Datenbank...") {
                barValue = wait->ProgressBar->value();
                barMaximum = wait->ProgressBar->maximum();
            }
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ConvertDocumentDatabase(*setup.dm), 4);
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Neues Datenbankformat.\nDie Dokumentdatenbank"));
    EXPECT_EQ(dialogs.requests()[0].helpContext, 501);
    EXPECT_EQ(listCaption, "Fehler-Liste");
    EXPECT_TRUE(listText.startsWith("Die Konvertierung ist erfolgreich abgeschlossen. Folgende Meldungen liegen vor:\n"
                                    + QString(58, '=') + "\nEs sind Dokumente ohne zugeordnete Anwendung oder Dokumentdatei vorhanden !"))
        << listText.toStdString();
    EXPECT_GT(barValue, 3 + 20) << "the documents, the types and the changed columns counted";
    EXPECT_LE(barValue, barMaximum);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<TWartenForm *>(w) && w->isVisible()) << "the progress window is closed at the end";

    const QStringList columns = columnsOf(db, "DOCUMENT");
    for (const char *gone : {"DOCIMAGE", "CREATETIME", "EDITTIME", "PROTOCOL"})
        EXPECT_FALSE(columns.contains(gone)) << gone;
    EXPECT_TRUE(columns.contains("DOCTYPE"));
    EXPECT_TRUE(columns.contains("FTIUPDATE"));
    EXPECT_EQ(db.declaredTypeOf("DOCUMENT", "DOCID"), "INTEGER");
    EXPECT_EQ(db.declaredTypeOf("DOCUMENT", "PRIVAT"), "CHAR(1)");
    EXPECT_EQ(columnValues(db, "SELECT DOCTYPE FROM DOCUMENT ORDER BY DOCID"), (QVariantList{"D", "-", "W"}));
    EXPECT_EQ(columnValues(db, "SELECT CREATEDATE FROM DOCUMENT WHERE DOCID = 1"), QVariantList{"2000-02-01T10:15:00"});
    EXPECT_EQ(columnValues(db, "SELECT EDITDATE FROM DOCUMENT WHERE DOCID = 1"), QVariantList{"2000-02-03T08:00:30"});
    EXPECT_EQ(columnValues(db, "SELECT NAME FROM DOCUMENT ORDER BY DOCID"), (QVariantList{"Brief an Meier", "Verloren", "Seite"}));
    // The protocol line of Meier, the short one dropped.
    EXPECT_EQ(columnValues(db, "SELECT USERNAME || '|' || PROTOCOL || '|' || CREATEDATE FROM DOCPRTCL WHERE DOCID = 1"),
              QVariantList{"Meier|Dokument erstellt|2000-02-01T10:15:00"});
    EXPECT_TRUE(db.TableExists("IDENTNO"));
    // The reminders: date and time in one column, the time column gone.
    EXPECT_EQ(columnValues(db, "SELECT HINTDATE FROM TODO ORDER BY TODOID"),
              (QVariantList{"2000-03-04T14:30:00", "2000-03-05T00:00:00", QVariant()}));
    EXPECT_FALSE(columnsOf(db, "TODO").contains("HINTTIME"));
    EXPECT_EQ(db.declaredTypeOf("TODO", "TODOID"), "INTEGER");
    EXPECT_EQ(columnValues(db, "SELECT PRIVAT FROM TODO WHERE TODOID = 1"), QVariantList{"T"});
    EXPECT_TRUE(db.TableExists("DOCBLOBS"));
    EXPECT_EQ(db.checkIntegrity(), QStringList());
    EXPECT_FALSE(db.isExclusive());
    EXPECT_TRUE(setup.dm->DokSQL.Active());

    // The description and layout files for a converted database, in place.
    EXPECT_TRUE(QFile::exists(root() + "/doc/document.fld"));
    EXPECT_TRUE(QFile::exists(root() + "/doc/DOCUMENT.lay"));
    EXPECT_TRUE(QDir(root() + "/doc").entryList({"*.qvnew"}).isEmpty());
    EXPECT_TRUE(TMemIniFile(root() + "/doc/document.fld").SectionExists("FTIUPDATE")) << "the descriptions of the newer layout";
    // The closing list names the documents without type.
    const QString log = ReadTextFile(root() + "/common/Logs/DB_Update.log");
    EXPECT_TRUE(log.contains("Es sind Dokumente ohne zugeordnete Anwendung oder Dokumentdatei vorhanden !")) << log.toStdString();
}

TEST_F(ConvertDoc, TheCurrentKeyLayoutEditsNoRow)
{
    buildOlderDatabases(root(), true);
    // The layout file of the database names the old time columns.
    WriteTextFile(root() + "/doc/DOCUMENT.lay",
                  "[FormDBEdit.PanelMainFields]\nQvLayCompo_1_1=TLabel,1,8,45,80,17,Zeit,Doc,CreateTime,Doc,CreateTime\n");
    WriteTextFile(root() + "/doc/document.fld", "[NAME]\nCaption=Name\n[DOCIMAGE]\nCaption=Bild\n[CREATETIME]\nCaption=Zeit\n");
    const QString savedVersion = VersionString;
    VersionString = "5.2.0.17";
    const auto restoreVersion = qScopeGuard([&] { VersionString = savedVersion; });
    TConvertSetup setup(root());
    setup.openAll();
    TDatabase &db = setup.dm->DatabaseDoc;
    DialogAnswerer dialogs({mrOk});
    EXPECT_EQ(ConvertDocumentDatabase(*setup.dm), 5);
    // The descriptions without the dropped columns, with the new ones and the
    // version that converted them.
    TMemIniFile fld(root() + "/doc/document.fld");
    EXPECT_EQ(fld.ReadString("Program", "Version", "-"), "5.2.0.17");
    EXPECT_EQ(fld.ReadString("NAME", "Caption", "-"), "Name");
    EXPECT_FALSE(fld.SectionExists("DOCIMAGE"));
    EXPECT_FALSE(fld.SectionExists("CREATETIME"));
    EXPECT_EQ(fld.ReadString("DOCTYPE", "Caption", "-"), "Typ");
    EXPECT_EQ(fld.ReadString("FTIUPDATE", "EditStyle", "-"), "10");
    EXPECT_FALSE(columnsOf(db, "DOCUMENT").contains("DOCIMAGE"));
    EXPECT_EQ(columnValues(db, "SELECT DOCTYPE FROM DOCUMENT ORDER BY DOCID"), (QVariantList{QVariant(), QVariant(), QVariant()}));
    EXPECT_EQ(columnValues(db, "SELECT COUNT(*) FROM DOCPRTCL"), QVariantList{"0"});
    // Only the first "Doc,CreateTime" of a line becomes "Doc,CreateDate".
    EXPECT_EQ(ReadTextFile(root() + "/doc/DOCUMENT.lay"),
              "[FormDBEdit.PanelMainFields]\nQvLayCompo_1_1=TLabel,1,8,45,80,17,Zeit,Doc,CreateDate,Doc,CreateTime\n");
}

TEST_F(ConvertDoc, ACancelChangesNothing)
{
    buildOlderDatabases(root(), false);
    TConvertSetup setup(root());
    setup.openAll();
    DialogAnswerer dialogs({mrCancel});
    EXPECT_EQ(ConvertDocumentDatabase(*setup.dm), -1);
    EXPECT_TRUE(columnsOf(setup.dm->DatabaseDoc, "DOCUMENT").contains("DOCIMAGE"));
    EXPECT_FALSE(QFile::exists(root() + "/doc/document.fld"));
}

TEST_F(ConvertDoc, AnotherProgramConnectedRefusesTheConversion)
{
    buildOlderDatabases(root(), false);
    QProcess other;
    QByteArray seen;
    ASSERT_TRUE(startConnectedProgram(other, root() + "/doc", TTestDriver::Standard, &seen)) << seen.toStdString();

    TConvertSetup setup(root());
    setup.openAll();
    // Asked again once, then cancelled and confirmed.
    DialogAnswerer dialogs({mrOk, mrOk, mrCancel, mrYes});
    EXPECT_EQ(ConvertDocumentDatabase(*setup.dm), -1);
    ASSERT_EQ(dialogs.texts().size(), 4);
    EXPECT_TRUE(dialogs.texts()[1].startsWith("Tabelle \"DOCUMENT\" konnte nicht exklusiv geöffnet werden:\n")) << dialogs.texts()[1].toStdString();
    EXPECT_TRUE(dialogs.texts()[3].contains("muss die Daten konvertieren!\nMöchten Sie trotzdem abbrechen?"));
    EXPECT_TRUE(columnsOf(setup.dm->DatabaseDoc, "DOCUMENT").contains("DOCIMAGE"));
    EXPECT_EQ(columnsOf(setup.dm->DatabaseDoc, "DOCUMENT").size(), 12);
    EXPECT_FALSE(QFile::exists(root() + "/doc/document.fld"));
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(20000));
}

// The child: converts the folder of its parent and is killed where the
// environment says.
TEST(ConvertDocChild, Converts)
{
    const QString root = qEnvironmentVariable(ConvertChildFolder);
    if (root.isEmpty())
        GTEST_SKIP() << "runs as the child of ConvertDoc.KilledAtTheCommitOrThePlacingLeavesOldOrNew";
    TConvertSetup setup(root);
    setup.openAll();
    DialogAnswerer dialogs({mrOk});
    ConvertDocumentDatabase(*setup.dm);
}

// A conversion killed at its commit is not done, one killed while its new
// files take their places is finished by the next opening; the new files
// are on the disk before they take their names and their folder after, so a
// power cut at any moment loses none of them.
TEST_F(ConvertDoc, KilledAtTheCommitOrThePlacingLeavesOldOrNew)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    struct Case
    {
        const char *killAt;
        bool converted;
        bool powerCut = false;
    } cases[] = {{"unlink:DOCUMENT.DB-journal", false}, {"rename:.qvnew", true}, {"powercut:/doc/", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.killAt);
        QTemporaryDir dir;
        buildOlderDatabases(dir.path(), false);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ConvertChildFolder, dir.path());
        env.insert("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
        env.insert("QV_KILL_AT", c.killAt);
        env.insert("LD_PRELOAD", QV_KILLPOINT_LIB);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ConvertDocChild.Converts"});
        ASSERT_TRUE(child.waitForFinished(60000));
        if (c.powerCut) {
            // The files in place would survive a power cut at any moment.
            ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAll().toStdString();
        } else {
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
        }

        // The next opening of the document query settles the files.
        TConvertSetup setup(dir.path());
        setup.openAll();
        setup.dm->DokSQL.Open();
        TDatabase &db = setup.dm->DatabaseDoc;
        EXPECT_EQ(db.checkIntegrity(), QStringList());
        EXPECT_EQ(columnsOf(db, "DOCUMENT").contains("DOCIMAGE"), !c.converted);
        EXPECT_EQ(columnValues(db, "SELECT NAME FROM DOCUMENT ORDER BY DOCID"), (QVariantList{"Brief an Meier", "Verloren", "Seite"}));
        EXPECT_TRUE(QDir(dir.path() + "/doc").entryList({"*.qvnew"}).isEmpty());
        EXPECT_EQ(QFile::exists(dir.path() + "/doc/document.fld"), c.converted);
        EXPECT_EQ(QFile::exists(dir.path() + "/doc/DOCUMENT.lay"), c.converted);
    }
#endif
}
