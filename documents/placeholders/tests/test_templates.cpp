// Templates and document files over real tables: template lookup, the document
// folder and automatic file name, exclusive creation of new files.
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/config.h"
#include "platform/db/query.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/utf16.h"
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include "platform/runtime/exception.h"
#include <gtest/gtest.h>

namespace {

class TemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CurrCfg.CommonFilesPath = folder();
        AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name,Validate}");
        AdminCfg.DefaultFilePath = folder() + QStringLiteral("dok/");
        m_db = makeTestDatabase(TTestDriver::Standard, m_dir.path());
        m_db->Open();
        exec("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME VARCHAR(80), PROJECT VARCHAR(80), TEMPLATE VARCHAR(200), FILENAME VARCHAR(200))");
        exec("CREATE TABLE APPL (APPLNAME VARCHAR(40), DOCPATH VARCHAR(200), FILEEXT VARCHAR(10), SHELLNEWVALUE VARCHAR(20), SHELLNEWDATA VARCHAR(200))");
        exec("CREATE TABLE TEMPLATE (TEMPLATENAME VARCHAR(40), TEMPLATEFILE VARCHAR(200))");
        m_previous = SetMacroDataSetLookup([this](const QString &object) -> TDataSet * {
            if (object == u"doc")
                return m_doc.get();
            if (object == u"appl")
                return m_appl.get();
            if (object == u"template")
                return m_templates.get();
            return nullptr;
        });
    }
    void TearDown() override { SetMacroDataSetLookup(m_previous); }

    QString folder() const { return m_dir.path() + u'/'; }
    // The document row in edit, as the document query has it.
    void editDocumentRow()
    {
        m_doc = std::make_unique<TQuery>(m_db.get());
        m_doc->SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
        m_doc->RequestLive = true;
        m_doc->Open();
        m_doc->Edit();
    }
    void exec(const QString &sql)
    {
        TQuery q(m_db.get());
        q.SQL = QStringList{sql};
        q.ExecSQL();
    }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    std::unique_ptr<TQuery> open(const QString &sql)
    {
        auto q = std::make_unique<TQuery>(m_db.get());
        q->SQL = QStringList{sql};
        q->Open();
        return q;
    }
    // One document of one type; the rows become current.
    void setRows(const QString &doc, const QString &appl)
    {
        exec("DELETE FROM DOCUMENT");
        exec("DELETE FROM APPL");
        exec(QStringLiteral("INSERT INTO DOCUMENT VALUES (") + doc + u')');
        exec(QStringLiteral("INSERT INTO APPL VALUES (") + appl + u')');
        m_doc = open(QStringLiteral("SELECT * FROM DOCUMENT"));
        m_appl = open(QStringLiteral("SELECT * FROM APPL"));
        m_templates = open(QStringLiteral("SELECT * FROM TEMPLATE"));
    }
    void writeFile(const QString &name, const QByteArray &data)
    {
        QDir().mkpath(ExtractFilePath(name));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TDatabase> m_db;
    std::unique_ptr<TQuery> m_doc, m_appl, m_templates;
    MacroDataSetLookup m_previous;
};

TEST_F(TemplatesTest, TemplateLookup)
{
    const QString brief = folder() + QStringLiteral("vorlagen/brief.dot");
    writeFile(brief, "Vorlage");
    exec(QStringLiteral("INSERT INTO TEMPLATE VALUES ('brief', '") + brief + QStringLiteral("')"));
    exec(QStringLiteral("INSERT INTO TEMPLATE VALUES ('weg', '/nicht/da.dot')"));
    struct Case { QString docTemplate, shellNewValue, shellNewData, expected; int messages; };
    const Case cases[] = {
        {brief, "", "", brief, 0},                      // the document's own file
        {"Brief", "", "", brief, 0},                    // a named template of the type, any case
        {"Weg", "", "", "", 1},                         // its file is missing
        {"Unbekannt", "NullFile", "", "", 0},           // no such row
        {"", "NullFile", "", "NullFile", 0},
        {"", "FileName", brief, brief, 0},
        {"", "FileName", "/nicht/da.dot", "", 1},
        {"", "", "", "", 0},
    };
    for (const Case &c : cases) {
        setRows(QStringLiteral("1, 'x', '', '") + c.docTemplate + QStringLiteral("', '[automatisch]'"),
                QStringLiteral("'Word', '', 'doc', '") + c.shellNewValue + QStringLiteral("', '") + c.shellNewData + u'\'');
        DialogAnswerer dialogs({mrOk});
        EXPECT_EQ(GetTemplateFile(), c.expected) << c.docTemplate.toStdString();
        EXPECT_EQ(dialogs.requests().size(), c.messages) << c.docTemplate.toStdString();
    }
}

