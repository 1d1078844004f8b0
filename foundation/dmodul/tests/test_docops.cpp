// Operations on the current document: locating it (widening a search that
// has a condition), finding it by a field value, changing its type, dates,
// field-default files and the export of the current search.
#include "doctypesfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "tests/testfiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

class DocOps : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
        addType(QStringLiteral("Fax"), QStringLiteral("D"), QStringLiteral("tif"));
        for (int id = 1; id <= 4; ++id)
            addDocument(id, QStringLiteral("Brief"), QStringLiteral("/d/%1.doc").arg(id));
        db().execute(QStringLiteral("UPDATE DOCUMENT SET NUMBER = 'A-17' WHERE DOCID = 2"));
        reopen();
        // The main window's search: the lines run in the document query.
        testHost(dm()).OnRunDocQuery = [this](const QStringList &lines) {
            runs << lines.join(u' ');
            dm().DokSQL.Close();
            dm().DokSQL.SQL = lines;
            dm().DokSQL.Open();
        };
    }
    void search(const QString &where)
    {
        const QStringList lines{QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"), where};
        dm().SearchSql.Assign(lines);
        dm().Host().RunDocQuery(lines);
        runs.clear();
    }
    int current() { return dm().GetCurrentDocId(); }
    QStringList runs;
};
QV_DB_TEST_WITH_POSTGRES(DocOps);

