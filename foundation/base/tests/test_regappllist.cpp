// The desktop's programs as a list of file types: which types the filters
// let through, what an entry holds and its text summary.
#include "foundation/base/regappllist.h"
#include "tests/testdesktop.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Four types: one with program and template, one with a program only, one
// without a program, and a second extension of the first type.
class RegApplList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        desk.addType(QStringLiteral("application/x-qv-brief"), QStringLiteral("Letter"),
                     {QStringLiteral("*.brf"), QStringLiteral("*.brief")}, QStringLiteral("Brief"));
        desk.addType(QStringLiteral("application/x-qv-plan"), QStringLiteral("Plan"), {QStringLiteral("*.pln")});
        desk.addType(QStringLiteral("application/x-qv-roh"), QStringLiteral("Rohdaten"), {QStringLiteral("*.roh")});
        desk.addType(QStringLiteral("text/html"), QStringLiteral("HTML"), {QStringLiteral("*.htm")}, QStringLiteral("HTML-Dokument"));
        writer = desk.program(QStringLiteral("schreiber"));
        desk.addProgram(QStringLiteral("qv-schreiber.desktop"), QStringLiteral("Schreiber"),
                        writer + QStringLiteral(" --neu %U"),
                        {QStringLiteral("application/x-qv-brief"), QStringLiteral("application/x-qv-plan"), QStringLiteral("text/html")});
        desk.setDefault(QStringLiteral("application/x-qv-brief"), QStringLiteral("qv-schreiber.desktop"));
        templ = desk.addTemplate(QStringLiteral("Leer.brf"));
        desk.addTemplate(QStringLiteral("Leer.roh"));
        icon = desk.addIcon(QStringLiteral("application-x-qv-brief"), 16, qRgb(200, 0, 0));
        desk.addIcon(QStringLiteral("application-x-qv-brief"), 32, qRgb(0, 0, 200));
        ASSERT_TRUE(desk.update());
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    TestDesktop desk;
    QString writer, templ, icon;
};

} // namespace

