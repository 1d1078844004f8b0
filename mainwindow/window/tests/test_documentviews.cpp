// The document views as a user meets them in the main window: the preview of
// a PDF docked beside the grid (and again at the next start), and an internal
// text written, formatted and saved in the text editor, whose words the
// full-text search then finds. Pictures of both are kept in screenshots/.
#include "mainwindowtest.h"
#include "documents/dialogs/views/pdfview.h"
#include "documents/dialogs/views/preview.h"
#include "documents/dialogs/views/textint.h"
#include "bars/barbutton.h"
#include "capture/fulltext/ftisearch.h"
#include "foundation/base/rtftext.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

// Key presses of the text, umlauts too.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class DocumentViews : public MainWindowTest
{
protected:
    void addDocument(int docId, const QString &type, const QString &name, const QString &file, const QString &docType)
    {
        dm().DatabaseDoc.execute(
            QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, DOCTYPE) VALUES (:I, :N, :A, :F, :D)"),
            {{QStringLiteral("I"), docId}, {QStringLiteral("N"), name}, {QStringLiteral("A"), type}, {QStringLiteral("F"), file},
             {QStringLiteral("D"), docType}});
    }
    QString makePdf()
    {
        const QString file = dataFolder() + QStringLiteral("Angebot.pdf");
        QPdfWriter writer(file);
        writer.setResolution(72);
        QPainter p(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28);
        p.setFont(font);
        p.drawText(60, 90, QStringLiteral("Angebot Nr. 4711"));
        font.setPixelSize(14);
        p.setFont(font);
        for (int i = 0; i < 12; ++i)
            p.drawText(60, 150 + 22 * i, QStringLiteral("Position %1: Schreibtisch, Eiche, 1 Stück").arg(i + 1));
        p.fillRect(QRect(60, 450, 470, 4), QColor(30, 80, 160));
        p.end();
        return file;
    }
    QSplitter *dockSplitter() { return window().findChild<QSplitter *>(QStringLiteral("SplitterDockingAtGrid")); }
};

TEST_F(DocumentViews, ThePdfPreviewDocksBesideTheGridAndComesBackDocked)
{
    if (!PdfPageApi())
        GTEST_SKIP() << "the PDF page library was not built";
    start();
    addDocument(100, QStringLiteral("PDF-Dokument"), QStringLiteral("Angebot Schreibtisch"), makePdf(), QStringLiteral("D"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    selectDocs({100});
    window().resize(1100, 650);
    window().Documents().ActDocPreviewExecute();
    TFormPreview *preview = window().PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Viewer(), TFormPreview::vwPdf);
    // Its first use docks it beside the grid, not floating over the window.
    ASSERT_TRUE(preview->Docked());
    EXPECT_FALSE(preview->isWindow());
    QSplitter *splitter = dockSplitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_GT(splitter->sizes().value(1), 0);
    splitter->setSizes({1100 - 380, 380});
    QTest::qWait(50);
    saveScreenshot(QStringLiteral("preview-docked"));
    // Zoom serves the PDF: automatic fits the page to the narrow panel, the
    // original size is 96 dpi, scaled shows the whole page.
    ASSERT_TRUE(preview->Action(QStringLiteral("MZoom"))->isEnabled());
    TPdfView *pdf = preview->PdfContainer();
    ASSERT_NE(pdf, nullptr);
    const double fitted = pdf->Scale();
    EXPECT_LT(fitted, 1.0);
    preview->Action(QStringLiteral("ActZoomFull"))->trigger();
    EXPECT_EQ(pdf->Scale(), 1.0);
    preview->Action(QStringLiteral("ActZoomScaled"))->trigger();
    EXPECT_LE(pdf->Scale(), fitted);
    const QSize page = pdf->PageImage(0).size() * pdf->Scale();
    EXPECT_LE(page.height(), pdf->viewport()->height());
    preview->Action(QStringLiteral("ActZoomAuto"))->trigger();
    EXPECT_EQ(pdf->Scale(), fitted);
    // Another row: the preview follows after its delay.
    selectDocs({docIds().first()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->LoadCount() >= 2; }, 3000));
    ASSERT_TRUE(stop());

    start();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    selectDocs({100});
    window().Documents().ActDocPreviewExecute();
    ASSERT_NE(window().PreviewWindow(), nullptr);
    EXPECT_TRUE(window().PreviewWindow()->Docked());
    QTest::qWait(20);
    EXPECT_NEAR(dockSplitter()->sizes().value(1), 380, 2);
    ASSERT_TRUE(stop());
}

TEST_F(DocumentViews, AnInternalTextIsWrittenFormattedSavedAndFound)
{
    start();
    dm().DatabaseAppl.execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, EXECUTEMODE, DOCPREVIEW) VALUES "
                                             "('Notiz', 'O', 'OsDefault', 'K')"));
    dm().ApplTable.Refresh();
    addDocument(200, QStringLiteral("Notiz"), QStringLiteral("Gesprächsnotiz"), QStringLiteral("(internes Dokument)"),
                QStringLiteral("O"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchAll")));
    selectDocs({200});
    bool shown = false;
    m_dialogs->answerWith([&](const DialogRequest &request) {
        auto *form = dynamic_cast<TFormQvText *>(request.dialog);
        if (!form)
            return int(mrCancel);
        shown = true;
        form->resize(720, 420);
        form->show();
        QTextEdit *editor = form->Editor();
        editor->setFocus();
        typeText(editor, QStringLiteral("Gesprächsnotiz mit Herrn Müller"));
        QTest::keyClick(editor, Qt::Key_Return);
        form->Command(QStringLiteral("Fett"))->DirectClick();
        typeText(editor, QStringLiteral("Ergebnis: "));
        form->Command(QStringLiteral("Fett"))->DirectClick();
        typeText(editor, QStringLiteral("Lieferung der Schreibtische im März, Aufbau durch uns."));
        form->Command(QStringLiteral("Blocksatz"))->DirectClick();
        QTest::keyClick(editor, Qt::Key_Return);
        form->Command(QStringLiteral("Absatzmarke"))->DirectClick();
        typeText(editor, QStringLiteral("Rückruf am Montag"));
        QTest::qWait(50);
        QDir().mkpath(QStringLiteral("screenshots"));
        form->grab().save(QStringLiteral("screenshots/text-editor.png"));
        form->close();   // saves
        return int(form->isVisible() ? mrCancel : mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocOpen")));
    ASSERT_TRUE(shown);
    QString rtf;
    {
        // A result read only to its first row keeps the table file read-locked
        // while it lives, and with it the index's writer out.
        TSqlResult stored = dm().DatabaseDoc.execute(QStringLiteral("SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = 200"));
        ASSERT_TRUE(stored.next());
        rtf = stored.value(0).toString();
    }
    const TRtfDocument doc = ReadRtf(rtf);
    ASSERT_EQ(doc.Paragraphs.size(), 3) << rtf.toStdString();
    EXPECT_EQ(doc.Paragraphs[1].Format.Alignment, TRtfAlignment::Justify);
    EXPECT_TRUE(doc.Paragraphs[1].Runs.value(0).Format.Bold);
    EXPECT_TRUE(doc.Paragraphs[2].Format.Bullet);
    waitForIndex();   // the post handed the text to the index's update thread
    EXPECT_NE(BuildFullTextCondition(dm().DatabaseDoc, QStringLiteral("Müller"), QStringLiteral("AND")), QStringLiteral("DOCID=0"));
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    ASSERT_TRUE(stop());
}

} // namespace
