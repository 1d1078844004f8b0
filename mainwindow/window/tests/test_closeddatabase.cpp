// The window without a document database, as a user meets it after
// "Datei › Datenbank › Schließen": the page that says so, its link that
// opens the database again, its help link, and "Datenbank öffnen..." with
// the open dialog.
#include "mainwindowtest.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

class ClosedDatabase : public MainWindowTest
{
protected:
    // Datei › Datenbank › Schließen with the keys of the menus.
    void closeByKeys()
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
        QTest::keyClick(focus, Qt::Key_T, Qt::AltModifier);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), Qt::Key_D);
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), Qt::Key_S);
        QApplication::processEvents();
    }
    QWidget *placard() { return window().findChild<QWidget *>(QStringLiteral("Placard")); }
    bool placardShown() { return placard() && placard()->isVisible(); }
    // A click on the link of a label of the page.
    void clickLink(const char *name)
    {
        ASSERT_TRUE(placard());
        auto *label = placard()->findChild<QLabel *>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        ASSERT_TRUE(label->isVisible()) << name;
        const QPoint at(label->contentsRect().left() + 12, label->height() / 2);
        QTest::mouseClick(label, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

TEST_F(ClosedDatabase, ThePageOpensTheDatabaseAgainAndTellsAboutHelp)
{
    start();
    const QString caption = CurrCfg.Caption;
    ASSERT_FALSE(caption.isEmpty());
    waitForIndex();   // while the index of the sample documents is written, closing waits
    closeByKeys();
    ASSERT_TRUE(placardShown()) << "the menus closed the database";
    EXPECT_FALSE(window().findChild<QWidget *>(QStringLiteral("PanelMain"))->isVisible());
    EXPECT_FALSE(window().windowTitle().contains(QStringLiteral(" an "))) << qPrintable(window().windowTitle());
    window().UpdateActions();
    EXPECT_TRUE(window().Action(QStringLiteral("ActFileDbOpen"))->Enabled());
    saveScreenshot(QStringLiteral("mainwindow_closed_database"));

    // Help: the topic of opening a database, or without a help viewer a word that it is not there.
    clickLink("PlacardHelp");
    ASSERT_FALSE(m_dialogs->helpTopics().isEmpty());
    EXPECT_EQ(m_dialogs->helpTopics().constLast(), 514);
    {
        DialogAnswerer dialogs;
        const HelpHandler viewer = SetHelpHandler({});
        clickLink("PlacardHelp");
        SetHelpHandler(viewer);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Die Online-Hilfe ist in dieser Version noch nicht verfügbar.")});
    }

    // The link opens the database that was closed.
    clickLink("PlacardOpen");
    EXPECT_FALSE(placardShown());
    EXPECT_TRUE(window().findChild<QWidget *>(QStringLiteral("PanelMain"))->isVisible());
    EXPECT_EQ(CurrCfg.Caption, caption);
    EXPECT_EQ(docIds().size(), 5);
    EXPECT_TRUE(window().windowTitle().endsWith(QStringLiteral(" an ") + caption)) << qPrintable(window().windowTitle());
    ASSERT_TRUE(stop());
}

// The page is made when a shown window has no database: a start that opens
// one never makes it, and a window closed on its database while hidden shows
// the page when it is shown again.
TEST_F(ClosedDatabase, ThePageIsMadeOnlyWhenAShownWindowHasNoDatabase)
{
    start();
    EXPECT_EQ(placard(), nullptr) << "the start opened the database before the window was seen";
    waitForIndex();
    window().hide();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbClose")));
    EXPECT_FALSE(dm().DokSQL.Active());
    EXPECT_EQ(placard(), nullptr);
    window().show();
    QApplication::processEvents();
    EXPECT_TRUE(placardShown());
    EXPECT_FALSE(window().findChild<QWidget *>(QStringLiteral("PanelMain"))->isVisible());
    ASSERT_TRUE(stop());
}

TEST_F(ClosedDatabase, OpenChoosesADatabaseFileInTheOpenDialog)
{
    start();
    const QString file = CurrCfg.DocDbFile;
    ASSERT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    waitForIndex();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbClose")));
    ASSERT_TRUE(placardShown());

    // Cancelled, nothing opens.
    int asked = 0;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        ++asked;
        return qobject_cast<QFileDialog *>(r.dialog) ? int(mrCancel) : int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbOpen")));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(placardShown());

    // Chosen, the database opens; the dialog offers it among the databases.
    QStringList offered;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
        if (!dialog)
            return int(mrCancel);
        offered = dialog->nameFilters();
        dialog->selectFile(file);
        return int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbOpen")));
    ASSERT_FALSE(offered.isEmpty());
    bool matches = false;
    for (const QString &pattern : offered.constFirst().section(u'(', 1).chopped(1).split(u' '))
        matches = matches || QRegularExpression::fromWildcard(pattern).match(QFileInfo(file).fileName()).hasMatch();
    EXPECT_TRUE(matches) << qPrintable(offered.constFirst()) << " " << qPrintable(file);
    EXPECT_FALSE(placardShown());
    EXPECT_EQ(docIds().size(), 5);
    ASSERT_TRUE(stop());
}
