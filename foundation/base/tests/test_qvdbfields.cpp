#include "foundation/base/qvdbfields.h"
#include "foundation/base/config.h"
#include "platform/db/query.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/textcodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

class QvDBFieldsTest : public ::testing::Test
{
protected:
    QString fld() const { return dir.path() + QStringLiteral("/document.fld"); }
    void write(const char *text) const { WriteBinaryFile(fld(), QByteArray(text)); }
    QString read() const { return ReadTextFile(fld()); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(QvDBFieldsTest, SectionWithoutKeysGetsTheDefaults)
{
    write("[NOTE]\n");
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(fld()));
    const TQvDBField *f = fields.GetDBField(QStringLiteral("note"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption, QStringLiteral("NOTE"));
    EXPECT_TRUE(f->Visible);
    EXPECT_FALSE(f->ShowInSearchMenu);
    EXPECT_EQ(f->DBEditTabSh, 6);
    EXPECT_EQ(f->EditStyle, esEdit);
    EXPECT_EQ(f->ComponentName, QStringLiteral("QvDBField_NOTE"));
}

TEST_F(QvDBFieldsTest, BadNumbersReadAsDefaultsAndFlagsAreNonZero)
{
    write("[NAME]\nCaption=Bezeichnung\nVisible=2\nShowInSearchMenu=x\nDBEditTabSh=abc\nEditStyle=\n");
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(fld()));
    const TQvDBField *f = fields.GetDBField(QStringLiteral("NAME"));
    EXPECT_EQ(f->Caption, QStringLiteral("Bezeichnung"));
    EXPECT_TRUE(f->Visible);
    EXPECT_FALSE(f->ShowInSearchMenu);
    EXPECT_EQ(f->DBEditTabSh, 6);
    EXPECT_EQ(f->EditStyle, esEdit);
}

TEST_F(QvDBFieldsTest, EditStylesOutsideTheRangeKeepTheirCodeToBeReported)
{
    write("[A]\nEditStyle=268\n[B]\nEditStyle=-1\n[C]\nEditStyle=12\n[D]\nEditStyle=13\n");
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(fld()));
    struct Case { const char *field; int style; bool valid; };
    for (const Case &c : {Case{"A", 268, false}, Case{"B", -1, false}, Case{"C", esOleContainer, true}, Case{"D", 13, false}}) {
        const TQvDBField *f = fields.GetDBField(QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->EditStyle, c.style) << c.field;
        EXPECT_EQ(IsValidEditStyle(f->EditStyle), c.valid) << c.field;
    }
    // Saving does not turn a bad code into a valid one either.
    fields.SaveToFile(fld());
    EXPECT_TRUE(read().contains(QStringLiteral("[A]\nCaption=A\nVisible=1\nShowInSearchMenu=0\nDBEditTabSh=6\nEditStyle=268\n")));
    EXPECT_TRUE(read().contains(QStringLiteral("EditStyle=-1\n")));
}

TEST_F(QvDBFieldsTest, LowerCaseSectionIsFoundInAnyCaseAndSavedUpperCase)
{
    write("[state]\nCaption=Status\nEditStyle=2\n");
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(fld()));
    EXPECT_NE(fields.GetDBField(QStringLiteral("STATE")), nullptr);
    EXPECT_NE(fields.GetDBField(QStringLiteral("State")), nullptr);
    fields.SaveToFile(fld());
    EXPECT_TRUE(read().contains(QStringLiteral("[STATE]")));
    EXPECT_FALSE(read().contains(QStringLiteral("[state]")));
}

TEST_F(QvDBFieldsTest, SaveRewritesTheWholeFile)
{
    write("[A]\nCaption=a\n[B]\nCaption=b\n[PROGRAM]\nVersion=5\n");
    TQvDBFields fields;
    fields.AddDBField(QStringLiteral("A"), QStringLiteral("a"), esMemo, -1, true, false);
    fields.AddDBField(QStringLiteral("B"), QStringLiteral("b"), esEdit, 6, false, true);
    fields.DeleteDBField(QStringLiteral("b"));
    fields.SaveToFile(fld());
    EXPECT_EQ(read(), QStringLiteral("[A]\nCaption=a\nVisible=0\nShowInSearchMenu=1\nDBEditTabSh=-1\nEditStyle=6\n"));
}

TEST_F(QvDBFieldsTest, MissingFileLeavesTheListAndCaptionFallsBackToTheName)
{
    TQvDBFields fields;
    fields.AddDBField(QStringLiteral("Name"), QStringLiteral("Bezeichnung"), esEdit, 6, false, true);
    EXPECT_FALSE(fields.LoadFromFile(fld()));
    EXPECT_EQ(fields.Count(), 1);
    EXPECT_EQ(fields.GetFieldCaption(QStringLiteral("name")), QStringLiteral("Bezeichnung"));
    EXPECT_EQ(fields.GetFieldCaption(QStringLiteral("Projekt")), QStringLiteral("Projekt"));
}

