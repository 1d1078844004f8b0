// An internal text saved by a program that is killed with SIGKILL at the
// commit points of the engine (the removal of a table file's journal or of
// the super-journal): afterwards the database holds the old or the new text,
// whole, and after the next start the full-text index has that text's words
// and not the other's. The text lives in the document row or, where the
// document table has no text column, in its DOCBLOBS row.
//
// The program is this test program again (TextKilledChild.SavesTheNewText)
// with the kill-point library preloaded; the parent reads the tables back by
// its own connection.
#include "documents/dialogs/views/textint.h"
#include "foundation/dmodul/tests/dmodultest.h"

#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftithread.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/rtftext.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>

namespace {

const char *const ChildVariable = "QV_TEXTKILLED_CHILD";
const char *const KillAtVariable = "QV_TEXTKILLED_AT";
const QString OldText = QStringLiteral("Alte Fassung vom Apfelbaum");
const QString NewText = QStringLiteral("Neue Fassung mit Birnbaum bei Müller");

// The settings of a program of the test: internal texts indexed with their
// words through the update thread.
void configure(const QString &folder)
{
    AdminCfg = TAdminCfgRec();
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = folder + QStringLiteral("common/");
    ForceDirectories(CurrCfg.CommonFilesPath);
    FtiCfg = TFtiCfgRec();
    FtiCfg.CreateMode = 2;
    SetWordChars(FtiCfg.IgnoreDigits);
    CurrCfg.FtiCreateMode = 2;
    CurrCfg.FtiUseIndexer = false;
    CurrentUserName = QStringLiteral("Anna");
    IsAdmin = true;
    QuoteChar = u'\'';
    InternalTextModified = false;
}

std::unique_ptr<TDatabase> database(const QString &folder)
{
    auto db = std::make_unique<TDatabase>();
    db->DriverName = QStringLiteral("STANDARD");
    db->Params = {QStringLiteral("PATH=") + folder};
    return db;
}

// A program of the test: the module opened as the program opens it.
struct Program
{
    explicit Program(const QString &folder) : like(database(folder)), module(*like)
    {
        TDModul &m = *module;
        m.DatabaseAppl.DriverName = like->DriverName;
        m.DatabaseAppl.Params = {QStringLiteral("PATH=") + folder + QStringLiteral("appl/")};
        m.DatabaseDoc.Open();
        m.SetCachedUpdatesByDriver(m.DatabaseDoc);
        m.OpenApplDB();
        m.DokSQL.SQL = {QStringLiteral("SELECT * FROM DOCUMENT")};
        m.DokSQL.Open();
        CreateFtiUpdateQueue();
    }
    ~Program() { FreeFtiUpdateQueue(); }
    // Runs events until the update thread has written everything.
    bool drain()
    {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            FtiUpdateQueue->Lock();
            const bool empty = FtiUpdateQueue->Count() == 0;
            FtiUpdateQueue->Unlock();
            if (empty && !IsFtiThreadRunning())
                return true;
            StartFtiUpdate(module->DatabaseDoc);
        }
        return false;
    }
    std::unique_ptr<TDatabase> like;
    TestDModul module;
};

enum class Place { DocumentRow, BlobRow };

