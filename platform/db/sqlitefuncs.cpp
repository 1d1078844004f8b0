#include "sqlitefuncs.h"
#include "foldforms.h"
#include "sqlitestep.h"
#include "platform/runtime/germancollation.h"
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    return db.isValid() && db.driver() ? sqliteDriverHandle<sqlite3>(db.driver()->handle(), "sqlite3*") : nullptr;
}

namespace {

QString argText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char16_t *>(sqlite3_value_text16(v));
    const int bytes = sqlite3_value_bytes16(v);
    return QString::fromUtf16(p, bytes / 2);
}

bool isAscii(const unsigned char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

// LIKE matching over code units: % any run, _ one unit, the escape unit (when
// hasEscape) before a literal character. Back-tracks to the last %.
template <typename Unit>
bool likeMatchUnits(const Unit *pattern, int pn, const Unit *text, int tn, Unit escape, bool hasEscape)
{
    int p = 0, t = 0, starP = -1, starT = 0;
    while (t < tn) {
        if (p < pn) {
            const Unit pc = pattern[p];
            if (hasEscape && pc == escape && p + 1 < pn) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == Unit('%')) {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == Unit('_') || pc == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pn && pattern[p] == Unit('%'))
        ++p;
    return p == pn;
}

void caseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Numbers and blobs are read as text, as SQLite's own UPPER reads them: a
    // LIKE on the result and a range on it then see the same text.
    const auto *p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    if (isAscii(p, n)) {
        // Plain ASCII, the common case of names and numbers: no detour through UTF-16.
        std::string out(reinterpret_cast<const char *>(p), size_t(n));
        for (char &c : out) {
            if (upper && c >= 'a' && c <= 'z')
                c = char(c - 32);
            else if (!upper && c >= 'A' && c <= 'Z')
                c = char(c + 32);
        }
        sqlite3_result_text(ctx, out.data(), n, SQLITE_TRANSIENT);
        return;
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), n);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void upperFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv) { caseFunction(ctx, argc, argv, true); }
void lowerFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv) { caseFunction(ctx, argc, argv, false); }

// like(pattern, text [, escape]) as SQLite calls it for "text LIKE pattern".
void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // Byte matching gives the same answer as matching characters when the
    // pattern is ASCII and "_" cannot meet a character of several bytes.
    const auto *pp = sqlite3_value_text(argv[0]);
    const int pn = sqlite3_value_bytes(argv[0]);
    const auto *tp = sqlite3_value_text(argv[1]);
    const int tn = sqlite3_value_bytes(argv[1]);
    if (escape.unicode() < 0x80 && isAscii(pp, pn)
        && (std::find(pp, pp + pn, '_') == pp + pn || isAscii(tp, tn))) {
        const bool match = likeMatchUnits<unsigned char>(pp, pn, tp, tn, static_cast<unsigned char>(escape.unicode()),
                                                         !escape.isNull());
        sqlite3_result_int(ctx, match ? 1 : 0);
        return;
    }
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char *>(pp), pn);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(tp), tn);
    sqlite3_result_int(ctx, sqlLikeMatch(pattern, text, escape) ? 1 : 0);
}

// Code points of UTF-8 text, each folded as QString's case-insensitive
// comparison folds it (simple case folding: Ä and ä meet, ß stays one letter).
class FoldedText
{
public:
    FoldedText(const unsigned char *p, int n) : m_p(p), m_end(p + n) {}
    bool atEnd() const { return m_p >= m_end; }
    char32_t next()
    {
        const unsigned char c = *m_p++;
        if (c < 0x80)
            return (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = c & (0x3F >> extra);
        while (extra-- > 0 && m_p < m_end && (*m_p & 0xC0) == 0x80)
            cp = (cp << 6) | (*m_p++ & 0x3F);
        return QChar::toCaseFolded(cp);
    }

private:
    const unsigned char *m_p, *m_end;
};

// qv_fold_match(text, pattern, prefix): 1 when text equals pattern (or, with
// prefix, starts with it) ignoring case as QString compares without case.
void foldMatchFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool prefix = sqlite3_value_int(argv[2]) != 0;
    const unsigned char *tp = sqlite3_value_text(argv[0]);
    const int tn = sqlite3_value_bytes(argv[0]);
    const unsigned char *pp = sqlite3_value_text(argv[1]);
    const int pn = sqlite3_value_bytes(argv[1]);
    FoldedText t(tp, tn), p(pp, pn);
    while (!p.atEnd()) {
        if (t.atEnd() || t.next() != p.next()) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    sqlite3_result_int(ctx, prefix || t.atEnd() ? 1 : 0);
}

int germanCompare(void *, int len1, const void *p1, int len2, const void *p2)
{
    return compareGerman(QString::fromUtf8(static_cast<const char *>(p1), len1),
                         QString::fromUtf8(static_cast<const char *>(p2), len2));
}

} // namespace

