// Feeding the full-text index through the data module: which columns count,
// indexing a document at once and through the queue, the words of an edit,
// the job rows of the index server, and the words of document files.
#include "ftidmtest.h"
#include "capture/fulltext/ftiwrite.h"
#include "capture/fulltext/ftithread.h"
#include "foundation/base/config.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/globals.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QFileInfo>
#include <QProgressBar>

namespace {

class DModulFulltext : public FtiDModulTest
{
};
QV_DB_TEST_WITH_POSTGRES(DModulFulltext);

TEST_P(DModulFulltext, IndexableColumnsOfTheDocumentTable)
{
    openDocuments();
    struct Case { const char *field; int ignoreLength; bool indexable; };
    const Case cases[] = {
        {"NAME", 4, true},        // CHAR(100)
        {"USERNAME", 4, true},    // CHAR(30)
        {"USERNAME", 30, false},  // size must exceed the minimum length
        {"DV", 4, false},         // excluded by name
        {"DOCTYPE", 4, false},    // CHAR(2): too short
        {"DOCID", 4, false},      // not text
        {"CREATEDATE", 4, false},
        {"NOTE", 4, true},        // NOTE always counts
        {"NOTE", 500, true},
    };
    for (const Case &c : cases) {
        FtiCfg.IgnoreLength = c.ignoreLength;
        TField *field = dm().DokSQL.FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(IsIndexableField(*field), c.indexable) << c.field << " " << c.ignoreLength;
    }
}

TEST_P(DModulFulltext, IndexingAtOnceWritesTheFieldWordsAndReplacesOldOnes)
{
    addDocument(1, {"NAME=Gartenhaus Planung", "PROJECT=Neubau", "DV=D", "NOTE=Statik für das Dach"});
    addDocument(2, {"NAME=Garage"});
    openDocuments();
    dm().IndexDocument(1, true, false);
    dm().IndexDocument(2, true, false);
    EXPECT_EQ(pairs(), QStringList({"dach:1", "garage:2", "gartenhaus:1", "neubau:1", "planung:1", "statik:1"}));

    // Indexed again as not new: the old words go first, so no key violations.
    db().execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'Gartenhaus Entwurf', NOTE = NULL WHERE DOCID = 1"));
    openDocuments();
    dm().IndexDocument(1, false, false);
    EXPECT_EQ(pairs(), QStringList({"entwurf:1", "garage:2", "gartenhaus:1", "neubau:1"}));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("FTIWID")));

    // A document that is not there: nothing happens.
    dm().IndexDocument(99, false, false);
    EXPECT_EQ(pairs().size(), 4);
}

TEST_P(DModulFulltext, IndexingWithTheThreadQueuesTheWordsInOrder)
{
    addDocument(1, {"NAME=Gartenhaus Planung"});
    openDocuments();
    holdQueue();
    dm().IndexDocument(1, true, true);
    // The last item ends the document's index job.
    EXPECT_EQ(takeQueue(), QStringList({"0:1:gartenhaus", "0:1:planung", "3:1:"}));
    holdQueue();
    dm().IndexDocument(1, false, true);
    EXPECT_EQ(takeQueue(), QStringList({"2:1:", "0:1:gartenhaus", "0:1:planung", "3:1:"}));

    // Released, the thread writes them.
    dm().IndexDocument(1, true, true);
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"gartenhaus:1", "planung:1"}));
}

TEST_P(DModulFulltext, AnEditChangesOnlyTheWordsOfChangedFields)
{
    addDocument(1, {"NAME=Gartenhaus Planung", "PROJECT=Neubau"});
    openDocuments();
    dm().IndexDocument(1, true, false);

    // The values as editing began, as the document query's edit handler keeps them.
    dm().EditStartValues = std::make_unique<TStringList>();
    dm().DokSQL.Edit();
    for (int i = 0; i < dm().DokSQL.FieldCount(); ++i) {
        const TField &f = *dm().DokSQL.Fields(i);
        if (IsIndexableField(f))
            dm().EditStartValues->Add(f.FieldName() + u'=' + f.AsString());
    }
    dm().DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Gartenhaus Entwurf"));

    holdQueue();
    dm().UpdateDocumentWords(1, true);
    EXPECT_EQ(takeQueue(), QStringList({"1:1:planung", "0:1:entwurf", "3:1:"}));

    dm().UpdateDocumentWords(1, false);
    dm().DokSQL.Post();
    EXPECT_EQ(pairs(), QStringList({"entwurf:1", "gartenhaus:1", "neubau:1"}));
    // The word stays in FTIWORD for other documents.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM FTIWORD WHERE WORD = 'planung'")).first().toInt(), 1);
}

