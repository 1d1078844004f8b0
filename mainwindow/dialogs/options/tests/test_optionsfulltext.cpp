// The full-text and import pages: the index mode and the FTIUPDATE column
// it needs, the number edits, the stop-word list built from its text, the
// PDF converter check, the mode in the access file, and the field values of
// imported documents.
#include "optionsfixture.h"
#include "mainwindow/common/infoform.h"
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/globals.h"
#include "platform/db/field.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "tests/qstringprinter.h"
#include "platform/runtime/textcodec.h"
#include "treelist/tree/tltreelist.h"
#include "treelist/tree/tlnode.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

class OptionsFullText : public OptionsTest
{
};
INSTANTIATE_TEST_SUITE_P(Standard, OptionsFullText, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(OptionsFullText, ModeTwoWithoutFtiUpdateAddsTheColumnOnOkAndFallsBackOnCancel)
{
    // A document table of an older version, without the column.
    dm().DokSQL.Close();
    dm().DatabaseDoc.Close();
    db().execute(QStringLiteral("DROP TABLE DOCUMENT"));
    db().execute(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, NAME VARCHAR(40), PRIMARY KEY (DOCID))"));
    dm().DatabaseDoc.Open();
    dm().DokSQL.Open();
    ASSERT_EQ(dm().DokSQL.FindField(QStringLiteral("FTIUPDATE")), nullptr);
    {
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrCancel});
        d.CoBoxFtiCreateMode->setCurrentIndex(2);
        emit d.CoBoxFtiCreateMode->activated(2);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).helpContext, 8003);
        EXPECT_EQ(d.CoBoxFtiCreateMode->currentIndex(), 1);
        EXPECT_EQ(dm().DokSQL.FindField(QStringLiteral("FTIUPDATE")), nullptr);
    }
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs({mrOk});
    d.CoBoxFtiCreateMode->setCurrentIndex(2);
    emit d.CoBoxFtiCreateMode->activated(2);
    EXPECT_EQ(d.CoBoxFtiCreateMode->currentIndex(), 2);
    ASSERT_TRUE(dm().DokSQL.Active());
    EXPECT_NE(dm().DokSQL.FindField(QStringLiteral("FTIUPDATE")), nullptr);
    EXPECT_TRUE(d.EditMaxFileSize->isEnabled());
    d.OkBitBtn->click();
    EXPECT_EQ(CurrCfg.FtiCreateMode, 2);
    EXPECT_EQ(iniValue(adminIni(), QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode")), QStringLiteral("2"));
}

TEST_P(OptionsFullText, TheModeEnablesThePanelAndTheFileControls)
{
    TFormOptions &d = showDialog();
    struct Case { int mode; bool panel; bool files; };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE(c.mode);
        d.CoBoxFtiCreateMode->setCurrentIndex(c.mode);
        emit d.CoBoxFtiCreateMode->activated(c.mode);
        EXPECT_EQ(d.CBFtiIgnoreDigits->isEnabled(), c.panel);
        EXPECT_EQ(d.BtnStopWords->isEnabled(), c.panel);
        EXPECT_EQ(d.EditMaxFileSize->isEnabled(), c.files);
        EXPECT_EQ(d.BtnFileExt->isEnabled(), c.files);
        EXPECT_TRUE(d.BtnFTIHelp->isEnabled());
    }
}