bool sqlLikeMatch(const QString &pattern, const QString &text, QChar escape)
{
    return likeMatchUnits<ushort>(pattern.utf16(), int(pattern.size()), text.utf16(), int(text.size()),
                                    escape.unicode(), !escape.isNull());
}

bool registerSqliteFunctions(sqlite3 *h)
{
    if (!h)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = sqlite3_create_function(h, "upper", 1, flags, nullptr, upperFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, kUpperIndexFunction, 1, flags, nullptr, upperFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, "lower", 1, flags, nullptr, lowerFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, "like", 2, flags, nullptr, likeFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, "like", 3, flags, nullptr, likeFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, "qv_fold_match", 3, flags, nullptr, foldMatchFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_collation_v2(h, "GERMAN", SQLITE_UTF8, nullptr, germanCompare, nullptr) == SQLITE_OK;
    return ok;
}

namespace {

// The runs of code points that hold every one folding to something else in
// Qt's tables (the tests hold every code point outside them to folding to
// itself): the table below scans these 5,000 instead of the 130,000 of the
// first two planes, for the first search of the program.
constexpr std::pair<char32_t, char32_t> kFoldingRuns[] = {
    {0x0041, 0x005A},   {0x00B5, 0x024F},   {0x0345, 0x058F},   {0x10A0, 0x10FF},   {0x13A0, 0x13FF},
    {0x1C80, 0x1CBF},   {0x1E00, 0x1FFF},   {0x2100, 0x218F},   {0x24B6, 0x24E9},   {0x2C00, 0x2D2F},
    {0xA640, 0xA69F},   {0xA700, 0xA7FF},   {0xAB70, 0xABBF},   {0xFF21, 0xFF5A},   {0x10400, 0x104FF},
    {0x10570, 0x105BF}, {0x10C80, 0x10CFF}, {0x118A0, 0x118FF}, {0x16E40, 0x16E9F}, {0x1E900, 0x1E95F},
};

// Every code point that folds to something else, by what it folds to.
const QHash<char32_t, QList<char32_t>> &unfoldTable()
{
    static const QHash<char32_t, QList<char32_t>> table = [] {
        QHash<char32_t, QList<char32_t>> t;
        for (const auto &[first, last] : kFoldingRuns)
            for (char32_t c = first; c <= last; ++c) {
                const char32_t f = QChar::toCaseFolded(c);
                if (f != c)
                    t[f] << c;
            }
        return t;
    }();
    return table;
}

// The forms of a letter that fold alike, the folded one first.
QList<char32_t> foldForms(char32_t c)
{
    const char32_t f = QChar::toCaseFolded(c);
    QList<char32_t> out{f};
    out += unfoldTable().value(f);
    return out;
}

// The first text after every text starting with s, in code point order;
// empty when there is none.
std::u32string prefixEnd(std::u32string s)
{
    while (!s.empty()) {
        char32_t &last = s.back();
        if (last < 0x10FFFF) {
            last = last + 1 == 0xD800 ? 0xE000 : last + 1;
            return s;
        }
        s.pop_back();
    }
    return s;
}

QString fromUcs4(const std::u32string &s) { return QString::fromUcs4(s.data(), qsizetype(s.size())); }

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    Statement(sqlite3 *h, const QString &sql) { sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    bool step() { return stmt && sqlite3_step(stmt) == SQLITE_ROW; }
    QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))); }
};

