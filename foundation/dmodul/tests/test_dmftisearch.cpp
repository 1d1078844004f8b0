// What the full-text index answers through the data module, and building it
// anew: the search condition, statistics, a document's word list, the full
// rebuild with its refusal while the update thread runs, and the work queue
// that lives as long as the module.
#include "ftidmtest.h"
#include "capture/fulltext/ftithread.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>


namespace {

class DModulFtiSearch : public FtiDModulTest
{
protected:
    // Documents 1-5 with their names indexed at once.
    void indexNames(const QStringList &names)
    {
        for (int i = 0; i < names.size(); ++i)
            addDocument(i + 1, {QStringLiteral("NAME=") + names[i]});
        openDocuments();
        for (int i = 0; i < names.size(); ++i)
            dm().IndexDocument(i + 1, true, false);
    }
    // The rebuild drops and makes the index tables anew; on STANDARD another
    // connection sees the new table files only after it connected again.
    void reconnect()
    {
        db().Close();
        db().Open();
    }
    int count(const QString &table) { return column(QStringLiteral("SELECT COUNT(*) FROM ") + table).first().toInt(); }
};
QV_DB_TEST_WITH_POSTGRES(DModulFtiSearch);

TEST_P(DModulFtiSearch, SearchConditions)
{
    indexNames({"Haus", "Hausboot", "Hausmeister Garten", "Garten", "Keller"});
    struct Case { const char *text; bool like; const char *mode; int maxResult; const char *condition; };
    const Case cases[] = {
        {"Haus", true, "OR", 1400, "DOCID IN (1,2,3)"},            // prefixes
        {"haus", false, "OR", 1400, "DOCID=1"},                    // one id: no IN list
        {"Haus Garten", false, "OR", 1400, "DOCID IN (1,3,4)"},    // any word, each document once
        {"Hausmeister Garten", false, "AND", 1400, "DOCID=3"},     // every word
        {"Haus Garten", false, "AND", 1400, "DOCID=0"},
        {"Garten Xylophon", false, "AND", 1400, "DOCID=0"},        // a word not in the index
        {"Xylophon", true, "OR", 1400, "DOCID=0"},
        {"der die das", true, "OR", 1400, "DOCID=0"},              // no word at all
        {"Haus", true, "OR", 1, "DOCID IN (1,2)"},                 // MaxResult + 1 rows are read
        {"Haus'; DELETE FROM FTIWID", true, "OR", 1400, "DOCID IN (1,2,3)"},
    };
    for (const Case &c : cases) {
        FtiCfg.SearchLike = c.like;
        FtiCfg.MaxResult = c.maxResult;
        EXPECT_EQ(dm().BuildFullTextCondition(QString::fromUtf8(c.text), QString::fromLatin1(c.mode)),
                  QString::fromLatin1(c.condition))
            << c.text << " " << c.mode;
    }
    EXPECT_EQ(count(QStringLiteral("FTIWID")), 6);
}

// Prefixes are ranges on the word index: the word after the last one that
// begins so is not found; with AND each search word may be met by any word
// that begins so.
TEST_P(DModulFtiSearch, PrefixesAndEveryWord)
{
    FtiCfg.IgnoreLength = 3;
    indexNames({"Haus", "Hausboot Garten", "Hautarzt Garten", "Hausmeister", "Hauszelt"});
    struct Case { const char *text; const char *mode; const char *condition; };
    const Case cases[] = {
        {"Haus", "OR", "DOCID IN (1,2,4,5)"},
        {"Haut", "OR", "DOCID=3"},
        {"Hausz", "OR", "DOCID=5"},
        {"Haus Garten", "AND", "DOCID=2"},
        {"Hau Garten", "AND", "DOCID IN (2,3)"},
        {"Haus Gart Hausb", "AND", "DOCID=2"},
        {"Haus Zaun", "AND", "DOCID=0"},
    };
    FtiCfg.SearchLike = true;
    for (const Case &c : cases)
        EXPECT_EQ(dm().BuildFullTextCondition(QString::fromUtf8(c.text), QString::fromLatin1(c.mode)),
                  QString::fromLatin1(c.condition))
            << c.text << " " << c.mode;
}

// Prefixes over many words and searches for every word on 300 documents,
// against the documents that hold the words by construction: words spread
// evenly, a word only in the later documents (its first documents make it
// look rarer than it is), a word of two documents, and prefixes that stand
// for several words; with MaxResult below the number found, the lowest
// documents of all the words are the ones kept.
TEST_P(DModulFtiSearch, ManyDocumentsFindWhatTheirWordsSay)
{
    const int docCount = 300;
    struct Word { const char *word; bool (*holds)(int); };
    const Word vocabulary[] = {
        {"alpha", [](int) { return true; }},
        {"bergbau", [](int d) { return d % 3 == 0; }},
        {"bergwerk", [](int d) { return d % 5 == 0; }},
        {"bergfest", [](int d) { return d % 7 == 0; }},
        {"gamma", [](int d) { return d > 200; }},
        {"delta", [](int d) { return d % 4 == 0; }},
        {"zeder", [](int d) { return d == 150 || d == 151; }},
        {"hausboot", [](int d) { return d % 11 == 0; }},
        {"hausmeister", [](int d) { return d % 13 == 0; }},
    };
    QList<QStringList> wordsOf(docCount + 1);
    for (int d = 1; d <= docCount; ++d) {
        for (const Word &w : vocabulary)
            if (w.holds(d))
                wordsOf[d].append(QString::fromLatin1(w.word));
        addDocument(d, {QStringLiteral("NAME=") + wordsOf[d].join(u' ')});
    }
    openDocuments();
    for (int d = 1; d <= docCount; ++d)
        dm().IndexDocument(d, true, false);

    const auto expected = [&](const QString &text, bool all, bool like, int maxResult) {
        QList<int> found;
        for (int d = 1; d <= docCount && found.size() <= maxResult; ++d) {
            int held = 0;
            const QStringList searched = text.split(u' ');
            for (const QString &s : searched)
                held += std::any_of(wordsOf[d].begin(), wordsOf[d].end(),
                                    [&](const QString &w) { return like ? w.startsWith(s) : w == s; });
            if (all ? held == searched.size() : held > 0)
                found.append(d);
        }
        if (found.isEmpty())
            return QStringLiteral("DOCID=0");
        if (found.size() == 1)
            return QStringLiteral("DOCID=%1").arg(found.first());
        QStringList ids;
        for (int d : std::as_const(found))
            ids.append(QString::number(d));
        return QStringLiteral("DOCID IN (") + ids.join(u',') + u')';
    };
    struct Case { const char *text; const char *mode; bool like; int maxResult; };
    const Case cases[] = {
        {"berg", "OR", true, 1400},
        {"berg", "OR", true, 10},       // the later words are read below the last kept only
        {"berg haus", "OR", true, 20},
        {"haus zeder", "OR", true, 1400},
        {"haus zeder", "OR", true, 3},  // none in the first stretch of ids, the limit reached in the second
        {"alpha", "OR", false, 50},
        {"alpha zeder", "AND", false, 1400},   // the rare word first, the others asked about its documents
        {"alpha delta gamma", "AND", false, 1400},
        {"gamma delta", "AND", false, 1400},
        {"gamma bergbau", "AND", false, 1400},
        {"berg delta", "AND", true, 1400},
        {"bergbau bergwerk hausboot", "AND", false, 1400},
        {"berg haus alpha", "AND", true, 5},
        {"delta zeder", "AND", false, 1400},
        {"bergw gamm", "AND", true, 1400},
    };
    for (const Case &c : cases) {
        FtiCfg.SearchLike = c.like;
        FtiCfg.MaxResult = c.maxResult;
        const bool all = QByteArray(c.mode) == "AND";
        EXPECT_EQ(dm().BuildFullTextCondition(QString::fromLatin1(c.text), QString::fromLatin1(c.mode)),
                  expected(QString::fromLatin1(c.text), all, c.like, c.maxResult))
            << c.text << " " << c.mode << " " << c.maxResult;
    }
}

// Searches for every one of many words: words that most documents hold
// (merged, or looked up for the documents of the rarest), more words than one
// statement asks about, rare words among frequent ones, prefixes standing for
// several words on either side, and MaxResult cutting the documents found.
TEST_P(DModulFtiSearch, EveryWordOfManyFindsWhatTheirWordsSay)
{
    const int docCount = 240;
    // Word k is missing from the documents divisible by primes[k]; "selten"
    // is in every 40th document, "seltsam" in document 77 only.
    const int primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31};
    const QStringList words{"apfel",    "birne",    "kirsche", "pflaume", "quitte", "mango",
                            "melone",   "ananas",   "banane",  "dattel",  "feige"};
    QList<QStringList> wordsOf(docCount + 1);
    for (int d = 1; d <= docCount; ++d) {
        for (int k = 0; k < words.size(); ++k)
            if (d % primes[k] != 0)
                wordsOf[d].append(words[k]);
        if (d % 40 == 0)
            wordsOf[d].append(QStringLiteral("selten"));
        if (d == 77)
            wordsOf[d].append(QStringLiteral("seltsam"));
        addDocument(d, {QStringLiteral("NOTE=") + wordsOf[d].join(u' ')});
    }
    openDocuments();
    for (int d = 1; d <= docCount; ++d)
        dm().IndexDocument(d, true, false);