// A type template that is gone gives way to the desktop's "New" entry of the
// extension (a file in the templates folder); without one the template is
// empty after the error dialog.
TEST_F(TemplatesTest, MissingTypeTemplateFallsBackToTheDesktopNewEntry)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString templates = folder() + QStringLiteral("Vorlagen/");
    writeFile(templates + QStringLiteral("Leer.doc"), "Desktop-Vorlage");
    writeFile(folder() + QStringLiteral("config/user-dirs.dirs"),
              QStringLiteral("XDG_TEMPLATES_DIR=\"%1\"\n").arg(templates).toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder() + QStringLiteral("config")).toUtf8());
    struct Case { const char *fileExt; QString expected; int messages; bool logged; };
    const Case cases[] = {
        {"doc", templates + QStringLiteral("Leer.doc"), 0, true},
        {"odt", QString(), 1, false},   // no "New" entry for this extension
    };
    for (const Case &c : cases) {
        QFile::remove(folder() + QStringLiteral("Error.log"));
        setRows(QStringLiteral("1, 'x', '', '', '[automatisch]'"),
                QStringLiteral("'Word', '', '") + QLatin1String(c.fileExt) + QStringLiteral("', 'FileName', '/nicht/da.dot'"));
        DialogAnswerer dialogs({mrOk});
        EXPECT_EQ(GetTemplateFile(), c.expected) << c.fileExt;
        EXPECT_EQ(dialogs.requests().size(), c.messages) << c.fileExt;
        if (c.messages) {
            EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Die Vorlage-Datei: /nicht/da.dot konnte nicht kopiert werden.")));
        }
        QFile log(folder() + QStringLiteral("Error.log"));
        const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        EXPECT_EQ(logText.contains(QStringLiteral("Vorlagedatei /nicht/da.dot nicht gefunden. Dokumenttyp Word. "
                                                  "Standard-Vorlage aus Registry gelesen: FileName, ")
                                   + templates + QStringLiteral("Leer.doc")),
                  c.logged)
            << logText.toStdString();
    }
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(TemplatesTest, AutomaticFileNames)
{
    struct Case { QString name, docPath, fileExt, fileName, pattern, expected, project = QStringLiteral("Bau"); };
    const QString dok = folder() + QStringLiteral("dok/");
    const Case cases[] = {
        {"Brief: an/Meier", "", "doc", "[automatisch]", "{Doc:Name,Validate}", dok + "Brief anMeier.doc"},
        {"Brief", "", "doc", "[automatisch].txt", "{Doc:Name,Validate}", dok + "Brief.txt"},
        {"Brief", "", "doc", "[automatisch]", "   ", dok + "7.doc"},
        {"Brief", folder() + "typ/{Doc:Project}/", "", "[automatisch]", "{Doc:Name}", folder() + "typ/Bau/Brief"},
        {"{Chr:65}", "", "", "[automatisch]", "{Doc:Name}", dok + "{Chr65}"},     // a value is never expanded
        {"Brief", "", "doc", "/fest/gewaehlt.doc", "{Doc:Name}", "/fest/gewaehlt.doc"},
        // A project's levels are folders of a folder pattern, and stay one name in a file name.
        {"Brief", folder() + "typ/{Doc:Project}/", "", "[automatisch]", "{Doc:Name}", folder() + "typ/Bau/Halle/Brief",
         "Bau\\Halle"},
        {"Brief", "", "doc", "[automatisch]", "{Doc:Project}_{Doc:Name}", dok + "BauHalle_Brief.doc", "Bau\\Halle"},
        // and never climb out of it.
        {"Brief", folder() + "typ/{Doc:Project}/", "", "[automatisch]", "{Doc:Name}", folder() + "typ/etc/Brief",
         "..\\..\\etc"},
    };
    for (const Case &c : cases) {
        AdminCfg.DefaultFileName = c.pattern;
        setRows(QStringLiteral("7, '") + c.name + QStringLiteral("', '") + c.project + QStringLiteral("', '', '") + c.fileName + u'\'',
                QStringLiteral("'Word', '") + c.docPath + QStringLiteral("', '") + c.fileExt + QStringLiteral("', '', ''"));
        m_doc.reset();
        editDocumentRow();
        ResolveAutoFileName();
        EXPECT_EQ(m_doc->FieldByName(QStringLiteral("FILENAME"))->AsString(), c.expected) << c.name.toStdString() << ", " << c.project.toStdString();
    }
    EXPECT_TRUE(DirectoryExists(folder() + QStringLiteral("typ/Bau/")));   // the project's folder is made on first use
}

