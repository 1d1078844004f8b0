// Acquisitions from the scanner library's test device: sizes at each
// resolution and mode, the feeder's pages, the pixel types, our dialog over
// the device's options, the choice of the scanner, failures mid-scan and a
// missing library; the state is back at 1 after each.
#include "capture/dialogs/scan/jpegwriter.h"
#include "capture/dialogs/scan/multitwain.h"
#include "capture/dialogs/scan/scandialogs.h"
#include "capture/dialogs/scan/tests/scantestdevice.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/shell/messagecatalogue.h"
#include "platform/shell/sanelib.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Scanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!shell::loadSane())
            GTEST_SKIP() << "libsane.so.1 is not installed (libsane1)";
        scanTestConfigDir();
        TwainSetDefaultSource(QString());
        TwainSetHideSourceDialog(true);
        TwainSetXferCount(-1);
        TwainClearImageCallback();
    }
    void TearDown() override
    {
        TwainFreeAcquiredDibs();
        TwainSetXferCount(-1);
        TwainClearImageCallback();
    }
};

int pagesSeen = 0;
void countPage(HDIB, int index) { pagesSeen = index + 1; }

// Answers our options dialog: chooses the entry of a combo box, then scans.
std::function<int(const DialogRequest &)> chooseOption(const char *option, const char *entry)
{
    return [option, entry](const DialogRequest &r) {
        auto *combo = r.dialog ? r.dialog->findChild<QComboBox *>(QLatin1String(option)) : nullptr;
        if (!combo)
            return int(QDialog::Rejected);
        const int index = combo->findData(QLatin1String(entry));
        if (index < 0)
            return int(QDialog::Rejected);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        return int(QDialog::Accepted);
    };
}

} // namespace

TEST_F(Scanner, PagesHaveTheSizeOfTheAreaAtTheResolutionInEachMode)
{
    const struct
    {
        const char *conf;
        int width, height, depth;
    } cases[] = {
        {"mode Gray\ndepth 8\nresolution 50\n", 157, 196, 8},
        {"mode Color\ndepth 8\nresolution 100\n", 314, 393, 24},
        {"mode Color\ndepth 16\nresolution 50\n", 157, 196, 24},
        {"mode Gray\ndepth 1\nresolution 50\n", 157, 196, 1},
        {"mode Color\ndepth 8\nthree-pass true\nresolution 100\n", 314, 393, 24},
        {"mode Gray\ndepth 8\nhand-scanner true\nresolution 50\n", 216, 334, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.conf);
        writeScanTestConfig(c.conf);
        DialogAnswerer dialogs;
        HDIB dib = TwainAcquireDib(nullptr, 0);
        ASSERT_NE(dib, nullptr) << dialogs.texts().join(u'|').toStdString();
        EXPECT_TRUE(dialogs.requests().isEmpty());
        EXPECT_EQ(TwainState(), 1);
        EXPECT_EQ(TwainAcquiredCount(), 1);   // a flatbed gives one page
        EXPECT_EQ(DibWidth(dib), c.width);
        EXPECT_EQ(DibHeight(dib), c.height);
        EXPECT_EQ(DibDepth(dib), c.depth);
        TwainFreeDib(dib);
        EXPECT_EQ(TwainGetAcquiredDib(0), nullptr);
    }
}

TEST_F(Scanner, TheColourPatternOfThreeFramesEqualsTheOneOfOneFrame)
{
    writeScanTestConfig("mode Color\nresolution 50\n");
    HDIB one = TwainAcquireDib(nullptr, 0);
    ASSERT_NE(one, nullptr);
    const QImage single = DibToImage(one);
    TwainFreeDib(one);
    writeScanTestConfig("mode Color\nresolution 50\nthree-pass true\nthree-pass-order BGR\n");
    HDIB three = TwainAcquireDib(nullptr, 0);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(DibToImage(three), single);
    QSet<QRgb> colours;
    for (int y = 0; y < single.height(); y += 7)
        for (int x = 0; x < single.width(); x += 7)
            colours.insert(single.pixel(x, y));
    EXPECT_GT(colours.size(), 4);   // a pattern, not one colour
}