TEST_P(DocOps, GotoDocumentWidensASearchWithACondition)
{
    search(QStringLiteral("WHERE DOCID < 3 ORDER BY DOCID"));
    EXPECT_TRUE(dm().GotoDocument(2));
    EXPECT_TRUE(runs.isEmpty());   // in the result: nothing runs
    EXPECT_EQ(current(), 2);

    EXPECT_TRUE(dm().GotoDocument(4));
    EXPECT_EQ(runs, QStringList{QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID < 3 OR DOCID=4 ORDER BY DOCID")});
    EXPECT_EQ(current(), 4);
    EXPECT_EQ(dm().SearchSql.Text(), QStringLiteral("SELECT *\nFROM DOCUMENT\nWHERE DOCID < 3 OR DOCID=4 ORDER BY DOCID\n"));
    EXPECT_EQ(dm().DokSQL.RecordCount(), 3);
    EXPECT_FALSE(dm().GotoDocument(99));

    // The rows shown carry a condition, the search itself has none: nothing runs.
    dm().SearchSql.Assign({QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT")});
    runs.clear();
    EXPECT_FALSE(dm().GotoDocument(3));
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_TRUE(dm().HasSearchCondition() == false);
}

TEST_P(DocOps, NewDocumentShowsInTheSearchAndIdListsWiden)
{
    search(QStringLiteral("WHERE DOCID = 1"));
    dm().NewDocId = 3;
    dm().ShowNewDocumentInSearch();
    EXPECT_EQ(runs, QStringList{QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID = 1 OR DOCID=3")});
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(dm().SqlWithDocIds(QStringLiteral("2,4")),
              QStringLiteral("SELECT *\nFROM DOCUMENT\nWHERE DOCID = 1 OR DOCID=3 OR DOCID IN (2,4)"));
    EXPECT_EQ(dm().SqlWithDocIds(QString()), QStringLiteral("SELECT *\nFROM DOCUMENT\nWHERE DOCID = 1 OR DOCID=3"));
    // Long lists in pieces of 1,000: a server refuses more than 1,500 values
    // in one IN list. The query runs on every driver.
    QStringList many;
    for (int id = 1; id <= 2500; ++id)
        many << QString::number(id);
    const QString sql = dm().SqlWithDocIds(many.join(u','));
    EXPECT_EQ(sql.count(QStringLiteral(" IN (")), 3);
    EXPECT_TRUE(sql.contains(QStringLiteral("OR DOCID IN (1001,1002,")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral(",2500)")));
    dm().Host().RunDocQuery(sql.split(u'\n'));
    EXPECT_TRUE(dm().DokSQL.Active());
    EXPECT_EQ(dm().DokSQL.RecordCount(), 4) << "every document of the table";
}

// A batch of 2,500 new documents joins the search as one condition of IN
// lists of at most 1,000 ids: one OR per document is more than the engines
// take (SQLite stops at an expression depth of 1,000).
TEST_P(DocOps, ManyNewDocumentsJoinTheSearchInListsOfAThousand)
{
    search(QStringLiteral("WHERE DOCID = 1"));
    QList<int> ids;
    for (int id = 1000; id < 3499; ++id)
        ids << id;
    ids << 3;
    dm().ShowNewDocumentsInSearch(ids);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().count(QStringLiteral(" IN (")), 3) << qPrintable(runs.first().left(200));
    EXPECT_TRUE(runs.first().contains(QStringLiteral("WHERE DOCID = 1 OR DOCID IN (1000,1001,")));
    EXPECT_TRUE(dm().DokSQL.Active());
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(dm().DokSQL.RecordCount(), 2);
    runs.clear();
    dm().ShowNewDocumentsInSearch({});
    EXPECT_TRUE(runs.isEmpty());
}

TEST_P(DocOps, LocateDocIdCountsErrors)
{
    const int before = MyInfoRec.CountExcLocateDocID;
    EXPECT_TRUE(dm().LocateDocId(3));
    EXPECT_EQ(current(), 3);
    EXPECT_FALSE(dm().LocateDocId(42));
    EXPECT_EQ(MyInfoRec.CountExcLocateDocID, before);
    dm().DokSQL.Close();
    EXPECT_FALSE(dm().LocateDocId(3));
    EXPECT_EQ(MyInfoRec.CountExcLocateDocID, before + 1);
    EXPECT_EQ(dm().GetCurrentDocId(), 0);
}

// A decimal comma in a number searched by SQL is a decimal point there.
TEST_P(DocOps, NumbersWithADecimalCommaAreSearchedAsNumbers)
{
    search(QStringLiteral("WHERE DOCID = 1"));
    EXPECT_TRUE(dm().FindDocumentByFieldValue(QStringLiteral("DOCID"), QStringLiteral("3,")));
    EXPECT_EQ(current(), 3);
    EXPECT_FALSE(dm().FindDocumentByFieldValue(QStringLiteral("DOCID"), QStringLiteral("1,5")));
    EXPECT_EQ(runs.last(), QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID=1.5"));
}

TEST_P(DocOps, FindDocumentByFieldValue)
{
    search(QStringLiteral("WHERE DOCID >= 2"));
    ASSERT_EQ(current(), 2);
    // The current row fits the pattern ("%" and "_" stand for "*" and "?"): no search.
    EXPECT_TRUE(dm().FindDocumentByFieldValue(QStringLiteral("NUMBER"), QStringLiteral("A-%")));
    EXPECT_TRUE(dm().FindDocumentByFieldValue(QStringLiteral("NUMBER"), QStringLiteral("A-1_")));
    EXPECT_TRUE(runs.isEmpty());
    // Another row of the result, letter case aside.
    EXPECT_TRUE(dm().FindDocumentByFieldValue(QStringLiteral("NAME"), QStringLiteral("DOKUMENT 3")));
    EXPECT_EQ(current(), 3);
    EXPECT_TRUE(runs.isEmpty());
    // Outside the result: a new search for the value.
    EXPECT_TRUE(dm().FindDocumentByFieldValue(QStringLiteral("NAME"), QStringLiteral("Dokument 1")));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first(), QStringLiteral("SELECT * FROM DOCUMENT WHERE UPPER(NAME)='DOKUMENT 1'"));
    EXPECT_EQ(current(), 1);
    EXPECT_FALSE(dm().FindDocumentByFieldValue(QStringLiteral("NAME"), QStringLiteral("Gibt es nicht*")));
    EXPECT_EQ(runs.last(), QStringLiteral("SELECT * FROM DOCUMENT WHERE UPPER(NAME) LIKE 'GIBT ES NICHT%'"));
}

TEST_P(DocOps, ChangeDocumentType)
{
    ASSERT_TRUE(dm().LocateDocId(1));
    struct Case { const char *type; QList<int> answers; bool result; const char *stored; };
    const Case cases[] = {
        {"Gibt es nicht", {}, false, "Brief"},
        {"Fax", {mrNo}, false, "Brief"},    // the file's extension is no tif: asked
        {"Fax", {mrYes}, true, "Fax"},
        {"Brief", {}, true, "Brief"},       // fits: not asked
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        DialogAnswerer dialogs;
        for (int a : c.answers)
            dialogs.answer(a);
        EXPECT_EQ(dm().ChangeDocumentType(QLatin1String(c.type), true), c.result);
        EXPECT_EQ(dialogs.requests().size(), c.answers.size());
        if (!c.answers.isEmpty()) {
            EXPECT_EQ(dialogs.texts().first(),
                      QStringLiteral("Möchten Sie dem Dokument \"/d/1.doc\" wirklich den Dokumenttyp \"Fax\" zuordnen?"));
        }
        EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->AsString(), QLatin1String(c.stored));
    }
    EXPECT_EQ(dm().DokSQL.State(), dsEdit);   // left for the caller to post
    dm().DokSQL.Cancel();
}

TEST_P(DocOps, FieldDefaultFiles)
{
    const QString fvl = folder() + QStringLiteral("DefField.fvl");
    writeFile(fvl, "[Default]\r\n"
                   "docid=99\r\n"
                   "project=Bau\r\n"
                   "Note=eins,\"zwei, drei\",\"vier \"\"4\"\"\"\r\n"
                   "PRIVAT=T\r\n"
                   "CREATEDATE=31.12.2024\r\n"
                   "[Andere]\r\n"
                   "NAME=falsch\r\n");
    dm().DokSQL.Append();
    dm().LoadFieldValuesFromIni(dm().DokSQL, fvl, false, QStringLiteral("Default"));
    TDataSet &d = dm().DokSQL;
    EXPECT_TRUE(d.FieldByName(QStringLiteral("DOCID"))->IsNull());
    EXPECT_EQ(d.FieldByName(QStringLiteral("PROJECT"))->AsString(), QStringLiteral("Bau"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("eins\r\nzwei, drei\r\nvier \"4\""));
    EXPECT_EQ(d.FieldByName(QStringLiteral("PRIVAT"))->AsString(), QStringLiteral("T"));
    EXPECT_EQ(DateOf(d.FieldByName(QStringLiteral("CREATEDATE"))->AsDateTime()), EncodeDate(2024, 12, 31));
    EXPECT_TRUE(d.FieldByName(QStringLiteral("NAME"))->IsNull());
    // A file that does not exist changes nothing.
    dm().LoadFieldValuesFromIni(d, folder() + QStringLiteral("fehlt.fvl"), false, QStringLiteral("Default"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("PROJECT"))->AsString(), QStringLiteral("Bau"));
    d.Cancel();
}

TEST_P(DocOps, DocumentDatesFromTheFile)
{
    const TDateTime now = EncodeDateTime(2026, 3, 1, 12, 0, 0, 0);
    SetClock([now] { return now; });
    const QString file = folder() + QStringLiteral("datei.doc");
    writeFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime written(QDate(2025, 5, 6), QTime(7, 8, 10));
    ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    f.close();

    TDataSet &d = dm().DokSQL;
    d.Append();
    dm().InitDocumentDates(file);
    const TDateTime changed = DateTimeFromQt(written);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("EDITDATE"))->AsDateTime(), changed);
    // Created after the last change (the copy here is newer): the change counts.
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("CREATEDATE"))->AsDateTime(), changed);
    d.Cancel();

    d.Append();
    d.FieldByName(QStringLiteral("CREATEDATE"))->setAsDateTime(EncodeDate(2020, 1, 1));
    dm().InitDocumentDates(folder() + QStringLiteral("fehlt.doc"));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("CREATEDATE"))->AsDateTime(), EncodeDate(2020, 1, 1));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("EDITDATE"))->AsDateTime(), now);
    d.Cancel();
    SetClock({});
}