// The file made and the name the database keeps are the same file, also for
// names with characters beyond U+FFFF, halves of them, and names longer than
// the field holds.
TEST_F(TemplatesTest, TheStoredFileNameNamesTheFileMade)
{
    const QString cow = QString::fromUtf8("🐮");
    const QString deep = folder() + QString(200 - 40 - folder().size(), u'p') + u'/';   // 160 characters
    struct Case
    {
        QString name, docPath, expectedName;   // expectedName: the file's name without the folder
    } const cases[] = {
        {QString(79, u'N') + cow, "", QString(79, u'N') + cow + ".doc"},   // 80 characters: the whole name
        {QString(79, u'M') + cow + "x", "", QString(79, u'M') + cow + ".doc"},
        {QString("a") + QChar(char16_t(0xD800)) + "b", "", QString("a") + QChar(QChar::ReplacementCharacter) + "b.doc"},
        // The folder takes 160 of the 200 characters: the name is shortened, not the extension.
        {QString(70, u'L') + cow, deep, ""},
    };
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name}");
    for (const Case &c : cases) {
        setRows(QStringLiteral("7, '', 'Bau', '', '[automatisch]'"),
                QStringLiteral("'Word', '") + c.docPath + QStringLiteral("', 'doc', '', ''"));
        m_doc.reset();
        editDocumentRow();
        m_doc->FieldByName(QStringLiteral("NAME"))->setAsString(c.name);
        ResolveAutoFileName();
        m_doc->Post();
        const QString stored = open(QStringLiteral("SELECT FILENAME FROM DOCUMENT"))->Fields(0)->AsString();
        EXPECT_TRUE(QFileInfo(stored).isFile()) << "no file under the stored name " << stored.toStdString();
        EXPECT_LE(CodePointCount(stored), 200);
        EXPECT_TRUE(stored.endsWith(QStringLiteral(".doc"))) << stored.toStdString();
        if (!c.expectedName.isEmpty()) {
            EXPECT_EQ(stored, folder() + QStringLiteral("dok/") + c.expectedName);
        } else {
            EXPECT_EQ(CodePointCount(stored), 200);
            EXPECT_TRUE(QDir(deep).entryList(QDir::Files).contains(ExtractFileName(stored)));
        }
        QFile::remove(stored);
    }
}

// Field values in a document-folder pattern lose "." and "..", so they never
// climb out of the folder the pattern names; a folder outside it is refused.
TEST_F(TemplatesTest, FieldValuesStayInsideTheDocumentFolder)
{
    const QString typ = folder() + QStringLiteral("a/b/typ/");
    auto resolve = [&](const QString &project, const QString &docPath) {
        setRows(QStringLiteral("7, 'Brief', '") + QString(project).replace(u'\'', QStringLiteral("''"))
                    + QStringLiteral("', '', '[automatisch]'"),
                QStringLiteral("'Word', '") + docPath + QStringLiteral("', '', '', ''"));
        editDocumentRow();
        ResolveAutoFileName();
        return m_doc->FieldByName(QStringLiteral("FILENAME"))->AsString();
    };
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name}");
    struct Case { QString project, expected; };
    const Case cases[] = {
        {"../../escape-project", typ + "escape-project/Brief"},
        {"x/../../../y", typ + "x/y/Brief"},
        {"..", typ + "Brief"},
        {"./neu/.", typ + "neu/Brief"},
        {"..\\..\\z", typ + "z/Brief"},
        {" .. /w", typ + "w/Brief"},
        {"...", typ + ".../Brief"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolve(c.project, typ + QStringLiteral("{Doc:Project}/")), c.expected) << c.project.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("a/escape-project")));

    // The program's own folders keep their text; where that leads outside
    // the pattern's folder, nothing is made.
    CurrCfg.DocDbPath = QStringLiteral("../../../../weg/");
    try {
        resolve(QStringLiteral("Bau"), typ + QStringLiteral("{Doc:Project}/{Self:PathDocDB}"));
        ADD_FAILURE() << "a folder outside was accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Der Dokumentordner \"") + typ
                                   + QStringLiteral("Bau/../../../../weg/\" liegt außerhalb des Dokumentverzeichnisses \"")
                                   + typ + QStringLiteral("\". Das Dokument wird dort nicht abgelegt."));
    }
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("weg")));
    CurrCfg.DocDbPath.clear();
}