TEST_F(Scanner, TheFeederGivesTenPagesAndTheLastIsReturnedUnlessOnePageIsAsked)
{
    writeScanTestConfig("mode Gray\nresolution 50\n");
    TwainSetHideSourceDialog(false);
    TwainSetImageCallback(countPage);
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(chooseOption("source", "Automatic Document Feeder"));
        pagesSeen = 0;
        HDIB last = TwainAcquireDib(nullptr, 0);
        EXPECT_EQ(dialogs.requests().size(), 1) << dialogs.texts().join(u'|').toStdString();
        ASSERT_EQ(TwainAcquiredCount(), 10);
        EXPECT_EQ(pagesSeen, 10);
        EXPECT_EQ(last, TwainGetAcquiredDib(9));
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(DibHeight(TwainGetAcquiredDib(i)), 196);
        EXPECT_EQ(TwainState(), 1);
    }
    {
        // One page asked: the feeder stops after it (the rest stay in the feeder).
        TwainSetXferCount(1);
        DialogAnswerer dialogs;
        dialogs.answerWith(chooseOption("source", "Automatic Document Feeder"));
        HDIB page = TwainAcquireDib(nullptr, 0);
        EXPECT_NE(page, nullptr);
        EXPECT_EQ(TwainAcquiredCount(), 1);
    }
}

TEST_F(Scanner, PixelTypesAreNegotiatedAgainstTheModesTheDeviceOffers)
{
    writeScanTestConfig("mode Color\nresolution 50\n");
    const struct
    {
        unsigned mask;
        int depth;   // 0: refused
    } cases[] = {
        {1u << TWPT_BW, 0},
        {1u << TWPT_GRAY, 8},
        {1u << TWPT_RGB, 24},
        {(1u << TWPT_BW) | (1u << TWPT_GRAY), 8},
        {(1u << TWPT_GRAY) | (1u << TWPT_RGB), 24},   // the current mode is allowed: kept
        {0, 24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        DialogAnswerer dialogs({QDialog::Accepted});
        HDIB dib = TwainAcquireDib(nullptr, c.mask);
        if (c.depth == 0) {
            EXPECT_EQ(dib, nullptr);
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Scanner bietet die verlangte Farbtiefe nicht an.")});
            EXPECT_EQ(dialogs.requests().value(0).caption, QStringLiteral("Scannerfehler"));
            EXPECT_EQ(TwainFirstError().Code, 13);
        } else {
            ASSERT_NE(dib, nullptr);
            EXPECT_EQ(DibDepth(dib), c.depth);
            EXPECT_TRUE(dialogs.requests().isEmpty());
        }
        EXPECT_EQ(TwainState(), 1);
    }
}

TEST_F(Scanner, CancellingOurDialogGivesNothingAndNoMessage)
{
    writeScanTestConfig("mode Gray\nresolution 50\n");
    TwainSetHideSourceDialog(false);
    DialogAnswerer dialogs({QDialog::Rejected});
    EXPECT_EQ(TwainAcquireDib(nullptr, 0), nullptr);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).kind, DialogKind::Modal);
    EXPECT_EQ(TwainAcquiredCount(), 0);
    EXPECT_EQ(TwainState(), 1);
}

TEST_F(Scanner, OurDialogSetsTheResolutionTheDeviceScansWith)
{
    writeScanTestConfig("mode Gray\nresolution 50\n");
    TwainSetHideSourceDialog(false);
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &r) {
        auto *resolution = r.dialog->findChild<QDoubleSpinBox *>(QStringLiteral("resolution"));
        auto *mode = r.dialog->findChild<QComboBox *>(QStringLiteral("mode"));
        if (!resolution || !mode)
            return int(QDialog::Rejected);
        resolution->setValue(100);
        emit resolution->editingFinished();
        mode->setCurrentIndex(mode->findData(QStringLiteral("Color")));
        emit mode->activated(mode->currentIndex());
        return int(QDialog::Accepted);
    });
    HDIB dib = TwainAcquireDib(nullptr, 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibWidth(dib), 314);
    EXPECT_EQ(DibHeight(dib), 393);
    EXPECT_EQ(DibDepth(dib), 24);
}