// The words of an edit are the words of the row as it was posted, wherever
// the query stands afterwards: here the edited document leaves the search
// (its project changed), so the query stands on another document, or on none.
TEST_P(DModulFulltext, AnEditedDocumentThatLeavesTheSearchKeepsItsWords)
{
    addDocument(1, {"NAME=Gartenhaus Planung", "PROJECT=Neubau"});
    addDocument(2, {"NAME=Scheune", "PROJECT=Neubau"});
    addDocument(3, {"NAME=Carport", "PROJECT=Neubau"});
    openDocuments();
    for (const int docId : {1, 2, 3})
        dm().IndexDocument(docId, true, false);
    struct Case { int docId; const char *query; QStringList expected; };
    const Case cases[] = {
        // The only document of the search: the query is empty after the post.
        {1, "SELECT * FROM DOCUMENT WHERE DOCID = 1",
         {"altbau:1", "carport:3", "entwurf:1", "neubau:2", "neubau:3", "scheune:2"}},
        // The query moves on to the next document of the search.
        {2, "SELECT * FROM DOCUMENT WHERE PROJECT = 'Neubau' ORDER BY DOCID",
         {"altbau:1", "altbau:2", "carport:3", "entwurf:1", "entwurf:2", "neubau:3"}},
    };
    for (const Case &c : cases) {
        dm().DokSQL.Close();
        dm().DokSQL.SQL = QStringList{QString::fromLatin1(c.query)};
        dm().DokSQL.Open();
        ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(c.docId)));
        dm().DokSQL.Edit();
        dm().DokSQL.FieldByName(QStringLiteral("PROJECT"))->setAsString(QStringLiteral("Altbau"));
        dm().DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Entwurf"));
        dm().DokSQL.Post();
        ASSERT_TRUE(waitForThreadEnd());
        EXPECT_EQ(pairs().join(u' '), c.expected.join(u' ')) << c.query;
    }
}

TEST_P(DModulFulltext, WithTheIndexServerOnlyJobRowsAreWrittenAndTheTableIsMadeWhenMissing)
{
    db().execute(QStringLiteral("DROP TABLE INDEXER"));
    CurrCfg.FtiUseIndexer = true;
    addDocument(7, {"NAME=Gartenhaus"});
    openDocuments();
    dm().IndexDocument(7, true, true);
    dm().IndexDocument(7, false, false);
    // An edit is a job for the server too: no words are written beside it.
    dm().EditStartValues = std::make_unique<TStringList>(QStringList{QStringLiteral("NAME=Garage")});
    dm().UpdateDocumentWords(7, false);
    CurrCfg.FtiUseIndexer = false;
    EXPECT_EQ(column(QStringLiteral("SELECT DOCID FROM INDEXER")), QVariantList({7, 7, 7}));
    EXPECT_EQ(column(QStringLiteral("SELECT OPERATION FROM INDEXER")), QVariantList({1, 1, 1}));
    EXPECT_TRUE(pairs().isEmpty());
    EXPECT_FALSE(IsFtiThreadRunning());
}

// ---- words of deleted documents, index jobs left by a program that died

TEST_P(DModulFulltext, WordsQueuedForADeletedDocumentAreNeverWritten)
{
    IsAdmin = true;
    addDocument(1, {"NAME=Gartenhaus"});
    addDocument(2, {"NAME=Garage Planung"});
    openDocuments();
    holdQueue();
    dm().IndexDocument(1, true, true);
    dm().IndexDocument(2, true, true);
    ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(2)));
    dm().DokSQL.Delete();
    // The delete took the document's queued work with it ...
    const QStringList queued = takeQueue();
    EXPECT_FALSE(queued.join(u' ').contains(QStringLiteral(":2:"))) << queued.join(u' ').toStdString();
    EXPECT_EQ(queued.size(), 2);
    // ... and what reaches the thread for a document that is gone (taken
    // before the delete, put back after a failed write) writes no pair.
    FtiUpdateQueue->Add(3, TUpdateFtiItem::opAddWord, QStringLiteral("planung"));
    FtiUpdateQueue->Add(1, TUpdateFtiItem::opAddWord, QStringLiteral("gartenhaus"));
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"gartenhaus:1"}));
    IsAdmin = false;
}

