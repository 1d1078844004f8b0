// The assistant's program page on a desktop of its own: which programs it
// offers and ticks, what "Weiter" registers and asks, a refusal that keeps
// the page, and a look at it.
#include "documents/dialogs/setup/registrationlist.h"
#include "documents/dialogs/setup/registrationpage.h"
#include "documents/handling/doccommands.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "tests/testdesktop.h"
#include "tests/testfiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

class ProgramPage : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        ProductTitle = QStringLiteral("Quarvo");
        const QString office = desk.program(QStringLiteral("buero"));
        const QString browser = desk.program(QStringLiteral("netz"));
        struct Type { const char *mime, *comment, *glob, *templ; };
        const Type types[] = {{"application/msword", "Word-Dokument", "*.DOC", "Leer.DOC"},
                              {"text/html", "HTML-Dokument", "*.htm", "Leer.htm"},
                              {"application/vnd.oasis.opendocument.text", "ODF-Textdokument", "*.odt", "Leer.odt"},
                              {"application/vnd.oasis.opendocument.spreadsheet", "ODF-Tabelle", "*.ods", "Leer.ods"},
                              {"application/x-qv-roh", "Rohdaten", "*.roh", nullptr},
                              {"application/pdf", "PDF-Dokument", "*.pdf", nullptr}};
        QStringList officeTypes;
        for (const Type &t : types) {
            desk.addType(QLatin1String(t.mime), QStringLiteral("English"), {QLatin1String(t.glob)}, QString::fromUtf8(t.comment));
            if (t.templ)
                desk.addTemplate(QLatin1String(t.templ));
            if (qstrcmp(t.mime, "text/html") != 0)
                officeTypes << QLatin1String(t.mime);
        }
        desk.addProgram(QStringLiteral("qv-buero.desktop"), QStringLiteral("Büro"), office + QStringLiteral(" %U"), officeTypes,
                        "Icon=qv-buero\n");
        desk.addProgram(QStringLiteral("qv-netz.desktop"), QStringLiteral("Netz"), browser + QStringLiteral(" %u"),
                        {QStringLiteral("text/html")});
        desk.setDefault(QStringLiteral("text/html"), QStringLiteral("qv-netz.desktop"));
        desk.addIcon(QStringLiteral("application-msword"), 16, qRgb(30, 80, 200));
        desk.addIcon(QStringLiteral("text-html"), 16, qRgb(230, 120, 0));
        desk.addIcon(QStringLiteral("qv-buero"), 16, qRgb(0, 150, 60), "apps");
        ASSERT_TRUE(desk.update());
        // the spreadsheet already has a document type
        addType(QStringLiteral("Tabelle"), QStringLiteral("D"), QStringLiteral("ods"));
        reopen();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        DocTypesTest::TearDown();
    }
    QStringList checkedExtensions(const TApplRegistrationPage &page) const
    {
        QStringList out;
        for (int i = 0; i < page.ApplListBox->count(); ++i)
            if (page.ApplListBox->Checked(i))
                out << page.ApplListBox->ApplInfos.Extensions[i];
        return out;
    }
    QStringList types()
    {
        QStringList out;
        for (const QVariant &v : applColumn(QStringLiteral("SELECT APPLNAME FROM APPL ORDER BY APPLNAME")))
            out << v.toString();
        out.sort(Qt::CaseInsensitive);
        return out;
    }
    TestDesktop desk;
};
INSTANTIATE_TEST_SUITE_P(Drivers, ProgramPage, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

const QString browserQuestion = QStringLiteral(
    "Sie haben keinen Internet-Browser ausgewählt. Soll jetzt der Browser \"HTML-Dokument\" eingerichtet werden?");
const QString mailQuestion = QStringLiteral(
    "Möchten Sie einen Dokumenttyp für eMails einrichten?\nSie können dann Ihre Mails aus Thunderbird, Evolution, "
    "KMail und anderen Mailprogrammen einfach per Drag&Drop in Quarvo übernehmen.");

} // namespace

