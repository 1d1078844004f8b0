// The document type of a document with its fallbacks (by extension, by the
// desktop's default program), adopting the desktop's program as a new type,
// and the type of scanned documents.
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/sidetables.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "tests/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString str(TDataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field))->AsString();
}

// The desktop's default programs live in XDG folders of the test.
class DesktopTypes : public DocTypesTest
{
protected:
    void SetUp() override
    {
        for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
            m_saved.emplace_back(var, qgetenv(var));
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg() + QStringLiteral("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg() + QStringLiteral("config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(xdg() + QStringLiteral("sys")) + ":/usr/share");
        qunsetenv("XDG_CURRENT_DESKTOP");
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        viewer = xdg() + QStringLiteral("bin/viewer");
        writeFile(viewer, "#!/bin/sh\n");
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(xdg() + QStringLiteral("data/applications/qvtest-viewer.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + QFile::encodeName(viewer) + " %f\n");
        writeFile(xdg() + QStringLiteral("config/mimeapps.list"),
                  "[Default Applications]\napplication/pdf=qvtest-viewer.desktop\nimage/png=qvtest-viewer.desktop\n");
        GetFileTypeName(QStringLiteral("/d/r.pdf"), pdfTypeName);
        AdminCfg.Protocol = true;
        CreateDocPrtclTable(dm().DatabaseDoc);
    }
    void TearDown() override
    {
        DocTypesTest::TearDown();
        for (const auto &[var, value] : m_saved)
            value.isNull() ? qunsetenv(var) : qputenv(var, value);
    }
    QString xdg() const { return m_xdg.path() + u'/'; }
    QStringList protocol()
    {
        QStringList out;
        for (const QVariant &v : column(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL")))
            out << v.toString().trimmed();
        return out;
    }
    QString viewer, pdfTypeName;

private:
    QTemporaryDir m_xdg;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};
QV_DB_TEST_WITH_POSTGRES(DesktopTypes);

TEST_P(DesktopTypes, AdoptingTheDesktopsProgram)
{
    // No program for the file, or no extension: nothing is asked.
    {
        DialogAnswerer dialogs;
        EXPECT_FALSE(dm().AdoptWindowsApplication(QStringLiteral("/d/unbekannt.zzzq"), true));
        EXPECT_FALSE(dm().AdoptWindowsApplication(QStringLiteral("/d/ohne"), true));
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }
    addType(pdfTypeName, QStringLiteral("D"), QStringLiteral("xyz"));   // the name is taken
    reopen();
    {
        DialogAnswerer dialogs({mrNo});
        EXPECT_FALSE(dm().AdoptWindowsApplication(QStringLiteral("/d/r.pdf"), true));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.texts().first(),
                  QStringLiteral("Der Datei \"/d/r.pdf\" ist keine Anwendung zugeordnet.\nSoll die Standardanwendung des Desktops \"")
                      + pdfTypeName + QStringLiteral("\" jetzt automatisch für diesen Dateityp registriert werden?"));
        EXPECT_EQ(dialogs.requests().first().helpContext, 1117);
    }
    {
        DialogAnswerer dialogs({mrYes});
        EXPECT_TRUE(dm().AdoptWindowsApplication(QStringLiteral("/d/r.pdf"), true));
        EXPECT_EQ(str(dm().ApplTable, "APPLNAME"), pdfTypeName + u'1');
        EXPECT_EQ(str(dm().ApplTable, "APPLEXE"), viewer);
        EXPECT_EQ(str(dm().ApplTable, "FILEEXT"), QStringLiteral("pdf"));
        EXPECT_EQ(str(dm().ApplTable, "DOCTYPE"), QStringLiteral("D"));
        EXPECT_EQ(str(dm().ApplTable, "EXECUTEMODE"), QStringLiteral("OsDefault"));
    }
    // Another extension of the same program joins that type.
    {
        DialogAnswerer dialogs({mrYes});
        EXPECT_TRUE(dm().AdoptWindowsApplication(QStringLiteral("/d/bild.png"), true));
        EXPECT_TRUE(dialogs.texts().value(0).contains(QStringLiteral(
            "Soll die Vorgabe des Desktops übernommen werden und Dateien mit der Endung \"png\" zukünftig mit \"")
                                                      + pdfTypeName + QStringLiteral("1\" geöffnet werden?")));
        EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLNAME FROM APPLEXT WHERE FILEEXT = 'png'")),
                  QVariantList{pdfTypeName + u'1'});
    }
}

TEST_P(DesktopTypes, LocateDocumentTypeWithItsFallbacks)
{
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
    addType(QStringLiteral("Fax"), QStringLiteral("D"), QStringLiteral("tif"));
    applExec(QStringLiteral("UPDATE APPL SET DOCPREVIEW = 'G' WHERE APPLNAME = 'Fax'"));
    addDocument(1, QStringLiteral("Brief"), QStringLiteral("/d/a.doc"));
    addDocument(2, QStringLiteral("Alt"), QStringLiteral("/d/b.TIF"));
    addDocument(3, QStringLiteral("Alt"), QStringLiteral("/d/c.zzzq"));
    addDocument(4, QStringLiteral("Neu"), QStringLiteral("/d/d.pdf"));
    reopen();
    const QString lead = QStringLiteral("Fehler: Dokumenttyp \"%1\" nicht definiert, ");
    struct Case { int docId; QList<int> answers; bool found; const char *type; QString protocolLine; };
    const Case cases[] = {
        {1, {}, true, "Brief", {}},
        {2, {}, true, "Fax", lead.arg(QStringLiteral("Alt")) + QStringLiteral("Dokument wurde mit \"Fax\" geöffnet")},
        {3, {}, false, "Fax", lead.arg(QStringLiteral("Alt")) + QStringLiteral("Dokument konnte nicht geöffnet werden")},
        // The desktop's program is registered and the new type renamed after the document's.
        {4, {mrYes, mrYes}, true, "Neu", lead.arg(QStringLiteral("Neu")) + QStringLiteral("wurde jetzt registriert.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.docId);
        DialogAnswerer dialogs;
        for (int a : c.answers)
            dialogs.answer(a);
        ASSERT_TRUE(dm().LocateDocId(c.docId));
        db().execute(QStringLiteral("DELETE FROM DOCPRTCL"));
        EXPECT_EQ(dm().LocateDocumentType(), c.found);
        EXPECT_EQ(str(dm().ApplTable, "APPLNAME"), QLatin1String(c.type));
        EXPECT_EQ(dialogs.requests().size(), c.answers.size());
        // The protocol keeps its lines without double quotes.
        EXPECT_EQ(protocol(), c.protocolLine.isEmpty() ? QStringList() : QStringList{QString(c.protocolLine).remove(u'"')});
    }
    EXPECT_EQ(str(dm().ApplTable, "APPLEXE"), viewer);
    EXPECT_EQ(dm().GetDocTypeLetter(2), u'D');
    EXPECT_EQ(dm().GetPreviewLetter(2), u'G');
    EXPECT_EQ(dm().GetDocTypeLetter(99), u'9');
    EXPECT_EQ(dm().GetPreviewLetter(3), u'9');
}

TEST_P(DesktopTypes, ScanDocumentType)
{
    struct Case { const char *configured; bool bmpType; int answer; QString result; int adminWrites; int messages; };
    const Case cases[] = {
        {"brief", false, mrOk, QStringLiteral("Brief"), 0, 0},   // any case
        {"Fehlt", true, mrOk, QStringLiteral("Bild"), 1, 0},     // a type of bmp files takes over
        // None, and no program for bmp files: a type of its own is offered.
        {"Fehlt", false, mrNo, QString(), 0, 1},
        {"Fehlt", false, mrYes, QStringLiteral("Scan"), 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.configured << c.answer);
        applExec(QStringLiteral("DELETE FROM APPL"));
        addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
        if (c.bmpType)
            addType(QStringLiteral("Bild"), QStringLiteral("D"), QStringLiteral("BMP"));
        reopen();
        AdminCfg.ScanDoctype = QLatin1String(c.configured);
        int writes = 0;
        testHost(dm()).OnWriteAdminIni = [&] { ++writes; };
        DialogAnswerer dialogs({c.answer});
        EXPECT_EQ(dm().CheckScanDocType(), c.result);
        EXPECT_EQ(writes, c.adminWrites);
        EXPECT_EQ(dialogs.requests().size(), c.messages);
        if (c.messages) {
            EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Es ist kein Scanner-Dokumenttyp definiert. Soll")))
                << dialogs.texts().first().toStdString();
            EXPECT_EQ(dialogs.requests().first().helpContext, 1996);
        }
        if (c.adminWrites) {
            EXPECT_EQ(AdminCfg.ScanDoctype, c.result);
        }
        if (c.answer == mrYes) {
            // The new type is stored with its extension and is found by it.
            const QVariantList stored = applColumn(QStringLiteral("SELECT FILEEXT FROM APPL WHERE APPLNAME = 'Scan'"));
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored.at(0).toString().trimmed(), QStringLiteral("jpg"));
            EXPECT_EQ(dm().CheckScanDocType(), QStringLiteral("Scan"));
        }
    }
    const QByteArray log = readFile(folder() + QStringLiteral("Error.log"));
    EXPECT_TRUE(log.contains("AdminCfg.ScanDoctype war ungültig und wurde auf Bild geändert."));
    EXPECT_TRUE(log.contains("AdminCfg.ScanDoctype ist ungültig."));
}

} // namespace