TEST_P(DModulFulltext, AnIndexJobLivesUntilTheWordsAreWrittenAndTheStartResumesWhatIsLeft)
{
    const auto jobs = [&] {
        return column(QStringLiteral("SELECT DOCID FROM INDEXER WHERE OPERATION = %1 ORDER BY DOCID").arg(IndexJobOperation));
    };
    addDocument(1, {"NAME=Gartenhaus"});
    openDocuments();
    dm().recordIndexJob(1);
    EXPECT_EQ(jobs(), QVariantList({1}));
    dm().IndexDocument(1, true, true);
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"gartenhaus:1"}));
    EXPECT_TRUE(jobs().isEmpty());

    // What a program killed after its commit leaves: documents with jobs and
    // none or some of their words, and a job of a document deleted since,
    // with the pairs an index thread wrote beside that delete.
    addDocument(2, {"NAME=Garage Planung"});
    addDocument(3, {"NAME=Neubau"});
    dm().recordIndexJob(2);
    dm().recordIndexJob(3);
    dm().recordIndexJob(9);
    db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) SELECT WORDID, 3 FROM FTIWORD"));
    db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) SELECT WORDID, 9 FROM FTIWORD"));
    // Another program with the index server on leaves its jobs to the server.
    db().execute(QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION) VALUES (1, 1)"));
    EXPECT_EQ(dm().ResumeIndexJobs(), 2);
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"garage:2", "gartenhaus:1", "neubau:3", "planung:2"}));
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM INDEXER")).first().toInt(), 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("2 Dokumente ohne geschriebene Wörter werden nachträglich indexiert")));
    EXPECT_EQ(dm().ResumeIndexJobs(), 0);

    // A database from before the job table gets it at the start.
    db().execute(QStringLiteral("DROP TABLE INDEXER"));
    EXPECT_EQ(dm().ResumeIndexJobs(), 0);
    EXPECT_TRUE(db().TableExists(QStringLiteral("INDEXER")));
}

// A delete on a server stands for itself by a job of its own until its look
// after the commit: the index thread's done jobs never take it (nor does that
// look take the document's index job the thread still needs), and the start
// removes the pairs an index thread wrote beside a delete whose look was never
// made.
TEST_P(DModulFulltext, ADeletesJobOutlivesTheThreadsDoneJobsAndTheStartRemovesItsPairs)
{
    const auto jobs = [&](int operation) {
        return column(QStringLiteral("SELECT DOCID FROM INDEXER WHERE OPERATION = %1 ORDER BY DOCID").arg(operation));
    };
    IsAdmin = true;
    addDocument(1, {"NAME=Gartenhaus"});
    addDocument(2, {"NAME=Garage Planung"});
    openDocuments();
    dm().IndexDocument(1, false, false);
    dm().IndexDocument(2, false, false);
    // A delete that ends whole leaves no job behind.
    ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(2)));
    dm().DokSQL.Delete();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM INDEXER")).first().toInt(), 0);
    EXPECT_EQ(pairs(), QStringList({"gartenhaus:1"}));

    // What a server that died after a delete's commit leaves: the delete's
    // job, the document's index job, and the pairs an index thread wrote
    // beside the delete.
    dm().recordIndexJob(9);
    dm().recordIndexJob(9, DeleteJobOperation);
    db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) SELECT WORDID, 9 FROM FTIWORD"));
    // The thread's last words of the document take its index job alone.
    FtiUpdateQueue->Add(9, TUpdateFtiItem::opIndexJobDone);
    StartFtiUpdate(db());
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_TRUE(jobs(IndexJobOperation).isEmpty());
    EXPECT_EQ(jobs(DeleteJobOperation), QVariantList({9}));
    // The start: the pairs of the deleted document go, and its job; a
    // delete's job of a document that is still there (its delete rolled
    // back) goes without touching its words.
    dm().recordIndexJob(1, DeleteJobOperation);
    EXPECT_EQ(dm().ResumeIndexJobs(), 0);
    EXPECT_EQ(pairs(), QStringList({"gartenhaus:1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM INDEXER")).first().toInt(), 0);
    IsAdmin = false;
}

