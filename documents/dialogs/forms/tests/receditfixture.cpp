#include "receditfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include <QDir>

void RecordEditorTest::SetUp()
{
    DocTypesTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    createSideTables();
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
    addType(QStringLiteral("Fax"), QStringLiteral("D"), QStringLiteral("tif"));
    for (int id = 1; id <= 5; ++id)
        addDocument(id, QStringLiteral("Brief"), folder() + QStringLiteral("%1.doc").arg(id));
    reopen();
    // The scratch table TEMPDOC of the extended search and the field defaults.
    QDir().mkpath(folder() + QStringLiteral("private"));
    dm().SetPrivateDir(folder() + QStringLiteral("private/"), false);
    m_editor = std::make_unique<TFormDBEdit>(dm());
}

void RecordEditorTest::TearDown()
{
    if (m_editor) {
        m_editor->DBEditDataSource.setDataSet(nullptr);
        m_editor.reset();
        TQuery &doc = dm().DokSQL;
        if (doc.State() == dsInsert || doc.State() == dsEdit)
            doc.Cancel();
    }
    DBEditMode = 0;
    DocTypesTest::TearDown();
}
