// Splitting and joining at a separator, and the wildcard matcher over texts and
// over the lines of files.
#include "capture/tools/brkapart.h"
#include "capture/tools/match.h"
#include "platform/runtime/exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList pieces(const TBrkApart &b)
{
    QStringList result;
    for (int i = 0; i < b.StringList().Count(); ++i)
        result << b.StringList()[i];
    return result;
}

TEST(BrkApart, BreakApartAndJoinParts)
{
    const struct { const char *base, *brk; bool allowEmpty; QStringList parts; } cases[] = {
        {"a;;b;", ";", false, {"a", "b"}},
        {"a;;b;", ";", true, {"a", "", "b", ""}},
        {"", ";", false, {}},
        {"", ";", true, {""}},
        {"a;b", "", false, {"a;b"}},           // no separator: one piece
        {"eins--zwei---drei", "--", false, {"eins", "zwei", "-drei"}},
        {";", ";", true, {"", ""}},
    };
    for (const auto &c : cases) {
        TBrkApart b;
        b.BaseString = QString::fromLatin1(c.base);
        b.BreakString = QString::fromLatin1(c.brk);
        b.AllowEmptyString = c.allowEmpty;
        b.BreakApart();
        EXPECT_EQ(pieces(b), c.parts) << c.base << ' ' << c.allowEmpty;
    }

    const struct { QStringList parts; bool allowEmpty; const char *joined; } joins[] = {
        {{"a", "", "b"}, false, "a;b"},
        {{"a", "", "b"}, true, "a;;b"},
        {{"", "b"}, false, ";b"},             // the first item counts even when empty
        {{}, true, ""},
    };
    for (const auto &c : joins) {
        TBrkApart b;
        b.BreakString = QStringLiteral(";");
        b.AllowEmptyString = c.allowEmpty;
        b.BaseString = QStringLiteral("alt");
        TStringList list;
        list.AddStrings(c.parts);
        b.SetStringList(list);
        b.JoinParts();
        EXPECT_EQ(b.BaseString, QString::fromLatin1(c.joined)) << c.parts.join(u'|').toStdString();
    }
}

TEST(Match, ContainsThePatternWithItsWildcards)
{
    const struct { const char *pattern, *text; bool caseSensitive, match; } cases[] = {
        {"rech?ung", "Die Rechnung 2024", false, true},
        {"rech?ung", "Die Rechnung 2024", true, false},
        {"Rech?ung", "Die Rechnung 2024", true, true},
        {"*", "", false, true},                 // a lone star matches everything
        {"*", "irgendwas", true, true},
        {"", "", false, true},
        {"", "Text", false, true},
        {"?", "", false, false},                // "?" needs a character
        {"a*c", "xxabbbcxx", false, true},
        {"a*c", "xxabbbxx", false, false},
        {"2024", "Die Rechnung 2024", false, true},
        {"2025", "Die Rechnung 2024", false, false},
        {"ä", "Ä", false, false},               // only a-z fold
        {"HAUS", "haus", false, true},
    };
    for (const auto &c : cases) {
        TMatch m;
        m.CaseSensitive = c.caseSensitive;
        m.SetPattern(QString::fromUtf8(c.pattern));
        m.SetSource(QString::fromUtf8(c.text));
        EXPECT_EQ(m.Pattern(), QString::fromUtf8(c.pattern));
        EXPECT_EQ(m.Execute(), c.match) << c.pattern << " / " << c.text << ' ' << c.caseSensitive;
    }
    // Many stars against a long text that does not match end in time.
    EXPECT_FALSE(TMatch::MatchWildcard(QString(5000, u'a'), QStringLiteral("*a*a*a*a*a*a*a*a*a*b"), true));
}

TEST(Match, LinesOfFiles)
{
    QTemporaryDir dir;
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString plain = write("a.txt", "erste Zeile\r\nDie Rechnung 2024\nletzte");
    const QString latin = write("b.txt", "Stra\xdf" "e und Gr\xfc\xdf" "e\n");
    const QString longLine = write("c.txt", QByteArray(300, 'x') + "Rechnung\n" + QByteArray(10000, 'y'));
    const QString noBreak = write("d.bin", QByteArray(200000, '\0') + "Rechnung");

    const struct { QString files; const char *pattern; bool match; } cases[] = {
        {plain, "rechnung 2024", true},
        {plain, "Zeile*Rechnung", false},          // lines are matched one by one
        {plain, "letzte", true},                   // the last line without a break
        {latin, "Grüße", true},                    // a Windows-1252 file
        {longLine, "Rechnung", false},             // beyond 255 characters of the line
        {longLine, "yyy", true},                  // the next line after a long one
        {noBreak, "Rechnung", false},
        {latin + u';' + plain, "rechnung", true},  // any line of any file
    };
    for (const auto &c : cases) {
        TMatch m;
        m.SourceIsFile = true;
        m.SetSource(c.files);
        m.SetPattern(QString::fromUtf8(c.pattern));
        EXPECT_EQ(m.Source(), c.files);
        EXPECT_EQ(m.Execute(), c.match) << c.pattern << " in " << c.files.toStdString();
    }

    TMatch missing;
    missing.SourceIsFile = true;
    missing.SetSource(plain + u';' + dir.filePath("fehlt.txt"));
    missing.SetPattern(QStringLiteral("nirgends"));
    EXPECT_THROW(missing.Execute(), EInOutError);
}

} // namespace