// Document 1, an internal text holding OldText with its words.
void createDatabase(const QString &folder, Place place)
{
    configure(folder);
    {
        auto db = database(folder);
        db->Open();
        QStringList lines;
        BuildDocumentTableSql(lines, *db, QStringLiteral("DOCUMENT"));
        db->execute(lines, {}, false);
        if (place == Place::BlobRow)   // an older table: the text lives in DOCBLOBS
            db->execute(QStringLiteral("ALTER TABLE DOCUMENT DROP COLUMN RTFTEXT"));
        CreateDocPrtclTable(*db);
        CreateDocVersTable(*db);
        CreateToDoTable(*db);
        CreateDocBlobsTable(*db);
        CreateFtiTables(*db);
        CreateIdentTable(*db);
        ForceDirectories(folder + QStringLiteral("appl/"));
        auto appl = database(folder + QStringLiteral("appl/"));
        appl->Open();
        CreateApplicationTables(*appl, folder + QStringLiteral("appl/"));
        appl->execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, EXECUTEMODE) VALUES ('Notiz', 'O', 'OsDefault')"));
        TRtfDocument doc;
        doc.AddText(OldText);
        const QString rtf = QString::fromLatin1(WriteRtf(doc));
        db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, DOCTYPE) "
                                   "VALUES (1, 'Notiz', 'Notiz', '(internes Dokument)', 'O')"));
        if (place == Place::BlobRow)
            db->execute(QStringLiteral("INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (1, :T)"), {{QStringLiteral("T"), rtf}});
        else
            db->execute(QStringLiteral("UPDATE DOCUMENT SET RTFTEXT = :T WHERE DOCID = 1"), {{QStringLiteral("T"), rtf}});
    }
    Program program(folder);
    TDModul &m = *program.module;
    if (place == Place::BlobRow)
        m.OpenDocBlob(1);
    m.IndexDocument(1, true, false);
}

// The plain text stored for document 1, read by a connection of its own.
QString storedText(const QString &folder, Place place)
{
    auto db = database(folder);
    db->Open();
    TSqlResult r = db->execute(place == Place::BlobRow ? QStringLiteral("SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = 1")
                                                       : QStringLiteral("SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = 1"));
    QStringList texts;
    while (r.next())
        texts << RtfToPlainText(r.value(0).toString());
    return texts.join(u'|');
}

// The words the index holds for document 1.
QStringList indexedWords(const QString &folder)
{
    auto db = database(folder);
    db->Open();
    TSqlResult r = db->execute(QStringLiteral("SELECT TRIM(W.WORD) FROM FTIWID P JOIN FTIWORD W ON W.WORDID = P.WORDID "
                                              "WHERE P.DOCID = 1"));
    QStringList words;
    while (r.next())
        words << r.value(0).toString();
    return words;
}

class TextKilled : public ::testing::TestWithParam<Place>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override
    {
        AdminCfg = TAdminCfgRec();
        CurrCfg = TCurrConfigRec();
        IsAdmin = false;
    }
    QString folder() const { return m_dir.path() + u'/'; }
    QTemporaryDir m_dir;
};
INSTANTIATE_TEST_SUITE_P(Places, TextKilled, ::testing::Values(Place::DocumentRow, Place::BlobRow),
                         [](const ::testing::TestParamInfo<Place> &i) {
                             return std::string(i.param == Place::DocumentRow ? "DocumentRow" : "BlobRow");
                         });

} // namespace