// ---- words of document files (full-text mode 2)

class DModulFileWords : public FtiDModulTest
{
protected:
    void SetUp() override
    {
        FtiDModulTest::SetUp();
        CurrCfg.FtiCreateMode = 2;
        writeFile(QStringLiteral("ftiext.lst"), ".txt\n.htm\n.doc\n");
    }
    // One document whose file is name; indexed at once; its words.
    QStringList indexFile(const QString &name)
    {
        db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
        db().execute(QStringLiteral("DELETE FROM FTIWID"));
        addDocument(1, {QStringLiteral("NAME=Akte"), QStringLiteral("FILENAME=") + folder() + name});
        openDocuments();
        dm().IndexDocument(1, false, false);
        return pairs();
    }
};
QV_DB_TEST_WITH_POSTGRES(DModulFileWords);

TEST_P(DModulFileWords, FileTextIsReadAsUtf8WhenValidElseAsWindows1252)
{
    struct Case { const char *file; QByteArray bytes; QStringList words; };
    const Case cases[] = {
        {"u.txt", QByteArray("Herr M\xc3\xbcller, Stra\xc3\x9f" "e"), {"akte:1", "herr:1", "mueller:1", "strasse:1"}},
        {"w.txt", QByteArray("Herr M\xfcller, Stra\xdf" "e"), {"akte:1", "herr:1", "mueller:1", "strasse:1"}},
        {"b.txt", QByteArray("\xef\xbb\xbf\xc3\x84rger"), {"aerger:1", "akte:1"}},
        {"s.htm", QByteArray("<html><head><title>Kopfzeile</title></head><body><b>Inhalt</b></body></html>"),
         {"akte:1", "inhalt:1"}},
        {"l.csv", QByteArray("Nicht indexierte Endung"), {"akte:1"}},
    };
    for (const Case &c : cases) {
        writeFile(QString::fromLatin1(c.file), c.bytes);
        EXPECT_EQ(indexFile(QString::fromLatin1(c.file)), c.words) << c.file;
    }
}

// A full build in mode 2 takes the words of the fields, the file and a side
// file of each document: every pair once, also for a word the fields and the
// file share, and nothing logged.
TEST_P(DModulFileWords, AFullBuildTakesTheWordsOfFieldsAndFilesOnce)
{
    writeFile(QStringLiteral("u.txt"), QByteArray("Garten Haus, Akte"));
    writeFile(QStringLiteral("v.txt"), QByteArray("nicht gelesen"));
    writeFile(QStringLiteral("v.txt.qvfti"), QByteArray(".haus.keller."));
    db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
    db().execute(QStringLiteral("DELETE FROM FTIWID"));
    addDocument(1, {QStringLiteral("NAME=Akte Garten"), QStringLiteral("FILENAME=") + folder() + QStringLiteral("u.txt")});
    addDocument(2, {QStringLiteral("NAME=Brief Haus"), QStringLiteral("FILENAME=") + folder() + QStringLiteral("v.txt")});
    openDocuments();
    const int errorsBefore = FtiErrorCount;
    ASSERT_TRUE(dm().IndexAllDocuments(true));
    EXPECT_EQ(pairs(), QStringList({"akte:1", "brief:2", "garten:1", "haus:1", "haus:2", "keller:2"}));
    EXPECT_EQ(FtiErrorCount, errorsBefore);
}