TEST_F(RegApplList, FiltersDecideWhichTypesAreListed)
{
    struct Case
    {
        const char *name;
        bool onlyAppl, onlyDefault, ignoreDuplicates;
        QStringList ignore, include;
        QStringList extensions;
    };
    const Case cases[] = {
        // only types with a "New" entry (a template) and a description
        {"standard", true, true, true, {}, {}, {".brf", ".roh"}},
        {"included", true, true, true, {}, {".PLN"}, {".brf", ".pln", ".roh"}},
        {"ignored wins", true, true, true, {".BRF"}, {".brf"}, {".roh"}},
        // types a program opens
        {"with program", true, false, true, {}, {}, {".brf", ".htm", ".pln"}},
        {"all types", false, false, true, {}, {}, {".brf", ".htm", ".pln", ".roh"}},
        {"duplicates", false, false, false, {}, {}, {".brf", ".brief", ".htm", ".pln", ".roh"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRegApplicationList list;
        list.OnlyAppl = c.onlyAppl;
        list.OnlyDefault = c.onlyDefault;
        list.IgnoreDuplicates = c.ignoreDuplicates;
        list.IgnoreExtensions = c.ignore;
        list.IncludeExtensions = c.include;
        list.UpdateItems();
        EXPECT_EQ(list.Extensions, c.extensions) << list.Extensions.join(u' ').toStdString();
        EXPECT_EQ(list.Captions.size(), list.Extensions.size());
        EXPECT_EQ(list.ProgIds.size(), list.Extensions.size());
        EXPECT_EQ(list.SmallImages.size(), list.Extensions.size());
        EXPECT_EQ(list.LargeImages.size(), list.Extensions.size());
    }
}

TEST_F(RegApplList, ASelectedEntryHoldsWhatADocumentTypeNeeds)
{
    TRegApplicationList list;
    list.OnlyDefault = false;
    list.DefaultSmallIcon = QImage(16, 16, QImage::Format_ARGB32);
    list.DefaultSmallIcon.fill(Qt::green);
    list.UpdateItems();
    ASSERT_EQ(list.Extensions, (QStringList{QStringLiteral(".brf"), QStringLiteral(".htm"), QStringLiteral(".pln")}));
    EXPECT_EQ(list.Captions, (QStringList{QStringLiteral("Brief"), QStringLiteral("HTML-Dokument"), QStringLiteral("Plan")}));
    EXPECT_EQ(list.SmallImages[0].pixelColor(8, 8), QColor(200, 0, 0));
    EXPECT_EQ(list.SmallImages[2].pixelColor(8, 8), QColor(Qt::green));   // no icon: the default one
    EXPECT_TRUE(list.LargeImages[0].isNull());   // read only while drawn large
    list.SmallIcons = false;
    list.UpdateItems();
    EXPECT_EQ(list.LargeImages[0].pixelColor(8, 8), QColor(0, 0, 200));
    EXPECT_EQ(list.RowHeight(), 36);

    list.SetRegApplIndex(0);
    const TRegApplicationInfo &info = list.RegApplInfo();
    EXPECT_TRUE(info.Exists);
    EXPECT_EQ(info.DocType, u'D');
    EXPECT_EQ(info.ProgId, QStringLiteral("application/x-qv-brief"));
    EXPECT_EQ(info.FileExt, QStringLiteral(".brf"));
    EXPECT_EQ(info.ShellNewValue, QStringLiteral("FileName"));
    EXPECT_EQ(info.ShellNewData, templ);
    EXPECT_EQ(info.IconFile, icon);
    EXPECT_EQ(info.SmallBitmap.size(), QSize(16, 16));
    EXPECT_EQ(info.LargeBitmap.size(), QSize(32, 32));
    EXPECT_TRUE(info.OpenCommand.Exists);
    EXPECT_EQ(info.OpenCommand.Program, writer);
    EXPECT_EQ(info.OpenCommand.Parameters, QStringLiteral("--neu %1"));
    EXPECT_FALSE(info.NewCommand.Exists);
    EXPECT_FALSE(info.PrintCommand.Exists);

    QStringList lines;
    list.GetInfoText(lines);
    const QStringList expected{QStringLiteral("Caption       : Brief"),
                               QStringLiteral("Name          : application/x-qv-brief"),
                               QStringLiteral("Fileextension : .brf"),
                               QStringLiteral("CLSID         : "),
                               QStringLiteral("Iconfile      : ") + icon,
                               QStringLiteral("ShellNew      : FileName = ") + templ,
                               QString(),
                               QStringLiteral("Deafult Cmd   : Open"),
                               QString(),
                               QStringLiteral("Command Schreiber (Open)"),
                               QStringLiteral("Application   : ") + writer,
                               QStringLiteral("Parameter     : --neu %1"),
                               QStringLiteral("DDE           : No")};
    EXPECT_EQ(lines, expected) << lines.join(u'\n').toStdString();

    // the next entry leaves nothing of the first behind
    list.SetRegApplIndex(1);
    EXPECT_EQ(list.RegApplInfo().DocType, u'W');
    EXPECT_TRUE(list.RegApplInfo().ShellNewValue.isEmpty());
    EXPECT_TRUE(list.RegApplInfo().ShellNewData.isEmpty());
    list.SetRegApplIndex(7);   // past the last row: ignored
    EXPECT_EQ(list.RegApplIndex(), 1);
    list.SetRegApplIndex(-1);
    EXPECT_FALSE(list.RegApplInfo().Exists);

    // A desktop entry without a name: the verb names the command, not the entry's file.
    desk.addProgram(QStringLiteral("qv-namenlos.desktop"), QString(), writer + QStringLiteral(" %f"),
                    {QStringLiteral("application/x-qv-plan")});
    desk.setDefault(QStringLiteral("application/x-qv-plan"), QStringLiteral("qv-namenlos.desktop"));
    ASSERT_TRUE(desk.update());
    TRegApplicationInfo unnamed;
    ASSERT_TRUE(unnamed.LoadFromExtension(QStringLiteral(".pln")));
    EXPECT_EQ(unnamed.OpenCommand.Caption, QStringLiteral("Open"));
    lines.clear();
    unnamed.GetInfoText(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("Command Open (Open)"))) << lines.join(u'\n').toStdString();

    TRegApplicationInfo missing;
    EXPECT_FALSE(missing.LoadFromExtension(QStringLiteral(".gibtsnicht")));
    lines.clear();
    missing.GetInfoText(lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("(Key \".gibtsnicht\" is undefined)")});
    EXPECT_FALSE(missing.LoadFromExtension(QString()));
}

