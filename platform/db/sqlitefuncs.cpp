#include "sqlitefuncs.h"
#include <QCollator>
#include <QLocale>
#include <QSqlDriver>
#include <sqlite3.h>

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

namespace {

QString argText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char16_t *>(sqlite3_value_text16(v));
    const int bytes = sqlite3_value_bytes16(v);
    return QString::fromUtf16(p, bytes / 2);
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void caseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString s = argText(argv[0]);
    resultText(ctx, upper ? s.toUpper() : s.toLower());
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
    sqlite3_result_int(ctx, sqlLikeMatch(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

int germanCompare(void *arg, int len1, const void *p1, int len2, const void *p2)
{
    auto *collator = static_cast<QCollator *>(arg);
    const QString a = QString::fromUtf8(static_cast<const char *>(p1), len1);
    const QString b = QString::fromUtf8(static_cast<const char *>(p2), len2);
    const int r = collator->compare(a, b);
    if (r != 0)
        return r;
    return a < b ? -1 : (b < a ? 1 : 0);   // total order for equal-ranking texts
}

void destroyCollator(void *arg) { delete static_cast<QCollator *>(arg); }

} // namespace

bool sqlLikeMatch(const QString &pattern, const QString &text, QChar escape)
{
    // Iterative matcher with back-tracking to the last %.
    const int pn = int(pattern.size()), tn = int(text.size());
    int p = 0, t = 0, starP = -1, starT = 0;
    while (t < tn) {
        if (p < pn) {
            QChar pc = pattern[p];
            if (!escape.isNull() && pc == escape && p + 1 < pn) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == u'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == u'_' || pc == text[t]) {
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
    while (p < pn && pattern[p] == u'%')
        ++p;
    return p == pn;
}

bool registerSqliteFunctions(sqlite3 *h)
{
    if (!h)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = sqlite3_create_function(h, "upper", 1, flags, nullptr, upperFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, "lower", 1, flags, nullptr, lowerFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, "like", 2, flags, nullptr, likeFunc, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function(h, "like", 3, flags, nullptr, likeFunc, nullptr, nullptr) == SQLITE_OK;
    auto *collator = new QCollator(QLocale(QLocale::German, QLocale::Germany));
    ok = ok && sqlite3_create_collation_v2(h, "GERMAN", SQLITE_UTF8, collator, germanCompare, destroyCollator) == SQLITE_OK;
    return ok;
}