TEST_F(QvDBFieldsTest, IdsKeepCountingAcrossClearAndReload)
{
    write("[A]\n[B]\n");
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(fld()));
    EXPECT_EQ(fields.Items(0)->Id, 0);
    EXPECT_EQ(fields.Items(1)->Id, 1);
    fields.Clear();
    ASSERT_TRUE(fields.LoadFromFile(fld()));
    EXPECT_EQ(fields.Items(0)->Id, 2);
}

TEST_F(QvDBFieldsTest, SetDBFieldKeepsIdAndIgnoresBadIndexes)
{
    TQvDBFields fields;
    fields.AddDBField(QStringLiteral("A"), QStringLiteral("a"), esEdit, 6, false, true);
    fields.SetDBField(0, QStringLiteral("b"), esDate, 1, true, true, QStringLiteral("Beta"));
    fields.SetDBField(5, QStringLiteral("c"), esDate, 1, true, true, QStringLiteral("nie"));
    fields.SetDBField(-1, QStringLiteral("c"), esDate, 1, true, true, QStringLiteral("nie"));
    ASSERT_EQ(fields.Count(), 1);
    EXPECT_EQ(fields.Names().at(0), QStringLiteral("B"));
    EXPECT_EQ(fields.Items(0)->Id, 0);
    EXPECT_EQ(fields.Items(0)->ComponentName, QStringLiteral("QvDBField_B"));
}

TEST_F(QvDBFieldsTest, WriteFieldDescriptionChangesOneSectionInPlace)
{
    QByteArray text;
    for (int i = 0; i < 10; ++i)
        text += "[F" + QByteArray::number(i) + "]\nCaption=c" + QByteArray::number(i) + "\n";
    WriteBinaryFile(fld(), text);
    WriteFieldDescription(fld(), QStringLiteral("f4"), QStringLiteral("Vier"), esCheckBox, 0, false, true);
    TMemIniFile ini(fld());
    const QStringList sections = ini.ReadSections();
    ASSERT_EQ(sections.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sections.at(i), QStringLiteral("F%1").arg(i));
    EXPECT_EQ(ini.ReadString(QStringLiteral("F4"), QStringLiteral("Caption"), QString()), QStringLiteral("Vier"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("F4"), QStringLiteral("EditStyle"), -1), esCheckBox);
    EXPECT_EQ(ini.ReadString(QStringLiteral("F5"), QStringLiteral("Caption"), QString()), QStringLiteral("c5"));
}

