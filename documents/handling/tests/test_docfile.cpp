// Creating a new document's file through the data module: the row is posted
// (number drawn, automatic file name resolved) and the file is made from the
// template; two documents of one name never share a file.
#include "documents/handling/docfile.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "tests/testfiles.h"

#include <QFileInfo>

namespace {

class DocFile : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createSideTables();
        AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name,Validate}");
        AdminCfg.DefaultFilePath = folder() + QStringLiteral("dok/");
        addType(QStringLiteral("Leer"), QStringLiteral("D"), QStringLiteral("doc"));
        applExec(QStringLiteral("UPDATE APPL SET SHELLNEWVALUE = 'NullFile' WHERE APPLNAME = 'Leer'"));
        addType(QStringLiteral("Ohne"), QStringLiteral("D"), QStringLiteral("txt"));
        addType(QStringLiteral("Netz"), QStringLiteral("W"), QString());
        addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
        templateFile = folder() + QStringLiteral("vorlagen/brief.rtf");
        writeFile(templateFile, "{\\rtf1 Vorlage}");
        applExec(QStringLiteral("INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME, TEMPLATEFILE) VALUES ('Brief', 'Standard', '")
                 + templateFile + QStringLiteral("')"));
        reopen();
        m_previous = SetMacroDataSetLookup([this](const QString &object) -> TDataSet * {
            if (object == u"doc")
                return &dm().DokSQL;
            if (object == u"appl")
                return &dm().ApplTable;
            if (object == u"template")
                return &dm().TemplateTable;
            return nullptr;
        });
    }
    void TearDown() override
    {
        SetMacroDataSetLookup(m_previous);
        DocTypesTest::TearDown();
    }
    // A new document row as the record editor leaves it.
    void newDocument(const QString &name, const QString &type, const QString &docTemplate = {})
    {
        dm().DokSQL.Append();
        dm().DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(name);
        dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->setAsString(type);
        dm().DokSQL.FieldByName(QStringLiteral("TEMPLATE"))->setAsString(docTemplate);
        dm().DokSQL.FieldByName(QStringLiteral("FILENAME"))->setAsString(QStringLiteral("[automatisch]"));
    }
    QString storedFileName() { return dm().GetDocFileName(); }

    QString templateFile;
    MacroDataSetLookup m_previous;
};
QV_DB_TEST_ON_ALL_DRIVERS(DocFile);

TEST_P(DocFile, TwoDocumentsOfOneNameGetTwoFiles)
{
    const QString dok = folder() + QStringLiteral("dok/");
    DialogAnswerer dialogs;
    newDocument(QStringLiteral("Angebot: Meier/Bau"), QStringLiteral("Leer"));
    ASSERT_TRUE(CreateDocumentFile(dm())) << dialogs.texts().join(u'|').toStdString();
    const QString first = storedFileName();
    EXPECT_EQ(first, dok + QStringLiteral("Angebot MeierBau.doc"));
    const int firstId = dm().GetCurrentDocId();
    EXPECT_GT(firstId, 0);

    newDocument(QStringLiteral("Angebot: Meier/Bau"), QStringLiteral("Leer"));
    ASSERT_TRUE(CreateDocumentFile(dm()));
    const QString second = storedFileName();
    EXPECT_EQ(second, dok + QStringLiteral("Angebot MeierBau1.doc"));
    EXPECT_NE(dm().GetCurrentDocId(), firstId);
    for (const QString &f : {first, second}) {
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).size(), 0);
    }
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(DISTINCT FILENAME) FROM DOCUMENT")).value(0).toInt(), 2);
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST_P(DocFile, TheTemplateDecidesContentAndExtension)
{
    struct Case { const char *type, *docTemplate; bool result; const char *file; QByteArray content; };
    const Case cases[] = {
        {"Brief", "standard", true, "dok/Mit Vorlage.rtf", "{\\rtf1 Vorlage}"},   // a named template, any case
        {"Ohne", "", true, "dok/Ohne Vorlage.txt", ""},                           // no template: nothing to copy
        {"Netz", "", false, "dok/Netzadresse", {}},                                // no file type: no file made here
    };
    const char *names[] = {"Mit Vorlage", "Ohne Vorlage", "Netzadresse"};
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        DialogAnswerer dialogs;
        newDocument(QLatin1String(names[i++]), QLatin1String(c.type), QLatin1String(c.docTemplate));
        EXPECT_EQ(CreateDocumentFile(dm()), c.result) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);   // posted in every case
        EXPECT_EQ(storedFileName(), folder() + QLatin1String(c.file));
        if (c.result) {
            EXPECT_EQ(readFile(storedFileName()), c.content);
        }
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }
}

} // namespace