    const auto expected = [&](const QStringList &searched, bool like, int maxResult) {
        QStringList found;
        for (int d = 1; d <= docCount && found.size() <= maxResult; ++d)
            if (std::all_of(searched.begin(), searched.end(), [&](const QString &s) {
                    return std::any_of(wordsOf[d].begin(), wordsOf[d].end(),
                                       [&](const QString &w) { return like ? w.startsWith(s) : w == s; });
                }))
                found.append(QString::number(d));
        if (found.isEmpty())
            return QStringLiteral("DOCID=0");
        if (found.size() == 1)
            return QStringLiteral("DOCID=") + found.first();
        return QStringLiteral("DOCID IN (") + found.join(u',') + u')';
    };
    struct Case { const char *text; bool like; int maxResult; };
    const Case cases[] = {
        {"apfel birne", false, 1400},              // two frequent words of about the same spread
        {"kirsche birne apfel", false, 1400},
        {"apfel birne kirsche pflaume quitte mango melone ananas", false, 1400},
        {"apfel birne kirsche pflaume quitte mango melone ananas banane dattel feige", false, 1400},
        {"feige dattel banane ananas melone mango quitte pflaume kirsche birne apfel", false, 3},
        {"apfel selten", false, 1400},             // a rare word: its documents looked up in the others
        {"selten birne kirsche pflaume", false, 1400},
        {"apfel seltsam birne", false, 1400},
        {"selt apfel", true, 1400},                // a prefix of two words, the rarest
        {"apfel selt birne", true, 1400},
        {"apfel birne", false, 2},                 // the lowest MaxResult + 1 only
        {"birne kirsche", false, 0},
        {"apfel seltsam selten", false, 1400},     // none holds all
        {"apfel birne kirsche pflaume quitte mango melone ananas banane seltsam", false, 1400},
        {"apfel birne kirsche pflaume quitte mango melone ananas banane selt", true, 1400},
    };
    for (const Case &c : cases) {
        FtiCfg.SearchLike = c.like;
        FtiCfg.MaxResult = c.maxResult;
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(dm().BuildFullTextCondition(text, QStringLiteral("AND")), expected(text.split(u' '), c.like, c.maxResult))
            << c.text << " " << c.maxResult;
    }
}

