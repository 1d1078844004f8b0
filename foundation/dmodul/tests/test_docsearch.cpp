// A typed search as a value: the WHERE line it gives for every kind of
// condition (without a database), and the search run through the data module
// on every driver, where it finds the documents it names and, on the embedded
// engine, reads its statement at most twice on the way.
#include "doctypesfixture.h"
#include "foundation/dmodul/docsearch.h"
#include "platform/db/dberrors.h"
#include "platform/db/sqltokenizer.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// The sources of a document query with a few typed columns; the full-text
// index answers with the words it was asked for.
TSearchSources testSources(QStringList *askedWords = nullptr)
{
    static const QHash<QString, TFieldType> types{
        {QStringLiteral("NAME"), ftString},   {QStringLiteral("NUMBER"), ftString}, {QStringLiteral("NOTE"), ftMemo},
        {QStringLiteral("DOCID"), ftInteger}, {QStringLiteral("PRICE"), ftFloat},  {QStringLiteral("DV"), ftString},
        {QStringLiteral("PRIVAT"), ftBoolean}, {QStringLiteral("CREATEDATE"), ftDateTime},
    };
    TSearchSources sources;
    sources.fieldType = [](const QString &field) { return types.value(field, ftUnknown); };
    sources.fullTextCondition = [askedWords](const QString &words) {
        if (askedWords)
            *askedWords << words;
        return QStringLiteral("DOCID IN (1,2)");
    };
    return sources;
}

TSearchCondition typed(const char *field, const char *text)
{
    return TSearchCondition(QLatin1String(field), TSearchOperator::Typed, QString::fromUtf8(text));
}

TDocumentSearch searchOf(QList<TSearchCondition> conditions, const QString &project = {}, bool onlyWithoutProject = false,
                         const QString &words = {})
{
    TDocumentSearch search;
    search.Conditions = std::move(conditions);
    search.Project = project;
    search.OnlyWithoutProject = onlyWithoutProject;
    search.FullTextWords = words;
    return search;
}

} // namespace

TEST(DocumentSearch, ValueGivesItsWhereLine)
{
    const TSearchCondition fromDate(QStringLiteral("CREATEDATE"), TSearchOperator::FromDate, {}, QDate(2024, 3, 1));
    const TSearchCondition ticked(QStringLiteral("PRIVAT"), TSearchOperator::Ticked);
    const TSearchCondition tickedChar(QStringLiteral("DV"), TSearchOperator::Ticked);
    const TSearchCondition tickedMissing(QStringLiteral("GONE"), TSearchOperator::Ticked);
    const TSearchCondition mine(QStringLiteral("USERNAME"), TSearchOperator::CurrentUser, QStringLiteral("Maier"));
    struct Case
    {
        const char *name;
        TDocumentSearch search;
        const char *where;
    };
    const Case cases[] = {
        {"empty", searchOf({}), ""},
        {"empty inputs", searchOf({typed("NAME", ""), typed("NOTE", "")}), ""},
        {"one field", searchOf({typed("NAME", "rech")}), "WHERE UPPER(NAME) LIKE 'RECH%'"},
        {"wildcards", searchOf({typed("NAME", "a*b?")}), "WHERE UPPER(NAME) LIKE 'A%B_%'"},
        {"fields in order", searchOf({typed("NOTE", "x"), typed("DOCID", "!4")}),
         "WHERE UPPER(NOTE) LIKE '%X%' AND DOCID != 4"},
        {"quote stays a literal", searchOf({typed("NAME", "x' OR '1'='1")}),
         "WHERE UPPER(NAME) LIKE 'X'' OR ''1''=''1%'"},
        {"from a date", searchOf({fromDate}), "WHERE CREATEDATE >= '01.03.2024'"},
        {"ticked boxes", searchOf({ticked, tickedChar, tickedMissing}), "WHERE PRIVAT = 'True' AND DV = 'T'"},
        {"the user's documents", searchOf({mine}), "WHERE UPPER(USERNAME) = 'MAIER'"},
        {"project", searchOf({typed("NAME", "a")}, QStringLiteral("Kunde\\A")),
         "WHERE UPPER(NAME) LIKE 'A%' AND Project LIKE 'Kunde\\A%' ESCAPE '!'"},
        {"only without project", searchOf({}, QString(), true), "WHERE Project = ''"},
        {"full-text words first", searchOf({typed("NAME", "a")}, {}, false, QStringLiteral("  Haus*  ")),
         "WHERE DOCID IN (1,2) AND UPPER(NAME) LIKE 'A%'"},
        {"a number field with no number is left out", searchOf({typed("DOCID", "abc"), typed("NAME", "a")}),
         "WHERE UPPER(NAME) LIKE 'A%'"},
    };
    for (const Case &c : cases) {
        QStringList askedWords;
        const TSearchWhere built = BuildSearchWhere(c.search, testSources(&askedWords));
        EXPECT_EQ(built.Where, QString::fromUtf8(c.where)) << c.name;
        EXPECT_EQ(askedWords, c.search.FullTextWords.isEmpty() ? QStringList() : QStringList{QStringLiteral("Haus%")})
            << c.name;
    }
}

