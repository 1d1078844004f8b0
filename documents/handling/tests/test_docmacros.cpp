// Placeholder functions on the data module: values inside SQL texts, the
// dataset that is no query, copying the document's file and tasks.
#include "documents/handling/docmacros.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "tests/testfiles.h"
#include <QFile>

namespace {

class DocMacros : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createSideTables();
        InstallDocumentMacroFunctions(&dm());
        addType(QStringLiteral("Text"), QStringLiteral("D"), QStringLiteral("txt"));
        addDocument(1, QStringLiteral("Text"), folder() + QStringLiteral("eins.txt"));
        addDocument(2, QStringLiteral("Text"), folder() + QStringLiteral("zwei.txt"));
        db().execute(QStringLiteral("UPDATE DOCUMENT SET NAME = :N WHERE DOCID = 1"), {{QStringLiteral("N"), QStringLiteral("x' OR 'a'='a")}});
        reopen();
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(DocMacros);

class DocMacroFiles : public DocMacros
{
};
INSTANTIATE_TEST_SUITE_P(Standard, DocMacroFiles, ::testing::Values(TTestDriver::Standard));

// A document's name inside the administrator's quotes changes only its own row.
TEST_P(DocMacros, RecordValueInExecSqlIsQuoted)
{
    ASSERT_TRUE(dm().GotoDocument(1));
    DialogAnswerer dialogs;
    QString result;
    EXPECT_TRUE(ExpandMacroString(QStringLiteral("{ExecSql:DOC,UPDATE DOCUMENT SET NOTE='x' WHERE NAME='{Doc:Name}'}"), result))
        << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NOTE = 'x' ORDER BY DOCID")), (QVariantList{1}));
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST_P(DocMacroFiles, DatasetErrorsAndFiles)
{
    {
        DialogAnswerer dialogs({mrOk});
        QString result;
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{DbSearch:APPL,APPLNAME=Word*}"), result));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.contains(
            QStringLiteral("Datenmenge APPL ist nicht im Navigationsmodus (Daten werden gerade bearbeitet?)")));
    }
    ASSERT_TRUE(dm().GotoDocument(2));
    QFile source(folder() + QStringLiteral("zwei.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("neu");
    source.close();
    const QString target = folder() + QStringLiteral("kopie.txt");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    {
        DialogAnswerer dialogs({mrNo});
        ExpandMacroString(QStringLiteral("{CopyDocFile:") + target + u'}');
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Soll die Datei ") + target + QStringLiteral(" überschrieben werden?"));
        EXPECT_EQ(readFile(target), QByteArray("alt"));
    }
    {
        DialogAnswerer dialogs({mrYes});
        ExpandMacroString(QStringLiteral("{CopyDocFile:") + target + u'}');
        EXPECT_EQ(readFile(target), QByteArray("neu"));
    }
    {   // {AddDoc} without the record editor says so and stops
        DialogAnswerer dialogs({mrOk});
        QString result;
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{AddDoc}"), result));
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    }
}

} // namespace