// A search reads in the transaction its caller has open, and sees what was
// written in it; without one it leaves none open, also when it finds nothing
// or fails.
TEST_P(DModulFtiSearch, ASearchLeavesTheTransactionsAsTheyWere)
{
    indexNames({"Haus", "Garten"});
    TDatabase &docs = dm().DatabaseDoc;
    FtiCfg.SearchLike = false;
    struct Case { const char *text; const char *mode; const char *condition; };
    const Case outside[] = {
        {"Garten", "OR", "DOCID=2"},
        {"Garten Haus", "AND", "DOCID=0"},
        {"Xylophon", "OR", "DOCID=0"},
        {"Garten Xylophon", "AND", "DOCID=0"},
    };
    for (const Case &c : outside) {
        EXPECT_EQ(dm().BuildFullTextCondition(QString::fromLatin1(c.text), QString::fromLatin1(c.mode)),
                  QString::fromLatin1(c.condition))
            << c.text;
        EXPECT_FALSE(docs.InTransaction()) << c.text;
    }

    const qint64 garten = column(QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = 'garten'")).first().toLongLong();
    const qint64 haus = column(QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = 'haus'")).first().toLongLong();
    docs.StartTransaction();
    for (const qint64 word : {garten, haus})
        docs.execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (%1, 7)").arg(word));
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("Garten"), QStringLiteral("OR")), QStringLiteral("DOCID IN (2,7)"));
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("Garten Haus"), QStringLiteral("AND")), QStringLiteral("DOCID=7"));
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("Xylophon"), QStringLiteral("OR")), QStringLiteral("DOCID=0"));
    EXPECT_TRUE(docs.InTransaction());
    docs.Rollback();
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("Garten Haus"), QStringLiteral("AND")), QStringLiteral("DOCID=0"));

    db().execute(QStringLiteral("DROP TABLE FTIWID"));
    EXPECT_ANY_THROW(dm().BuildFullTextCondition(QStringLiteral("Garten Haus"), QStringLiteral("AND")));
    EXPECT_FALSE(docs.InTransaction());
}

