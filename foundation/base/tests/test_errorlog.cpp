#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A common files folder in a temporary folder, a fixed clock, user and computer.
class ErrorLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = {CurrCfg, DefaultCfg, CurrentUserName, ComputerName, QuoteChar, AdminCfg.ErrorMessage};
        CurrCfg = TCurrConfigRec();
        DefaultCfg = TDefaultCfgRec();
        CurrCfg.CommonFilesPath = m_dir.path();
        CurrentUserName = "anna";
        ComputerName = "pc1";
        setTime(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    }
    void TearDown() override
    {
        SetClock({});
        CurrCfg = m_saved.curr;
        DefaultCfg = m_saved.def;
        CurrentUserName = m_saved.user;
        ComputerName = m_saved.computer;
        QuoteChar = m_saved.quote;
        AdminCfg.ErrorMessage = m_saved.adminText;
    }
    void setTime(TDateTime t) { SetClock([t] { return t; }); }
    QString logFile() const { return m_dir.filePath("Error.log"); }

    QTemporaryDir m_dir;
    struct
    {
        TCurrConfigRec curr;
        TDefaultCfgRec def;
        QString user, computer;
        QChar quote;
        QString adminText;
    } m_saved;
};

} // namespace

TEST_F(ErrorLogTest, EachCallAppendsExactlyOneLineOfTheFixedForm)
{
    ASSERT_FALSE(QFile::exists(logFile()));
    WriteErrorLog("Erste Meldung");
    EXPECT_EQ(readFile(logFile()), "[05.03.2024 14:07:09 anna an pc1]: Erste Meldung\n");

    setTime(EncodeDateTime(2024, 3, 6, 0, 0, 0, 0));   // midnight: the time is left out
    WriteErrorLog("Zweite Meldung");
    EXPECT_EQ(readFile(logFile()), "[05.03.2024 14:07:09 anna an pc1]: Erste Meldung\n"
                                   "[06.03.2024 anna an pc1]: Zweite Meldung\n");

    // Line breaks inside the message are written as they are; umlauts as UTF-8.
    WriteErrorLog("Mehrzeilig\nÄnderung");
    EXPECT_TRUE(readFile(logFile()).endsWith("[06.03.2024 anna an pc1]: Mehrzeilig\n\xC3\x84nderung\n"));
    EXPECT_EQ(LogPrefix(), "[06.03.2024 anna an pc1]");
}

TEST_F(ErrorLogTest, MissingFolderLosesTheMessageAndAnUnwritableLogRaises)
{
    CurrCfg.CommonFilesPath = m_dir.filePath("fehlt");
    CurrCfg.ApplDbPath = m_dir.filePath("auch-nicht/");
    WriteErrorLog("verloren");
    EXPECT_FALSE(QFile::exists(m_dir.filePath("auch-nicht/Error.log")));

    CurrCfg.CommonFilesPath = m_dir.path();
    QDir(m_dir.path()).mkdir("Error.log");   // a folder where the file should be
    EXPECT_THROW(WriteErrorLog("geht nicht"), EInOutError);
}

TEST_F(ErrorLogTest, CommonFilesFolderFallsBack)
{
    QDir(m_dir.path()).mkdir("default");
    const struct { QString current, fallback, appl, expected; } cases[] = {
        {m_dir.path(), m_dir.filePath("default"), "/x/", m_dir.path() + "/"},
        {m_dir.filePath("fehlt"), m_dir.filePath("default"), "/x/", m_dir.filePath("default") + "/"},
        {m_dir.filePath("fehlt"), m_dir.filePath("fehlt2"), "/gibt/es/nicht/", "/gibt/es/nicht/"},
        {"", "", "", ""},
    };
    for (const auto &c : cases) {
        CurrCfg.CommonFilesPath = c.current;
        DefaultCfg.CommonFilesPath = c.fallback;
        CurrCfg.ApplDbPath = c.appl;
        EXPECT_EQ(CommonFilesPath(), c.expected) << qPrintable(c.current);
    }
    CurrCfg.CommonFilesPath = m_dir.path();
    EXPECT_EQ(CommonArchivePath(), m_dir.path() + "/archive/");
    EXPECT_EQ(CommonMacroPath(), m_dir.path() + "/macro/");
}

