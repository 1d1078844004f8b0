// The window's scan commands on the scanner library's test device: a page
// becomes a new document whose file is a JPEG or a bitmap of the scan, read
// back by ImageMagick; cancelling the editor, the choice of the scanner or a
// failing scan leaves no document and no file.
#include "mainwindowtest.h"
#include "capture/dialogs/scan/multitwain.h"
#include "capture/dialogs/scan/scandialogs.h"
#include "capture/dialogs/scan/tests/scantestdevice.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/config.h"
#include "platform/db/sqlstatement.h"
#include "platform/shell/sanelib.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

class ScanCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        if (!shell::loadSane())
            GTEST_SKIP() << "libsane.so.1 is not installed (libsane1)";
        scanTestConfigDir();
        TwainSetDefaultSource(QString());
        MainWindowTest::SetUp();
        start();
        // A document type of files serves as the scan type.
        TSqlResult q = dm().DatabaseAppl.execute(
            QStringLiteral("SELECT APPLNAME, FILEEXT FROM APPL WHERE DOCTYPE = 'D' ORDER BY CASE WHEN FILEEXT = 'bmp' THEN 0 ELSE 1 END"));
        ASSERT_TRUE(q.next());
        AdminCfg.ScanDoctype = q.value(0).toString().trimmed();
        AdminCfg.Protocol = true;
        m_typeExtension = q.value(1).toString().trimmed().toLower();
    }

    int documentCount()
    {
        TSqlResult q = dm().DatabaseDoc.execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // The newest document's file name.
    QString newestFile()
    {
        TSqlResult q = dm().DatabaseDoc.execute(QStringLiteral("SELECT FILENAME FROM DOCUMENT ORDER BY DOCID DESC"));
        return q.next() ? q.value(0).toString().trimmed() : QString();
    }

    // Answers our options dialog with "Scannen", the record editor as fill
    // says and messages with OK, whatever their order.
    void answerScan(const std::function<void(TFormDBEdit &)> &fill)
    {
        m_fill = fill;
        for (int i = 0; i < 3; ++i)
            m_dialogs->answerWith([this](const DialogRequest &r) {
                if (dynamic_cast<TScanOptionsDialog *>(r.dialog)) {
                    ++m_optionDialogs;
                    return int(QDialog::Accepted);
                }
                auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
                if (!form)
                    return int(mrOk);
                m_editorTitle = form->windowTitle();
                m_previewShown = form->ImageScanPreview->pixmap().width() > 0;
                form->setResult(0);
                m_fill(*form);
                return form->result();
            });
    }

    std::function<void(TFormDBEdit &)> m_fill;
    QString m_typeExtension;
    int m_optionDialogs = 0;
    QString m_editorTitle;
    bool m_previewShown = false;
};

} // namespace

TEST_F(ScanCommands, APageBecomesADocumentAsJpegOrBitmap)
{
    const struct
    {
        const char *conf;
        int format;   // the editor's image format: 0 bitmap, 1 JPEG
        const char *suffix;
        const char *identified;
    } cases[] = {
        {"mode Color\nresolution 100\n", 1, "jpg", "314x393 8-bit srgb"},
        {"mode Gray\nresolution 50\n", 0, "", "157x196 8-bit srgb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.conf);
        writeScanTestConfig(c.conf);
        const int before = documentCount();
        m_optionDialogs = 0;
        answerScan([&](TFormDBEdit &form) {
            form.CoBoxImageFormat->setCurrentIndex(c.format);
            form.SetFieldValue(QStringLiteral("NAME"), QStringLiteral("Lieferschein"));
            form.BtnOk->click();
        });
        window().UpdateActions();
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocNewScan")));
        EXPECT_EQ(m_optionDialogs, 1);   // "Scan-Software öffnen" is down at start
        EXPECT_EQ(m_editorTitle, QStringLiteral("Dokument einscannen"));
        EXPECT_TRUE(m_previewShown);
        EXPECT_EQ(documentCount(), before + 1) << m_dialogs->texts().join(u'|').toStdString();
        const QString file = dm().GetDocFileName();
        // JPEG as chosen; else the type's extension, with a bitmap in the file.
        const QString suffix = *c.suffix ? QLatin1String(c.suffix) : m_typeExtension;
        EXPECT_EQ(QFileInfo(file).suffix().toLower(), suffix) << file.toStdString();
        EXPECT_EQ(identifyPicture((*c.suffix ? QString() : QStringLiteral("bmp:")) + file), QLatin1String(c.identified))
            << file.toStdString();
        QStringList protocol;
        TSqlResult q = dm().DatabaseDoc.execute(
            QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = (SELECT MAX(DOCID) FROM DOCUMENT)"));
        while (q.next())
            protocol << q.value(0).toString().trimmed();
        EXPECT_TRUE(protocol.contains(QStringLiteral("Dokument gescannt"))) << protocol.join(u'|').toStdString();
        EXPECT_EQ(TwainAcquiredCount(), 0);   // every page freed
        EXPECT_EQ(TwainState(), 1);
    }
}

TEST_F(ScanCommands, CancelledEditorOrFailedScanLeavesNoDocument)
{
    writeScanTestConfig("mode Gray\nresolution 50\n");
    const int before = documentCount();
    answerScan([](TFormDBEdit &form) { form.BtnCancel->click(); });
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocNewScan")));
    EXPECT_FALSE(m_editorTitle.isEmpty());
    EXPECT_EQ(documentCount(), before);
    EXPECT_TRUE(window().isEnabled());

    // A jammed feeder: the message, no editor, no row.
    writeScanTestConfig("mode Gray\nresolution 50\nread-status-code \"SANE_STATUS_JAMMED\"\n");
    m_editorTitle.clear();
    const int messages = int(m_dialogs->requests().size());
    answerScan([](TFormDBEdit &form) { form.BtnOk->click(); });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocNewScan")));
    EXPECT_TRUE(m_editorTitle.isEmpty());
    EXPECT_EQ(documentCount(), before);
    ASSERT_GT(m_dialogs->requests().size(), messages);
    EXPECT_TRUE(m_dialogs->requests().last().text.contains(QStringLiteral("Dokumenteneinzug blockiert")));
    EXPECT_TRUE(window().isEnabled());
}

TEST_F(ScanCommands, AfterACancelledChoiceOfTheScannerTheScanAsksAgainAndStopsWhenCancelledAgain)
{
    writeScanTestConfig("mode Gray\nresolution 50\n");
    const int before = documentCount();
    int choices = 0;
    const auto cancelChoice = [&](const DialogRequest &r) {
        if (dynamic_cast<TScanSourceDialog *>(r.dialog))
            ++choices;
        return int(QDialog::Rejected);
    };
    m_dialogs->answerWith(cancelChoice);
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocNewScanSelect")));
    m_dialogs->answerWith(cancelChoice);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocNewScan")));
    EXPECT_EQ(choices, 2);
    EXPECT_EQ(documentCount(), before);
    EXPECT_NE(dm().DokSQL.State(), dsInsert);
    // A source chosen: the next scan goes straight to the scanner.
    m_dialogs->answerWith([](const DialogRequest &r) {
        auto *d = dynamic_cast<TScanSourceDialog *>(r.dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->ListSources->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocNewScanSelect")));
    EXPECT_EQ(TwainDefaultSource(), QStringLiteral("test:1"));
    answerScan([](TFormDBEdit &form) { form.BtnOk->click(); });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocNewScan")));
    EXPECT_EQ(documentCount(), before + 1) << m_dialogs->texts().join(u'|').toStdString();
}