// The search words are bound, not quoted: with the double quote as the quote
// character a word that names a column of the word table ("word") would match
// every row; quotes, percent signs and underscores are no words; a very long
// search text is searched word by word.
TEST_P(DModulFtiSearch, SearchTextsThatAreNoSql)
{
    indexNames({"Haus", "Garten", "Wordmaster"});
    const QChar savedQuote = QuoteChar;
    const auto restore = onScopeExit([&] { QuoteChar = savedQuote; });
    QuoteChar = u'"';
    FtiCfg.SearchLike = false;
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("word"), QStringLiteral("OR")), QStringLiteral("DOCID=0"));
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("wordid"), QStringLiteral("OR")), QStringLiteral("DOCID=0"));
    FtiCfg.SearchLike = true;
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("word"), QStringLiteral("OR")), QStringLiteral("DOCID=3"));
    EXPECT_EQ(dm().BuildFullTextCondition(QStringLiteral("\"'%_ %%%% ____ '''' \"\"\"\""), QStringLiteral("OR")),
              QStringLiteral("DOCID=0"));
    QString huge;
    for (int i = 0; huge.size() < 100000; ++i)
        huge += QString(i % 7 + 4, QChar(u'a' + i % 26)) + QStringLiteral("x%1y ").arg(QChar(u'a' + i % 23));
    huge += QStringLiteral(" Garten");
    FtiCfg.SearchLike = false;
    EXPECT_EQ(dm().BuildFullTextCondition(huge, QStringLiteral("OR")), QStringLiteral("DOCID=2"));
    EXPECT_EQ(dm().BuildFullTextCondition(huge, QStringLiteral("AND")), QStringLiteral("DOCID=0"));
}

