// The take-over of existing route-information files: the first box, the
// record editor's answers, the word files and the full-text mode around it.
#include "capture/dialogs/cad/cadhost.h"
#include "capture/dialogs/cad/routeimport.h"
#include "capture/dialogs/cad/tests/cadroutefixtures.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include <QDir>
#include <optional>

namespace {

// The main window as far as the import reaches it: what it was asked.
struct TImportWindow : TCadHost
{
    QStringList calls;
    bool gridFails = false;
    void ShowCadMenu(const QString &) override {}
    void UpdateGridOptions() override
    {
        if (gridFails)
            throw Exception(QStringLiteral("Raster nicht bereit"));
        calls << QStringLiteral("grid options");
    }
    void AttachGrid(bool attached) override { calls << (attached ? QStringLiteral("grid on") : QStringLiteral("grid off")); }
    void SetTableCaption(const QString &text) override { calls << QStringLiteral("caption ") + text; }
    void ShowFullTextOptions() override { calls << QStringLiteral("options"); }
};

class RouteImport : public CadRouteTest
{
protected:
    void SetUp() override
    {
        CadRouteTest::SetUp();
        if (HasFatalFailure())
            return;
        addType(QStringLiteral("Zeichnung"), QStringLiteral("dwg"));
        addType(QStringLiteral("PDF"), QStringLiteral("pdf"));
        addType(QStringLiteral("DWF"), QStringLiteral("dwf"));
        start = folder() + QStringLiteral("bestand/");
        writeFile(QStringLiteral("bestand/nord/b.pdf"), "%PDF b");
        writeFile(QStringLiteral("bestand/nord/b.pdf.qvfti"), ".schon.da.");
        writeFile(QStringLiteral("bestand/nord/A.dwg"), "AC1015");
        writeFile(QStringLiteral("bestand/nord/A.idx"), "TEXT=Schacht Nord\nATTRIB=NAME\nVALUE=Kabeltrasse\n");
        writeFile(QStringLiteral("bestand/nord/A.dwf"), "DWF");
        writeFile(QStringLiteral("bestand/c.PDF"), "%PDF c");
        writeFile(QStringLiteral("bestand/z.pdf"), "%PDF z");
        writeFile(QStringLiteral("bestand/notiz.txt"), "kein Plan");
        dm->host.OnShowRecordEditor = [this](int mode, TDataSet &record) {
            shown << record.FieldByName(QStringLiteral("FILENAME"))->AsString().mid(start.size());
            EXPECT_EQ(mode, dmNew);
            return answers.isEmpty() ? mrCancel : answers.takeFirst();
        };
        installed.emplace(window);
        CurrCfg.FtiCreateMode = 1;
        AdminCfg.LoadAllRecords = true;
    }
    QStringList storedFiles()
    {
        QStringList out;
        for (const QVariant &v : column(QStringLiteral("SELECT FILENAME FROM DOCUMENT ORDER BY DOCID")))
            out << v.toString().trimmed().mid(start.size());
        return out;
    }