// The file is written beside itself and renamed into place: a reader holding
// the old file (here a second link to it) keeps the old content whole, and no
// temporary file is left behind. A file that cannot be written raises.
TEST_F(QvDBFieldsTest, SavingReplacesTheFileWholeAndFailuresRaise)
{
    write("[A]\nCaption=alt\n");
    const QString old = dir.path() + QStringLiteral("/old.fld");
    ASSERT_EQ(::link(QFile::encodeName(fld()).constData(), QFile::encodeName(old).constData()), 0);   // a hard link
    TQvDBFields fields;
    fields.AddDBField(QStringLiteral("A"), QStringLiteral("neu"), esEdit, 6, false, true);
    fields.SaveToFile(fld());
    EXPECT_EQ(ReadTextFile(old), QStringLiteral("[A]\nCaption=alt\n"));
    EXPECT_TRUE(read().contains(QStringLiteral("Caption=neu")));
    WriteFieldDescription(fld(), QStringLiteral("B"), QStringLiteral("b"), esMemo, 0, true, true);
    EXPECT_EQ(ReadTextFile(old), QStringLiteral("[A]\nCaption=alt\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("document.fld"), QStringLiteral("old.fld")}));

    const QString nowhere = dir.path() + QStringLiteral("/fehlt/document.fld");
    EXPECT_THROW(fields.SaveToFile(nowhere), Exception);
    EXPECT_THROW(WriteFieldDescription(nowhere, QStringLiteral("A"), QStringLiteral("a"), esEdit, 6, false, true), Exception);
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST(EditStyles, CaptionsAndInvalidCodes)
{
    EXPECT_EQ(EditStyleCaption(0), QStringLiteral("Eingabefeld"));
    EXPECT_EQ(EditStyleCaption(12), QStringLiteral("OLE-Container"));
    EXPECT_TRUE(EditStyleCaption(13).isEmpty());
}

// Building from the document query: one default description per column, after
// asking when the file is already there.
class QvDBFieldsBuildTest : public DbTest
{
};

TEST_P(QvDBFieldsBuildTest, BuildFromDocumentTable)
{
    TQuery make(&db());
    make.SQL = QStringList{QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, NAME VARCHAR(60), PRIMARY KEY (DOCID))")};
    make.ExecSQL();
    TQuery q(&db());
    q.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    q.Open();

    QTemporaryDir dir;
    const QString fld = dir.path() + QStringLiteral("/document.fld");
    TQvDBFields fields;
    fields.AddDBField(QStringLiteral("OLD"), QStringLiteral("alt"), esMemo, 1, true, true);
    ASSERT_TRUE(fields.BuildFromDocumentTable(true, fld, q)); // no file yet: no question
    ASSERT_EQ(fields.Names(), (QStringList{QStringLiteral("DOCID"), QStringLiteral("NAME")}));
    EXPECT_EQ(fields.Items(1)->Caption, QStringLiteral("NAME"));
    EXPECT_EQ(fields.Items(1)->DBEditTabSh, 6);
    fields.SaveToFile(fld);

    DialogAnswerer dialogs({mrNo, mrYes});
    fields.Clear();
    EXPECT_FALSE(fields.BuildFromDocumentTable(true, fld, q));
    EXPECT_EQ(fields.Count(), 0);
    EXPECT_TRUE(fields.BuildFromDocumentTable(true, fld, q));
    EXPECT_EQ(fields.Count(), 2);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts().at(0).contains(QStringLiteral("ist bereits vorhanden. Soll sie überschrieben werden ?")));
}

// Columns without a description get a default one in memory and a log line each.
TEST_P(QvDBFieldsBuildTest, MissingDescriptionsGetDefaults)
{
    TQuery make(&db());
    make.SQL = QStringList{QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, NAME VARCHAR(60), PROJEKT VARCHAR(20), PRIMARY KEY (DOCID))")};
    make.ExecSQL();
    TQuery q(&db());
    q.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    q.Open();
    QTemporaryDir dir;
    const QString saved = CurrCfg.CommonFilesPath;
    CurrCfg.CommonFilesPath = dir.path() + u'/';
    TQvDBFields fields;
    fields.AddDBField(QStringLiteral("NAME"), QStringLiteral("Bezeichnung"), esMemo, 1, true, false);
    fields.AddMissingDescriptions(q);
    CurrCfg.CommonFilesPath = saved;
    ASSERT_EQ(fields.Names(), (QStringList{QStringLiteral("NAME"), QStringLiteral("DOCID"), QStringLiteral("PROJEKT")}));
    EXPECT_EQ(fields.Items(0)->Caption, QStringLiteral("Bezeichnung")) << "an existing description stays";
    const TQvDBField *added = fields.Items(2);
    EXPECT_EQ(added->Caption, QStringLiteral("PROJEKT"));
    EXPECT_EQ(added->EditStyle, esEdit);
    EXPECT_EQ(added->DBEditTabSh, 6);
    EXPECT_FALSE(added->ShowInSearchMenu);
    EXPECT_TRUE(added->Visible);
    const QString log = ReadTextFile(dir.path() + QStringLiteral("/Error.log"));
    EXPECT_EQ(log.count(QStringLiteral("wurde keine Feldbeschreibung gefunden.")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Fehler: Für das Datenbankfeld \"PROJEKT\" wurde keine Feldbeschreibung gefunden. "
                                            "Es wurde eine Feldbeschreibung mit Standardwerten erstellt.")));
}

QV_DB_TEST_ON_ALL_DRIVERS(QvDBFieldsBuildTest);

// The description and layout files a converted older document database gets:
// every column it has is described as the program shows it, and the layout
// names only described columns.
TEST(ShippedConversionFiles, DescribeTheColumnsOfAConvertedDatabase)
{
    const QString folder = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share/Update3to5/");
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(folder + QStringLiteral("FieldsV3.fld")));
    const QStringList converted{"DOCID",    "NUMBER",   "PROJECT",  "CATEGORY",   "NAME",       "STATE",
                                "USERNAME", "PRIVAT",   "APPLNAME", "TEMPLATE",   "FILENAME",   "CREATEDATE",
                                "EDITDATE", "NOTE",     "LASTREMARK", "RTFTEXT",  "DOCTYPE",    "FTIUPDATE"};
    EXPECT_EQ(fields.Names(), converted);
    struct Case { const char *field; int editStyle; bool visible; };
    const Case cases[] = {{"PRIVAT", 5, true}, {"CREATEDATE", 10, true}, {"NOTE", 6, true},
                          {"RTFTEXT", 7, false}, {"DOCTYPE", 0, false}, {"FTIUPDATE", 10, false}};
    for (const Case &c : cases) {
        const TQvDBField *f = fields.GetDBField(QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->EditStyle, c.editStyle) << c.field;
        EXPECT_EQ(f->Visible, c.visible) << c.field;
    }

    TMemIniFile layout(folder + QStringLiteral("LayoutV3.lay"));
    int controls = 0;
    for (const QString &section : layout.ReadSections()) {
        for (const QString &key : layout.ReadSection(section)) {
            if (!key.startsWith(QLatin1String("QvLayCompo_")))
                continue;
            const QStringList parts = layout.ReadString(section, key, QString()).split(u',');
            ASSERT_GE(parts.size(), 2) << key.toStdString();
            EXPECT_EQ(parts[parts.size() - 2], QStringLiteral("Doc")) << key.toStdString();
            EXPECT_TRUE(converted.contains(parts.last())) << parts.last().toStdString();
            ++controls;
        }
    }
    EXPECT_GT(controls, 10);
}
