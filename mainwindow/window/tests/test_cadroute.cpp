// The CAD functions of the macros and the route import, as the window binds
// them to its data module: a title block of the current document, the
// automation's message for drawing attributes, and the API command
// "traausimportfiles" reaching the import.
#include "mainwindowtest.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/globals.h"
#include "platform/db/field.h"

#include <QFile>

TEST_F(MainWindowTest, TheCadMacroFunctionsAndTheRouteImportWorkOnTheWindowsDocuments)
{
    start();
    selectDocs({docIds().first()});
    const QString name = dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString();
    ASSERT_FALSE(name.isEmpty());
    const QString tmpl = m_dir.filePath(QStringLiteral("kopf.dxf"));
    QFile t(tmpl);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("  1\n*DTM_NAME\n");
    t.close();
    QString output;
    ASSERT_TRUE(ExpandMacroString(QStringLiteral("{DxfCreateFrame:%1}").arg(tmpl), output));
    EXPECT_EQ(output, TempPath + QStringLiteral("kopf.dxf"));
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("  1\n") + name + u'\n');

    // Reading a drawing's attributes stops the macro with the automation's message.
    QString ignored;
    EXPECT_FALSE(ExpandMacroString(QStringLiteral("{AcadGetAttributes:%1,%2}").arg(m_dir.filePath(QStringLiteral("plan.dwg")),
                                                                                   m_dir.filePath(QStringLiteral("attr.ini"))),
                                   ignored));
    EXPECT_TRUE(m_dialogs->texts().join(u'\n').contains(
        QStringLiteral("Die Automatisierung von AutoCAD.Application steht hier nicht zur Verfügung.")))
        << qPrintable(m_dialogs->texts().join(u'\n'));

    // The import's first box, cancelled: nothing changes.
    const int documents = int(docIds().size());
    m_dialogs->answer(mrCancel);
    ExpandMacroString(QStringLiteral("{QvAPI:traausimportfiles,%1}").arg(m_dir.path()), ignored);
    ASSERT_FALSE(m_dialogs->texts().isEmpty());
    EXPECT_TRUE(m_dialogs->texts().last().startsWith(QStringLiteral("Import vorhandener dwg-, pdf- und dwf-Dateien")))
        << qPrintable(m_dialogs->texts().join(u'\n'));
    EXPECT_EQ(int(docIds().size()), documents);
}