TEST_P(DModulFtiSearch, StatisticsAndWordListOfADocument)
{
    indexNames({"Hausmeister Garten", "Garten Zaun", "Leer"});
    EXPECT_EQ(dm().GetFtiStatistics(), QStringLiteral("5 Einträge für 4 Wörter"));
    db().execute(QStringLiteral("DELETE FROM FTIWID WHERE DOCID = 3"));
    EXPECT_EQ(dm().GetDocumentWordList(3), QStringLiteral("Das Dokument ist nicht indexiert"));
    const QString list = dm().GetDocumentWordList(1);
    EXPECT_TRUE(list.startsWith(QStringLiteral("Wörter des aktuellen Dokumentes (2 Wörter):\n\n"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("garten, "))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("hausmeister, "))) << list.toStdString();

    // Large documents: at most 701 words are read, the rest is counted.
    db().StartTransaction();
    for (int i = 1; i <= 705; ++i) {
        db().execute(QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('wort%1', %2)").arg(i).arg(1000 + i));
        db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (%1, 9)").arg(1000 + i));
    }
    db().Commit();
    const QString big = dm().GetDocumentWordList(9);
    EXPECT_TRUE(big.startsWith(QStringLiteral("Wörter des aktuellen Dokumentes (ca. 705 Wörter):"))) << big.left(80).toStdString();
    EXPECT_TRUE(big.endsWith(QStringLiteral("\n\n* ca. 4 weitere Wörter *")));
    EXPECT_EQ(big.count(QStringLiteral(", ")), 701);

    db().execute(QStringLiteral("DROP TABLE FTIWID"));
    EXPECT_EQ(dm().GetFtiStatistics(), QStringLiteral("(keine Statistik möglich)"));
}

TEST_P(DModulFtiSearch, IndexerStatisticsCountTheJobsAndNameTheFirst)
{
    TDatabase &docs = dm().DatabaseDoc;
    docs.execute(QStringLiteral("DROP TABLE INDEXER"));
    EXPECT_EQ(dm().GetIndexerStatistics(), QStringLiteral("(keine Statistik möglich)"));   // no table
    dm().CreateIndexerTable(docs);
    EXPECT_EQ(dm().GetIndexerStatistics(), QStringLiteral("0 Dokumente in Warteschleife\n"));
    docs.execute(QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION, POSTDATE) VALUES (7, 1, :D)"),
                 {{QStringLiteral("D"), QDateTime(QDate(2024, 3, 5), QTime(14, 30))}});
    docs.execute(QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION, POSTDATE) VALUES (9, 1, :D)"),
                 {{QStringLiteral("D"), QDateTime(QDate(2024, 3, 6), QTime(8, 0))}});
    const QString text = dm().GetIndexerStatistics();
    EXPECT_TRUE(text.startsWith(QStringLiteral("2 Dokumente in Warteschleife\nDas älteste Dokument (DocID=7) wurde am ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2024"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" eingefügt."))) << text.toStdString();
}

TEST_P(DModulFtiSearch, RebuildStartsTheWordsAgainFromTheDocuments)
{
    addDocument(1, {"NAME=Gartenhaus", "PROJECT=Neubau"});
    addDocument(2, {"NAME=Garage"});
    db().execute(QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES ('veraltet', 499)"));
    db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (499, 1)"));
    db().execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('FTIWORDID', 500)"));
    openDocuments();
    int shown = 0;
    testHost(dm()).OnShowAllDocuments = [&] { ++shown; };
    QList<int> positions;
    testHost(dm()).OnFtiBuildProgress = [&](int position, int count, const QString &) {
        EXPECT_EQ(count, 2);
        positions << position;
        return true;
    };
    DialogAnswerer dialogs({mrOk});
    dm().RebuildFullTextIndex();
    reconnect();

    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pairs(), QStringList({"garage:2", "gartenhaus:1", "neubau:1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT MIN(WORDID) FROM FTIWORD")).first().toInt(), 1);
    EXPECT_TRUE(positions.contains(2));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().first().text, QStringLiteral("Gesamtindex für die Volltextsuche erstellt.\n"
                                                              "Der Index beinhaltet jetzt 3 Einträge für 3 Wörter"));
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Volltextindex neu erstellen: Index wird gelöscht und neu aufgebaut (Modus 1)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Volltextindex neu erstellt.")));
    EXPECT_TRUE(dm().DatabaseDoc.TableExists(QStringLiteral("INDEXER")));
}

