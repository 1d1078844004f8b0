// A program of the desktop registered as a document type: the APPL row and its
// further file types and PDF commands, the questions, a refusal that leaves
// nothing of the entry, a locked database, two programs registering the same
// program at once and a program killed at the commit points.
#include "doctypesfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/regappllist.h"
#include "foundation/base/tablescripts.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/exception.h"
#include "tests/testfiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

namespace {

using TRegistration = TDModul::TRegistration;

// The entry of a desktop whose default program for ext is program.
TRegApplicationInfo entry(const QString &caption, const QString &ext, const QString &program)
{
    TRegApplicationInfo e;
    e.Clear();
    e.Exists = true;
    e.Caption = caption;
    e.FileExt = ext;
    e.ProgId = QStringLiteral("application/x-") + ext.mid(1).toLower();
    e.OpenCommand.Exists = true;
    e.OpenCommand.Program = program;
    e.OpenCommand.Parameters = QStringLiteral("--neu %1");
    e.DefaultCommand = e.OpenCommand;
    e.ShellNewValue = QStringLiteral("FileName");
    e.ShellNewData = QStringLiteral("/vorlagen/Leer") + ext;
    e.IconFile = QStringLiteral("/icons/") + ext.mid(1) + QStringLiteral(".png");
    e.SmallBitmap = QImage(16, 16, QImage::Format_ARGB32);
    e.SmallBitmap.fill(Qt::red);
    return e;
}

// PATH for the test's time: pdftotext is found or not.
class PathScope
{
public:
    explicit PathScope(const QString &path) : m_old(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(path)); }
    ~PathScope() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

class Registration : public DocTypesTest
{
protected:
    QString program() const { return QCoreApplication::applicationFilePath(); }
    QString value(const QString &sql) { const QVariantList v = applColumn(sql); return v.isEmpty() ? QString() : v.first().toString(); }
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const QVariant &v : applColumn(sql))
            out << v.toString();
        return out;
    }
    void expectBrowsing()
    {
        for (TTable *t : {&dm().ApplTable, &dm().FileExtTable, &dm().ApplCmdTable})
            EXPECT_EQ(t->State(), dsBrowse) << t->TableName.toStdString();
    }
};
QV_DB_TEST_WITH_POSTGRES(Registration);

} // namespace

TEST_P(Registration, AnEntryBecomesATypeWithItsFurtherFileTypes)
{
    struct Case
    {
        const char *caption, *ext;
        QString docType, fileExt;
        QStringList furtherTypes;   // "FILEEXT DLGFILTERNAME", sorted
    };
    const Case cases[] = {
        {"Word-Dokument", ".DOC", "D", "DOC", {"rtf Rich Text Format"}},
        {"HTML-Dokument", ".htm", "W", "htm", {"html HTML-Datei", "url Internetverknüpfung"}},
        {"Tabelle", ".ods", "D", "ods", {}},
        // names with blanks, quotes and umlauts; one longer than the column
        {"Brief \"Müller\" & Söhne", ".brf", "D", "brf", {}},
        {"Überlang Überlang Überlang Überlang Überlang Überlang Überlang Überlang Überlang Überlang Überlang Ende",
         ".lng", "D", "lng", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        DialogAnswerer dialogs;
        EXPECT_EQ(dm().RegisterApplication(entry(QString::fromUtf8(c.caption), QLatin1String(c.ext), program())),
                  TRegistration::Registered);
        EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'\n').toStdString();
        const QString name = QString::fromUtf8(c.caption).left(100);
        const QString where = QStringLiteral(" FROM APPL WHERE APPLNAME = '") + QString(name).replace(u'\'', QStringLiteral("''")) + u'\'';
        EXPECT_EQ(value(QStringLiteral("SELECT DOCTYPE") + where), c.docType);
        EXPECT_EQ(value(QStringLiteral("SELECT FILEEXT") + where), c.fileExt);
        EXPECT_EQ(value(QStringLiteral("SELECT APPLINTERN") + where), QStringLiteral("application/x-") + c.fileExt.toLower());
        EXPECT_EQ(value(QStringLiteral("SELECT APPLEXE") + where), program());
        EXPECT_EQ(value(QStringLiteral("SELECT OPEN_APPLEXE") + where), program());
        EXPECT_EQ(value(QStringLiteral("SELECT OPEN_PARAM") + where), QStringLiteral("--neu %1"));
        EXPECT_EQ(value(QStringLiteral("SELECT OPEN_DDE") + where), QStringLiteral("K"));
        EXPECT_EQ(value(QStringLiteral("SELECT NEW_DDE") + where), QStringLiteral("K"));
        EXPECT_EQ(value(QStringLiteral("SELECT SHELLNEWVALUE") + where), QStringLiteral("FileName"));
        EXPECT_EQ(value(QStringLiteral("SELECT SHELLNEWDATA") + where), QStringLiteral("/vorlagen/Leer") + c.ext);
        EXPECT_EQ(value(QStringLiteral("SELECT ICONFILE") + where), QString());   // the default execute mode has none
        EXPECT_EQ(value(QStringLiteral("SELECT EXECUTEMODE") + where), QStringLiteral("OsDefault"));
        QStringList further;
        TSqlResult q = appl().execute(QStringLiteral("SELECT FILEEXT, DLGFILTERNAME FROM APPLEXT WHERE APPLNAME = :N"),
                                      {{QStringLiteral("N"), name}});
        while (q.next())
            further << TDatabase::readValue(q.value(0), ftString).toString() + u' '
                           + TDatabase::readValue(q.value(1), ftString).toString();
        further.sort();
        EXPECT_EQ(further, c.furtherTypes);
        EXPECT_EQ(dm().ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString(), name);   // stands on the new type
        expectBrowsing();
    }
    EXPECT_EQ(dm().ApplTypeExtensions().size(), 5);
    EXPECT_TRUE(dm().HasDocTypeLetter(QStringLiteral("W")));
    EXPECT_FALSE(dm().HasDocTypeLetter(QStringLiteral("M")));
}