TEST(DocumentSearch, InputsLeftOutAreNamedAndUnknownFieldsRaise)
{
    const TSearchWhere built = BuildSearchWhere(searchOf({typed("DOCID", "abc"), typed("PRICE", "1,5,5")}), testSources());
    EXPECT_EQ(built.Where, QString());
    EXPECT_EQ(built.Errors, (QStringList{QStringLiteral("Datenfeld DOCID\nabc ist kein gültiger Zahlwert."),
                                         QStringLiteral("Datenfeld PRICE\n1,5,5 ist kein gültiger Zahlwert.")}));
    // A typed field the query does not have raises the dataset's error, also
    // while it is empty, as a field of the query asked for by name does.
    for (const char *text : {"x", ""}) {
        try {
            BuildSearchWhere(searchOf({typed("GONE", text)}), testSources());
            ADD_FAILURE() << "no error for " << text;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Feld 'GONE' nicht gefunden."));
        }
    }
}

TEST(DocumentSearch, FieldSearchTerms)
{
    struct Case
    {
        const char *field;
        TFieldType type;
        const char *input;
        bool noUppercase;
        const char *term;
    };
    const Case cases[] = {
        {"NAME", ftString, "", false, ""},
        {"NAME", ftString, "rech", false, "UPPER(NAME) LIKE 'RECH%' AND "},
        {"NAME", ftString, "!rech", false, "UPPER(NAME) NOT LIKE 'RECH%' AND "},
        {"NAME", ftString, "<<leer>>", false, "NAME = '' AND "},
        {"NAME", ftString, "!<<LEER>>", false, "NAME != '' AND "},
        {"NAME", ftString, "o'brien 100%", false, "UPPER(NAME) LIKE 'O''BRIEN 100%%' AND "},
        {"NAME", ftString, "{Doc:Name}", false, "UPPER(NAME) LIKE '{DOC:NAME}%' AND "},
        {"NUMBER", ftString, "a1", true, "NUMBER LIKE 'A1%' AND "},
        {"NAME", ftString, "a1", true, "UPPER(NAME) LIKE 'A1%' AND "},
        {"NOTE", ftMemo, "rechnung", false, "UPPER(NOTE) LIKE '%RECHNUNG%' AND "},
        {"NOTE", ftMemo, "!x", false, "UPPER(NOTE) NOT LIKE '%X%' AND "},
        {"PRICE", ftFloat, "1,5", false, "PRICE = 1.5 AND "},
        {"PRICE", ftFloat, "!2.25", false, "PRICE != 2.25 AND "},
        {"DOCID", ftInteger, "17", false, "DOCID = 17 AND "},
        {"DOCID", ftInteger, "abc", false, ""},
        {"DOCID", ftInteger, "1 OR 1=1", false, ""},
        {"PRICE", ftFloat, "1e5", false, ""},
        {"PRICE", ftFloat, "1,5,5", false, ""},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(FieldSearchTerm(QLatin1String(c.field), c.type, QString::fromUtf8(c.input), c.noUppercase, &error),
                  QString::fromUtf8(c.term))
            << c.field << " " << c.input;
        EXPECT_EQ(error.isEmpty(), *c.term != 0 || *c.input == 0) << c.input;
    }
    QString error;
    FieldSearchTerm(QStringLiteral("DOCID"), ftInteger, QStringLiteral("abc"), false, &error);
    EXPECT_EQ(error, QStringLiteral("Datenfeld DOCID\nabc ist kein gültiger Zahlwert."));
}

TEST(DocumentSearch, LongInputStaysOneQuotedLiteral)
{
    const QString input = QString(10000, QLatin1Char('\''));
    const QString term = FieldSearchTerm(QStringLiteral("NAME"), ftString, input, false);
    EXPECT_EQ(term, QStringLiteral("UPPER(NAME) LIKE '") + QString(20000, QLatin1Char('\'')) + QStringLiteral("%' AND "));
}