QString sqlQuoted(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

} // namespace

bool foldFormsScanned(char32_t c)
{
    for (const auto &[first, last] : kFoldingRuns)
        if (c >= first && c <= last)
            return true;
    return false;
}

QString prefixUpperBound(const QString &prefix)
{
    const QList<uint> ucs4 = prefix.toUcs4();
    return fromUcs4(prefixEnd(std::u32string(ucs4.cbegin(), ucs4.cend())));
}

QList<TTextRange> foldedPrefixRanges(const QString &prefix, int maxRanges)
{
    if (prefix.isEmpty() || !prefix.isValidUtf16())
        return {};
    const QList<uint> letters = prefix.toUcs4();
    QList<QList<char32_t>> forms;
    qsizetype combos = 1;
    for (uint c : letters) {
        QList<char32_t> f = foldForms(c);
        if (combos * f.size() > maxRanges)
            break;
        combos *= f.size();
        forms << f;
    }
    if (forms.isEmpty())
        return {};
    std::vector<std::u32string> spellings{std::u32string()};
    for (const QList<char32_t> &f : forms) {
        std::vector<std::u32string> next;
        for (const std::u32string &s : spellings)
            for (char32_t c : f)
                next.push_back(s + c);
        spellings.swap(next);
    }
    std::sort(spellings.begin(), spellings.end());
    QList<TTextRange> out;
    for (const std::u32string &s : spellings)
        out << TTextRange{fromUcs4(s), fromUcs4(prefixEnd(s))};
    return out;
}

