// The document table's column for the full-text index's bookkeeping: the
// options dialog adds it when the index is to cover the document files too.
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/qvdbfields.h"
#include "platform/runtime/scopeguard.h"

#include <QGuiApplication>

bool TDModul::AddFtiUpdateField()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = onScopeExit([] { QGuiApplication::restoreOverrideCursor(); });
    DokSQL.Close();
    const QStringList savedSql = DokSQL.SQL;
    const auto restoreSql = onScopeExit([&] { DokSQL.SQL = savedSql; });
    DatabaseDoc.AddField(QStringLiteral("DOCUMENT"), TFieldDef{QStringLiteral("FTIUPDATE"), ftDateTime});
    const QString caption = QStringLiteral("letzte Indexierung");
    WriteFieldDescription(FieldDescriptionFilePath(), QStringLiteral("FTIUPDATE"), caption, 10, 6, false, false);
    if (QvDBFields && !QvDBFields->GetDBField(QStringLiteral("FTIUPDATE")))
        QvDBFields->AddDBField(QStringLiteral("FTIUPDATE"), caption, 10, 6, false, false);
    return true;
}
