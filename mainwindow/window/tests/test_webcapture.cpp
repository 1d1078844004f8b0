// Web capture: which window titles name a browser's page and which field
// texts are addresses.
#include "mainwindow/window/webcapture.h"
#include "xdisplaytest.h"
#include "foundation/base/config.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QStringList builtInBrowsers{QStringLiteral("- Microsoft Internet Explorer"), QStringLiteral("Netscape"),
                                  QStringLiteral("Mozilla"), QStringLiteral("Opera - [")};

} // namespace

TEST(WebCaptureTitles, TheFirstBrowserTitleContainedDecidesThePageTitle)
{
    struct Case { QString window; bool match; QString page; };
    const QString longTitle = QString(10000, u'x');
    const Case cases[] = {
        {QStringLiteral("Angebot - Netscape"), true, QStringLiteral("Angebot")},
        {QStringLiteral("Preise & \"Rabatte\" - Microsoft Internet Explorer"), true, QStringLiteral("Preise & \"Rabatte\"")},
        {QStringLiteral("Startseite - Mozilla Firefox"), true, QStringLiteral("Startseite")},
        {QStringLiteral("Opera - [Nachrichten]"), true, QStringLiteral("Nachrichten")},
        {QStringLiteral("Opera - [Preise [2024]]"), true, QStringLiteral("Preise [2024]")},
        {QStringLiteral("Netscape"), true, QString()},
        // "Netscape" comes before "Mozilla" in the list.
        {QStringLiteral("A - Netscape - Mozilla"), true, QStringLiteral("A")},
        {QStringLiteral("Angebot - netscape"), false, QString()},
        {QStringLiteral("Editor - Notizen"), false, QString()},
        {longTitle + QStringLiteral(" - Netscape"), true, QString(MaxBrowserPageTitle, u'x')},
        {QString(), false, QString()},
    };
    for (const Case &c : cases) {
        QString page = QStringLiteral("unverändert");
        EXPECT_EQ(MatchBrowserWindowTitle(c.window, builtInBrowsers, page), c.match) << c.window.left(60).toStdString();
        if (c.match) {
            EXPECT_EQ(page, c.page) << c.window.left(60).toStdString();
        }
    }
    // An empty entry (no BrowserWindowTitle) matches nothing.
    QString page;
    EXPECT_FALSE(MatchBrowserWindowTitle(QStringLiteral("Seite"), {QString()}, page));
}

TEST(WebCaptureTitles, AddressesAreInternetOrFileAddressesOrExistingFiles)
{
    const struct { QString text; bool address; } cases[] = {
        {QStringLiteral("https://example.org/a?b=1&c=2"), true},
        {QStringLiteral("HTTP://EXAMPLE.ORG"), true},
        {QStringLiteral("ftp://example.org/datei"), true},
        {QStringLiteral("file:///etc/hosts"), true},
        {QCoreApplication::applicationFilePath(), true},
        {QStringLiteral("/gibt/es/nicht.html"), false},
        {QStringLiteral("Suchbegriff"), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsBrowserAddress(c.text), c.address) << c.text.toStdString();
}

#ifdef QV_TEST_BROWSER
// A browser as another program on the same display and session bus: its
// window found by the title, the address read from its address line over the
// accessibility bus, and its window icon.
TEST(WebCaptureOnX, ABrowsersPageIsFoundByItsTitleWithTheAddressOfItsAddressLine)
{
    QV_ON_OWN_X_DISPLAY(true, {});
    const QString address = QStringLiteral("https://example.org/angebot?id=4&name=M%C3%BCller");
    QProcess browser;
    browser.start(QStringLiteral(QV_TEST_BROWSER), {QStringLiteral("Angebot Müller - Mozilla Firefox"), address});
    QProcess blank;   // a browser window without a page: its field holds no address
    blank.start(QStringLiteral(QV_TEST_BROWSER), {QStringLiteral("Neuer Tab - Mozilla Firefox"), QStringLiteral("Suchbegriff")});
    ASSERT_TRUE(browser.waitForReadyRead(20000) && blank.waitForReadyRead(20000));

    AdminCfg.BrowserTitleList.Clear();
    for (const QString &title : builtInBrowsers)
        AdminCfg.BrowserTitleList.Add(title);
    QList<TBrowserPage> pages;
    QElapsedTimer waited;
    waited.start();
    // The browser registers on the accessibility bus a moment after its window shows.
    while (pages.isEmpty() && waited.elapsed() < 20000) {
        QThread::msleep(100);
        pages = FindBrowserPages(true);
    }
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].Title, QStringLiteral("Angebot Müller"));
    EXPECT_EQ(pages[0].Address, address);
    ASSERT_FALSE(pages[0].Icon.isNull());
    EXPECT_EQ(pages[0].Icon.size(), QSize(16, 16));
    EXPECT_EQ(QColor(pages[0].Icon.pixel(8, 8)), QColor(255, 0, 0));

    // Without the page's browser the other window has nothing to offer.
    browser.kill();
    browser.waitForFinished(5000);
    EXPECT_TRUE(FindBrowserPages(true).isEmpty());
    blank.kill();
    blank.waitForFinished(5000);
}
#endif