TEST_P(DModulFileWords, OtherFormatsAreConvertedByTheSystemsTools)
{
    writeFile(QStringLiteral("ftiext.lst"), ".pdf\n.doc\n");
    FreeFtiLists();
    TempPath = folder() + QStringLiteral("tmp/");
    ForceDirectories(TempPath);

    // A letter that no converter reads is scanned as raw bytes.
    FtiCfg.OleToTxt = false;
    writeFile(QStringLiteral("b.doc"), QByteArray("\x01\x02Vertrag\x00\xff\x13Kunde\x07", 18));
    EXPECT_EQ(indexFile(QStringLiteral("b.doc")), QStringList({"akte:1", "kunde:1", "vertrag:1"}));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    writeFile(QStringLiteral("r.pdf"),
              "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
              "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
              "4 0 obj<</Length 44>>stream\nBT /F1 12 Tf 20 100 Td (Rechnung) Tj ET\nendstream endobj\n"
              "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n");
    for (bool deleteTextFile : {true, false}) {
        FtiCfg.DeleteQvftiFile = deleteTextFile;
        EXPECT_EQ(indexFile(QStringLiteral("r.pdf")), QStringList({"akte:1", "rechnung:1"}));
        EXPECT_EQ(QDir(TempPath).entryList({QStringLiteral("~*.tmp")}, QDir::Files).size(), deleteTextFile ? 0 : 1);
    }
    TempPath.clear();
}

// A full build reads each file beside its busy window: the window is served
// while a converter runs, and its Cancel stops the converter at once instead
// of after the converter's time limit.
TEST_P(DModulFileWords, CancellingAFullBuildStopsTheConverterUnderWay)
{
    writeFile(QStringLiteral("ftiext.lst"), ".pdf\n");
    FreeFtiLists();
    TempPath = folder() + QStringLiteral("tmp/");
    ForceDirectories(TempPath);
    const QString bin = folder() + QStringLiteral("bin");
    QDir().mkpath(bin);
    writeFile(QStringLiteral("bin/pdftotext"), "#!/bin/sh\nsleep 30\necho Rechnung\n");
    QFile::setPermissions(bin + QStringLiteral("/pdftotext"),
                          QFile::permissions(bin + QStringLiteral("/pdftotext")) | QFileDevice::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + savedPath);
    writeFile(QStringLiteral("a.pdf"), "%PDF-1.4\n");
    db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
    addDocument(1, {QStringLiteral("NAME=Akte"), QStringLiteral("FILENAME=") + folder() + QStringLiteral("a.pdf")});
    addDocument(2, {QStringLiteral("NAME=Brief"), QStringLiteral("FILENAME=") + folder() + QStringLiteral("a.pdf")});
    openDocuments();
    // The user cancels once the window has been served a few times while the
    // first file is read.
    int calls = 0;
    testHost(dm()).OnFtiBuildProgress = [&calls](int, int, const QString &) { return ++calls < 5; };
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(dm().IndexAllDocuments(true));
    testHost(dm()).OnFtiBuildProgress = nullptr;
    qputenv("PATH", savedPath);
    TempPath.clear();
    EXPECT_LT(timer.elapsed(), 10000) << "milliseconds: the converter ran on";
    EXPECT_EQ(calls, 5) << "the window is not shown again after its Cancel";
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Abbruch durch Benutzer"))) << errorLog().toStdString();
    EXPECT_FALSE(pairs().contains(QStringLiteral("rechnung:1")));
    EXPECT_FALSE(pairs().contains(QStringLiteral("brief:2"))) << "the second document is not indexed";
}

TEST_P(DModulFileWords, TheReadLimitCutsLongFilesWithoutSpoilingTheirEncoding)
{
    // 1 MB of UTF-8 text whose last character is cut in half by the limit.
    QByteArray bytes(1048576 - 1, ' ');
    bytes.replace(0, 9, "Anfang M\xc3\xbc");
    bytes.append("\xc3\xbc Ende");
    FtiCfg.MaxFileSize = 1;
    writeFile(QStringLiteral("g.txt"), bytes);
    EXPECT_EQ(indexFile(QStringLiteral("g.txt")), QStringList({"akte:1", "anfang:1"}));
    FtiCfg.MaxFileSize = 0;   // the whole file
    EXPECT_EQ(indexFile(QStringLiteral("g.txt")), QStringList({"akte:1", "anfang:1", "ende:1"}));
}

TEST_P(DModulFileWords, ASideFileGivesReadyWordsAndIsDeleted)
{
    writeFile(QStringLiteral("p.txt"), "Ignoriert");
    writeFile(QStringLiteral("p.txt.qvfti"), ".mauer.fenster.\n");
    EXPECT_EQ(indexFile(QStringLiteral("p.txt")), QStringList({"akte:1", "fenster:1", "mauer:1"}));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("p.txt.qvfti")));
}

