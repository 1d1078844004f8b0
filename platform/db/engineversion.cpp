#include "database.h"
#include <QRegularExpression>
#include <sqlite3.h>

QString TDatabase::sqliteVersionText()
{
    return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
}

QString TDatabase::engineVersionText()
{
    switch (driverKind()) {
    case TDriverKind::Standard:
        break;
    case TDriverKind::InterBase: {
        TSqlResult q = execute(QStringLiteral("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') FROM rdb$database"));
        return QStringLiteral("Firebird ") + (q.next() ? q.value(0).toString().trimmed() : QString());
    }
    case TDriverKind::Other:
    case TDriverKind::Postgres: {
        // "PostgreSQL 15.18 (Debian 15.18-0+deb12u1) on x86_64-pc-linux-gnu, ..." -> "PostgreSQL 15.18"
        TSqlResult q = execute(QStringLiteral("SELECT version()"));
        const QString text = q.next() ? q.value(0).toString() : QString();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\S+) (\\d[\\w.]*)")).match(text);
        return m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : text.section(u',', 0, 0);
    }
    }
    return sqliteVersionText();
}