// The name follows the settings of the moment: a changed file-name pattern,
// document folder or type folder, and a changed value of the program's
// folders in them, are seen by the next name, also when a setting comes back.
TEST_F(TemplatesTest, ChangedSettingsGiveTheNewNameAtOnce)
{
    const QString dok = folder() + QStringLiteral("dok/");
    struct Step
    {
        const char *name;
        QString pattern, defaultPath, docPath, docDbPath, expected;
    };
    const Step steps[] = {
        {"Eins", "{Doc:Name}", dok, "", "", dok + "Eins.doc"},
        {"Zwei", "{Doc:Project}-{Doc:Name}", dok, "", "", dok + "Bau-Zwei.doc"},
        {"Drei", "{Doc:Project}-{Doc:Name}", folder() + "andere/", "", "", folder() + "andere/Bau-Drei.doc"},
        {"Vier", "{Doc:Name}", folder() + "andere/", folder() + "typ/", "", folder() + "typ/Vier.doc"},
        {"Fünf", "{Doc:Name}", folder() + "andere/", folder() + "typ/{Doc:Project}/", "", folder() + "typ/Bau/Fünf.doc"},
        {"Sechs", "{Doc:Name}", folder() + "andere/", "", "", folder() + "andere/Sechs.doc"},
        {"Sieben", "{Doc:Name}", "{Self:PathDocDB}dok/", "", folder() + "db1/", folder() + "db1/dok/Sieben.doc"},
        {"Acht", "{Doc:Name}", "{Self:PathDocDB}dok/", "", folder() + "db2/", folder() + "db2/dok/Acht.doc"},
        {"Neun", "{Doc:Name}", "{Self:PathDocDB}{Doc:Project}/", "", folder() + "db3/", folder() + "db3/Bau/Neun.doc"},
        {"Zehn", "{Doc:Name}", "{Self:PathDocDB}{Doc:Project}/", "", folder() + "db4/", folder() + "db4/Bau/Zehn.doc"},
        {"Elf", "{Doc:Name}", dok, "", "", dok + "Elf.doc"},
        {"Zwölf", "{Doc:Name}-{Doc:DocID}", dok, "", "", dok + "Zwölf-7.doc"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        AdminCfg.DefaultFileName = step.pattern;
        AdminCfg.DefaultFilePath = step.defaultPath;
        CurrCfg.DocDbPath = step.docDbPath;
        setRows(QStringLiteral("7, '") + QString::fromUtf8(step.name) + QStringLiteral("', 'Bau', '', '[automatisch]'"),
                QStringLiteral("'Word', '") + step.docPath + QStringLiteral("', 'doc', '', ''"));
        editDocumentRow();
        ResolveAutoFileName();
        EXPECT_EQ(m_doc->FieldByName(QStringLiteral("FILENAME"))->AsString(), step.expected);
        EXPECT_TRUE(QFileInfo(step.expected).isFile());
    }
    CurrCfg.DocDbPath.clear();
}

// Two documents of the same name never share one file, and a new file never
// overwrites one that appeared meanwhile.
TEST_F(TemplatesTest, NewFilesAreUniqueAndExclusive)
{
    const QString tmpl = folder() + QStringLiteral("vorlage.dot");
    writeFile(tmpl, "Vorlage");
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        setRows(QStringLiteral("7, 'Brief', '', '', '[automatisch]'"), QStringLiteral("'Word', '', 'doc', '', ''"));
        editDocumentRow();
        ResolveAutoFileName();
        names << m_doc->FieldByName(QStringLiteral("FILENAME"))->AsString();
    }
    const QString dok = folder() + QStringLiteral("dok/");
    EXPECT_EQ(names, (QStringList{dok + "Brief.doc", dok + "Brief1.doc", dok + "Brief2.doc"}));
    EXPECT_TRUE(CreateFileFromTemplate(tmpl, names.at(0)));
    EXPECT_TRUE(CreateFileFromTemplate(NullFileTemplate, names.at(1)));
    QFile first(names.at(0)), second(names.at(1));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("Vorlage"));
    EXPECT_EQ(second.size(), 0);

    const QString mine = dok + QStringLiteral("eigen.doc");
    writeFile(mine, "Inhalt");
    EXPECT_TRUE(CreateFileFromTemplate(tmpl, mine));            // an existing file is used unchanged
    QFile kept(mine);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("Inhalt"));
    EXPECT_TRUE(CreateFileFromTemplate(QString(), dok + QStringLiteral("keine.doc")));
    EXPECT_FALSE(FileExists(dok + QStringLiteral("keine.doc")));
    EXPECT_FALSE(CreateFileFromTemplate(folder() + QStringLiteral("fehlt.dot"), dok + QStringLiteral("neu.doc")));
    EXPECT_FALSE(FileExists(dok + QStringLiteral("neu.doc")));  // nothing half made
}