TEST_P(Registration, QuestionsDecideWhatIsStored)
{
    addType(QStringLiteral("Alt"), QStringLiteral("D"), QStringLiteral("alt"));
    appl().execute(QStringLiteral("UPDATE APPL SET APPLEXE = '/alt/prog'"));
    reopen();
    const QString missing = QStringLiteral("Die Programmdatei \"/nicht/da/prog\" wurde nicht gefunden. Soll die Anwendung ");
    struct Case
    {
        const char *caption, *ext, *program;
        QList<int> answers;
        QStringList questions;
        TRegistration result;
        QString applExe;   // of the type afterwards, empty: none
    };
    const Case cases[] = {
        {"Fehlt", ".fhl", "/nicht/da/prog", {mrNo}, {missing + "\"Fehlt\" trotzdem registriert werden?"},
         TRegistration::Skipped, {}},
        {"Fehlt", ".fhl", "/nicht/da/prog", {mrYes}, {missing + "\"Fehlt\" trotzdem registriert werden?"},
         TRegistration::Registered, "/nicht/da/prog"},
        // a program named without folder is found in the system folder
        {"System", ".sys", "sh", {}, {}, TRegistration::Registered, "sh"},
        {"alt", ".alt", "", {mrYes, mrNo}, {"Die Programmdatei \"\" wurde nicht gefunden. Soll die Anwendung \"alt\" trotzdem registriert werden?",
                                             "Die Anwendung \"alt\" ist bereits registriert. Möchten Sie die Eigenschaften der Anwendung aktualisieren?"},
         TRegistration::Skipped, "/alt/prog"},
        {"ALT", ".alt", "SELF", {mrYes}, {"Die Anwendung \"ALT\" ist bereits registriert. Möchten Sie die Eigenschaften der Anwendung aktualisieren?"},
         TRegistration::Registered, "SELF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        DialogAnswerer dialogs;
        for (int a : c.answers)
            dialogs.answer(a);
        const QString prog = qstrcmp(c.program, "SELF") == 0 ? program() : QString::fromUtf8(c.program);
        EXPECT_EQ(dm().RegisterApplication(entry(QString::fromUtf8(c.caption), QLatin1String(c.ext), prog)), c.result);
        EXPECT_EQ(dialogs.texts(), c.questions);
        const QStringList stored = column(QStringLiteral("SELECT APPLEXE FROM APPL WHERE UPPER(APPLNAME) = '")
                                          + QString::fromUtf8(c.caption).toUpper() + u'\'');
        const QString expected = qstrcmp(c.applExe.toUtf8(), "SELF") == 0 ? program() : c.applExe;
        EXPECT_EQ(stored, expected.isEmpty() ? QStringList{} : QStringList{expected});
        expectBrowsing();
    }
    // the updated type kept its name as it was stored
    EXPECT_EQ(column(QStringLiteral("SELECT APPLNAME FROM APPL WHERE UPPER(APPLNAME) = 'ALT'")), QStringList{QStringLiteral("Alt")});
}

TEST_P(Registration, CadFilesGoToTheirSetUpWindowsNotToATable)
{
    struct Case { const char *ext; bool hook, setUp; TRegistration result; QString message; };
    const Case cases[] = {
        {".DWG", false, false, TRegistration::Skipped,
         "Die Einrichtung von AutoCAD ist hier nicht verfügbar. Die Anwendung \"CAD\" wird übersprungen."},
        {".prt", false, false, TRegistration::Skipped,
         "Die Einrichtung von MegaCAD ist hier nicht verfügbar. Die Anwendung \"CAD\" wird übersprungen."},
        {".dwg", true, true, TRegistration::Registered, {}},
        {".prt", true, false, TRegistration::Skipped, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext);
        QStringList calls;
        if (c.hook)
            testHost(dm()).OnSetupCadFromAssistant = [&](const QString &ext, const QString &prog) {
                calls << ext + u' ' + prog;
                return c.setUp;
            };
        DialogAnswerer dialogs;
        EXPECT_EQ(dm().RegisterApplication(entry(QStringLiteral("CAD"), QLatin1String(c.ext), program())), c.result);
        EXPECT_EQ(dialogs.texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(calls, c.hook ? QStringList{QString::fromLatin1(c.ext).toLower() + u' ' + program()} : QStringList{});
        testHost(dm()).OnSetupCadFromAssistant = {};
    }
    EXPECT_TRUE(column(QStringLiteral("SELECT APPLNAME FROM APPL")).isEmpty());
}

TEST_P(Registration, PdfCommandsOnlyWithTheExtractorAndUpdatedNotDoubled)
{
    const QString where = QStringLiteral(" FROM APPLCMD WHERE APPLNAME = 'PDF' ORDER BY COMMANDNAME");
    {
        const QTemporaryDir empty;
        PathScope path(empty.path());
        ASSERT_TRUE(TDModul::PdfToTextProgram().isEmpty());
        DialogAnswerer dialogs;
        EXPECT_EQ(dm().RegisterApplication(entry(QStringLiteral("PDF"), QStringLiteral(".pdf"), program())), TRegistration::Registered);
        EXPECT_TRUE(column(QStringLiteral("SELECT COMMANDNAME") + where).isEmpty());
    }
    const QString extractor = TDModul::PdfToTextProgram();
    if (extractor.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    addCommand(QStringLiteral("PDF"), QStringLiteral("pdftotext"));   // another spelling of a command of its own
    reopen();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        DialogAnswerer dialogs({mrYes});
        EXPECT_EQ(dm().RegisterApplication(entry(QStringLiteral("PDF"), QStringLiteral(".pdf"), program())), TRegistration::Registered);
        // the command of another spelling is taken over, not doubled
        EXPECT_EQ(column(QStringLiteral("SELECT COMMANDNAME") + where),
                  (QStringList{QStringLiteral("PdfToHtml"), QStringLiteral("PdfToText")}));
        EXPECT_EQ(column(QStringLiteral("SELECT CMD_APPLEXE") + where),
                  QStringList(2, QStringLiteral("{MinimizeApplication:") + extractor + u'}'));
        EXPECT_EQ(column(QStringLiteral("SELECT CMD_PARAM") + where),
                  (QStringList{QStringLiteral("-htmlmeta -eol dos \"{Doc:FileName}\" \"{SaveDlg:FileName}\""),
                               QStringLiteral("-eol dos \"{Doc:FileName}\" \"{SaveDlg:FileName}\"")}));
        EXPECT_EQ(column(QStringLiteral("SELECT CMD_CREATENEWPROC") + where).join(u','), QStringLiteral("T,T"));
        expectBrowsing();
    }
}

TEST_P(Registration, ARefusedRowLeavesNothingOfTheEntry)
{
    // an existing browser type already holding "html": updating it appends
    // "html" again, which the table refuses
    addType(QStringLiteral("Browser"), QStringLiteral("W"), QStringLiteral("htm"));
    appl().execute(QStringLiteral("UPDATE APPL SET APPLEXE = '/alt/browser'"));
    addExtension(QStringLiteral("Browser"), QStringLiteral("html"));
    reopen();
    DialogAnswerer dialogs({mrYes, mrOk});
    EXPECT_EQ(dm().RegisterApplication(entry(QStringLiteral("Browser"), QStringLiteral(".htm"), program())), TRegistration::Refused);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].startsWith(QStringLiteral("Der Dateityp muss eindeutig sein.")));
    EXPECT_EQ(column(QStringLiteral("SELECT APPLEXE FROM APPL")), QStringList{QStringLiteral("/alt/browser")});
    EXPECT_EQ(column(QStringLiteral("SELECT FILEEXT FROM APPLEXT")), QStringList{QStringLiteral("html")});
    expectBrowsing();
    // the tables show what is stored, not the rows given up
    EXPECT_EQ(dm().ApplTable.FieldByName(QStringLiteral("APPLEXE"))->AsString(), QStringLiteral("/alt/browser"));
    EXPECT_EQ(dm().FileExtTable.RecordCount(), 1);

    // a new type refused by the table's check: nothing stored at all
    DialogAnswerer again({mrOk});
    EXPECT_EQ(dm().RegisterApplication(entry(QStringLiteral("   "), QStringLiteral(".doc"), program())), TRegistration::Refused);
    EXPECT_EQ(again.texts().size(), 1);
    EXPECT_EQ(column(QStringLiteral("SELECT APPLNAME FROM APPL")), QStringList{QStringLiteral("Browser")});
    EXPECT_EQ(column(QStringLiteral("SELECT FILEEXT FROM APPLEXT")), QStringList{QStringLiteral("html")});
    expectBrowsing();
}

