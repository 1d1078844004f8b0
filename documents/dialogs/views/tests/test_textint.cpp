// The built-in word processor on a real document database: where the text is
// stored (the document row, a DOCBLOBS row appended when missing), that its
// words reach the full-text index, printing by the verb without a window,
// formats, saving by Ctrl+S, dropped files, plain-text mode and a save that fails.
#include "documents/dialogs/views/rtfqtdoc.h"
#include "documents/dialogs/views/textint.h"
#include "documents/dialogs/views/textruler.h"
#include "bars/barbutton.h"
#include "bars/barcombo.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/shortcut.h"
#include "tests/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest/QTest>
#include <sys/stat.h>

namespace {

// Key presses of the text, umlauts too ("\n" is Return).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A click on the bar button (a checked one toggles).
void press(TFormQvText &form, const char *caption)
{
    form.Command(QString::fromUtf8(caption))->DirectClick();
}

class TextEditor : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createSideTables();
        CurrCfg.FtiCreateMode = 2;
        addType(QStringLiteral("Notiz"), QStringLiteral("O"), QString());
        addDocument(1, QStringLiteral("Notiz"), QStringLiteral("(internes Dokument)"), QStringLiteral("O"));
        reopen();
        InternalTextModified = false;
    }
    void TearDown() override
    {
        TextPrinterSetup() = {};
        DocTypesTest::TearDown();
    }
    // The document query without RTFTEXT: the text lives in DOCBLOBS.
    void withoutTextColumn()
    {
        dm().DokSQL.Close();
        dm().DokSQL.SQL = {QStringLiteral("SELECT DOCID, NAME, APPLNAME, FILENAME, DOCTYPE FROM DOCUMENT")};
        dm().DokSQL.Open();
    }
    QString stored(const QString &sql) { return column(sql).value(0).toString(); }
    static void type(TFormQvText &form, const QString &text)
    {
        form.Editor()->setFocus();
        QTextCursor c = form.Editor()->textCursor();
        c.movePosition(QTextCursor::End);
        form.Editor()->setTextCursor(c);
        typeText(form.Editor(), text);
    }
};
INSTANTIATE_TEST_SUITE_P(Standard, TextEditor, ::testing::Values(TTestDriver::Standard));

TEST_P(TextEditor, TextOfTheDocumentRowIsSavedByClosing)
{
    {
        TFormQvText form;
        form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
        type(form, QStringLiteral("Herr Müller kommt"));
        EXPECT_EQ(form.StatusText(1), QStringLiteral("Geändert"));
        EXPECT_TRUE(InternalTextModified);
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Dokument 1 - Textverarbeitung"));
        form.close();   // closing saves without asking
        EXPECT_TRUE(form.isHidden());
    }
    const QString rtf = stored(QStringLiteral("SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = 1"));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1"))) << rtf.toStdString();
    EXPECT_EQ(RtfToPlainText(rtf), QStringLiteral("Herr Müller kommt"));
}