TEST_P(OptionsFullText, NumberEditsTakeDigitsOnlyAndEmptyMeansTheDefault)
{
    TFormOptions &d = showDialog();
    d.SelectPage(QStringLiteral("FullTextIndex"));
    d.CoBoxFtiCreateMode->setCurrentIndex(2);
    emit d.CoBoxFtiCreateMode->activated(2);
    DialogAnswerer dialogs;
    d.EditIgnoreLength->clear();
    QTest::keyClicks(d.EditIgnoreLength, QStringLiteral("a5-x"));
    EXPECT_EQ(d.EditIgnoreLength->text(), QStringLiteral("5"));
    EXPECT_EQ(dialogs.beeps(), 3);
    d.EditMaxFileSize->clear();
    QTest::keyClicks(d.EditMaxFileSize, QStringLiteral("123"));
    EXPECT_EQ(d.EditMaxFileSize->text(), QStringLiteral("12"));

    struct Case { const char *length; const char *size; int storedLength; int storedSize; };
    for (const Case c : {Case{"", "", 4, 2}, Case{"6", "0", 6, 0}}) {
        d.EditIgnoreLength->setText(QLatin1String(c.length));
        d.EditMaxFileSize->setText(QLatin1String(c.size));
        d.UebernehmenBtn->click();
        EXPECT_EQ(FtiCfg.IgnoreLength, c.storedLength);
        EXPECT_EQ(FtiCfg.MaxFileSize, c.storedSize);
        EXPECT_EQ(iniValue(adminIni(), QStringLiteral("FullTextIndex"), QStringLiteral("IgnoreLength")),
                  QString::number(c.storedLength));
    }
}