// The drivers' own German texts: names, entries and hints in German, while
// the driver is told its own names.
TEST_F(Scanner, OurDialogShowsTheDriversTextsInGerman)
{
    if (shell::TMessageCatalogue::scannerGerman().size() == 0)
        GTEST_SKIP() << "the scanner drivers' German catalogue is not installed (libsane-common)";
    writeScanTestConfig("mode Gray\nresolution 50\n");
    TwainSetHideSourceDialog(false);
    QStringList labels, modes;
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        for (auto *label : r.dialog->findChildren<QLabel *>())
            labels << label->text();
        auto *mode = r.dialog->findChild<QComboBox *>(QStringLiteral("mode"));
        if (!mode)
            return int(QDialog::Rejected);
        for (int i = 0; i < mode->count(); ++i)
            modes << mode->itemText(i);
        QDir().mkpath(QDir::currentPath() + QStringLiteral("/screenshots"));
        r.dialog->resize(520, 640);
        r.dialog->grab().save(QDir::currentPath() + QStringLiteral("/screenshots/scan_options_german.png"));
        mode->setCurrentIndex(mode->findText(QStringLiteral("Farbe")));
        emit mode->activated(mode->currentIndex());
        return int(QDialog::Accepted);
    });
    HDIB dib = TwainAcquireDib(nullptr, 0);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DibDepth(dib), 24);   // "Farbe" reached the driver as "Color"
    EXPECT_TRUE(modes.contains(QStringLiteral("Graustufen"))) << modes.join(u'|').toStdString();
    EXPECT_FALSE(modes.contains(QStringLiteral("Gray")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Scanmodus:"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Scanauflösung:"))) << labels.join(u'|').toStdString();
}

TEST_F(Scanner, AJammedFeederOrADeviceGoneMidScanIsReportedInGermanAndNothingIsKept)
{
    const struct
    {
        const char *status;
        const char *text;
    } cases[] = {
        {"SANE_STATUS_JAMMED", "Dokumenteneinzug blockiert"},
        {"SANE_STATUS_IO_ERROR", "Fehler bei der Ein-/Ausgabe"},
        {"SANE_STATUS_NO_DOCS", "Dokumenteneinzug leer"},
        {"SANE_STATUS_NO_MEM", "Nicht genügend Speicher"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        writeScanTestConfig(QByteArray("mode Gray\nresolution 50\nread-status-code \"") + c.status + "\"\n");
        DialogAnswerer dialogs({mrOk});
        EXPECT_EQ(TwainAcquireDib(nullptr, 0), nullptr);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).caption, QStringLiteral("Scannerfehler"));
        EXPECT_TRUE(dialogs.requests().at(0).text.contains(QString::fromUtf8(c.text))) << dialogs.requests().at(0).text.toStdString();
        EXPECT_EQ(TwainAcquiredCount(), 0);
        EXPECT_EQ(TwainState(), 1);
    }
}