TEST_P(ProgramPage, OffersTheDesktopsProgramsAndTicksTheCommonOnes)
{
    TApplRegistrationPage page(dm());
    EXPECT_TRUE(page.ActApplShowIcons->isChecked());
    EXPECT_TRUE(page.ActApplOnlyDefault->isChecked());
    page.PreparePage();
    // types with a template, and PDF always; the spreadsheet has its type
    EXPECT_EQ(page.ApplListBox->ApplInfos.Extensions,
              (QStringList{QStringLiteral(".DOC"), QStringLiteral(".htm"), QStringLiteral(".odt"), QStringLiteral(".pdf")}));
    EXPECT_EQ(checkedExtensions(page), (QStringList{QStringLiteral(".DOC"), QStringLiteral(".htm"), QStringLiteral(".pdf")}));
    EXPECT_EQ(page.ApplListBox->item(0)->text(), QStringLiteral("Word-Dokument"));
    EXPECT_FALSE(page.ApplListBox->item(0)->icon().isNull());
    EXPECT_EQ(page.ApplListBox->visualItemRect(page.ApplListBox->item(1)).height(), 20);

    // the menu's states follow the selected entry
    emit page.PopupApplList->aboutToShow();
    EXPECT_FALSE(page.ActApplProperty->isEnabled());
    EXPECT_FALSE(page.ActApplFileProperty->isEnabled());
    page.ApplListBox->setCurrentRow(0);
    emit page.PopupApplList->aboutToShow();
    EXPECT_TRUE(page.ActApplProperty->isEnabled());
    EXPECT_TRUE(page.ActApplFileProperty->isEnabled());
    EXPECT_EQ(page.ApplListBox->ApplInfos.RegApplInfo().Caption, QStringLiteral("Word-Dokument"));

    // the entry's properties in the text window
    QString title, text;
    {
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) {
            title = r.dialog->windowTitle();
            if (auto *memo = r.dialog->findChild<QPlainTextEdit *>())
                text = memo->toPlainText();
            r.dialog->resize(520, 360);
            QDir().mkpath(QStringLiteral("screenshots"));
            r.dialog->grab().save(QStringLiteral("screenshots/setup-program-properties.png"));
            return int(QDialog::Accepted);
        });
        page.ActApplProperty->trigger();
    }
    EXPECT_EQ(title, QStringLiteral("Eigenschaften der Anwendung Word-Dokument"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Caption       : Word-Dokument\nName          : application/msword\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nApplication   : ") + desk.path(QStringLiteral("bin/buero")) + u'\n'));

    // all types a program opens, then none ticked, then all
    page.ActApplOnlyDefault->trigger();
    EXPECT_EQ(page.ApplListBox->ApplInfos.Extensions,
              (QStringList{QStringLiteral(".DOC"), QStringLiteral(".htm"), QStringLiteral(".odt"), QStringLiteral(".pdf"),
                           QStringLiteral(".roh")}));
    page.ActApplSelectAll->trigger();
    EXPECT_EQ(checkedExtensions(page).size(), 5);
    page.ActApplSelectNo->trigger();
    EXPECT_TRUE(checkedExtensions(page).isEmpty());
    page.ActApplShowIcons->trigger();
    EXPECT_TRUE(page.ApplListBox->item(0)->icon().isNull());
}

// Opened again, the page shows the desktop as it is then: programs and
// templates added, changed or removed in between, also after the files have
// rested long enough for what was read of them before to be used again.
TEST_P(ProgramPage, OpenedAgainItShowsWhatTheDesktopHoldsThen)
{
    QThread::msleep(1200);   // what the first opening reads may be kept
    {
        TApplRegistrationPage page(dm());
        page.PreparePage();
        EXPECT_EQ(page.ApplListBox->ApplInfos.Extensions,
                  (QStringList{QStringLiteral(".DOC"), QStringLiteral(".htm"), QStringLiteral(".odt"), QStringLiteral(".pdf")}));
    }
    desk.addTemplate(QStringLiteral("Leer.roh"));                               // a template added
    ASSERT_TRUE(QFile::remove(desk.path(QStringLiteral("Vorlagen/Leer.odt"))));   // one removed
    ASSERT_TRUE(QFile::remove(desk.path(QStringLiteral("data/applications/qv-netz.desktop"))));   // a program removed
    {   // a program changed in place
        QFile f(desk.path(QStringLiteral("data/applications/qv-buero.desktop")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Desktop Entry]\nType=Application\nName=Büro neu\nExec=" + desk.path(QStringLiteral("bin/buero")).toUtf8()
                + " --neu %F\nMimeType=application/msword;application/x-qv-roh;\n");
    }
    QThread::msleep(1200);   // found by their stamps, not by their age
    TApplRegistrationPage page(dm());
    page.PreparePage();
    const TRegApplicationList &infos = page.ApplListBox->ApplInfos;
    EXPECT_EQ(infos.Extensions,
              (QStringList{QStringLiteral(".DOC"), QStringLiteral(".htm"), QStringLiteral(".pdf"), QStringLiteral(".roh")}));
    EXPECT_EQ(infos.Captions.value(3), QStringLiteral("Rohdaten"));
    page.ApplListBox->ApplInfos.SetRegApplIndex(0);
    EXPECT_EQ(infos.RegApplInfo().OpenCommand.Caption, QStringLiteral("Büro neu"));
    EXPECT_EQ(infos.RegApplInfo().OpenCommand.Parameters, QStringLiteral("--neu %1"));
    page.ApplListBox->ApplInfos.SetRegApplIndex(1);
    EXPECT_FALSE(infos.RegApplInfo().OpenCommand.Exists);   // no program opens .htm now
}

TEST_P(ProgramPage, WeiterRegistersTheTickedProgramsAndOffersBrowserAndMail)
{
    TApplRegistrationPage page(dm());
    page.PreparePage();
    page.ApplListBox->SetChecked(1, false);   // .htm
    page.ApplListBox->SetChecked(3, false);   // .pdf
    page.ApplListBox->SetChecked(2, true);    // .odt
    {
        DialogAnswerer dialogs({mrYes, mrYes});
        EXPECT_TRUE(page.RegisterApplications());
        EXPECT_EQ(dialogs.texts(), (QStringList{browserQuestion, mailQuestion}));
    }
    EXPECT_EQ(types(), (QStringList{QStringLiteral("eMail"), QStringLiteral("HTML-Dokument"), QStringLiteral("ODF-Textdokument"),
                                    QStringLiteral("Tabelle"), QStringLiteral("Word-Dokument")}));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT FILEEXT FROM APPL WHERE APPLNAME = 'Word-Dokument'")).value(0).toString(),
              QStringLiteral("DOC"));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT DOCTYPE FROM APPL WHERE APPLNAME = 'HTML-Dokument'")).value(0).toString(),
              QStringLiteral("W"));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLEXE FROM APPL WHERE APPLNAME = 'HTML-Dokument'")).value(0).toString(),
              desk.path(QStringLiteral("bin/netz")));

    // shown again: the registered types are gone from the list; with a
    // browser and a mail type nothing is asked
    page.PreparePage();
    EXPECT_EQ(page.ApplListBox->ApplInfos.Extensions, QStringList{QStringLiteral(".pdf")});
    page.ApplListBox->SetChecked(0, false);
    DialogAnswerer quiet;
    EXPECT_TRUE(page.RegisterApplications());
    EXPECT_TRUE(quiet.requests().isEmpty()) << quiet.texts().join(u'\n').toStdString();
}