TEST_P(DModulFileWords, IndexingStampsTheFileTimeAndTheRefreshSkipsUnchangedFiles)
{
    writeFile(QStringLiteral("r.txt"), "Angebot");
    indexFile(QStringLiteral("r.txt"));
    openDocuments();
    const QDateTime fileTime = QFileInfo(folder() + QStringLiteral("r.txt")).lastModified();
    EXPECT_EQ(DateTimeToQt(dm().DokSQL.FieldByName(QStringLiteral("FTIUPDATE"))->AsDateTime()).toSecsSinceEpoch(),
              fileTime.toSecsSinceEpoch());

    // Unchanged file: nothing queued.
    holdQueue();
    dm().UpdateFtiOfCurrentFile();
    EXPECT_TRUE(takeQueue().isEmpty());

    // Changed file: indexed again with its new words.
    writeFile(QStringLiteral("r.txt"), "Rechnung");
    QFile changed(folder() + QStringLiteral("r.txt"));
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    ASSERT_TRUE(changed.setFileTime(fileTime.addSecs(60), QFileDevice::FileModificationTime));
    changed.close();
    addDocument(2, {"NAME=Ohne Datei"});
    openDocuments();
    QProgressBar bar;
    bar.setRange(0, 2);
    bar.setValue(0);
    dm().UpdateFtiOfAllFiles(&bar);
    EXPECT_EQ(bar.value(), 2);   // one step per row
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"akte:1", "rechnung:1"}));
}

TEST_P(DModulFileWords, AnUnreadableFileIsLoggedAndTheFieldWordsStay)
{
    writeFile(QStringLiteral("x.txt"), "Geheim");
    QFile::setPermissions(folder() + QStringLiteral("x.txt"), QFileDevice::Permissions());
    if (QFile(folder() + QStringLiteral("x.txt")).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "runs with rights that read every file";
    const QStringList words = indexFile(QStringLiteral("x.txt"));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("DocID 1 konnte nicht indexiert werden"))) << errorLog().toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("geheim:1")));
}

TEST_P(DModulFileWords, InternalDocumentsGiveTheWordsOfTheirRichText)
{
    db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
    addDocument(1, {"NAME=Notiz", "FILENAME=(internes Dokument)", "DOCTYPE=O",
                    "RTFTEXT={\\rtf1\\ansi Angebot}"});
    openDocuments();
    dm().IndexDocument(1, true, false);
    const QStringList words = pairs();
    EXPECT_TRUE(words.contains(QStringLiteral("angebot:1"))) << words.join(u' ').toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("notiz:1")));
}

// The index gets the text, not the markup: escaped umlauts and formats inside
// a word do not split it, control words and font names are no words (umlauts
// are kept as the index writes them: "mueller").
TEST_P(DModulFileWords, InternalTextsAreIndexedWithoutTheirMarkup)
{
    const struct { const char *rtf; std::vector<const char *> found, absent; } cases[] = {
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss Arial;}}\f0\fs24 Herr M\'fcller\par})",
         {"mueller:1", "herr:1"}, {"fcller:1", "fonttbl:1", "fswiss:1", "arial:1", "ansicpg:1"}},
        {R"({\rtf1 Gr\u246?\'dfe {\b Fe}tt\tab Stra\'dfe{\*\generator Riched20 10.0;}})",
         {"groesse:1", "fett:1", "strasse:1"}, {"riched:1", "generator:1", "stra:1"}},
    };
    for (const auto &c : cases) {
        db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
        db().execute(QStringLiteral("DELETE FROM FTIWID"));
        addDocument(1, {"NAME=Notiz", "FILENAME=(internes Dokument)", "DOCTYPE=O",
                        QStringLiteral("RTFTEXT=") + QString::fromUtf8(c.rtf)});
        openDocuments();
        dm().IndexDocument(1, true, false);
        const QStringList words = pairs();
        for (const char *w : c.found)
            EXPECT_TRUE(words.contains(QString::fromUtf8(w))) << w << " in " << words.join(u' ').toStdString();
        for (const char *w : c.absent)
            EXPECT_FALSE(words.contains(QString::fromUtf8(w))) << w << " in " << words.join(u' ').toStdString();
    }
}

} // namespace
