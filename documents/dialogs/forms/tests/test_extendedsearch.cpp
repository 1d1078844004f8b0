// The extended search of the record editor: the condition built from what
// was typed into the scratch row, and what it finds on every engine. A day
// typed in German into a date or timestamp field finds that day's documents
// whatever time they hold.
#include "receditfixture.h"
#include "documents/dialogs/forms/formshost.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/field.h"
#include "platform/db/fieldtypes.h"
#include "platform/db/table.h"
#include "platform/runtime/datetime.h"

#include <QCheckBox>
#include <QPushButton>
#include <optional>

namespace {

class ExtendedSearch : public RecordEditorTest
{
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A user's field that holds a date alone.
        db().execute(QStringLiteral("ALTER TABLE DOCUMENT ADD FRIST ") + SqlFieldType(ftDate, 0, db()));
        reopen();
        // Stored through the document query, as the program stores them.
        const struct { int docId; QDateTime created; QDate deadline; } rows[] = {
            {1, {QDate(2026, 12, 17), QTime(8, 15)}, QDate(2026, 12, 17)},
            {2, {QDate(2026, 12, 17), QTime(0, 0)}, QDate(2026, 12, 18)},
            {3, {QDate(2026, 12, 16), QTime(23, 59, 59)}, QDate(2026, 12, 16)},
            {4, {QDate(2026, 12, 18), QTime(0, 0)}, QDate()},
        };
        TQuery &doc = dm().DokSQL;
        for (const auto &r : rows) {
            ASSERT_TRUE(doc.Locate(QStringLiteral("DOCID"), Variant(r.docId)));
            doc.Edit();
            doc.FieldByName(QStringLiteral("CREATEDATE"))->setAsDateTime(DateTimeFromQt(r.created));
            if (r.deadline.isValid())
                doc.FieldByName(QStringLiteral("FRIST"))->setAsDateTime(DateTimeFromQt(QDateTime(r.deadline, QTime(0, 0))));
            doc.Post();
        }
    }
    // The editor in the extended search for documents and templates on a
    // scratch row with what typed.
    void typeIntoScratchRow(const QList<std::pair<QString, QString>> &typed)
    {
        TTable &scratch = dm().TableTmp;
        if (!scratch.Active())
            scratch.Open();
        scratch.Append();
        editor().DBEditDataSource.setDataSet(&scratch);
        DBEditMode = dmExtendedSearch;
        editor().DVdokCB->setChecked(true);
        editor().DVvorlageCB->setChecked(true);
        for (const auto &[field, text] : typed)
            scratch.FieldByName(field)->setAsString(text);
    }
    void dropScratchRow()
    {
        editor().DBEditDataSource.setDataSet(nullptr);
        dm().TableTmp.Cancel();
        dm().TableTmp.Close();
    }
    // The condition of what typed gives; the scratch row is given up after.
    QString condition(const QList<std::pair<QString, QString>> &typed)
    {
        typeIntoScratchRow(typed);
        QString where;
        editor().BuildWhereClause(where);
        dropScratchRow();
        return where;
    }
    QList<int> found(const QString &where)
    {
        QList<int> ids;
        for (const QVariant &v : column(QStringLiteral("SELECT DOCID FROM DOCUMENT ") + where + QStringLiteral(" ORDER BY DOCID")))
            ids << v.toInt();
        return ids;
    }
};
QV_DB_TEST_WITH_POSTGRES(ExtendedSearch);

TEST_P(ExtendedSearch, ADayTypedInGermanFindsThatDaysDocuments)
{
    const struct
    {
        const char *field, *typed;
        QList<int> found;
    } cases[] = {
        {"CREATEDATE", "17.12.2026", {1, 2}},   // a timestamp: the whole day
        {"CREATEDATE", "16.12.2026", {3}},
        {"CREATEDATE", "19.12.2026", {}},
        {"FRIST", "17.12.2026", {1}},           // a date: that date
        {"FRIST", "18.12.2026", {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        const QString where = condition({{QLatin1String(c.field), QLatin1String(c.typed)}});
        EXPECT_TRUE(where.startsWith(QStringLiteral("WHERE "))) << where.toStdString();
        EXPECT_EQ(found(where), c.found) << where.toStdString();
    }
    // With a further field the day is one condition among others.
    const QString both = condition({{QStringLiteral("CREATEDATE"), QStringLiteral("17.12.2026")}, {QStringLiteral("NAME"), QStringLiteral("dokument 2")}});
    EXPECT_EQ(found(both), QList<int>{2}) << both.toStdString();
}

// "&SQL-Abfrage" hands the condition to the main window's query window; the
// editor opened without the window has no such button, and its work does
// nothing.
TEST_P(ExtendedSearch, TheSqlButtonHandsTheConditionToTheWindowsQueryWindow)
{
    struct TQueryWindow : TDocFormsHost
    {
        QList<QStringList> asked;
        void ShowToDoDocuments(const QStringList &) override {}
        void OpenCurrentDocument() override {}
        bool EditChoiceLists() override { return false; }
        void DesignLayout(QWidget &, const QString &) override {}
        bool IsLayoutDesignerVisible() override { return false; }
        bool MakeSql(const QStringList &lines) override
        {
            asked << lines;
            return false;   // closed without running
        }
    } window;
    const bool wasAdmin = IsAdmin;
    IsAdmin = true;
    typeIntoScratchRow({{QStringLiteral("NAME"), QStringLiteral("dokument 2")}});
    QString where;
    editor().BuildWhereClause(where);
    for (const bool withWindow : {true, false}) {
        SCOPED_TRACE(withWindow);
        std::optional<TDocFormsHostScope> installed;
        if (withWindow)
            installed.emplace(window);
        editor().FormShow();
        EXPECT_EQ(editor().MakeSQLBtn->isVisibleTo(&editor()), withWindow);
        editor().MakeSQLBtnClick();
    }
    dropScratchRow();
    IsAdmin = wasAdmin;
    ASSERT_EQ(window.asked.size(), 1);
    EXPECT_EQ(window.asked.at(0), (QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"), where, QString()}));
    EXPECT_TRUE(where.contains(QStringLiteral("NAME"))) << where.toStdString();
}

} // namespace