TEST_P(TextKilled, ASaveKilledAtACommitPointLeavesOneTextWithItsWords)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    const Place place = GetParam();
    // Counted from the save on: the commit of the text (the document
    // database's journal, where DOCBLOBS lives too), of the index job, and of
    // the words (the super-journal of their two tables, then their journals).
    const QStringList points{QStringLiteral("unlink:DOCUMENT.DB-journal:1"), QStringLiteral("unlink:DOCUMENT.DB-journal:2"),
                             QStringLiteral("unlink:INDEXER.DB-journal:1"),  QStringLiteral("unlink:INDEXER.DB-journal:2"),
                             QStringLiteral("unlink:FTIWORD.DB-mj:1"),       QStringLiteral("unlink:FTIWID.DB-journal:1"),
                             QString()};   // not killed: the new text
    int killedInSave = 0;
    QStringList outcomes;   // per point: where the program stopped, which text stayed
    for (const QString &point : points) {
        SCOPED_TRACE(point.isEmpty() ? std::string("not killed") : point.toStdString());
        QTemporaryDir runDir(folder() + QStringLiteral("run-XXXXXX"));
        ASSERT_TRUE(runDir.isValid());
        const QString run = runDir.path() + u'/';
        createDatabase(run, place);
        ASSERT_EQ(storedText(run, place), OldText);
        ASSERT_TRUE(indexedWords(run).contains(QStringLiteral("apfelbaum")));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), run + u'|' + QString::number(int(place)));
        if (!point.isEmpty()) {
            env.insert(QString::fromLatin1(KillAtVariable), point);   // the child sets QV_KILL_AT when it saves
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        }
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=TextKilledChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QFile log(run + QStringLiteral("child.log"));
        const QByteArray steps = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        if (point.isEmpty()) {
            ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.right(3000).toStdString();
            ASSERT_EQ(child.exitCode(), 0) << output.right(3000).toStdString();
            ASSERT_TRUE(steps.contains("saved\n")) << steps.toStdString();
        } else if (child.exitStatus() == QProcess::CrashExit && steps.contains("saving\n")) {
            ++killedInSave;
        }
        const QString stoppedAfter = steps.trimmed().isEmpty() ? QStringLiteral("start")
                                                                : QString::fromLatin1(steps.trimmed().split('\n').last());

        // Read back: one text, whole.
        const QString text = storedText(run, place);
        ASSERT_TRUE(text == OldText || text == NewText) << text.toStdString();
        if (point.isEmpty()) {
            EXPECT_EQ(text, NewText);
        }
        // The next start: jobs left undone are done; then the words are the text's.
        {
            configure(run);
            Program next(run);
            next.module->ResumeIndexJobs();
            ASSERT_TRUE(next.drain());
        }
        const QStringList words = indexedWords(run);
        const bool isNew = text == NewText;
        outcomes << QStringLiteral("%1: %2 after \"%3\", %4 text").arg(point.isEmpty() ? QStringLiteral("none") : point,
                                                                     child.exitStatus() == QProcess::CrashExit ? QStringLiteral("killed") : QStringLiteral("ended"),
                                                                     stoppedAfter, isNew ? QStringLiteral("new") : QStringLiteral("old"));
        for (const char *w : {"birnbaum", "mueller"})
            EXPECT_EQ(words.contains(QLatin1String(w)), isNew) << w << " in " << words.join(u' ').toStdString();
        EXPECT_EQ(words.contains(QStringLiteral("apfelbaum")), !isNew) << words.join(u' ').toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("fassung"))) << words.join(u' ').toStdString();
    }
    std::printf("%s\n", qPrintable(outcomes.join(u'\n')));
    EXPECT_GE(killedInSave, 4) << "the programs were not stopped while saving:\n" << outcomes.join(u'\n').toStdString();
#endif
}

// The program of the test above: opens document 1 in the text editor,
// replaces its text, saves it and waits for the index.
TEST(TextKilledChild, SavesTheNewText)
{
    const QStringList job = qEnvironmentVariable(ChildVariable).split(u'|');
    if (job.size() != 2)
        GTEST_SKIP() << "runs only as a program of the kill tests";
    const QString folder = job[0];
    const Place place = Place(job[1].toInt());
    configure(folder);
    QFile log(folder + QStringLiteral("child.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    SetDialogHandler([&](const DialogRequest &request) {
        log.write("? " + request.text.toUtf8() + '\n');
        return int(mrOk);
    });
    Program program(folder);
    TDModul &m = *program.module;
    ASSERT_TRUE(m.DokSQL.Locate(QStringLiteral("DOCID"), Variant(1)));
    ASSERT_EQ(m.DokSQL.FindField(QStringLiteral("RTFTEXT")) == nullptr, place == Place::BlobRow);
    {
        TFormQvText form;
        form.OpenRtfText(m.DokSQL, m.QueryBlobs);
        ASSERT_EQ(form.Editor()->toPlainText(), OldText);
        form.Editor()->selectAll();
        form.Editor()->insertPlainText(NewText);
        log.write("saving\n");
        // The kill point counts from here (the library reads it at each removal).
        if (const QByteArray at = qgetenv(KillAtVariable); !at.isEmpty())
            qputenv("QV_KILL_AT", at);
        ASSERT_TRUE(form.SaveText());
        log.write("posted\n");
    }
    ASSERT_TRUE(program.drain());
    log.write("saved\n");
}