TEST_P(DocOps, ExportOfTheCurrentSearch)
{
    const QString target = folder() + QStringLiteral("export/");
    const auto exported = [&] {
        auto out = makeTestDatabase(TTestDriver::Standard, target);
        out->Open();
        QStringList ids;
        TSqlResult q = out->execute(QStringLiteral("SELECT DOCID FROM DOCUMENT ORDER BY DOCID"));
        while (q.next())
            ids << q.value(0).toString();
        return ids.join(u',');
    };
    search(QStringLiteral("WHERE DOCID <= 2"));
    EXPECT_TRUE(dm().ExportDocumentsToTable(target, QString()));   // a new table: no question
    EXPECT_EQ(exported(), QStringLiteral("1,2"));

    search(QStringLiteral("WHERE DOCID = 3"));
    struct Case { int answer; bool result; const char *ids; };
    const Case cases[] = {{mrCancel, false, "1,2"}, {mrNo, true, "1,2,3"}, {mrYes, true, "3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        DialogAnswerer dialogs({c.answer});
        EXPECT_EQ(dm().ExportDocumentsToTable(target, QStringLiteral("DOCUMENT")), c.result);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.texts().first(),
                  QStringLiteral("Die Datenbank \"") + target + QStringLiteral("\" ist bereits vorhanden. Sollen vorhandene "
                                 "Daten überschrieben werden?\n\nKlicken Sie auf: Ja, um die Daten zu überschreiben "
                                 "Nein, um die Exportdaten der Datenbank-Tabelle hinzuzufügen"));
        EXPECT_EQ(exported(), QLatin1String(c.ids));
    }
}

