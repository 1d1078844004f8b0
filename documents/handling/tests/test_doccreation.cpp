// The document-creation sequence without a main window: a new document, a
// copy, a scanned page (a file the caller writes), a document taken over from
// values (import, drop), the editor's answers, the rows and marks after a
// cancel, and the protocol lines of each.
#include "documents/handling/doccreation.h"
#include "documents/handling/docmacros.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "foundation/dmodul/tests/testhost.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "tests/qstringprinter.h"
#include "tests/testfiles.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <memory>

namespace {

// The record editor: records what it was shown and answers as told.
class TestEditor final : public TNewDocumentEditor
{
public:
    int ExecuteNewDocument(int mode, TDataSet &row) override
    {
        modes << mode;
        if (onShow)
            onShow(row);
        return answer;
    }
    void NewDocumentStored() override { ++stored; }

    int answer = mrOk;
    std::function<void(TDataSet &row)> onShow;
    QList<int> modes;
    int stored = 0;
};

// The marks of a grid that marks the row it focuses.
class TestMarks final : public TDocumentMarks
{
public:
    explicit TestMarks(TDModul &dm) : m_dm(dm) {}
    QList<std::pair<int, QString>> MarkedRows() const override { return rows; }
    void ReplaceMarks(const std::function<void()> &walk) override
    {
        rows.clear();
        walk();
    }
    void MarkCurrentRow() override { rows.append({m_dm.GetCurrentDocId(), QString()}); }

    QList<std::pair<int, QString>> rows;

private:
    TDModul &m_dm;
};

class DocCreation : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A message nobody expects fails the test instead of waiting for a click.
        m_dialogs = std::make_unique<DialogAnswerer>();
        createSideTables();
        AdminCfg.Protocol = true;
        // The types' program does nothing: the file is made, the program started.
        addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
        addType(QStringLiteral("Fax"), QStringLiteral("D"), QStringLiteral("tif"));
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='ShellExecute', SW_SHOW=1, APPLEXE='/bin/true'"));
        for (int id = 1; id <= 5; ++id)
            addDocument(id, QStringLiteral("Brief"), folder() + QStringLiteral("%1.doc").arg(id));
        db().execute(QStringLiteral("UPDATE DOCUMENT SET NUMBER = 'A-17', PROJECT = 'Alt', CREATEDATE = :C, EDITDATE = :C "
                                    "WHERE DOCID = 2"),
                     {{QStringLiteral("C"), QDateTime(QDate(2020, 5, 4), QTime(8, 0))}});
        reopen();
        ASSERT_TRUE(dm().SetNextId(QStringLiteral("DOCID"), 6));
        InstallDocumentMacroFunctions(&dm());
        AdminCfg.DefaultFilePath = folder() + QStringLiteral("docs/");
        QDir().mkpath(AdminCfg.DefaultFilePath);
        SetClock([] { return EncodeDateTime(2026, 12, 17, 9, 30, 0, 0); });
    }
    void TearDown() override
    {
        SetClock(nullptr);
        if (m_dialogs) {
            EXPECT_TRUE(m_dialogs->texts().isEmpty()) << m_dialogs->texts().join(u'|').toStdString();
        }
        m_dialogs.reset();
        DocTypesTest::TearDown();
    }
    QString stored(int docId, const QString &column)
    {
        const QVariantList v = this->column(QStringLiteral("SELECT %1 FROM DOCUMENT WHERE DOCID = %2").arg(column).arg(docId));
        return v.isEmpty() ? QStringLiteral("<keine Zeile>") : v.at(0).toString().trimmed();
    }
    QStringList protocol(int docId)
    {
        QStringList lines;
        for (const QVariant &v : column(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1").arg(docId)))
            lines << v.toString().trimmed();
        return lines;
    }
    int documents() { return column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).value(0).toInt(); }

private:
    std::unique_ptr<DialogAnswerer> m_dialogs;
};
INSTANTIATE_TEST_SUITE_P(Standard, DocCreation, ::testing::Values(TTestDriver::Standard));