TEST_P(Registration, ALockedDatabaseStoresNothingAndSaysSo)
{
    if (!isStandard())
        GTEST_SKIP() << "a writer holding the whole database is the embedded engine's way";
    TDatabase other;
    other.DriverName = appl().DriverName;
    other.Params = appl().Params;
    other.Open();
    other.StartTransaction(true);
    other.execute(QStringLiteral("UPDATE APPL SET NOTE = 'x'"));
    DialogAnswerer dialogs({mrOk});
    EXPECT_EQ(dm().RegisterApplication(entry(QStringLiteral("Brief"), QStringLiteral(".brf"), program())), TRegistration::Refused);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Die Anwendung \"Brief\" konnte nicht registriert werden.\n")))
        << dialogs.texts()[0].toStdString();
    other.Rollback();
    other.Close();
    EXPECT_TRUE(column(QStringLiteral("SELECT APPLNAME FROM APPL")).isEmpty());
    expectBrowsing();
    // free again, the same entry goes in
    DialogAnswerer later;
    EXPECT_EQ(dm().RegisterApplication(entry(QStringLiteral("Brief"), QStringLiteral(".brf"), program())), TRegistration::Registered);
}

// ---------------------------------------------------------------------------
// Programs registering at once, programs killed while registering. The
// programs are this test program again (RegistrationChild.Registers).