// The open document table is never the target of an export: a copy would
// empty it, appending would double every document.
TEST_P(DocOps, ExportIntoTheOpenDocumentTableIsRefused)
{
    if (!isStandard())
        GTEST_SKIP() << "an export always writes table files; the server's DOCUMENT is no such file";
    for (const char *table : {"", "document", "DOCUMENT.DB"}) {
        SCOPED_TRACE(table);
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(dm().ExportDocumentsToTable(folder(), QLatin1String(table)));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Die Dokumente können nicht in die Tabelle")));
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).value(0).toInt(), 4);
    }
    // Nor is any other table of the open databases: it would be replaced.
    for (TDatabase *open : {&dm().DatabaseDoc, &dm().DatabaseAppl}) {
        const QStringList tables = open->GetTableNames();
        ASSERT_FALSE(tables.isEmpty());
        for (const QString &table : tables) {
            if (table.compare(QLatin1String("DOCUMENT"), Qt::CaseInsensitive) == 0)
                continue;
            SCOPED_TRACE(qPrintable(table));
            TSqlResult before = open->execute(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            const int rows = before.next() ? before.value(0).toInt() : -1;
            DialogAnswerer dialogs({mrOk, mrYes, mrYes});
            EXPECT_FALSE(dm().ExportDocumentsToTable(open->folder(), table.toLower() + QStringLiteral(".db")));
            ASSERT_EQ(dialogs.requests().size(), 1) << "refused at once, no question about replacing";
            EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Die Dokumente können nicht in die Tabelle")));
            TSqlResult after = open->execute(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            EXPECT_EQ(after.next() ? after.value(0).toInt() : -2, rows);
        }
    }
    // Another table beside it is fine.
    EXPECT_TRUE(dm().ExportDocumentsToTable(folder(), QStringLiteral("AUSZUG")));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM AUSZUG")).value(0).toInt(), 4);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).value(0).toInt(), 4);
}

} // namespace