namespace {

// The forms of each letter of the prefix that fold alike, in code point
// order; empty for text that is no valid UTF-16.
std::vector<QList<char32_t>> sortedLetterForms(const QString &prefix)
{
    std::vector<QList<char32_t>> out;
    if (!prefix.isValidUtf16())
        return out;
    for (uint c : prefix.toUcs4()) {
        QList<char32_t> f = foldForms(c);
        std::sort(f.begin(), f.end());
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace

void prepareFoldedSpellings() { unfoldTable(); }

TTextRange foldedPrefixBounds(const QString &prefix)
{
    const std::vector<QList<char32_t>> forms = sortedLetterForms(prefix);
    if (forms.empty())
        return {};
    std::u32string low, high;
    for (const QList<char32_t> &f : forms) {
        low += f.first();
        high += f.last();
    }
    return TTextRange{fromUcs4(low), fromUcs4(prefixEnd(high))};
}

QString nextFoldedSpelling(const QString &prefix, const QString &text)
{
    const std::vector<QList<char32_t>> forms = sortedLetterForms(prefix);
    const int n = int(forms.size());
    if (n == 0)
        return {};
    const QList<uint> t = text.toUcs4();
    // The leading letters of text that begin a spelling.
    int same = 0;
    while (same < n && same < t.size() && forms[size_t(same)].contains(char32_t(t[same])))
        ++same;
    // The last letter that can take a later form: the text's letters before
    // it, that form, the smallest forms after it.
    for (int k = std::min(same, n - 1); k >= 0; --k) {
        const QList<char32_t> &f = forms[size_t(k)];
        const auto later = k < t.size() ? std::upper_bound(f.cbegin(), f.cend(), char32_t(t[k])) : f.cbegin();
        if (later == f.cend())
            continue;
        std::u32string s(t.cbegin(), t.cbegin() + k);
        s += *later;
        for (int i = k + 1; i < n; ++i)
            s += forms[size_t(i)].first();
        return fromUcs4(s);
    }
    return {};
}

bool foldedStartsWith(const char *text, int bytes, const QByteArray &prefix)
{
    FoldedText t(reinterpret_cast<const unsigned char *>(text), bytes);
    FoldedText p(reinterpret_cast<const unsigned char *>(prefix.constData()), int(prefix.size()));
    while (!p.atEnd())
        if (t.atEnd() || t.next() != p.next())
            return false;
    return true;
}

bool sqliteColumnSeekable(sqlite3 *handle, const QString &schema, const QString &table, const QString &column)
{
    if (!handle)
        return false;
    const QByteArray s = schema.toUtf8(), t = table.toUtf8(), c = column.toUtf8();
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(handle, schema.isEmpty() ? nullptr : s.constData(), t.constData(), c.constData(),
                                      nullptr, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation || qstricmp(collation, "BINARY") != 0)
        return false;
    const QString prefix = schema.isEmpty() ? QString() : sqlQuoted(schema) + QLatin1Char('.');
    {
        Statement enc(handle, QStringLiteral("PRAGMA %1encoding").arg(prefix));
        if (!enc.step() || enc.text(0) != QLatin1String("UTF-8"))
            return false;
    }
    QStringList indexes;
    {
        Statement list(handle, QStringLiteral("PRAGMA %1index_list(%2)").arg(prefix, sqlQuoted(table)));
        while (list.step())
            if (sqlite3_column_int(list.stmt, 4) == 0)   // a partial index holds not every row
                indexes << list.text(1);
    }
    for (const QString &index : indexes) {
        Statement info(handle, QStringLiteral("PRAGMA %1index_xinfo(%2)").arg(prefix, sqlQuoted(index)));
        // The first row is the index's leading column (seqno 0).
        if (info.step() && sqlite3_column_int(info.stmt, 0) == 0
            && info.text(2).compare(column, Qt::CaseInsensitive) == 0
            && info.text(4).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<TTextRange> upperPrefixRanges(const QString &prefix, int maxRanges)
{
    if (prefix.isEmpty() || !prefix.isValidUtf16())
        return {};
    // Per letter: the capitals of its forms, each once.
    std::vector<std::vector<std::u32string>> images;
    qsizetype combos = 1;
    for (uint c : prefix.toUcs4()) {
        std::vector<std::u32string> upper;
        for (char32_t form : foldForms(c)) {
            const QList<uint> u = QString::fromUcs4(&form, 1).toUpper().toUcs4();
            const std::u32string s(u.cbegin(), u.cend());
            if (std::find(upper.begin(), upper.end(), s) == upper.end())
                upper.push_back(s);
        }
        if (combos * qsizetype(upper.size()) > maxRanges)
            break;
        combos *= qsizetype(upper.size());
        images.push_back(std::move(upper));
    }
    if (images.empty())
        return {};
    std::vector<std::u32string> spellings{std::u32string()};
    for (const std::vector<std::u32string> &letter : images) {
        std::vector<std::u32string> next;
        for (const std::u32string &s : spellings)
            for (const std::u32string &u : letter)
                next.push_back(s + u);
        spellings.swap(next);
    }
    std::sort(spellings.begin(), spellings.end());
    spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());
    QList<TTextRange> out;
    for (const std::u32string &s : spellings)
        out << TTextRange{fromUcs4(s), fromUcs4(prefixEnd(s))};
    return out;
}

int sqliteSchemaHasTable(sqlite3 *handle, const char *schema, const char *table)
{
    // The engine compares names without regard to case only in ASCII: of a
    // name beyond it, only the statements can tell.
    for (const char *c = table; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80)
            return -1;
    // A file a connection writes now (its reserved lock or more taken, by
    // another program or another connection of this one) may be changing its
    // schema; the statements wait for it or fail.
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(handle, schema, SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods) {
        int reserved = 0;
        if (file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK || reserved)
            return -1;
    }
    if (sqlite3_table_column_metadata(handle, schema, table, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK)
        return 1;
    // The engine names a table it does not find so; any other failure
    // (a schema that could not be read) leaves the question open.
    static constexpr char notFound[] = "no such table column";
    return sqlite3_errcode(handle) == SQLITE_ERROR
                   && std::strncmp(sqlite3_errmsg(handle), notFound, sizeof notFound - 1) == 0
               ? 0
               : -1;
}

namespace {

// sqliteTablePlace through the statements that read the schemas' tables:
// they fail with the engine's error where a schema cannot be read.
TSqliteTablePlace tablePlaceByStatements(sqlite3 *handle, const QString &table, QSqlError *error)
{
    QList<std::pair<QString, QByteArray>> schemas;   // name, file
    if (sqliteExecRows(handle, QStringLiteral("PRAGMA database_list"), {},
                       [&schemas](sqlite3_stmt *st) {
                           schemas.append({sqliteColumnValue(st, 1).toString(),
                                           QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)))});
                       },
                       error)
        != SQLITE_DONE)
        return {};
    std::stable_partition(schemas.begin(), schemas.end(), [](const auto &s) { return s.first == QLatin1String("temp"); });
    for (const auto &[schema, file] : schemas) {
        bool found = false;
        if (sqliteExecRows(handle,
                           QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE").arg(sqlQuoted(schema)),
                           {QVariant(table)}, [&found](sqlite3_stmt *) { found = true; }, error)
            != SQLITE_DONE)
            return {};
        if (found)
            return {schema, schema == QLatin1String("temp") ? QByteArray() : file};
    }
    return {};
}

} // namespace

TSqliteTablePlace sqliteTablePlace(sqlite3 *handle, const QString &table, QSqlError *error)
{
    if (!handle)
        return {};
    // The schemas the engine holds answer without a statement where they
    // have the table: temp first, then main and the attached ones in their
    // order. Where none has it, the statements look, which read a schema
    // another program changed meanwhile afresh; so do they where the schemas
    // cannot tell (sqliteSchemaHasTable).
    const QByteArray name = table.toUtf8();
    std::vector<int> order{1};
    for (int i = 0; sqlite3_db_name(handle, i); ++i)
        if (i != 1)
            order.push_back(i);
    for (const int i : order) {
        const char *schema = sqlite3_db_name(handle, i);
        const int has = schema ? sqliteSchemaHasTable(handle, schema, name.constData()) : 0;
        if (has < 0)
            break;
        if (has > 0) {
            const char *file = i == 1 ? nullptr : sqlite3_db_filename(handle, schema);
            return {QString::fromUtf8(schema), file ? QByteArray(file) : QByteArray()};
        }
    }
    return tablePlaceByStatements(handle, table, error);
}

bool sqliteUpperIndexed(sqlite3 *handle, const QString &schema, const QString &table, const QString &column)
{
    if (!handle)
        return false;
    // The database that holds the table, as an unqualified name finds it.
    const QString holder = schema.isEmpty() ? sqliteTablePlace(handle, table).schema : schema;
    if (holder.isEmpty())
        return false;
    static const QRegularExpression lead(QStringLiteral("\\(\\s*%1\\s*\\(\\s*\"?([^\"()\\s]+)\"?\\s*\\)\\s*(?:ASC\\s*)?[,)]")
                                             .arg(QLatin1String(kUpperIndexFunction)),
                                         QRegularExpression::CaseInsensitiveOption);
    // The condition may name the column or the column in capitals.
    static const QRegularExpression where(QStringLiteral("\\)\\s*WHERE\\s+(?:%1\\s*\\(\\s*\"?([^\"()\\s]+)\"?\\s*\\)|\"?([^\"()\\s]+)\"?)"
                                                         "\\s+IS\\s+NOT\\s+NULL\\s*;?\\s*$")
                                              .arg(QLatin1String(kUpperIndexFunction)),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyWhere(QStringLiteral("\\bWHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    Statement indexes(handle, QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                             "AND tbl_name = ?1 COLLATE NOCASE")
                                  .arg(sqlQuoted(holder)));
    const QByteArray t = table.toUtf8();
    if (indexes.stmt)
        sqlite3_bind_text(indexes.stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    while (indexes.step()) {
        const QString sql = indexes.text(0);
        // The column list is the statement's first bracket.
        const qsizetype open = sql.indexOf(QLatin1Char('('));
        const QRegularExpressionMatch m =
            lead.match(sql, open, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (open < 0 || !m.hasMatch() || m.captured(1).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpressionMatch w = where.match(sql);
        const QString named = w.captured(1).isEmpty() ? w.captured(2) : w.captured(1);
        if (!anyWhere.match(sql).hasMatch() || (w.hasMatch() && named.compare(column, Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}