TEST_P(DocCreation, NewDocumentTakesTheDropPointAndTheProjectAndIsMadeByItsType)
{
    TestEditor editor;
    editor.onShow = [](TDataSet &row) { row.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Neu")); };
    TDocumentCreation creation(dm(), &editor);
    TNewDocumentRecipe recipe = TDocumentCreation::NewDocument(false);
    recipe.DropPoint = TStringList({QStringLiteral("STATE=offen"), QStringLiteral("APPLNAME=Brief")});
    recipe.Project = QStringLiteral("Bau");
    ASSERT_TRUE(creation.Run(recipe));
    const int id = dm().NewDocId;
    EXPECT_EQ(id, 6);
    EXPECT_EQ(editor.modes, QList<int>{dmNew});
    EXPECT_EQ(editor.stored, 1);
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    EXPECT_EQ(stored(id, QStringLiteral("NAME")), QStringLiteral("Neu"));
    EXPECT_EQ(stored(id, QStringLiteral("STATE")), QStringLiteral("offen"));
    EXPECT_EQ(stored(id, QStringLiteral("PROJECT")), QStringLiteral("Bau"));
    // The automatic name became a file of the document folder, made for it.
    const QString file = stored(id, QStringLiteral("FILENAME"));
    EXPECT_TRUE(file.startsWith(AdminCfg.DefaultFilePath)) << file.toStdString();
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(protocol(id), QStringList{QStringLiteral("Dokument erstellt")});
}

TEST_P(DocCreation, CopyGetsItsOwnNumberAndTimes)
{
    AdminCfg.DefaultDocNumber = QStringLiteral("K-1");
    ASSERT_TRUE(dm().LocateDocId(2));
    TestEditor editor;
    TDocumentCreation creation(dm(), &editor);
    TNewDocumentRecipe recipe = TDocumentCreation::Copy();
    recipe.DropPoint = TStringList({QStringLiteral("APPLNAME=Fax")});   // a copy keeps its type
    ASSERT_TRUE(creation.Run(recipe));
    const int id = dm().NewDocId;
    EXPECT_GT(id, 5);
    EXPECT_EQ(stored(id, QStringLiteral("NAME")), QStringLiteral("Kopie von Dokument 2"));
    EXPECT_EQ(stored(id, QStringLiteral("APPLNAME")), QStringLiteral("Brief"));
    EXPECT_EQ(stored(id, QStringLiteral("PROJECT")), QStringLiteral("Alt"));
    EXPECT_EQ(stored(id, QStringLiteral("TEMPLATE")), folder() + QStringLiteral("2.doc"));
    EXPECT_NE(stored(id, QStringLiteral("FILENAME")), folder() + QStringLiteral("2.doc"));
    // Its own number from the counter and its own creation and edit times.
    EXPECT_EQ(stored(id, QStringLiteral("NUMBER")), QStringLiteral("K-1"));
    dm().LocateDocId(id);
    for (const char *date : {"CREATEDATE", "EDITDATE"})
        EXPECT_EQ(dm().DokSQL.FieldByName(QLatin1String(date))->AsDateTime(), EncodeDateTime(2026, 12, 17, 9, 30, 0, 0)) << date;
    EXPECT_EQ(stored(2, QStringLiteral("NUMBER")), QStringLiteral("A-17"));
    EXPECT_TRUE(protocol(id).contains(QStringLiteral("Dokument als Kopie erstellt")));
}

TEST_P(DocCreation, ScannedPageIsWrittenAfterTheRowWithItsProtocol)
{
    const QString page = AdminCfg.DefaultFilePath + QStringLiteral("scan.tif");
    TestEditor editor;
    editor.onShow = [&page](TDataSet &row) { row.FieldByName(QStringLiteral("FILENAME"))->setAsString(page); };
    TDocumentCreation creation(dm(), &editor);
    TNewDocumentRecipe recipe = TDocumentCreation::NewDocument(true);
    recipe.EditorMode = dmScan;
    recipe.Protocol = {QStringLiteral("Dokument gescannt")};
    QStringList steps;
    recipe.Prepare = [&] {
        dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Fax"));
        steps << QStringLiteral("page");
        return true;
    };
    recipe.BeforePost = [&] { steps << QStringLiteral("before ") + stored(dm().GetCurrentDocId(), QStringLiteral("NAME")); };
    recipe.AfterPost = [&] {
        // The row is stored with its protocol line when the page is written.
        steps << QStringLiteral("after ") + protocol(dm().NewDocId).join(u',');
        writeFile(page, "II*");
    };
    ASSERT_TRUE(creation.Run(recipe));
    const int id = dm().NewDocId;
    EXPECT_EQ(editor.modes, QList<int>{dmScan});
    EXPECT_EQ(steps, (QStringList{QStringLiteral("page"), QStringLiteral("before <keine Zeile>"),
                                  QStringLiteral("after Dokument gescannt")}));
    EXPECT_EQ(stored(id, QStringLiteral("APPLNAME")), QStringLiteral("Fax"));
    EXPECT_EQ(stored(id, QStringLiteral("FILENAME")), page);
    // The page exists: it is opened, not made anew.
    EXPECT_EQ(protocol(id), (QStringList{QStringLiteral("Dokument gescannt"), QStringLiteral("Dokument geöffnet (Öffnen)")}));
    EXPECT_EQ(readFile(page), QByteArray("II*"));
}

TEST_P(DocCreation, AnExistingFileMovesToTheAutomaticNameOnlyWithTheDefaultForExistingFiles)
{
    struct Case { bool defaultForExisting; bool moved; QStringList protocol; };
    const Case cases[] = {
        {true, true,
         {QStringLiteral("Datei wurde wegen Attributänderung umbenannt/verschoben"),
          QStringLiteral("Dokument geöffnet (Öffnen)"), QStringLiteral("Dokument erstellt")}},
        // Opened where it is before the row is stored: no key to write "opened" for yet.
        {false, false, {QStringLiteral("Dokument erstellt")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defaultForExisting);
        AdminCfg.DefaultForExistingFile = c.defaultForExisting;
        const QString existing = folder() + QStringLiteral("vorhanden-%1.doc").arg(c.defaultForExisting);
        writeFile(existing, "Brief");
        TestEditor editor;
        editor.onShow = [&](TDataSet &row) {
            row.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Brief"));
            row.FieldByName(QStringLiteral("FILENAME"))->setAsString(existing);
        };
        TDocumentCreation creation(dm(), &editor);
        ASSERT_TRUE(creation.Run(TDocumentCreation::NewDocument(false)));
        const int id = dm().NewDocId;
        const QString file = stored(id, QStringLiteral("FILENAME"));
        EXPECT_EQ(file.startsWith(AdminCfg.DefaultFilePath), c.moved) << file.toStdString();
        EXPECT_EQ(file == existing, !c.moved);
        EXPECT_EQ(QFile::exists(existing), !c.moved);
        EXPECT_EQ(readFile(file), QByteArray("Brief"));
        EXPECT_EQ(editor.stored, 1);
        EXPECT_EQ(protocol(id), c.protocol);
    }
    AdminCfg.DefaultForExistingFile = false;
}

TEST_P(DocCreation, AFailureOpeningTheNewDocumentSaysWhyWithTheHelpOnNewDocuments)
{
    // The type's program is to start in a folder that is gone.
    applExec(QStringLiteral("UPDATE APPL SET CHANGEDIR='T', APPLEXE='") + folder() + QStringLiteral("weg/programm'"));
    reopen();
    DialogAnswerer dialogs;
    TestEditor editor;
    TDocumentCreation creation(dm(), &editor);
    ASSERT_TRUE(creation.Run(TDocumentCreation::NewDocument(false)));
    ASSERT_EQ(dialogs.requests().size(), 1) << dialogs.texts().join(u'|').toStdString();
    const DialogRequest &told = dialogs.requests().at(0);
    EXPECT_EQ(told.text, QStringLiteral("Das neue Dokument konnte nicht gestartet werden: E/A-Fehler: Verzeichnis nicht gefunden (")
                             + folder() + QStringLiteral("weg)"));
    EXPECT_EQ(told.type, mtError);
    EXPECT_TRUE(told.buttons.contains(mbHelp));
    EXPECT_EQ(told.helpContext, 90001);
}

TEST_P(DocCreation, TakenOverDocumentAsTheEditorAnswers)
{
    const TStringList values({QStringLiteral("APPLNAME=fax"), QStringLiteral("NAME=Import"),
                              QStringLiteral("FILENAME=") + folder() + QStringLiteral("import.tif")});
    {   // without the editor: stored with both lines in the row's transaction
        TDocumentCreation creation(dm(), nullptr);
        ASSERT_TRUE(creation.Run(TDocumentCreation::TakeOver(values, false, 0, QStringLiteral("Dokument importiert"))));
        const int id = dm().NewDocId;
        EXPECT_EQ(stored(id, QStringLiteral("APPLNAME")), QStringLiteral("Fax"));
        EXPECT_EQ(protocol(id), (QStringList{QStringLiteral("Dokument erstellt"), QStringLiteral("Dokument importiert")}));
    }
    {   // a type that is not there: a message and no row
        DialogAnswerer dialogs({mrOk});
        TDocumentCreation creation(dm(), nullptr);
        const int before = documents();
        EXPECT_FALSE(creation.Run(TDocumentCreation::TakeOver(TStringList({QStringLiteral("APPLNAME=Telex")}), false, 0)));
        EXPECT_EQ(documents(), before);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.contains(QStringLiteral("Telex nicht gefunden"))) << dialogs.texts().join(u'|').toStdString();
    }
    // With the record editor: its answer decides; All stores as OK does.
    const struct { int answer; bool stored; } answers[] = {{mrNo, false}, {mrCancel, false}, {mrOk, true}, {mrAll, true}};
    for (const auto &a : answers) {
        TestEditor editor;
        editor.answer = a.answer;
        testHost(dm()).OnShowRecordEditor = [&editor](int mode, TDataSet &row) { return editor.ExecuteNewDocument(mode, row); };
        const int before = documents();
        EXPECT_EQ(TakeOverDocument(dm(), values, true, dmDropImport, QStringLiteral("Dokument abgelegt")), a.stored) << a.answer;
        EXPECT_EQ(dm().LastRecordEditorResult, a.answer);
        EXPECT_EQ(editor.modes, QList<int>{dmDropImport});
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
        EXPECT_EQ(documents(), before + (a.stored ? 1 : 0));
        if (a.stored) {
            EXPECT_EQ(protocol(dm().NewDocId), QStringList{QStringLiteral("Dokument abgelegt")});
        }
    }
    testHost(dm()).OnShowRecordEditor = nullptr;
}

TEST_P(DocCreation, GivenUpTheRowsCurrentAndMarkedBeforeAreAgain)
{
    // Each way a new row is given up: the editor cancelled, the preparation
    // failed (no page scanned), an error after the editor (the page not written).
    enum Way { EditorCancelled, PreparationFailed, StoringFailed };
    for (const Way way : {EditorCancelled, PreparationFailed, StoringFailed}) {
        SCOPED_TRACE(int(way));
        ASSERT_TRUE(dm().LocateDocId(3));
        TestMarks marks(dm());
        marks.rows = {{2, QString()}, {4, QString()}};
        TestEditor editor;
        // The grid marks the new row it focuses.
        editor.onShow = [&marks](TDataSet &) { marks.rows = {{0, QStringLiteral("neu")}}; };
        editor.answer = way == EditorCancelled ? mrCancel : mrOk;
        TNewDocumentRecipe recipe = TDocumentCreation::NewDocument(false);
        if (way == PreparationFailed)
            recipe.Prepare = [&marks] {
                marks.rows = {{0, QStringLiteral("neu")}};
                return false;
            };
        if (way == StoringFailed)
            recipe.BeforePost = [] { throw EInOutError(QStringLiteral("Die Datei konnte nicht geschrieben werden.")); };
        const int before = documents();
        TDocumentCreation creation(dm(), &editor, &marks);
        if (way == StoringFailed)
            EXPECT_THROW(creation.Run(recipe), EInOutError);
        else
            EXPECT_FALSE(creation.Run(recipe));
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
        EXPECT_EQ(dm().GetCurrentDocId(), 3);
        EXPECT_EQ(marks.rows, (QList<std::pair<int, QString>>{{2, QString()}, {4, QString()}}));
        EXPECT_EQ(documents(), before);
        EXPECT_EQ(editor.stored, 0);
    }
}

TEST_P(DocCreation, AddDocPlaceholderShowsTheEditorAndStopsWhenCancelled)
{
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Fax"))));
    TestEditor editor;
    testHost(dm()).OnShowRecordEditor = [&editor](int mode, TDataSet &row) { return editor.ExecuteNewDocument(mode, row); };
    const auto unset = qScopeGuard([this] { testHost(dm()).OnShowRecordEditor = nullptr; });
    const int before = documents();
    QString result;
    EXPECT_TRUE(ExpandMacroString(QStringLiteral("{AddDoc}"), result));
    EXPECT_EQ(documents(), before + 1);
    EXPECT_EQ(stored(dm().NewDocId, QStringLiteral("APPLNAME")), QStringLiteral("Fax"));
    EXPECT_EQ(editor.modes, QList<int>{dmNew});
    editor.answer = mrCancel;
    EXPECT_FALSE(ExpandMacroString(QStringLiteral("{AddDoc}"), result));
    EXPECT_EQ(documents(), before + 1);
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
}

} // namespace