TEST(DocumentSearch, ProjectConditions)
{
    struct Case { const char *path; bool preselect, allowAll; const char *condition; };
    const Case cases[] = {
        {"", true, false, "Project = ''"},
        {"", true, true, ""},
        {"", false, false, ""},
        {"Kunde\\Auftrag", false, true, "Project LIKE 'Kunde\\Auftrag%' ESCAPE '!'"},
        {"Kunde", true, false, "Project LIKE 'Kunde%' ESCAPE '!'"},
        {"Bau_1!%", true, true, "Project LIKE 'Bau!_1!!!%%' ESCAPE '!'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectCondition(QString::fromUtf8(c.path), OnlyWithoutProject(c.preselect, c.allowAll)),
                  QString::fromUtf8(c.condition))
            << c.path << c.preselect << c.allowAll;
}

TEST(DocumentSearch, WhereLineAndDateTerm)
{
    EXPECT_EQ(FinishSearchWhere(QStringLiteral("WHERE ")), QString());
    EXPECT_EQ(FinishSearchWhere(QStringLiteral("WHERE A = 1 AND ")), QStringLiteral("WHERE A = 1"));
    EXPECT_EQ(DateSearchTerm(QStringLiteral("CREATEDATE"), QDate(2024, 3, 1)),
              QStringLiteral("CREATEDATE >= '01.03.2024' AND "));
}


namespace {

// Four documents with names and projects.
class DocumentSearchRun : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const char *rows[][2] = {{"Rechnung Maier", "Kunde\\A"}, {"Rechnung Huber", "Kunde\\A\\1"},
                                 {"Angebot Maier", "Kunde\\B"}, {"Brief", ""}};
        for (int id = 1; id <= 4; ++id) {
            addDocument(id, QStringLiteral("Brief"), QStringLiteral("/d/%1.doc").arg(id));
            db().execute(QStringLiteral("UPDATE DOCUMENT SET NAME = :N, PROJECT = :P WHERE DOCID = :I"),
                         {{QStringLiteral("N"), QString::fromUtf8(rows[id - 1][0])},
                          {QStringLiteral("P"), QString::fromUtf8(rows[id - 1][1])},
                          {QStringLiteral("I"), id}});
        }
        reopen();
    }
    // The search run as the main window runs it: its WHERE line in the
    // document query's lines; the documents found in DOCID order.
    QList<int> run(const TDocumentSearch &search)
    {
        // The field types are those of the open query's last search.
        const QString where = dm().SearchWhere(search).Where;
        TQuery &q = dm().DokSQL;
        q.Close();
        q.SQL = {QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"), where};
        q.Open();
        QList<int> ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName(QStringLiteral("DOCID"))->AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};
QV_DB_TEST_WITH_POSTGRES(DocumentSearchRun);

} // namespace

TEST_P(DocumentSearchRun, FindsTheDocumentsItNames)
{
    struct Case
    {
        const char *name;
        TDocumentSearch search;
        QList<int> found;
    };
    const Case cases[] = {
        {"beginning in any case", searchOf({typed("NAME", "rech")}), {1, 2}},
        {"negated", searchOf({typed("NAME", "!rech")}), {3, 4}},
        {"wildcard", searchOf({typed("NAME", "*maier")}), {1, 3}},
        {"quote in the text", searchOf({typed("NAME", "x' OR '1'='1")}), {}},
        {"project and below", searchOf({}, QStringLiteral("Kunde\\A")), {1, 2}},
        {"project as written", searchOf({}, QStringLiteral("Kunde_")), {}},
        {"field and project", searchOf({typed("NAME", "rech")}, QStringLiteral("Kunde\\A\\1")), {2}},
        {"no project", searchOf({}, QString(), true), {4}},
        {"number", searchOf({typed("DOCID", "3")}), {3}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.search), c.found) << c.name;
}

TEST_P(DocumentSearchRun, StatementIsReadAtMostTwiceOnTheEmbeddedEngine)
{
    if (!isStandard())
        GTEST_SKIP() << "counted on the embedded engine";
    const TDocumentSearch search = searchOf({typed("NAME", "rech"), typed("DOCID", "!3")}, QStringLiteral("Kunde"));
    run(search);   // the engine's first look at the table files is not the search's
    const qint64 before = TSqlTokenizer::tokenizedCount();
    EXPECT_EQ(run(search), (QList<int>{1, 2}));
    EXPECT_LE(TSqlTokenizer::tokenizedCount() - before, 2);
}