TEST_F(RegApplList, ATypeShowsItsMainExtensionAndNoProgramThatNeedsATerminal)
{
    // The MIME files list the main glob first (or weigh it more): the entry
    // of a type shows that one, not the first of its extensions by name.
    desk.addType(QStringLiteral("text/plain"), QStringLiteral("Plain text document"),
                 {QStringLiteral("*.txt"), QStringLiteral("*.asc")}, QStringLiteral("Einfaches Textdokument"));
    desk.addType(QStringLiteral("image/jpeg"), QStringLiteral("JPEG image"),
                 {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe")}, QStringLiteral("JPEG-Bild"));
    desk.write(QStringLiteral("data/mime/packages/x-qv-gewicht.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"application/x-qv-gewicht\">\n"
               "    <comment>Gewicht</comment>\n"
               "    <glob pattern=\"*.gwa\" weight=\"40\"/>\n"
               "    <glob pattern=\"*.gwb\" weight=\"60\"/>\n"
               "  </mime-type>\n</mime-info>\n");
    desk.addType(QStringLiteral("text/x-qv-konsole"), QStringLiteral("Konsole"), {QStringLiteral("*.kon")});
    for (const char *file : {"Leer.asc", "Leer.txt", "Bild.jpe", "Bild.jpeg", "Bild.jpg", "Leer.gwa", "Leer.gwb", "Leer.kon"})
        desk.addTemplate(QString::fromLatin1(file));
    // A terminal program is the desktop's default for plain text; another one
    // opens it in a window. The console type has the terminal program only.
    const QString editor = desk.program(QStringLiteral("editor"));
    desk.addProgram(QStringLiteral("qv-vi.desktop"), QStringLiteral("Vi"), desk.program(QStringLiteral("vi")) + QStringLiteral(" %F"),
                    {QStringLiteral("text/plain"), QStringLiteral("text/x-qv-konsole")}, "Terminal=true\n");
    desk.addProgram(QStringLiteral("qv-editor.desktop"), QStringLiteral("Editor"), editor + QStringLiteral(" %F"),
                    {QStringLiteral("text/plain")});
    desk.setDefault(QStringLiteral("text/plain"), QStringLiteral("qv-vi.desktop"));
    desk.setDefault(QStringLiteral("text/x-qv-konsole"), QStringLiteral("qv-vi.desktop"));
    ASSERT_TRUE(desk.update());

    TRegApplicationList list;
    list.OnlyAppl = false;
    list.UpdateItems();
    EXPECT_EQ(list.Extensions, (QStringList{QStringLiteral(".brf"), QStringLiteral(".gwb"), QStringLiteral(".htm"),
                                            QStringLiteral(".jpg"), QStringLiteral(".kon"), QStringLiteral(".pln"),
                                            QStringLiteral(".roh"), QStringLiteral(".txt")}))
        << list.Extensions.join(u' ').toStdString();
    EXPECT_TRUE(list.Captions.contains(QStringLiteral("Einfaches Textdokument")));

    // Types a program opens: the console type has none that starts a window.
    list.OnlyAppl = true;
    list.OnlyDefault = false;
    list.UpdateItems();
    EXPECT_FALSE(list.Extensions.contains(QStringLiteral(".kon"))) << list.Extensions.join(u' ').toStdString();
    list.SetRegApplIndex(int(list.Extensions.indexOf(QStringLiteral(".txt"))));
    EXPECT_EQ(list.RegApplInfo().OpenCommand.Program, editor);
    EXPECT_EQ(list.RegApplInfo().OpenCommand.Caption, QStringLiteral("Editor"));
}