TEST_F(Scanner, TheChosenSourceIsScannedAndCancellingTheChoiceKeepsIt)
{
    writeScanTestConfig("mode Gray\nresolution 50\n");
    {
        DialogAnswerer dialogs;
        dialogs.answerWith([](const DialogRequest &r) {
            auto *list = r.dialog->findChild<QListWidget *>(QStringLiteral("ListSources"));
            if (!list || list->count() != 2)
                return int(QDialog::Rejected);
            list->setCurrentRow(1);
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(TWAIN_SelectImageSource(nullptr));
        EXPECT_EQ(TwainDefaultSource(), QStringLiteral("test:1"));
        EXPECT_EQ(TwainState(), 1);
    }
    {
        DialogAnswerer dialogs({QDialog::Rejected});
        EXPECT_FALSE(TWAIN_SelectImageSource(nullptr));
        EXPECT_EQ(TwainDefaultSource(), QStringLiteral("test:1"));
    }
    HDIB dib = TwainAcquireDib(nullptr, 0);
    EXPECT_NE(dib, nullptr);
    TwainSetDefaultSource(QStringLiteral("test:7"));
    DialogAnswerer dialogs({mrOk});
    EXPECT_EQ(TwainAcquireDib(nullptr, 0), nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Der Standard-Scanner kann nicht geöffnet werden.")});
    EXPECT_EQ(TwainState(), 1);
}

TEST_F(Scanner, AMissingLibraryIsReportedByItsName)
{
    shell::setSaneLibraryName(QStringLiteral("libsane-not-installed.so.1"));
    TwainForgetAvailable();
    const auto back = qScopeGuard([] {
        shell::setSaneLibraryName(QStringLiteral("libsane.so.1"));
        TwainForgetAvailable();
    });
    EXPECT_FALSE(TwainAvailable());
    DialogAnswerer dialogs({mrOk, mrOk});
    EXPECT_EQ(TwainAcquireDib(nullptr, 0), nullptr);
    EXPECT_FALSE(TWAIN_SelectImageSource(nullptr));
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("Die Scanner-Schnittstelle (libsane.so.1) kann nicht geladen werden.")));
    EXPECT_EQ(TwainState(), 1);
}

TEST_F(Scanner, AScanAt100DpiIsWrittenAsAJpegThatDjpegReads)
{
    writeScanTestConfig("mode Color\nresolution 100\n");
    HDIB dib = TwainAcquireDib(nullptr, 0);
    ASSERT_NE(dib, nullptr);
    const QImage picture = DibToImage(dib);
    TwainFreeDib(dib);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.jpg"));
    WriteJpegFile(picture, file);
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), file});
    ASSERT_TRUE(djpeg.waitForFinished(30000));
    const QByteArray pnm = djpeg.readAllStandardOutput();
    EXPECT_TRUE(pnm.startsWith("P6\n314 393\n255\n")) << pnm.left(20).toStdString();
    EXPECT_EQ(identifyPicture(file), QStringLiteral("314x393 8-bit srgb"));
}

// A page for a JPEG file is encoded while the device reads it: the bytes are
// those the finished page gives, in colour and in grey, the file written from
// them is the page, and with it turned off nothing is encoded.
TEST_F(Scanner, APageEncodedWhileItIsReadIsTheJpegOfTheFinishedPage)
{
    const auto off = qScopeGuard([] { TwainSetJpegWhileScanning(0); });
    QTemporaryDir dir;
    for (const char *mode : {"Color", "Gray"}) {
        SCOPED_TRACE(mode);
        writeScanTestConfig(QStringLiteral("mode %1\nresolution 100\n").arg(QLatin1String(mode)).toLatin1());
        TwainSetJpegWhileScanning(75);
        HDIB dib = TwainAcquireDib(nullptr, 0);
        ASSERT_NE(dib, nullptr);
        const QByteArray whileRead = TwainAcquiredJpeg(dib);
        EXPECT_FALSE(whileRead.isEmpty());
        EXPECT_EQ(whileRead, EncodeJpeg(dib, 75));
        const QString file = dir.filePath(QStringLiteral("%1.jpg").arg(QLatin1String(mode)));
        TwainWriteJpegFile(dib, file);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), whileRead);
        EXPECT_EQ(identifyPicture(file), QStringLiteral("314x393 8-bit ") + (mode[0] == 'C' ? "srgb" : "gray"));
        TwainSetJpegWhileScanning(0);
        dib = TwainAcquireDib(nullptr, 0);
        ASSERT_NE(dib, nullptr);
        EXPECT_TRUE(TwainAcquiredJpeg(dib).isEmpty());
    }
}