// Another program reads the word table while the rebuild begins (sqlite3
// holding its read transaction for three seconds): the table cannot be
// dropped then, only emptied once the reader is done. The rebuild keeps it
// and makes the other tables, and the index is whole afterwards.
TEST_P(DModulFtiSearch, ARebuildBesideAProgramReadingTheWordsMakesEveryTable)
{
    if (!isStandard())
        GTEST_SKIP() << "the table files of the embedded engine";
    addDocument(1, {"NAME=Gartenhaus"});
    addDocument(2, {"NAME=Garage"});
    openDocuments();
    dm().IndexDocument(1, true, false);
    const QString words = dm().DatabaseDoc.tableFilePath(QStringLiteral("FTIWORD"));
    ASSERT_TRUE(QFileInfo::exists(words)) << words.toStdString();
    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("(echo 'BEGIN; SELECT COUNT(*) FROM FTIWORD;'; sleep 3; echo 'COMMIT;') "
                                                       "| sqlite3 '%1'").arg(words)});
    // The count read: the reader holds its lock.
    ASSERT_TRUE(reader.waitForReadyRead(10000)) << "sqlite3 did not read the word table";
    DialogAnswerer dialogs({mrOk});
    dm().RebuildFullTextIndex();
    // The rebuild waited for the reader: it may have ended already.
    ASSERT_TRUE(reader.state() == QProcess::NotRunning || reader.waitForFinished(10000));
    reconnect();

    for (const char *table : {"FTIWORD", "FTIWID", "INDEXER"})
        EXPECT_TRUE(dm().DatabaseDoc.TableExists(QLatin1String(table))) << table << "\n" << errorLog().toStdString();
    EXPECT_EQ(pairs(), QStringList({"garage:2", "gartenhaus:1"}));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().first().text, QStringLiteral("Gesamtindex für die Volltextsuche erstellt.\n"
                                                              "Der Index beinhaltet jetzt 2 Einträge für 2 Wörter"));
}

// A rebuild that cannot make a table of the index (here a folder stands where
// the pair table's file goes) says that the index is incomplete, names the
// cause in the log, and does not report an index it could not write.
TEST_P(DModulFtiSearch, ARebuildThatCannotMakeATableSaysTheIndexIsIncomplete)
{
    if (!isStandard())
        GTEST_SKIP() << "the table files of the embedded engine";
    addDocument(1, {"NAME=Gartenhaus"});
    openDocuments();
    dm().IndexDocument(1, true, false);
    const QString pairs = dm().DatabaseDoc.tableFilePath(QStringLiteral("FTIWID"));
    DialogAnswerer dialogs({mrOk});
    // The rebuild drops the pair table with its file; a folder of that name
    // then stands in the way of the new one.
    dm().DatabaseDoc.execute(QStringLiteral("DROP TABLE FTIWID"), {}, false);
    ASSERT_FALSE(QFileInfo::exists(pairs));
    ASSERT_TRUE(QDir().mkpath(pairs));
    dm().RebuildFullTextIndex();
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().first().text.endsWith(QStringLiteral("\n** Der Index ist unvollständig **")))
        << dialogs.requests().first().text.toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Erstelle Tabellen für Gesamtindex: "))) << errorLog().toStdString();
    QDir(pairs).removeRecursively();
}