// Any entry of the name takes it: a file, a folder, a link that points
// nowhere (a file made there would land where the link points). Nothing is
// made through the link.
TEST_F(TemplatesTest, ANameTakenByAnyEntryIsNotGivenOut)
{
    const QString dok = folder() + QStringLiteral("dok/");
    ASSERT_TRUE(QDir().mkpath(dok));
    ASSERT_TRUE(QFile::link(dok + QStringLiteral("nirgends.doc"), dok + QStringLiteral("Brief.doc")));
    ASSERT_TRUE(QDir().mkpath(dok + QStringLiteral("Brief1.doc")));
    writeFile(dok + QStringLiteral("Brief2.doc"), "belegt");
    setRows(QStringLiteral("7, 'Brief', '', '', '[automatisch]'"), QStringLiteral("'Word', '', 'doc', '', ''"));
    editDocumentRow();
    ResolveAutoFileName();
    EXPECT_EQ(m_doc->FieldByName(QStringLiteral("FILENAME"))->AsString().toStdString(),
              (dok + QStringLiteral("Brief3.doc")).toStdString());
    EXPECT_TRUE(QFileInfo(dok + QStringLiteral("Brief3.doc")).isFile());
    EXPECT_FALSE(QFileInfo::exists(dok + QStringLiteral("nirgends.doc"))) << "nothing made through the link";
    EXPECT_TRUE(QFileInfo(dok + QStringLiteral("Brief.doc")).isSymLink());
}

// A document folder that cannot be made: the message, then the save dialog
// for the file; cancelling it stops.
TEST_F(TemplatesTest, FolderThatCannotBeMadeOffersTheSaveDialog)
{
    writeFile(folder() + QStringLiteral("datei"), "kein Ordner");
    AdminCfg.DefaultFilePath = folder() + QStringLiteral("datei/dok/");   // below a file: cannot be made
    const QString chosen = folder() + QStringLiteral("anders.doc");
    for (const bool ok : {true, false}) {
        setRows(QStringLiteral("7, 'Brief', '', '', '[automatisch]'"), QStringLiteral("'Word', '', 'doc', '', ''"));
        editDocumentRow();
        MacroStopped = false;
        DialogAnswerer dialogs;
        dialogs.answerWith([](const DialogRequest &) { return int(mrOk); });
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *d = qobject_cast<QFileDialog *>(r.dialog);
            EXPECT_TRUE(d);
            if (!d || !ok)
                return int(QDialog::Rejected);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Dokumentdatei erstellen"));
            EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("*.doc")});
            d->selectFile(chosen);
            return int(QDialog::Accepted);
        });
        ResolveAutoFileName();
        ASSERT_EQ(dialogs.requests().size(), 2);
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Das Verzeichnis ") + folder()
                                                              + QStringLiteral("datei/dok/ konnte nicht erstellt werden.")));
        EXPECT_EQ(MacroStopped, !ok);
        EXPECT_EQ(m_doc->FieldByName(QStringLiteral("FILENAME"))->AsString(),
                  ok ? chosen : folder() + QStringLiteral("datei/dok/Brief.doc"));
    }
    MacroStopped = false;
}

TEST(Templates, CounterPatterns)
{
    EXPECT_TRUE(ContainsCounterMacro(QStringLiteral("{ReadIdentNo:Angebot,FillLeft0050}")));
    EXPECT_TRUE(ContainsCounterMacro(QStringLiteral("A-{READIDENTNO:x}")));
    EXPECT_FALSE(ContainsCounterMacro(QStringLiteral("{Doc:Name,Validate}")));
}

TEST(Templates, CounterPatternsOfListFilesAndIniValues)
{
    struct Case { const char *pattern; bool counter; };
    const Case cases[] = {
        {"{ReadLnFile,+zaehler.txt}", true},     {"x{READLNFILE,-liste.txt}", true},
        {"{ReadAdminIni,+Nummer}", true},        {"{readadminini,-Nummer}.doc", true},
        {"{ReadLnFile,liste.txt}", false},       {"{ReadAdminIni,Nummer}", false},
        {"{ReadLnFile, +liste.txt}", false},     {"ReadAdminIni,+Nummer", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContainsCounterMacro(QLatin1String(c.pattern)), c.counter) << c.pattern;
}

} // namespace
