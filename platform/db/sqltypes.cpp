#include "sqltypes.h"
#include "database.h"

#include <QHash>

QString sqlTypeSize(int size)
{
    return QString::number(size >= 255 ? 254 : size);
}

QString sqlFieldTypeFor(TFieldType type, int size, TDriverKind driver)
{
    const bool standard = driver == TDriverKind::Standard;
    const bool interBase = driver == TDriverKind::InterBase;
    const bool postgres = driver == TDriverKind::Postgres;
    const QString n = sqlTypeSize(size);
    auto blob = [&](int standardSub, int interBaseSub) -> QString {
        // PostgreSQL has no blob: text for the memo kinds, bytes for the rest.
        if (postgres)
            return interBaseSub == 1 ? QStringLiteral("TEXT") : QStringLiteral("BYTEA");
        if (standard && standardSub > 0)
            return QStringLiteral("BLOB(%1,%2)").arg(n).arg(standardSub);
        if (interBase && interBaseSub > 0)
            return QStringLiteral("BLOB(%1,%2)").arg(n).arg(interBaseSub);
        return QStringLiteral("BLOB");
    };
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return QStringLiteral("CHAR(%1)").arg(n);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return QStringLiteral("INTEGER");
    case ftBoolean:
        return QStringLiteral("CHAR(1)");
    case ftFloat:
        return QStringLiteral("FLOAT");
    case ftCurrency:
        return standard ? QStringLiteral("MONEY") : QStringLiteral("DECIMAL(13,2)");
    case ftDate:
    case ftTime:
    case ftDateTime:
        return (standard || interBase || postgres) ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATE");
    case ftBlob:
        return blob(2, 0);
    case ftMemo:
        return blob(1, 1);
    case ftGraphic:
        return blob(5, 0);
    case ftFmtMemo:
        return blob(3, 1);
    case ftParadoxOle:
        return blob(4, 4);
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
        return blob(2, 2);
    default:
        return {};
    }
}

namespace {

// A declared type "NAME [(A [, B])]": the name of letters and spaces, the
// numbers of digits, blanks around each part. Read by hand: every column of
// every opened result passes here.
struct TDeclaredParts
{
    QString name;
    int a = 0, b = 0;
    bool hasA = false, hasB = false;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool splitDeclared(QStringView t, TDeclaredParts &parts)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    const auto skipBlanks = [&] {
        while (i < n && isBlank(t[i]))
            ++i;
    };
    // A number of digits; one too large for an int counts as 0.
    const auto number = [&](int &value) {
        const qsizetype start = i;
        while (i < n && isDigit(t[i]))
            ++i;
        value = t.mid(start, i - start).toInt();
        return i > start;
    };
    skipBlanks();
    const qsizetype nameStart = i;
    if (i >= n || !isLetter(t[i]))
        return false;
    while (i < n && (isLetter(t[i]) || t[i] == u' '))
        ++i;
    parts.name = t.mid(nameStart, i - nameStart).toString();
    skipBlanks();
    if (i < n && t[i] == u'(') {
        ++i;
        skipBlanks();
        if (!number(parts.a))
            return false;
        parts.hasA = true;
        skipBlanks();
        if (i < n && t[i] == u',') {
            ++i;
            skipBlanks();
            if (!number(parts.b))
                return false;
            parts.hasB = true;
            skipBlanks();
        }
        if (i >= n || t[i] != u')')
            return false;
        ++i;
        skipBlanks();
    }
    return i == n;
}

TDeclaredType parseDeclaredType(const QString &declaredType)
{
    TDeclaredParts parts;
    if (!splitDeclared(declaredType, parts))
        return {ftUnknown, 0};
    const QString base = parts.name.toUpper().simplified();
    const int a = parts.a, b = parts.b;
    const bool hasA = parts.hasA, hasB = parts.hasB;
    if (base == QLatin1String("CHAR") || base == QLatin1String("VARCHAR") || base == QLatin1String("CHARACTER")
        || base == QLatin1String("NCHAR") || base == QLatin1String("NVARCHAR") || base == QLatin1String("CHARACTER VARYING")
        || base == QLatin1String("ALPHA"))
        return {ftString, hasA ? a : 1};
    if (base == QLatin1String("SMALLINT") || base == QLatin1String("SHORT"))
        return {ftSmallint, 0};
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT") || base == QLatin1String("LONG"))
        return {ftInteger, 0};
    if (base == QLatin1String("BIGINT"))
        return {ftLargeint, 0};
    if (base == QLatin1String("AUTOINC"))
        return {ftAutoInc, 0};
    if (base == QLatin1String("FLOAT") || base == QLatin1String("DOUBLE") || base == QLatin1String("DOUBLE PRECISION")
        || base == QLatin1String("REAL") || base == QLatin1String("NUMBER"))
        return {ftFloat, 0};
    if (base == QLatin1String("MONEY"))
        return {ftCurrency, 0};
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC"))
        return {hasB && b == 2 ? ftCurrency : (hasB && b > 0 ? ftFloat : (hasA && a > 9 ? ftLargeint : ftInteger)), 0};
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("LOGICAL") || base == QLatin1String("BOOL"))
        return {ftBoolean, 0};
    if (base == QLatin1String("TIMESTAMP") || base == QLatin1String("DATETIME"))
        return {ftDateTime, 0};
    if (base == QLatin1String("DATE"))
        return {ftDate, 0};
    if (base == QLatin1String("TIME"))
        return {ftTime, 0};
    if (base == QLatin1String("MEMO") || base == QLatin1String("TEXT") || base == QLatin1String("CLOB"))
        return {ftMemo, hasA ? a : 0};
    if (base == QLatin1String("BLOB") || base == QLatin1String("BINARY") || base == QLatin1String("BYTEA")) {
        if (!hasB)
            return {ftBlob, hasA ? a : 0};
        static const TFieldType bySubType[] = {ftBlob, ftMemo, ftBlob, ftFmtMemo, ftParadoxOle, ftGraphic};
        return {b >= 0 && b <= 5 ? bySubType[b] : ftBlob, a};
    }
    return {ftUnknown, 0};
}

} // namespace

TDeclaredType fieldTypeFromDeclared(const QString &declaredType)
{
    // A table's columns declare a few types, and each result read from it
    // declares them again (every dataset opened describes its columns): a
    // text is taken apart once on each thread.
    thread_local QHash<QString, TDeclaredType> known;
    if (const auto it = known.constFind(declaredType); it != known.cend())
        return *it;
    const TDeclaredType type = parseDeclaredType(declaredType);
    if (known.size() >= 256)
        known.clear();   // texts of many schemas: kept for the next ones instead
    known.insert(declaredType, type);
    return type;
}