TEST_P(ProgramPage, ARefusedRegistrationKeepsThePageAndStopsThere)
{
    // a type of the same name whose further file types hold "rtf" already:
    // updating it is refused at that row
    addType(QStringLiteral("Word-Dokument"), QStringLiteral("D"), QStringLiteral("wrd"));
    addExtension(QStringLiteral("Word-Dokument"), QStringLiteral("rtf"));
    reopen();
    TApplRegistrationPage page(dm());
    page.PreparePage();
    page.ApplListBox->SetChecked(2, true);   // .odt after it
    DialogAnswerer dialogs({mrYes, mrOk});
    EXPECT_FALSE(page.RegisterApplications());
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].startsWith(QStringLiteral("Der Dateityp muss eindeutig sein.")));
    EXPECT_EQ(types(), (QStringList{QStringLiteral("Tabelle"), QStringLiteral("Word-Dokument")}));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT FILEEXT FROM APPL WHERE APPLNAME = 'Word-Dokument'")).value(0).toString(),
              QStringLiteral("wrd"));
}

TEST_P(ProgramPage, Screenshot)
{
    TApplRegistrationPage page(dm());
    page.resize(420, 300);
    page.PreparePage();
    page.ApplListBox->setCurrentRow(2);
    page.show();
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral("screenshots"));
    const QImage shot = page.grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral("screenshots/setup-programs.png")));
    // the Word type's icon is drawn in its row
    bool blue = false;
    for (int y = 0; y < 60 && !blue; ++y)
        for (int x = 0; x < 80 && !blue; ++x)
            blue = shot.pixelColor(x, y) == QColor(30, 80, 200);
    EXPECT_TRUE(blue);
}

