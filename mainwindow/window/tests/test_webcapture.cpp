// Web capture: which window titles name a browser's page and which field
// texts are addresses.
#include "mainwindow/window/webcapture.h"

#include <QCoreApplication>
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