TEST_F(ErrorLogTest, ShowErrorMessageLogsAndAddsTheAdministratorsText)
{
    AdminCfg.ErrorMessage = "Bitte den Administrator anrufen.";
    DialogAnswerer dialogs({mrOk, mrOk});
    ShowErrorMessage("Tabelle fehlt");
    ShowErrorMessage("Mit Hilfe", 219);
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_EQ(dialogs.requests().at(0).text, "Tabelle fehlt\nBitte den Administrator anrufen.");
    EXPECT_EQ(dialogs.requests().at(0).type, mtError);
    EXPECT_FALSE(dialogs.requests().at(0).buttons.contains(mbHelp));
    EXPECT_TRUE(dialogs.requests().at(1).buttons.contains(mbHelp));
    EXPECT_EQ(dialogs.requests().at(1).helpContext, 219);
    EXPECT_EQ(readFile(logFile()), "[05.03.2024 14:07:09 anna an pc1]: Tabelle fehlt\n"
                                   "[05.03.2024 14:07:09 anna an pc1]: Mit Hilfe\n");

    // A log that cannot be written does not hide the message.
    QFile::remove(logFile());
    QDir(m_dir.path()).mkdir("Error.log");
    ShowErrorMessage("Trotzdem");
    EXPECT_EQ(dialogs.requests().size(), 3);
}

TEST_F(ErrorLogTest, QuoteSqlValue)
{
    QuoteChar = '\'';
    EXPECT_EQ(QuoteSqlValue("O'Neil"), "'O''Neil'");
    EXPECT_EQ(QuoteSqlValue(""), "''");
    QuoteChar = '"';
    EXPECT_EQ(QuoteSqlValue("O'Neil"), "\"O'Neil\"");
    EXPECT_EQ(QuoteSqlValue("Sag \"ja\""), "\"Sag \"\"ja\"\"\"");
}

TEST(ProgramHelpers, AccessFilesAndDatabaseLocations)
{
    const struct { const char *name; bool qvp; } names[] = {
        {"/a/Firma.qvp", true}, {"FIRMA.QVP", true}, {"x.Qvp", true}, {"/a/Firma.qvp.bak", false},
        {"/a.qvp/Firma", false}, {"qvp", false},
    };
    for (const auto &c : names)
        EXPECT_EQ(IsQvpFile(c.name), c.qvp) << c.name;

    QTemporaryDir tmp;
    writeFile(tmp.filePath("link.qvp"), "[Link]\nDocDB=/daten/doc\n[ApplDB]\nPath=/daten/appl\n");
    writeFile(tmp.filePath("db.qvp"), "[Database]\ndocdb=1\n");
    EXPECT_TRUE(AccessFileNamesDatabase(tmp.filePath("link.qvp"), "DocDB"));
    EXPECT_TRUE(AccessFileNamesDatabase(tmp.filePath("link.qvp"), "ApplDB"));
    EXPECT_TRUE(AccessFileNamesDatabase(tmp.filePath("db.qvp"), "DocDB"));
    EXPECT_FALSE(AccessFileNamesDatabase(tmp.filePath("db.qvp"), "ApplDB"));
    EXPECT_FALSE(AccessFileNamesDatabase(tmp.filePath("fehlt.qvp"), "DocDB"));

    QDir(tmp.path()).mkdir("docdb");
    QDir(tmp.path()).mkdir("leer");
    writeFile(tmp.filePath("docdb/document.DB"), "");
    EXPECT_TRUE(IsDatabaseLocation(tmp.filePath("docdb"), "DOCUMENT"));   // found in any case
    EXPECT_TRUE(IsDatabaseLocation(tmp.filePath("docdb/document.DB"), "APPL"));   // an existing file
    EXPECT_FALSE(IsDatabaseLocation(tmp.filePath("docdb"), "APPL"));
    EXPECT_FALSE(IsDatabaseLocation(tmp.filePath("leer"), "DOCUMENT"));
    EXPECT_FALSE(IsDatabaseLocation(tmp.filePath("fehlt"), "DOCUMENT"));
    EXPECT_EQ(DatabaseFolderOf(tmp.filePath("docdb/document.DB")), tmp.filePath("docdb") + "/");
    EXPECT_EQ(DatabaseFolderOf(tmp.filePath("docdb")), tmp.filePath("docdb") + "/");
}