    QString start;
    QList<int> answers;
    QStringList shown;
    TImportWindow window;
    std::optional<TCadHostScope> installed;
    QStringList &calls = window.calls;
};
INSTANTIATE_TEST_SUITE_P(Standard, RouteImport, ::testing::Values(TTestDriver::Standard));

TEST_P(RouteImport, TheEditorsAnswersDecideFileByFile)
{
    struct Case
    {
        const char *name;
        QList<int> answers;
        QStringList shown;
        QStringList stored;
        QString message;
        bool optionsShown;
    };
    const QStringList all{"c.PDF", "nord/A.dwf", "nord/A.dwg", "nord/b.pdf", "z.pdf"};
    const Case cases[] = {
        {"OK, Verwerfen, Alle", {mrOk, mrNo, mrAll}, all.mid(0, 3), {"c.PDF", "nord/A.dwg", "nord/b.pdf", "z.pdf"},
         "4 Dokumente von 5 gefundenen übernommen", true},
        {"Abbrechen beim zweiten", {mrOk, mrCancel}, all.mid(0, 2), {"c.PDF"}, "1 Dokumente von 5 gefundenen übernommen", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM DOCUMENT"));
        (*dm)->DokSQL.Close();
        (*dm)->DokSQL.Open();
        answers = c.answers;
        shown.clear();
        calls.clear();
        CurrCfg.FtiCreateMode = 0;
        DialogAnswerer dialogs({mrOk, mrOk});
        EXPECT_EQ(TraAusImportFiles(**dm, start), int(c.stored.size()));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(storedFiles(), c.stored);
        ASSERT_EQ(dialogs.texts().size(), 2);
        EXPECT_TRUE(dialogs.texts().at(0).startsWith(
            QStringLiteral("Import vorhandener dwg-, pdf- und dwf-Dateien für Trassenauskunft.\rCheckliste:\r")));
        EXPECT_TRUE(dialogs.texts().at(0).endsWith(QStringLiteral("\r- DWG: Zeichnung\r- DWF: DWF\r- PDF: PDF")));
        EXPECT_EQ(dialogs.texts().at(1), c.message);
        EXPECT_EQ(calls.contains(QStringLiteral("options")), c.optionsShown);
        EXPECT_EQ(CurrCfg.FtiCreateMode, 2);
        EXPECT_FALSE(AdminCfg.LoadAllRecords);
    }
    // Types by extension in any case; the words of an index file; a PDF
    // without one keeps its word file or gets an empty one.
    const QString dwg = start + QStringLiteral("nord/A.dwg");
    EXPECT_EQ(column(QStringLiteral("SELECT APPLNAME FROM DOCUMENT WHERE FILENAME = '%1'").arg(start + QStringLiteral("c.PDF"))).value(0).toString().trimmed(),
              QStringLiteral("PDF"));
    EXPECT_EQ(readFile(dwg + QStringLiteral(".qvfti")).toLower(), QByteArray(".schacht.nord.kabeltrasse."));
    EXPECT_EQ(readFile(start + QStringLiteral("nord/b.pdf.qvfti")), QByteArray(".schon.da."));
    EXPECT_EQ(readFile(start + QStringLiteral("z.pdf.qvfti")), QByteArray());
}

TEST_P(RouteImport, NothingChangesWhenTheFirstBoxIsCancelledOrAStepFails)
{
    {
        DialogAnswerer dialogs({mrCancel});
        EXPECT_EQ(TraAusImportFiles(**dm, start), 0);
        EXPECT_TRUE(calls.isEmpty());
    }
    EXPECT_EQ(CurrCfg.FtiCreateMode, 1);
    EXPECT_TRUE(AdminCfg.LoadAllRecords);
    EXPECT_FALSE(QFile::exists(start + QStringLiteral("z.pdf.qvfti")));

    // A step that raises gives the old full-text mode back.
    window.gridFails = true;
    {
        DialogAnswerer dialogs({mrOk});
        EXPECT_THROW(TraAusImportFiles(**dm, start), Exception);
    }
    EXPECT_EQ(CurrCfg.FtiCreateMode, 1);

    try {
        TraAusImportFiles(**dm, folder() + QStringLiteral("fehlt"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TraAusImportFiles: Startverzeichnis \"%1\" nicht vorhanden").arg(folder() + QStringLiteral("fehlt")));
    }
    EXPECT_EQ(CurrCfg.FtiCreateMode, 1);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 0);
}

TEST_P(RouteImport, AFileThatFailsIsLoggedAndTheOthersAreTaken)
{
    // Its word file cannot be written: a folder stands in its place.
    writeFile(QStringLiteral("bestand/kaputt.pdf"), "%PDF kaputt");
    writeFile(QStringLiteral("bestand/kaputt.idx"), "TEXT=Wortliste\n");
    QDir().mkpath(start + QStringLiteral("kaputt.pdf.qvfti"));
    answers = {mrAll};
    DialogAnswerer dialogs({mrOk, mrOk});
    EXPECT_EQ(TraAusImportFiles(**dm, start), 5);
    EXPECT_EQ(dialogs.texts().value(1), QStringLiteral("5 Dokumente von 6 gefundenen übernommen"));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("TraAusImportExistingFiles: ") + start + QStringLiteral("kaputt.pdf\r")
                                    + QString(20, u' ')))
        << qPrintable(errorLog());
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(storedFiles(), (QStringList{"c.PDF", "nord/A.dwf", "nord/A.dwg", "nord/b.pdf", "z.pdf"}));
    EXPECT_EQ((*dm)->DokSQL.State(), dsBrowse);
    EXPECT_TRUE(calls.contains(QStringLiteral("options")));
}

} // namespace