namespace {

// Values of imported documents come from admin.ini; the placeholders there
// are expanded, the imported file's name enters as it stands.
TEST_P(DocOps, ImportDefaultFieldsAreExpanded)
{
    writeFile(folder() + QStringLiteral("admin.ini"), "[ImportDefaultFields]\r\n"
                                                      "NAME={Source}\r\n"
                                                      "PROJECT=Import\r\n"
                                                      "NOTE=Quelle,{Source}\r\n");
    struct Case { QString file; };
    const Case cases[] = {{QStringLiteral("/x/brief.doc")}, {QStringLiteral("/x/{Chr:65}.doc")}};
    for (const Case &c : cases) {
        dm().DokSQL.Append();
        dm().ApplyImportDefaultFields(c.file);
        EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString(), c.file);
        EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("PROJECT"))->AsString(), QStringLiteral("Import"));
        EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("Quelle\r\n") + c.file);
        dm().DokSQL.Cancel();
    }
}

} // namespace

namespace {

TEST_P(DocOps, AddingADocumentOfAnUnknownTypeIsRefused)
{
    TStringList values({QStringLiteral("FILENAME=/d/neu.xyz"), QStringLiteral("APPLNAME=Gibt es nicht")});
    DialogAnswerer dialogs({mrOk});
    EXPECT_FALSE(dm().AddDocumentToTable(values));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Dokument \"/d/neu.xyz\" kann nicht übernommen werden. da der "
                                                          "zugewiesene Dokumenttyp Gibt es nicht nicht gefunden wurde.\n")
                                           + AdminCfg.ErrorMessage});
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).value(0).toInt(), 4);
}