TEST(ProgramHelpers, ADatabaseFolderIsReadOnlyForATableFileInAMixOfCases)
{
    // The start asks for the same folders again and again: a table's file
    // spelt as named, in capitals or in small letters is found without
    // reading the folder's names; only another spelling needs them.
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("db");
    for (const char *file : {"db/APPL.DB", "db/document.db", "db/Ftiword.db", "db/Indexer.Db"})
        writeFile(tmp.filePath(file), "");
    const struct { const char *table; bool found; quint64 listings; } cases[] = {
        {"APPL", true, 0}, {"appl", true, 0}, {"DOCUMENT", true, 0}, {"Ftiword", true, 0},
        {"INDEXER", true, 1}, {"PROJECT", false, 1},
    };
    for (const auto &c : cases) {
        const quint64 before = DatabaseFolderListings();
        EXPECT_EQ(IsDatabaseLocation(tmp.filePath("db"), c.table), c.found) << c.table;
        EXPECT_EQ(DatabaseFolderListings() - before, c.listings) << c.table;
    }
}

TEST(ProgramHelpers, FitSizeIntoBox)
{
    const struct { int bw, bh, w, h; bool stretch; int nw, nh; } cases[] = {
        {100, 100, 50, 20, false, 50, 20},
        {100, 100, 50, 20, true, 100, 40},
        {100, 100, 300, 100, false, 100, 33},
        {100, 100, 100, 300, false, 33, 100},
        {100, 100, 0, 0, true, 0, 0},
        {100, 100, 0, 50, true, 0, 100},      // one zero side still scales
        {100, 100, 50, 0, true, 100, 0},
        {100, 100, 0, 0, false, 0, 0},
        {100, 100, 400, 10, false, 100, 2},    // 2.5 goes to the even 2
        {100, 100, 400, 14, false, 100, 4},    // 3.5 goes to the even 4
        {100, 50, 120, 100, false, 60, 50},    // height overshoots more
        {100, 100, 100, 50, false, 100, 50},   // not strictly smaller: scaled (to itself)
    };
    for (const auto &c : cases) {
        int nw = -1, nh = -1;
        FitSizeIntoBox(c.bw, c.bh, c.w, c.h, c.stretch, nw, nh);
        EXPECT_EQ(nw, c.nw) << c.w << "x" << c.h;
        EXPECT_EQ(nh, c.nh) << c.w << "x" << c.h;
    }
}

TEST(ProgramHelpers, EngineInformation)
{
    // No database open: the default engine, SQLite, with its version.
    EXPECT_TRUE(QRegularExpression("^SQLite 3\\.\\d+\\.\\d+$").match(GetBdeVersionText()).hasMatch()) << GetBdeVersionText().toStdString();
    EXPECT_EQ(DefaultDriverName(), "STANDARD");
    QStringList drivers{"alt"};
    ListBdeDrivers(drivers);
    ASSERT_FALSE(drivers.isEmpty());
    EXPECT_EQ(drivers.first(), "PARADOX");
    EXPECT_FALSE(drivers.contains("alt"));
    EXPECT_FALSE(drivers.contains("STANDARD"));
    QStringList users;
    ListBdeUsers(users);
    EXPECT_EQ(users.size() % 3, 0);
}

// The error log is made with the rights the umask leaves.
TEST_F(ErrorLogTest, TheLogIsMadeAsTheUmaskSays)
{
    struct Case { mode_t umask; unsigned mode; };
    for (const Case c : {Case{077, 0600}, Case{022, 0644}}) {
        QFile::remove(logFile());
        const UmaskScope mask(c.umask);
        WriteErrorLog("Meldung");
        EXPECT_EQ(fileMode(logFile()), c.mode) << std::oct << c.umask;
    }
}