TEST_P(TextEditor, AMissingBlobRowIsAppendedAndWrittenOnSaving)
{
    withoutTextColumn();
    {
        // Opened and closed unchanged: no row is left behind.
        TFormQvText form;
        form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
        EXPECT_EQ(dm().QueryBlobs.State(), dsInsert);
        form.close();
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM DOCBLOBS")), QStringLiteral("0"));
    {
        TFormQvText form;
        form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
        type(form, QStringLiteral("Erste Fassung"));
        ASSERT_TRUE(form.SaveText());
        EXPECT_EQ(dm().QueryBlobs.State(), dsEdit);   // "Übernehmen" keeps editing
    }
    EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = 1"))), QStringLiteral("Erste Fassung"));
    {
        // The row exists now: it is edited, not appended again.
        TFormQvText form;
        form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
        EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Erste Fassung"));
        type(form, QStringLiteral(", zweite"));
        form.close();
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM DOCBLOBS")), QStringLiteral("1"));
    EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = 1"))),
              QStringLiteral("Erste Fassung, zweite"));
}

TEST_P(TextEditor, PrintVerbPrintsWithoutAWindow)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    TRtfDocument doc;
    doc.AddText(QStringLiteral("Rechnung für Frau Schäfer"));
    db().execute(QStringLiteral("UPDATE DOCUMENT SET RTFTEXT = :T WHERE DOCID = 1"),
                 {{QStringLiteral("T"), QString::fromLatin1(WriteRtf(doc))}});
    reopen();
    const QString pdf = folder() + QStringLiteral("druck.pdf");
    QString jobName;
    TextPrinterSetup() = [&](QPrinter &printer) {
        jobName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    DialogAnswerer dialogs;
    ShowRtfTextEditor(dm().DokSQL, dm().QueryBlobs, QStringLiteral("PRINT"));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << "no window, no question";
    EXPECT_EQ(jobName, QStringLiteral("Dokument 1"));
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Rechnung für Frau Schäfer")));
}

TEST_P(TextEditor, FormatsActOnTheSelectionOrOnlyOnWhatIsTypedNext)
{
    TFormQvText form;
    form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
    type(form, QStringLiteral("Hallo"));
    // Bold with nothing selected: the text keeps its look, what follows is bold.
    press(form, "Fett");
    typeText(form.Editor(), QStringLiteral("Welt"));
    TRtfDocument rtf = TextDocumentToRtf(*form.Editor()->document());
    ASSERT_EQ(rtf.Paragraphs.size(), 1);
    ASSERT_EQ(rtf.Paragraphs[0].Runs.size(), 2);
    EXPECT_EQ(rtf.Paragraphs[0].Runs[0].Text, QStringLiteral("Hallo"));
    EXPECT_FALSE(rtf.Paragraphs[0].Runs[0].Format.Bold);
    EXPECT_TRUE(rtf.Paragraphs[0].Runs[1].Format.Bold);

    // "Blocksatz" justifies (it does not centre); the buttons follow the paragraph.
    const struct { const char *command; TRtfAlignment alignment; const char *rtf; } alignments[] = {
        {"Blocksatz", TRtfAlignment::Justify, "\\qj"}, {"Zentriert", TRtfAlignment::Center, "\\qc"},
        {"Rechtsbündig", TRtfAlignment::Right, "\\qr"}, {"Linksbündig", TRtfAlignment::Left, nullptr}};
    for (const auto &a : alignments) {
        press(form, a.command);
        rtf = TextDocumentToRtf(*form.Editor()->document());
        EXPECT_EQ(rtf.Paragraphs[0].Format.Alignment, a.alignment) << a.command;
        if (a.rtf) {
            EXPECT_TRUE(WriteRtf(rtf).contains(a.rtf)) << a.command;
        }
        form.UpdateFormatControls();
        for (const auto &other : alignments)
            EXPECT_EQ(form.Command(QString::fromUtf8(other.command))->Down(), &other == &a) << a.command << " " << other.command;
    }

    // With a selection: its characters change.
    form.Editor()->selectAll();
    press(form, "Kursiv");
    form.FontSizeBox()->SetText(QStringLiteral("18"));
    form.FontSizeBox()->OnChange(form.FontSizeBox());
    press(form, "Absatzmarke");
    rtf = TextDocumentToRtf(*form.Editor()->document());
    for (const TRtfRun &r : rtf.Paragraphs[0].Runs) {
        EXPECT_TRUE(r.Format.Italic);
        EXPECT_EQ(r.Format.HalfPoints, 36);
    }
    EXPECT_TRUE(rtf.Paragraphs[0].Format.Bullet);

    form.resize(640, 300);
    form.show();
    QTest::qWait(20);
    QDir().mkpath(QStringLiteral("screenshots"));
    form.grab().save(QStringLiteral("screenshots/text-editor.png"));

    // A size that is no whole number is refused and changes nothing.
    DialogAnswerer dialogs({mrOk});
    form.FontSizeBox()->SetText(QStringLiteral("zwölf"));
    form.FontSizeBox()->OnChange(form.FontSizeBox());
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(TextDocumentToRtf(*form.Editor()->document()).Paragraphs[0].Runs[0].Format.HalfPoints, 36);
}

// The commands' keys work in the text: Ctrl+B makes the selection bold,
// Ctrl+Z takes it back in one step, Ctrl+I and Ctrl+U as their buttons.
TEST_P(TextEditor, TheCommandsKeysActOnTheText)
{
    TFormQvText form;
    form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
    form.resize(640, 300);
    form.show();
    QApplication::setActiveWindow(&form);
    type(form, QStringLiteral("Hallo"));
    form.Editor()->setFocus();
    form.Editor()->selectAll();
    const auto firstRun = [&] { return TextDocumentToRtf(*form.Editor()->document()).Paragraphs.value(0).Runs.value(0); };
    struct Case { const char *command; Qt::Key key; bool TRtfCharFormat::*flag; };
    const Case cases[] = {{"Fett", Qt::Key_B, &TRtfCharFormat::Bold},
                          {"Kursiv", Qt::Key_I, &TRtfCharFormat::Italic},
                          {"Unterstrichen", Qt::Key_U, &TRtfCharFormat::Underline}};
    for (const Case &c : cases) {
        EXPECT_NE(form.Command(QString::fromLatin1(c.command))->ShortCut(), 0) << c.command;
        QTest::keyClick(form.Editor(), c.key, Qt::ControlModifier);
        EXPECT_TRUE(firstRun().Format.*c.flag) << c.command;
        QTest::keyClick(form.Editor(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(firstRun().Format.*c.flag) << c.command << " after Ctrl+Z";
        EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Hallo")) << c.command;
        form.Editor()->selectAll();
    }
}

TEST_P(TextEditor, CtrlSSavesTheTextAndTheWindowStaysOpen)
{
    TFormQvText form;
    form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
    form.show();
    QApplication::setActiveWindow(&form);
    type(form, QStringLiteral("Zwischenstand"));
    ASSERT_EQ(form.StatusText(1), QStringLiteral("Geändert"));
    EXPECT_EQ(ShortCutToText(form.Command(QStringLiteral("Übernehmen"))->ShortCut()), QStringLiteral("Strg+S"));
    QTest::keyClick(form.Editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = 1"))), QStringLiteral("Zwischenstand"));
    EXPECT_EQ(form.StatusText(1), QString());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Zwischenstand"));
}

TEST_P(TextEditor, DroppedFilesReplaceTheTextUpToASaneSize)
{
    TRtfDocument doc;
    TRtfCharFormat bold;
    bold.FontName = QStringLiteral("Arial");
    bold.Bold = true;
    doc.AddText(QStringLiteral("Aus der Datei"), bold);
    writeFile(folder() + QStringLiteral("brief.rtf"), WriteRtf(doc));
    writeFile(folder() + QStringLiteral("notiz.txt"), "Nur Text\nZeile 2");
    // Sparse files: no memory, no disk.
    for (const auto &[name, size] : {std::pair{"gross.txt", MaxDroppedTextFileSize + 1}, std::pair{"riesig.rtf", 2ll << 30}}) {
        QFile big(folder() + QString::fromLatin1(name));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(size));
    }
    // A FIFO blocks an open until a writer comes, a link to the zero device
    // looks empty and never ends.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder() + QStringLiteral("rohr.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder() + QStringLiteral("null.rtf")));
    const struct { const char *file; bool taken; const char *text; const char *message; } cases[] = {
        {"brief.rtf", true, "Aus der Datei", ""},
        {"notiz.txt", true, "Nur Text\nZeile 2", ""},
        {"gross.txt", false, "Vorher", "zu groß"},
        {"riesig.rtf", false, "Vorher", "zu groß"},   // 2 GB
        {"rohr.txt", false, "Vorher", "keine gewöhnliche Datei (Named Pipe (FIFO))"},
        {"null.rtf", false, "Vorher", "keine gewöhnliche Datei (Gerätedatei)"},
    };
    for (const auto &c : cases) {
        TFormQvText form;
        form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
        form.Editor()->clear();
        type(form, QStringLiteral("Vorher"));
        form.SaveText();
        ASSERT_EQ(form.StatusText(1), QString());
        DialogAnswerer dialogs({mrOk});
        QElapsedTimer took;
        took.start();
        form.LoadDroppedFile(folder() + QString::fromLatin1(c.file));
        EXPECT_LT(took.elapsed(), 5000) << c.file;
        EXPECT_EQ(form.Editor()->toPlainText(), QString::fromUtf8(c.text)) << c.file;
        EXPECT_EQ(form.StatusText(1), c.taken ? QStringLiteral("Geändert") : QString()) << c.file;
        EXPECT_EQ(dialogs.requests().size(), c.taken ? 0 : 1) << c.file;
        if (!c.taken) {
            EXPECT_TRUE(dialogs.requests().value(0).text.contains(QString::fromUtf8(c.message)))
                << c.file << " " << dialogs.requests().value(0).text.toStdString();
        }
    }
}

TEST_P(TextEditor, PlainTextModeEditsAnyFieldAsPlainText)
{
    db().execute(QStringLiteral("UPDATE DOCUMENT SET NOTE = 'SETVAR x=1' WHERE DOCID = 1"));
    reopen();
    TFormQvText form;
    form.SetPlainTextMode(true);
    form.BindField(dm().DokSQL, QStringLiteral("NOTE"));
    EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("SETVAR x=1"));
    EXPECT_FALSE(form.Command(QStringLiteral("Fett"))->GetEnabled());
    type(form, QStringLiteral("\n{Doc:Name}"));
    ASSERT_TRUE(form.SaveText());
    EXPECT_EQ(stored(QStringLiteral("SELECT NOTE FROM DOCUMENT WHERE DOCID = 1")), QStringLiteral("SETVAR x=1\n{Doc:Name}"));
}

TEST_P(TextEditor, AFailedSaveAsksAndNoKeepsTheWindowAndTheText)
{
    TFormQvText form;
    form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
    form.show();
    type(form, QStringLiteral("Wichtig"));
    // The row is gone under the editor: posting cannot store it.
    db().execute(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID = 1"));
    DialogAnswerer dialogs({mrNo});
    dialogs.setFallback(mrOk);
    form.close();
    ASSERT_FALSE(dialogs.texts().filter(QStringLiteral("Fenster trotzdem schließen?")).isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Wichtig"));
}

// Another program holds the document table locked while the text is saved:
// the save fails with the question, nothing typed is lost, and once the lock
// is gone the same window saves the text.
TEST_P(TextEditor, ALockedTableDuringASaveLosesNothing)
{
    TFormQvText form;
    form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
    form.show();
    type(form, QStringLiteral("Gesperrt gespeichert"));
    auto other = secondConnection();
    other->Open();
    other->StartTransaction(true);
    other->execute(QStringLiteral("UPDATE DOCUMENT SET NOTE = 'fremd' WHERE DOCID = 1"));
    {
        DialogAnswerer dialogs({mrNo});
        dialogs.setFallback(mrCancel);
        form.close();
        EXPECT_FALSE(dialogs.texts().filter(QStringLiteral("Fenster trotzdem schließen?")).isEmpty())
            << dialogs.texts().join(u'|').toStdString();
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Gesperrt gespeichert"));
    EXPECT_EQ(form.StatusText(1), QStringLiteral("Geändert"));
    other->Rollback();
    other->Close();
    EXPECT_TRUE(stored(QStringLiteral("SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = 1")).isEmpty());
    {
        DialogAnswerer dialogs;
        form.close();
        EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("SELECT RTFTEXT FROM DOCUMENT WHERE DOCID = 1"))),
              QStringLiteral("Gesperrt gespeichert"));
}

TEST_P(TextEditor, RulerAndStatusFollowTheCursor)
{
    TFormQvText form;
    form.OpenRtfText(dm().DokSQL, dm().QueryBlobs);
    type(form, QStringLiteral("eins\nzwei"));
    QTextCursor c = form.Editor()->textCursor();
    c.setPosition(7);
    form.Editor()->setTextCursor(c);
    EXPECT_EQ(form.StatusText(0), QStringLiteral("Zeile:   2    Spalte:   3"));
    // Letting the left marker go: (left + half width - 6) / (4/3) points, cut off.
    const struct { int pixels; int points; } cases[] = {{40, 30}, {45, 33}, {0, 0}};
    for (const auto &r : cases) {
        form.Ruler()->ReleaseMarker(TTextRuler::LeftInd, r.pixels + 6 - TTextRuler::MarkerWidth() / 2);
        const TRtfDocument rtf = TextDocumentToRtf(*form.Editor()->document());
        EXPECT_EQ(rtf.Paragraphs[1].Format.LeftIndent, r.points * 20) << r.pixels;
        EXPECT_EQ(rtf.Paragraphs[0].Format.LeftIndent, 0);
    }
}

} // namespace