TEST_P(DModulFtiSearch, ACancelledRebuildSaysTheIndexIsIncomplete)
{
    addDocument(1, {"NAME=Gartenhaus"});
    addDocument(2, {"NAME=Garage"});
    openDocuments();
    testHost(dm()).OnFtiBuildProgress = [](int, int, const QString &) { return false; };
    DialogAnswerer dialogs({mrOk});
    dm().RebuildFullTextIndex();
    reconnect();
    EXPECT_EQ(pairs(), QStringList({"gartenhaus:1"}));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().first().text.endsWith(QStringLiteral("\n** Der Index ist unvollständig **")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Volltextindex erstellen: Abbruch durch Benutzer")));
}

// The rebuild writes the pairs without the pair table's index on DOCID and
// makes the index at its end: also when the build is cancelled or fails, the
// pairs written so far are there and the index with them (a delete of one
// document's words reads it).
TEST_P(DModulFtiSearch, ARebuildEndsWithThePairTablesIndexOnDocId)
{
    enum TEnd { Complete, Cancelled, Failed };
    const struct
    {
        TEnd end;
        QStringList pairs;
    } cases[] = {
        {Complete, {"garage:2", "gartenhaus:1", "keller:3"}},
        {Cancelled, {"garage:2", "gartenhaus:1"}},
        {Failed, {"garage:2", "gartenhaus:1"}},
    };
    addDocument(1, {"NAME=Gartenhaus"});
    addDocument(2, {"NAME=Garage"});
    addDocument(3, {"NAME=Keller"});
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.end));
        openDocuments();
        // Cancelled or failed after the second document.
        testHost(dm()).OnFtiBuildProgress = [&](int position, int, const QString &) {
            if (position < 2 || c.end == Complete)
                return true;
            if (c.end == Failed)
                throw Exception(QStringLiteral("Datenträger voll"));
            return false;
        };
        DialogAnswerer dialogs({mrOk});
        if (c.end == Failed)
            EXPECT_THROW(dm().RebuildFullTextIndex(), Exception);
        else
            dm().RebuildFullTextIndex();
        testHost(dm()).OnFtiBuildProgress = {};
        // Asked on the module's own connection: a connection opened anew
        // would make a missing index itself.
        if (isStandard()) {
            QStringList plan;
            TSqlResult rows =
                dm().DatabaseDoc.execute(QStringLiteral("EXPLAIN QUERY PLAN SELECT WORDID FROM FTIWID WHERE DOCID = 1"));
            while (rows.next())
                plan << rows.value(3).toString();
            rows.finish();
            EXPECT_TRUE(plan.join(u' ').contains(QStringLiteral("QVX_FTIWID_DOCID"))) << plan.join(u' ').toStdString();
        }
        reconnect();
        EXPECT_EQ(pairs(), c.pairs);
    }
}

TEST_P(DModulFtiSearch, RebuildIsRefusedWhileTheUpdateThreadRuns)
{
    indexNames({"Gartenhaus"});
    addDocument(2, {"NAME=Garage"});
    // The thread exists until its end has been handled on this thread, which
    // needs the events this test does not run yet.
    FtiUpdateQueue->Add(1, 0, QStringLiteral("vorrat"));
    StartFtiUpdate(dm().DatabaseDoc);
    ASSERT_TRUE(IsFtiThreadRunning());
    {
        DialogAnswerer dialogs({mrOk});
        dm().RebuildFullTextIndex();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().first().text,
                  QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."));
        EXPECT_EQ(dialogs.requests().first().type, mtInformation);
        EXPECT_EQ(dialogs.requests().first().helpContext, 4509);
    }
    EXPECT_EQ(dm().GetDocumentWordList(1), QString());   // no word list while the thread runs
    ASSERT_TRUE(waitForThreadEnd());
    EXPECT_EQ(pairs(), QStringList({"gartenhaus:1", "vorrat:1"}));   // nothing rebuilt
}

TEST(DModulFtiQueue, TheWorkQueueLivesAsLongAsTheModule)
{
    QTemporaryDir dir;
    TempPath = dir.path() + u'/';
    FreeFtiUpdateQueue();
    {
        TSession session;
        TDModul dm(&session);
        dm.DModulCreate({}, 11);
        ASSERT_NE(FtiUpdateQueue, nullptr);
        dm.DataModuleDestroy();
        EXPECT_EQ(FtiUpdateQueue, nullptr);
    }
    TempPath.clear();
}

} // namespace
