#include "foundation/base/qvfileutil.h"
#include "foundation/base/strtools.h"
#include "platform/runtime/inifile.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(FileNames, ValidNames)
{
    const struct { const char *name; bool valid; } cases[] = {
        {"/home/anna/Brief.doc", true},
        {"Brief.doc", true},
        {"//server/share/Brief.doc", true},        // network name
        {"C:/Daten/Brief.doc", true},              // colon after a drive letter
        {"", false},
        {"   ", false},
        {"/a/Brief?.doc", false},
        {"/a?b/Brief.doc", false},
        {"/a/Brief|1.doc", false},
        {"/a/b:c.doc", false},                     // colon in the file-name part
        {"/daten:alt/c.doc", false},               // colon elsewhere than after a drive letter
        {"/a//b.doc", false},                      // double separator after the start
        {"/a/b\\c.doc", false},
        {"/a/\"b\".doc", false},
        {"/a/*.doc", false},
        {"/a/<b>.doc", false},
        {"/a/Brief\n1.doc", false},
        {"/a/Brief\t1.doc", false},
        {"/a\x7f/b.doc", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
}

TEST(FileNames, MakeValid)
{
    const struct { const char *text; bool nameOnly; const char *result; } cases[] = {
        {"Bericht 1.5: Entwurf/alt", true, "Bericht 15 Entwurfalt"},
        {"/daten//2024///Bericht 1.5: neu.doc", false, "/daten/2024/Bericht 1.5: neu.doc"},
        {"//server//share/a.doc", false, "//server/share/a.doc"},
        {"a[1]=b;c*?\"<>|\\d", false, "a1bcd"},
        {"a[1]=b;c*?\"<>|\\d", true, "a1bcd"},
        {"Brief\r\nan\tAmt\x7f\x01.doc", true, "BriefanAmtdoc"},
        {"/daten/Brief\nneu.doc", false, "/daten/Briefneu.doc"},
        // Valid names come back as they are; a "//" anywhere but at the start is not.
        {"/daten/2024/Bericht 1.5: neu.doc", false, "/daten/2024/Bericht 1.5: neu.doc"},
        {"//server/share/a.doc", false, "//server/share/a.doc"},
        {"Bericht 15 Entwurf", true, "Bericht 15 Entwurf"},
        {"/daten/2024//", false, "/daten/2024/"},
        {"a//b", false, "a/b"},
        {"///server/a.doc", false, "///server/a.doc"},   // after the leading "//" a third stays
    };
    // A typed NUL goes as well (it cannot stand in a C string literal).
    QString withNul;
    MakeValidFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), true, withNul);
    EXPECT_EQ(withNul, QStringLiteral("ab"));
    for (const auto &c : cases) {
        QString result;
        MakeValidFileName(c.text, c.nameOnly, result);
        EXPECT_EQ(result, c.result) << c.text;
    }
    // With name only the text is cut to 255 characters before points go.
    QString result;
    MakeValidFileName(QString(250, 'a') + "." + QString(49, 'b'), true, result);
    EXPECT_EQ(result, QString(250, 'a') + QString(4, 'b'));
    // A name with nothing to remove is cut all the same.
    for (const int length : {255, 256, 300}) {
        MakeValidFileName(QString(length, 'a'), true, result);
        EXPECT_EQ(result, QString(std::min(length, 255), 'a')) << length;
    }
    // The result may be the text itself.
    QString same = QStringLiteral("Brief: an/Amt*");
    MakeValidFileName(same, true, same);
    EXPECT_EQ(same, QStringLiteral("Brief anAmt"));
}

TEST(FileNames, QuotingSplittingAndFilters)
{
    QString quoted;
    QuoteIfBlank("/opt/mein programm/x", quoted);
    EXPECT_EQ(quoted, "\"/opt/mein programm/x\"");
    QuoteIfBlank("\"/opt/a b\" c", quoted);
    EXPECT_EQ(quoted, "\"/opt/a b\" c");
    QuoteIfBlank("/opt/x", quoted);
    EXPECT_EQ(quoted, "/opt/x");

    const struct { const char *line; bool all; QStringList items; } split[] = {
        {"\"/opt/mein programm/x\" eins zwei", false, {"\"/opt/mein programm/x\"", "eins zwei"}},
        {"\"/opt/mein programm/x\" eins zwei", true, {"\"/opt/mein programm/x\"", "eins", "zwei"}},
        {"  prog  ", false, {"prog", ""}},
        {"prog", true, {"prog", ""}},
        {" prog a   b ", true, {"prog", "a", "b"}},
        {"\"unclosed quote", false, {"\"unclosed quote", ""}},
    };
    for (const auto &c : split)
        EXPECT_EQ(SplitCommandLine(c.line, c.all), c.items) << c.line;

    const QString filter = "Word-Dokumente|*.doc|Text|*.txt;*.asc|Alle|*.*";
    const struct { QString filter; int index; const char *ext; } filters[] = {
        {filter, 1, "doc"}, {filter, 2, "txt"}, {filter, 3, "*"}, {filter, 4, ""}, {"*.pdf", 0, "pdf"},
    };
    for (const auto &c : filters) {
        QString ext = "old";
        ExtensionOfFilterIndex(c.filter, c.index, ext);
        EXPECT_EQ(ext, c.ext) << c.index;
    }

    EXPECT_TRUE(IsHtmlFile("/a/index.HTM"));
    EXPECT_TRUE(IsHtmlFile("seite.html"));
    EXPECT_FALSE(IsHtmlFile("seite.htm.bak"));
    EXPECT_FALSE(IsHtmlFile("/a.htm/seite"));
    EXPECT_EQ(FirstChar(""), QChar(' '));
    EXPECT_EQ(FirstChar("Dokument"), QChar('D'));
}