// The PDF type's text command, as the page registers it, run on a PDF with
// the save dialog answered: the text file holds the page's words with DOS
// line ends.
TEST_P(ProgramPage, PdfToTextOfARegisteredTypeWritesTheText)
{
    if (TDModul::PdfToTextProgram().isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TApplRegistrationPage page(dm());
    page.PreparePage();
    page.ApplListBox->SetAllChecked(false);
    page.ApplListBox->SetChecked(3, true);   // .pdf
    {
        DialogAnswerer dialogs({mrNo, mrNo});   // no browser, no mail type
        ASSERT_TRUE(page.RegisterApplications());
    }
    const QString pdf = folder() + QStringLiteral("Rechnung 7.pdf");
    writeFile(pdf, "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                   "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]/Contents 4 0 R/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
                   "4 0 obj<</Length 44>>stream\nBT /F1 12 Tf 20 100 Td (Rechnung) Tj ET\nendstream endobj\n"
                   "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n");
    addDocument(1, QStringLiteral("PDF-Dokument"), pdf);
    reopen();
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("PDF-Dokument"))));
    const QString text = folder() + QStringLiteral("Rechnung 7.txt");
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *d = qobject_cast<QFileDialog *>(r.dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->selectFile(text);
        return int(QDialog::Accepted);
    });
    // the save dialog "Dokument senden an" chooses the text file the command reads
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ExecSaveDlg:Text|*.txt}")), text);
    EXPECT_TRUE(ExecuteCommand(dm(), pdf, QStringLiteral("PdfToText")));
    QByteArray written;
    for (QDeadlineTimer wait(20000); !wait.hasExpired(); QThread::msleep(50)) {
        QFile f(text);
        if (f.open(QIODevice::ReadOnly) && (written = f.readAll()).contains("\r\n"))
            break;
    }
    EXPECT_TRUE(written.contains("Rechnung\r\n")) << written.toStdString();
}

// The combo boxes of the desktop's programs: filled when first shown, the
// special entries with an icon at the head.
TEST_P(ProgramPage, ComboBoxesPutTheSpecialEntriesWithAnIconFirst)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    TTovelApplicationComboBox box;
    box.ApplInfos.AutoUpdateItems = true;
    box.EmptyCaption = QStringLiteral("(leer)");
    box.IconSmallNote = icon;
    box.IconSmallUrl = icon;   // no empty and no mail entry: they have no icon
    box.show();
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Notiz"), QStringLiteral("Internet"), QStringLiteral("Word-Dokument"),
                                  QStringLiteral("HTML-Dokument"), QStringLiteral("ODF-Tabelle"),
                                  QStringLiteral("ODF-Textdokument")}));   // the types with a template
    box.ApplInfos.SetFileExt(QStringLiteral(".url"));
    EXPECT_EQ(box.ApplInfos.RegApplIndex(), 1);
    box.ApplInfos.SetFileExt(QStringLiteral(".DOC"));   // the desktop's rows keep their point
    EXPECT_EQ(box.ApplInfos.RegApplIndex(), -1);
    box.ApplInfos.SetRegApplIndex(2);
    EXPECT_EQ(box.ApplInfos.RegApplInfo().Caption, QStringLiteral("Word-Dokument"));

    TApplicationComboBox plain;
    plain.ApplInfos.AutoUpdateItems = true;
    plain.show();
    EXPECT_EQ(plain.count(), 4);
    EXPECT_EQ(plain.itemText(0), QStringLiteral("Word-Dokument"));
}
