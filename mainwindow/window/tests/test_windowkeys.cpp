// The main window's keys as a user types them: Ctrl+A in a text field of the
// search panel selects the field's text (elsewhere it searches all
// documents), Tab from the full-text box goes to a control the user sees, and
// Alt+S opens the menu "&Suchen".
#include "mainwindowtest.h"
#include "bars/baritem.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "bars/submenu.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

class WindowKeys : public MainWindowTest
{
protected:
    void activate()
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    // The grid as a widget (this file uses the bars, whose names clash with the grid's).
    QWidget *grid() { return window().findChild<QWidget *>(QStringLiteral("DokDBGrid")); }
    QLineEdit *searchEdit(const char *field) { return qobject_cast<QLineEdit *>(window().SearchControl(QLatin1String(field))); }
    bool menuOpen(const char *name)
    {
        auto *menu = static_cast<TCustomuxBarSubItem *>(window().MainMenu(QLatin1String(name)));
        return menu && dynamic_cast<TuxBarSubMenuControl *>(menu->ItemLinks()->BarControl());
    }
    void closeMenus()
    {
        if (TCustomuxBarControl *active = TCustomuxBarControl::ActiveBarControl())
            active->DeactivateChain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(WindowKeys, CtrlAInASearchFieldSelectsItsTextAndElsewhereSearchesAll)
{
    start();
    activate();
    QLineEdit *name = searchEdit("NAME");
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("kurz"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    ASSERT_EQ(docIds().size(), 1);

    struct Field
    {
        QLineEdit *edit;
        QString text;
    };
    for (const Field &f : {Field{name, QStringLiteral("kurz")}, Field{window().EditFTI(), QStringLiteral("Wort")}}) {
        f.edit->setText(f.text);
        f.edit->setFocus();
        f.edit->setCursorPosition(1);
        QTest::keyClick(f.edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(f.edit->selectedText(), f.text) << qPrintable(f.edit->objectName());
        EXPECT_EQ(docIds().size(), 1) << "no search ran";
        // Typed over, the selection is replaced.
        QTest::keyClicks(f.edit, QStringLiteral("neu"));
        EXPECT_EQ(f.edit->text(), QStringLiteral("neu"));
    }
    window().EditFTI()->clear();
    name->setText(QStringLiteral("kurz"));

    // On the grid Ctrl+A is the command "Alle suchen".
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(docIds().size(), 5);
    EXPECT_TRUE(window().Action(QStringLiteral("ActSearchAll"))->Checked());
    name->clear();
    ASSERT_TRUE(stop());
}

TEST_F(WindowKeys, TabFromTheFullTextBoxGoesToAControlTheUserSees)
{
    start();
    activate();
    QLineEdit *fti = window().EditFTI();
    ASSERT_TRUE(fti->isVisible());
    fti->setFocus();
    QWidget *from = fti;
    // Around the window and back: each stop is a control on the screen.
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        ASSERT_TRUE(now) << step;
        EXPECT_TRUE(now->isVisible()) << step << ": " << qPrintable(now->objectName()) << " "
                                      << now->metaObject()->className();
        const QRect shown = now->visibleRegion().boundingRect();
        EXPECT_FALSE(shown.isEmpty()) << step << ": " << qPrintable(now->objectName()) << " "
                                      << now->metaObject()->className() << " is out of sight";
        if (now == from)
            break;
    }
    // The next stop after the full-text box takes what is typed.
    fti->setFocus();
    QTest::keyClick(fti, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    ASSERT_NE(next, fti);
    if (auto *edit = qobject_cast<QLineEdit *>(next)) {
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        EXPECT_EQ(edit->text(), QStringLiteral("abc"));
        edit->clear();
    }
    ASSERT_TRUE(stop());
}

TEST_F(WindowKeys, AltSOpensTheSearchMenu)
{
    start();
    activate();
    auto *button = window().PanelSearchFields()->findChild<QToolButton *>(QStringLiteral("BtnSearch"));
    ASSERT_TRUE(button);
    const bool down = button->isChecked();
    for (QWidget *focus : {grid(), static_cast<QWidget *>(window().EditFTI())}) {
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_TRUE(menuOpen("MMainMenuSearch")) << qPrintable(focus->objectName());
        EXPECT_EQ(button->isChecked(), down) << "the search button was not pressed";
        closeMenus();
    }
    // Alt+D opens the document menu, as before.
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_D, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(menuOpen("MMainMenuDocument"));
    closeMenus();
    ASSERT_TRUE(stop());
}