namespace {

const char *const RegistrationChildVariable = "QV_REGISTRATION_CHILD";

// The application database of a folder, on the embedded engine.
std::unique_ptr<TestDModul> openModule(const QString &folder)
{
    auto like = makeTestDatabase(TTestDriver::Standard, folder);
    auto module = std::make_unique<TestDModul>(*like);
    auto appl = makeTestDatabase(TTestDriver::Standard, folder + QStringLiteral("appl/"));
    (*module)->DatabaseAppl.DriverName = appl->DriverName;
    (*module)->DatabaseAppl.Params = appl->Params;
    (*module)->DatabaseAppl.Open();
    (*module)->OpenApplDB();
    return module;
}

std::unique_ptr<QProcess> startRegistering(const QString &folder, int index, const QString &killAt = {})
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(RegistrationChildVariable), folder + u'|' + QString::number(index));
#ifdef QV_KILLPOINT_LIB
    if (!killAt.isEmpty()) {
        env.insert(QStringLiteral("QV_KILL_AT"), killAt);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
    }
#endif
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RegistrationChild.*")});
    return child;
}

class RegisteringPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(folder() + QStringLiteral("appl/"));
        auto appl = makeTestDatabase(TTestDriver::Standard, folder() + QStringLiteral("appl/"));
        appl->Open();
        ASSERT_TRUE(CreateApplicationTables(*appl, folder() + QStringLiteral("appl/")));
    }
    QString folder() const { return m_dir.path() + u'/'; }
    QStringList column(const QString &sql)
    {
        auto appl = makeTestDatabase(TTestDriver::Standard, folder() + QStringLiteral("appl/"));
        appl->Open();
        QStringList out;
        TSqlResult q = appl->execute(sql);
        while (q.next())
            out << TDatabase::readValue(q.value(0), ftString).toString();
        return out;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST(RegistrationChild, Registers)
{
    const QStringList args = qEnvironmentVariable(RegistrationChildVariable).split(u'|');
    if (args.size() != 2)
        GTEST_SKIP() << "runs only as a program of the registration tests";
    const QString folder = args[0];
    AdminCfg.ErrorMessage = QStringLiteral("Bitte den Administrator fragen.");
    auto module = openModule(folder);
    DialogAnswerer dialogs;
    dialogs.setFallback(mrNo);   // "already registered": leave it
    // all programs start together
    for (QDeadlineTimer wait(30000); !QFile::exists(folder + QStringLiteral("go")) && !wait.hasExpired();)
        QThread::msleep(5);
    const TRegistration result =
        (*module)->RegisterApplication(entry(QStringLiteral("Browser"), QStringLiteral(".htm"), QCoreApplication::applicationFilePath()));
    QFile report(folder + QStringLiteral("child") + args[1]);
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write(QByteArray::number(int(result)) + '\n' + dialogs.texts().join(u'\n').toUtf8());
}

TEST_F(RegisteringPrograms, TwoProgramsRegisteringTheSameProgramStoreOneType)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        column(QStringLiteral("DELETE FROM APPLEXT"));
        column(QStringLiteral("DELETE FROM APPL"));
        QFile::remove(folder() + QStringLiteral("go"));
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < 2; ++i)
            children.push_back(startRegistering(folder(), i));
        QThread::msleep(800);
        QFile(folder() + QStringLiteral("go")).open(QIODevice::WriteOnly);
        int registered = 0;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(children[i]->waitForFinished(60000));
            EXPECT_EQ(children[i]->exitCode(), 0) << children[i]->readAll().right(3000).toStdString();
            QFile report(folder() + QStringLiteral("child") + QString::number(i));
            ASSERT_TRUE(report.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(report.readAll()).split(u'\n');
            const auto result = TRegistration(lines[0].toInt());
            if (result == TRegistration::Registered) {
                ++registered;
                continue;
            }
            // the other saw the type (and was asked) or was refused by the table
            ASSERT_GE(lines.size(), 2);
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Die Anwendung \"Browser\" ist bereits registriert"))
                        || lines[1].startsWith(QStringLiteral("Die Bezeichnung des Dokumenttypen muss eindeutig sein")))
                << lines.join(u'\n').toStdString();
        }
        EXPECT_EQ(registered, 1);
        EXPECT_EQ(column(QStringLiteral("SELECT APPLNAME FROM APPL")), QStringList{QStringLiteral("Browser")});
        QStringList further = column(QStringLiteral("SELECT FILEEXT FROM APPLEXT"));
        further.sort();
        EXPECT_EQ(further, (QStringList{QStringLiteral("html"), QStringLiteral("url")}));
    }
}