// The protocol line of a new document belongs to the row posted, also when
// the search does not show it and another program added documents since the
// search was read.
TEST_P(DocOps, TheProtocolOfANewDocumentGoesToThePostedRow)
{
    createSideTables();
    AdminCfg.Protocol = true;
    reopen();
    search(QStringLiteral("WHERE DOCID < 3"));
    dm().DokSQL.Last();
    auto other = secondConnection();
    other->Open();
    other->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME) VALUES (50, 'Fremd', 'Brief')"));
    other->Close();
    DialogAnswerer dialogs;
    ASSERT_TRUE(dm().AddDocumentToTable(
        TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=Neu"), QStringLiteral("FILENAME=/d/neu2.doc")})));
    const int id = dm().NewDocId;
    EXPECT_GT(id, 4);
    QList<int> owners;
    for (const QVariant &v : column(QStringLiteral("SELECT DOCID FROM DOCPRTCL WHERE PROTOCOL = 'Dokument erstellt'")))
        owners << v.toInt();
    EXPECT_EQ(owners, QList<int>{id});
}

TEST_P(DocOps, AddingADocumentFromAListOfValues)
{
    createSideTables();
    AdminCfg.Protocol = true;
    applExec(QStringLiteral("UPDATE APPL SET DV = 'V' WHERE APPLNAME = 'Fax'"));
    reopen();
    const TStringList values({QStringLiteral("APPLNAME=fax"), QStringLiteral("NAME=Neu"), QStringLiteral("GIBTESNICHT=1"),
                              QStringLiteral("CREATEDATE=kein Datum"), QStringLiteral("FILENAME=/d/neu.tif")});
    DialogAnswerer dialogs;
    ASSERT_TRUE(dm().AddDocumentToTable(values));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    const int id = dm().NewDocId;
    EXPECT_GT(id, 4);
    const QString where = QStringLiteral(" FROM DOCUMENT WHERE DOCID = %1").arg(id);
    EXPECT_EQ(column(QStringLiteral("SELECT NAME") + where).value(0).toString().trimmed(), QStringLiteral("Neu"));
    EXPECT_EQ(column(QStringLiteral("SELECT DV") + where).value(0).toString().trimmed(), QStringLiteral("V"));
    // The type's own spelling, so that opening it finds the type.
    EXPECT_EQ(column(QStringLiteral("SELECT APPLNAME") + where).value(0).toString().trimmed(), QStringLiteral("Fax"));
    EXPECT_FALSE(column(QStringLiteral("SELECT CREATEDATE") + where).value(0).isNull());   // from the file, else now
    QStringList protocol;
    for (const QVariant &v : column(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1").arg(id)))
        protocol << v.toString().trimmed();
    EXPECT_EQ(protocol, QStringList{QStringLiteral("Dokument erstellt")});
    EXPECT_TRUE(readFile(folder() + QStringLiteral("Error.log"))
                    .contains("TDModul.AddDocumentToTable: Exception beim Versuch dem Datenfeld \"CREATEDATE\" den Wert "
                              "\"kein Datum\" zuzuweisen."));
}

TEST_P(DocOps, EditDateOfTheCurrentDocument)
{
    createSideTables();
    reopen();
    const TDateTime now = EncodeDateTime(2026, 3, 1, 12, 30, 0, 0);
    SetClock([now] { return now; });
    for (bool on : {false, true}) {
        AdminCfg.DocUpdateEditDate = on;
        ASSERT_TRUE(dm().LocateDocId(on ? 2 : 1));
        dm().UpdateEditDate();
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
        const QVariant stored = column(QStringLiteral("SELECT EDITDATE FROM DOCUMENT WHERE DOCID = %1").arg(on ? 2 : 1)).value(0);
        EXPECT_EQ(stored.isNull() || stored.toString().isEmpty(), !on) << stored.toString().toStdString();
    }
    EXPECT_DOUBLE_EQ(dm().DokSQL.FieldByName(QStringLiteral("EDITDATE"))->AsDateTime(), now);
    SetClock({});
}

TEST_P(DocOps, AChangedRecordTakesTheMomentOfItsChangeAsEditDate)
{
    createSideTables();
    reopen();
    const TDateTime before = EncodeDateTime(2026, 2, 1, 8, 0, 0, 0);
    const TDateTime given = EncodeDateTime(2026, 2, 15, 9, 0, 0, 0);
    const TDateTime now = EncodeDateTime(2026, 3, 1, 12, 30, 0, 0);
    SetClock([now] { return now; });
    const struct
    {
        const char *what;
        bool option;
        const char *state;   // the new "Status", none: stored unchanged
        bool giveDate;       // an edit date assigned with the change
        TDateTime expected;
    } cases[] = {
        {"a changed state", true, "Erledigt", false, now},
        {"the option off", false, "Erledigt", false, before},
        {"nothing changed", true, nullptr, false, before},
        {"a date given with the change", true, "Erledigt", true, given},
    };
    TQuery &q = dm().DokSQL;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dm().LocateDocId(1));
        AdminCfg.DocUpdateEditDate = false;
        q.Edit();
        q.FieldByName(QStringLiteral("STATE"))->setAsString(QStringLiteral("Offen"));
        q.FieldByName(QStringLiteral("EDITDATE"))->setAsDateTime(before);
        q.Post();
        AdminCfg.DocUpdateEditDate = c.option;
        q.Edit();
        if (c.state)
            q.FieldByName(QStringLiteral("STATE"))->setAsString(QString::fromUtf8(c.state));
        if (c.giveDate)
            q.FieldByName(QStringLiteral("EDITDATE"))->setAsDateTime(given);
        q.Post();
        EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("EDITDATE"))->AsDateTime(), c.expected);
        // As the table has it (some drivers hand out the moment as a number).
        const QVariant stored = column(QStringLiteral("SELECT EDITDATE FROM DOCUMENT WHERE DOCID = 1")).value(0);
        EXPECT_NEAR(stored.typeId() == QMetaType::Double ? stored.toDouble() : DateTimeFromQt(stored.toDateTime()), c.expected, 1e-6)
            << stored.toString().toStdString();
    }
    AdminCfg.DocUpdateEditDate = true;
    SetClock({});
}

} // namespace