TEST(FileNames, Wildcards)
{
    const struct { const char *text, *pattern; bool match; } cases[] = {
        {"Brief.doc", "*.doc", true},   {"Brief.DOC", "*.doc", false}, {"abc", "a?c", true},
        {"ab", "ab?", false},           {"abcbc", "a*bc", true},       {"abcbd", "a*bc", false},
        {"", "*", true},                {"", "?", false},              {"aXbXc", "*X*c", true},
        {"~$Brief.doc", "~$*", true},   {"Brief.doc", "Brief", false}, {"x.tmp", "*.t*", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
}

TEST(FileNames, LooseNameComparison)
{
    const struct { const char *a, *b; bool same; } cases[] = {
        {"Brief.doc", "Brief3.doc", true},      {"/a/Brief12.doc", "/b/Brief.doc", true},
        {"Brief.doc", "Brief.txt", false},      {"brief.DOC", "BRIEF.doc", true},
        {"Brief1.doc", "Briefe.doc", false},    {"Brief", "Brief7", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSameFileNameLoose(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(FileNames, SameFileOnLinuxPaths)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    writeFile(d + "/Brief.doc");
    QDir(d).mkdir("sub");
    ASSERT_TRUE(QFile::link(d + "/Brief.doc", d + "/link.doc"));
    const struct { QString a, b; bool same; } cases[] = {
        {d + "/Brief.doc", d + "/Brief.doc", true},
        {d + "/Brief.doc", d + "/link.doc", true},          // symbolic link
        {d + "/sub/../Brief.doc", d + "/Brief.doc", true},
        {d + "/sub/", d + "/sub", true},                   // trailing separator
        {d + "/brief.doc", d + "/Brief.doc", false},        // names are case-sensitive
        {d + "/x/../neu.doc", d + "/neu.doc", true},        // missing names compare cleaned
        {d + "/neu.doc", d + "/alt.doc", false},
        {"", d, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSameFile(c.a, c.b), c.same) << qPrintable(c.a) << " " << qPrintable(c.b);

    EXPECT_TRUE(IsSameFileLoose(d + "/Brief.doc", d + "/sub/../Brief2.doc"));
    EXPECT_FALSE(IsSameFileLoose(d + "/Brief.doc", d + "/sub/Brief2.doc"));
    EXPECT_TRUE(IsSameFileLoose(d + "/link.doc", d + "/Brief.doc"));
}

TEST(FilesOnDisk, UniqueBackupAndCopyNames)
{
    QTemporaryDir tmp;
    const QString brief = tmp.filePath("Brief.doc");
    QString name = brief;
    MakeUniqueFileName(name);
    EXPECT_EQ(name, brief);   // a free name stays

    writeFile(brief, "v1");
    MakeUniqueFileName(name);
    EXPECT_EQ(name, tmp.filePath("Brief1.doc"));
    writeFile(name);
    name = brief;
    MakeUniqueFileName(name);
    EXPECT_EQ(name, tmp.filePath("Brief2.doc"));
    name = tmp.filePath("Brief1.doc");
    MakeUniqueFileName(name);
    EXPECT_EQ(name, tmp.filePath("Brief11.doc"));

    writeFile(tmp.filePath("Brief.~doc"), "older backup");
    EXPECT_TRUE(CreateBackupCopy(brief));
    EXPECT_EQ(readFile(tmp.filePath("Brief.~doc")), "v1");
    EXPECT_FALSE(CreateBackupCopy(tmp.filePath("missing.doc")));

    QString copy;
    EXPECT_EQ(LatestFileCopyName(brief), QString());
    MakeFileCopy(brief, copy);
    EXPECT_EQ(copy, tmp.filePath("Brief_Copy.doc"));
    EXPECT_EQ(readFile(copy), "v1");
    MakeFileCopy(brief, copy);
    EXPECT_EQ(copy, tmp.filePath("Brief_Copy1.doc"));
    EXPECT_EQ(LatestFileCopyName(brief), copy);

    EXPECT_TRUE(CreateEmptyFile(tmp.filePath("leer.txt")));
    EXPECT_EQ(QFileInfo(tmp.filePath("leer.txt")).size(), 0);
    EXPECT_FALSE(CreateEmptyFile(brief));
    EXPECT_EQ(readFile(brief), "v1");
}

TEST(FilesOnDisk, ReadOnlyAttribute)
{
    QTemporaryDir tmp;
    const QString f = tmp.filePath("a.doc");
    writeFile(f);
    const QByteArray native = QFile::encodeName(f);
    ::chmod(native.constData(), 0664);
    struct stat st;
    SetReadOnlyAttr(f, 1);
    ::stat(native.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    SetReadOnlyAttr(f, 7);   // unknown mode: nothing
    ::stat(native.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    SetReadOnlyAttr(f, 0);
    ::stat(native.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    SetReadOnlyAttr(tmp.filePath("missing"), 1);   // no error for a missing file
}

TEST(FilesOnDisk, SizesAndListings)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("a.doc"), "12345");
    writeFile(tmp.filePath("b.txt"), "1");
    writeFile(tmp.filePath(".versteckt.doc"), "123");
    QDir(tmp.path()).mkdir("ordner.doc");

    EXPECT_EQ(GetFileSizeByName(tmp.filePath("a.doc")), 5);
    EXPECT_EQ(GetFileSizeByName(tmp.filePath("b.*")), 1);
    EXPECT_EQ(GetFileSizeByName(tmp.filePath("*.pdf")), -1);
    EXPECT_EQ(GetFileSizeByName(tmp.filePath("missing.doc")), -1);

    const struct { const char *mask; int attr; QStringList names; } cases[] = {
        {"*.doc", 0, {"a.doc"}},
        {"*.doc", faHidden, {".versteckt.doc", "a.doc"}},
        {"*.doc", faDirectory, {"a.doc", "ordner.doc"}},
        {"*.*", faAnyFile, {".", "..", ".versteckt.doc", "a.doc", "b.txt", "ordner.doc"}},
        {"*.DOC", faAnyFile, {}},
    };
    for (const auto &c : cases) {
        QStringList list{"vorher"};
        ListFiles(tmp.filePath(c.mask), c.attr, list);
        EXPECT_EQ(list.takeFirst(), "vorher");   // the list is not cleared
        list.sort();
        EXPECT_EQ(list, c.names) << c.mask;
    }
}

TEST(LinksAndHtml, ShortcutsAndLinks)
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("Ziel.doc"), "abc");
    writeFile(tmp.filePath("Seite.url"), "[InternetShortcut]\r\nURL=https://example.org/a?b=1\r\n");
    writeFile(tmp.filePath("leer.url"), "[Other]\nURL=x\n");
    QString url;
    ReadInternetShortcutUrl(tmp.filePath("Seite"), url);
    EXPECT_EQ(url, "https://example.org/a?b=1");
    ReadInternetShortcutUrl(tmp.filePath("leer.url"), url);
    EXPECT_EQ(url, "");
    ReadInternetShortcutUrl(tmp.filePath("fehlt.url"), url);
    EXPECT_EQ(url, "");

    ASSERT_TRUE(QFile::link(tmp.filePath("Ziel.doc"), tmp.filePath("Verknüpfung")));
    QString target;
    GetShortcutTarget(tmp.filePath("Verknüpfung"), target);
    EXPECT_EQ(target, tmp.filePath("Ziel.doc"));

    writeFile(tmp.filePath("start.desktop"),
              "[Desktop Entry]\nType=Application\nExec=\"/opt/mein prog/run\" --doc %f\nPath=/srv\n"
              "Comment=Startet\nIcon=run\n");
    TShellLinkRec rec;
    rec.LinkFileName = tmp.filePath("start.desktop");
    ASSERT_TRUE(ReadShellLink(rec));
    EXPECT_EQ(rec.Path, "/opt/mein prog/run");
    EXPECT_EQ(rec.Arguments, "--doc %f");
    EXPECT_EQ(rec.WorkingDirectory, "/srv");
    EXPECT_EQ(rec.Description, "Startet");
    EXPECT_EQ(rec.IconLocation, "run");
    EXPECT_FALSE(rec.FindData.Exists);

    writeFile(tmp.filePath("doc.desktop"),
              "[Desktop Entry]\nType=Link\nURL=file://" + QFile::encodeName(tmp.filePath("Ziel.doc")) + "\n");
    GetShortcutTarget(tmp.filePath("doc.desktop"), target);
    EXPECT_EQ(target, tmp.filePath("Ziel.doc"));

    GetShortcutTarget(tmp.filePath("Ziel.doc"), target);   // no link at all
    EXPECT_EQ(target, "");
}

TEST(LinksAndHtml, WindowsShellLink)
{
    // A minimal .lnk: header, link info with a local base path, then the
    // description and arguments as Unicode strings.
    QByteArray lnk(76, '\0');
    const auto put32 = [](QByteArray &b, int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(lnk, 0, 0x4C);
    const unsigned char clsid[] = {0x01, 0x14, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    for (int i = 0; i < 16; ++i)
        lnk[4 + i] = char(clsid[i]);
    put32(lnk, 20, 0x02 | 0x04 | 0x20 | 0x80);   // link info, name, arguments, Unicode
    put32(lnk, 52, 1234);                       // target size
    put32(lnk, 56, 3);                          // icon index
    put32(lnk, 60, 7);                          // show command
    QByteArray info(28, '\0');
    const QByteArray base = "C:\\Daten\\Brief.doc";
    put32(info, 4, 28);       // header size
    put32(info, 8, 1);        // local base path
    put32(info, 16, 28);      // its offset
    put32(info, 24, 28 + base.size() + 1);   // empty common path suffix
    info += base + '\0' + '\0';
    put32(info, 0, quint32(info.size()));
    lnk += info;
    for (const QString &s : {QString("Brief an Müller"), QString("/p")}) {
        lnk += char(s.size());
        lnk += char(0);
        lnk += QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    }
    QTemporaryDir tmp;
    writeFile(tmp.filePath("Brief.lnk"), lnk);

    TShellLinkRec rec;
    rec.LinkFileName = tmp.filePath("Brief.lnk");
    ASSERT_TRUE(ReadShellLink(rec));
    EXPECT_EQ(rec.Path, "C:\\Daten\\Brief.doc");
    EXPECT_EQ(rec.Description, "Brief an Müller");
    EXPECT_EQ(rec.Arguments, "/p");
    EXPECT_EQ(rec.IconIndex, 3);
    EXPECT_EQ(rec.ShowCmd, 7);
    EXPECT_EQ(rec.FindData.Size, 1234);

    // A truncated file is no link and must not crash.
    writeFile(tmp.filePath("kaputt.lnk"), lnk.left(90));
    rec = TShellLinkRec();
    rec.LinkFileName = tmp.filePath("kaputt.lnk");
    ReadShellLink(rec);
    writeFile(tmp.filePath("kurz.lnk"), lnk.left(40));
    rec.LinkFileName = tmp.filePath("kurz.lnk");
    EXPECT_FALSE(ReadShellLink(rec));
}

TEST(LinksAndHtml, HtmlToText)
{
    const struct { const char *html, *tag, *result; } remove[] = {
        {"a<script>x</script>b<script>y</script>c", "script", "abc"},
        {"a<SCRIPT type=\"t\">x</script>b", "script", "ab"},                  // first one may carry attributes
        {"a<script>x</script>b<script type=\"t\">y</script>c", "script", "ab<script type=\"t\">y</script>c"},
        {"a<script>never closed", "script", "a"},
    };
    for (const auto &c : remove) {
        QString result;
        RemoveHtmlElement(c.html, c.tag, result);
        EXPECT_EQ(result, c.result) << c.html;
    }

    QString text;
    HtmlToPlainText("<html><head><title>T</title></head><body>\n<p>Hallo &amp; Welt</p>\n   \n"
                    "<script>alert(1)</script><script type=\"x\">var a;</script>\r\n"
                    "<b>fett</b> 3 > 2\n</body></html>", text);
    EXPECT_EQ(text, "Hallo &amp; Welt\nvar a;\nfett 3 > 2\n");
}

TEST(IniLists, ReadAndWriteSectionLists)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath("admin.ini");
    writeFile(file, "[Liste]\nb=Zwei\na=Eins\nb=Doppelt\n[Andere]\nx=1\n");
    TMemIniFile ini(file);
    QStringList list{"alt"};
    ReadIniSectionValues(ini, "liste", list);
    EXPECT_EQ(list, QStringList({"Zwei", "Eins", "Zwei"}));
    ReadIniSectionValues(ini, "Liste", list, true);
    EXPECT_EQ(list, QStringList({"Eins", "Zwei", "Zwei"}));
    ReadIniSectionValues(ini, "Fehlt", list);
    EXPECT_TRUE(list.isEmpty());

    WriteIniSectionList(ini, "Liste", {"c", "d"});
    EXPECT_EQ(ini.ReadSection("Liste"), QStringList({"0", "1"}));
    EXPECT_EQ(ini.ReadString("Liste", "1", ""), "d");
    EXPECT_EQ(ini.ReadString("Andere", "x", ""), "1");
}