TEST_P(OptionsFullText, TheStopWordFileIsBuiltFromTheEditableText)
{
    FtiCfg.IgnoreLength = 4;
    FtiCfg.IgnoreDigits = true;
    SetWordChars(true);
    const QString text = ChangeFileExt(GetStopWordFileName(), QStringLiteral(".txt"));
    struct Case { QString lines; QString stopWords; };
    const Case cases[] = {
        {QStringLiteral("Straße\n  Ab  \nx1\n"), QStringLiteral("strasse\n")},
        {QStringLiteral("Zebra\nÄpfel\nzebra\nÜBERALL\nweg-da\n"), QStringLiteral("aepfel\nueberall\nzebra\nzebra\n")},
        {QString(60, u'w') + u'\n', QString(30, u'w') + u'\n'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        WriteTextFile(text, c.lines);
        RebuildStopWordList();
        QStringList got = ReadTextFile(GetStopWordFileName()).split(QRegularExpression(QStringLiteral("\r?\n")));
        EXPECT_EQ(got.join(u'\n'), c.stopWords);
    }
    // The index uses the new list at once.
    EXPECT_TRUE(IsStopWord(QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwwwwwww")));
}

TEST_P(OptionsFullText, AStopWordTextInWindows1252IsReadAsIs)
{
    FtiCfg.IgnoreLength = 4;
    SetWordChars(true);
    QFile f(ChangeFileExt(GetStopWordFileName(), QStringLiteral(".txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Stra\xDF" "e\r\nM\xFC" "ller\r\n");
    f.close();
    RebuildStopWordList();
    EXPECT_EQ(ReadTextFile(GetStopWordFileName()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("mueller"), QStringLiteral("strasse")}));
}

TEST_P(OptionsFullText, APdfLineWithoutTheConverterWarns)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder()));   // no pdftotext here
    const QString savedProgramPath = ProgramPath;
    ProgramPath = folder();
    {
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(CheckPdfToText({QStringLiteral(".doc"), QStringLiteral(" .PDF ")}));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.texts().at(0).contains(QStringLiteral("pdftotext")));
        EXPECT_TRUE(CheckPdfToText({QStringLiteral(".doc"), QStringLiteral(".pdf.txt")}));
        EXPECT_EQ(dialogs.requests().size(), 1);
    }
    // One beside the program is found.
    QFile exe(folder() + QStringLiteral("pdftotext"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    {
        DialogAnswerer dialogs;
        EXPECT_TRUE(CheckPdfToText({QStringLiteral(".pdf")}));
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }
    ProgramPath = savedProgramPath;
    qputenv("PATH", path);
}

TEST_P(OptionsFullText, TheModeGoesIntoTheOpenAccessFileKeepingItsOtherKeys)
{
    const QString qvp = folder() + QStringLiteral("archiv.qvp");
    {
        TMemIniFile ini(qvp);
        ini.WriteString(QStringLiteral("DocDB"), QStringLiteral("Path"), folder());
        ini.WriteInteger(QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode"), 1);
        ini.UpdateFile();
    }
    CurrCfg.DocDbFile = qvp;
    TFormOptions &d = showDialog();
    DialogAnswerer dialogs;
    d.CoBoxFtiCreateMode->setCurrentIndex(0);
    d.OkBitBtn->click();
    EXPECT_EQ(configParserValues(qvp), (QStringList{QStringLiteral("DocDB/Path=") + folder(),
                                                    QStringLiteral("FullTextIndex/CreateMode=0")}));
}

TEST_P(OptionsFullText, ImportFieldValuesTakePlaceholdersAndEmptyCellsLeaveNoEntry)
{
    EXPECT_EQ(ImportValuePlaceholder(QStringLiteral("letzte Verzeichnisebene")), QStringLiteral("{Source:DirPart,-1,-1}"));
    EXPECT_EQ(ImportValuePlaceholder(QStringLiteral("Kompletter Name mit Pfad")), QStringLiteral("{Source}"));
    EXPECT_EQ(ImportValuePlaceholder(QStringLiteral("eigener Text")), QStringLiteral("eigener Text"));

    AdminCfg.ImportDefaultFields.Assign({QStringLiteral("NAME={Source:Name}"), QStringLiteral("PROJECT=Alt")});
    TFormOptions &d = showDialog();
    QHash<QString, TuxTreeListNode *> rows;
    for (TuxTreeListNode *node : d.GridFieldDefaults->RootNodes())
        rows.insert(node->GetString(0), node);
    for (const char *own : {"DOCID", "FILENAME", "NUMBER", "CREATEDATE", "EDITDATE"})
        EXPECT_FALSE(rows.contains(QLatin1String(own))) << own;
    ASSERT_TRUE(rows.contains(QStringLiteral("NAME")) && rows.contains(QStringLiteral("PROJECT")));
    EXPECT_EQ(rows.value(QStringLiteral("NAME"))->GetString(1), QStringLiteral("{Source:Name}"));
    rows.value(QStringLiteral("PROJECT"))->SetString(1, QString());
    ASSERT_TRUE(rows.contains(QStringLiteral("LASTREMARK")));
    rows.value(QStringLiteral("LASTREMARK"))->SetString(1, ImportValuePlaceholder(QStringLiteral("letzte Verzeichnisebene")));
    DialogAnswerer dialogs;
    d.OkBitBtn->click();
    const TMemIniFile ini(adminIni());
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("ImportDefaultFields")),
              (QStringList{QStringLiteral("NAME={Source:Name}"), QStringLiteral("LASTREMARK={Source:DirPart,-1,-1}")}));
}

TEST_P(OptionsFullText, TheImportPropertyDialogHidesTheSound)
{
    TFormOptions &d = showDialog();
    d.SelectPage(QStringLiteral("FileImport"));
    d.CBImpShowPropDlg->setChecked(false);
    EXPECT_TRUE(d.EditImpSoundFile->isVisible());
    d.CBImpShowPropDlg->setChecked(true);
    EXPECT_FALSE(d.EditImpSoundFile->isVisible());
    EXPECT_FALSE(d.BtnSoundFile->isVisible());
}

TEST_P(OptionsFullText, FieldValuesGoToAGridFileAndComeBackButADamagedFileChangesNothing)
{
    AdminCfg.ImportDefaultFields.Assign({QStringLiteral("NAME={Source:Name}")});
    TFormOptions &d = showDialog();
    const QString saved = folder() + QStringLiteral("werte.grd");
    auto answerFile = [](const QString &file) {
        return [file](const DialogRequest &r) {
            auto *dialog = dynamic_cast<QFileDialog *>(r.dialog);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->selectFile(file);
            return int(QDialog::Accepted);
        };
    };
    auto values = [&] {
        QStringList rows;
        for (const TuxTreeListNode *node : d.GridFieldDefaults->RootNodes())
            if (!node->GetString(1).isEmpty())
                rows << node->GetString(0) + u'=' + node->GetString(1);
        return rows;
    };
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(answerFile(saved));
        d.PopupGridDefaultFields->actions().at(1)->trigger();   // "Speichern..."
        ASSERT_TRUE(QFile::exists(saved));
    }
    for (TuxTreeListNode *node : d.GridFieldDefaults->RootNodes())
        node->SetString(1, QString());
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(answerFile(saved));
        dialogs.answer(mrYes);   // overwrite the grid's values
        d.PopupGridDefaultFields->actions().at(0)->trigger();   // "Laden..."
        ASSERT_EQ(dialogs.requests().size(), 2);
        EXPECT_EQ(dialogs.requests().at(1).text,
                  QStringLiteral("Sollen die Feldstandardwerte mit den Einträgen aus der Datei überschrieben werden?"));
    }
    EXPECT_EQ(values(), QStringList{QStringLiteral("NAME={Source:Name}")});

    const QString damaged = folder() + QStringLiteral("kaputt.grd");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("ffffffff05000000180000"));
    f.close();
    const int rows = int(d.GridFieldDefaults->RootNodes().size());
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(answerFile(damaged));
        dialogs.answer(mrYes);
        dialogs.answer(mrOk);
        d.PopupGridDefaultFields->actions().at(0)->trigger();
        EXPECT_EQ(dialogs.requests().size(), 3);
    }
    EXPECT_EQ(int(d.GridFieldDefaults->RootNodes().size()), rows);
    EXPECT_EQ(values(), QStringList{QStringLiteral("NAME={Source:Name}")});
}

