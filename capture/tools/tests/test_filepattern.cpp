// File-name patterns of taken-over files' field values.
#include "capture/tools/filepattern.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(FilePattern, PartsOfThePathWithTheirCase)
{
    const QString file = QStringLiteral("/Daten/Projekt A/plan.dwg");
    const struct { const char *text, *result, *error; } cases[] = {
        {"{PFAD,O}", "/Daten/Projekt A/", ""},
        {"{DATEINAME,G}", "PLAN", ""},
        {"{DATEIENDUNG,K}", "dwg", ""},
        {"{datei,o}", "/Daten/Projekt A/plan.dwg", ""},
        {"{PATH,-01,N}", "Projekt a", ""},
        {"{PATH,001,O}", "Daten", ""},
        {"{PATH,002,G}", "PROJEKT A", ""},
        {"{PATH,003,O}", "", ""},            // the file itself is no folder
        {"{PATH,000,O}", "plan.dwg", ""},
        {"{PATH,-09,O}", "", ""},
        {"{FILENAME,001,004,G}", "PLAN", ""},
        {"{FILE,008,007,O}", "Projekt", ""},
        {"{FILE,abc,004,G}", "", "{File,sss,lll,s}"},
        {"{FILENAME,001,xyz,G}", "", "{FileName,sss,lll,s}"},
        {"{PATH,a-1,O}", "plan.dwg", "{Path,xxx,s}"},
        {"{DATEINAME,X}", "", ""},            // an unknown case letter gives nothing
        {"Nr. {DATEINAME,N} in {PATH,-01,O}", "Nr. Plan in Projekt A", ""},
        {"{DATEINAME,G}/{DATEINAME,K}", "PLAN/plan", ""},
        // Badly shaped tokens stay as they stand.
        {"{DATEI,GG}", "{DATEI,GG}", ""},
        {"{DATEI,", "{DATEI,", ""},
        {"{FILE,001,004}", "{FILE,001,004}", ""},
        {"{PATH,1,O}", "{PATH,1,O}", ""},
        {"ohne Muster", "ohne Muster", ""},
    };
    for (const auto &c : cases) {
        QStringList errors;
        EXPECT_EQ(EvalFileNamePattern(QString::fromUtf8(c.text), file, [&](const QString &name) { errors << name; }),
                  QString::fromUtf8(c.result))
            << c.text;
        EXPECT_EQ(errors.join(u','), QString::fromUtf8(c.error)) << c.text;
    }
    // A path that itself holds a pattern is put in once, not expanded again.
    EXPECT_EQ(EvalFileNamePattern(QStringLiteral("{DATEI,O}"), QStringLiteral("/a/{DATEI,O}.txt")), QStringLiteral("/a/{DATEI,O}.txt"));
    EXPECT_EQ(EvalFileNamePattern(QStringLiteral("{PFAD,O}|{PATH,001,O}"), QStringLiteral("/b{PATH,001,O}/c.txt")),
              QStringLiteral("/b{PATH,001,O}/|b{PATH,001,O}"))
        << "nor by a pattern of another kind";
}

} // namespace