TEST_F(RegisteringPrograms, KilledAtTheCommitPointsTheEntryIsWholeOrAbsent)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    // The application database is one file: its journal's removal commits.
    // A registration commits once; a second or third commit would be a part
    // of the entry stored alone. Then programs killed at random moments.
    const QStringList points{QStringLiteral("unlink:APPL.DB-journal:1"), QStringLiteral("unlink:APPL.DB-journal:2"),
                             QStringLiteral("unlink:APPL.DB-journal:3"), {}, {}, {}, {}};
    int killed = 0;
    for (int round = 0; round < points.size(); ++round) {
        const QString &point = points[round];
        SCOPED_TRACE(round);
        column(QStringLiteral("DELETE FROM APPLEXT"));
        column(QStringLiteral("DELETE FROM APPL"));
        QFile::remove(folder() + QStringLiteral("go"));
        auto child = startRegistering(folder(), 9, point);
        ASSERT_TRUE(child->waitForStarted());
        QThread::msleep(600);
        QFile(folder() + QStringLiteral("go")).open(QIODevice::WriteOnly);
        if (point.isEmpty()) {
            QThread::msleep(QRandomGenerator::global()->bounded(40));
            child->kill();
        }
        ASSERT_TRUE(child->waitForFinished(60000));
        if (child->exitStatus() == QProcess::CrashExit)
            ++killed;
        const QStringList types = column(QStringLiteral("SELECT APPLNAME FROM APPL"));
        QStringList further = column(QStringLiteral("SELECT FILEEXT FROM APPLEXT"));
        further.sort();
        if (types.isEmpty())
            EXPECT_TRUE(further.isEmpty()) << further.join(u' ').toStdString();
        else
            EXPECT_EQ(further, (QStringList{QStringLiteral("html"), QStringLiteral("url")}));
        EXPECT_EQ(column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    }
    EXPECT_GE(killed, 1) << "the programs were not stopped at their commit points";
#endif
}