TEST_P(OptionsFullText, ChangedWordRulesAskForARebuildWhenTheDialogCloses)
{
    struct Case { const char *length; bool asked; };
    for (const Case c : {Case{"4", false}, Case{"5", true}}) {
        SCOPED_TRACE(c.length);
        FtiCfg.IgnoreLength = 4;
        TFormOptions &d = showDialog();
        DialogAnswerer dialogs({mrNo});
        d.EditIgnoreLength->setText(QLatin1String(c.length));
        d.OkBitBtn->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(dialogs.requests().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(dialogs.texts().at(0).startsWith(QStringLiteral("Möchten Sie den Volltextindex jetzt neu erstellen?")));
            EXPECT_EQ(dialogs.requests().at(0).helpContext, 4524);
        }
    }
}

TEST_P(OptionsFullText, TheListEditorsSaveTheirFilesAndTheIndexTakesThemAtOnce)
{
    const QString savedProgramPath = ProgramPath;
    const QByteArray path = qgetenv("PATH");
    ProgramPath = folder();
    qputenv("PATH", QFile::encodeName(folder()));   // no pdftotext anywhere
    FtiCfg.IgnoreLength = 4;
    SetWordChars(true);
    auto edit = [](const QString &text) {
        return [text](const DialogRequest &r) {
            auto *form = dynamic_cast<TInfoForm *>(r.dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->InfoMemo->setPlainText(text);
            form->Save();
            return int(QDialog::Accepted);
        };
    };
    TFormOptions &d = showDialog();
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(edit(QStringLiteral("Straße\n  Ab  \nx1")));
        d.BtnStopWords->click();
        EXPECT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(ReadTextFile(GetStopWordFileName()).trimmed(), QStringLiteral("strasse"));
        EXPECT_TRUE(IsStopWord(QStringLiteral("strasse")));
        EXPECT_TRUE(d.FtiSettingsChanged);
    }
    {
        QFile doc(folder() + QStringLiteral("brief.doc"));
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.close();
        DialogAnswerer dialogs({mrOk});
        dialogs.answerWith(edit(QStringLiteral(".PDF\n.doc")));
        d.CoBoxFtiCreateMode->setCurrentIndex(2);
        emit d.CoBoxFtiCreateMode->activated(2);
        d.BtnFileExt->click();
        ASSERT_EQ(dialogs.requests().size(), 2);
        EXPECT_TRUE(dialogs.texts().at(1).contains(QStringLiteral("pdftotext")));
        EXPECT_FALSE(IsNotIndexedFile(folder() + QStringLiteral("brief.doc")));
        EXPECT_EQ(iniValue(adminIni(), QStringLiteral("FullTextIndex"), QStringLiteral("CreateMode")), QStringLiteral("2"));
    }
    ProgramPath = savedProgramPath;
    qputenv("PATH", path);
}

} // namespace
