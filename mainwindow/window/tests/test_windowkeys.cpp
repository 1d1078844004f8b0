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
#include "mainwindow/window/commandtable.h"

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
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
        // The application learns of it by an event of its own.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); }));
    }
    // The grid as a widget (this file uses the bars, whose names clash with the grid's).
    QWidget *grid() { return window().findChild<QWidget *>(QStringLiteral("DokDBGrid")); }
    QLineEdit *searchEdit(const char *field) { return qobject_cast<QLineEdit *>(window().Search().SearchControl(QLatin1String(field))); }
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

    // The field as it has the focus (an editable combo box keeps it
    // itself) and the line that holds its text.
    struct Field
    {
        QWidget *focus;
        QLineEdit *edit;
        QString text;
    };
    auto *category = qobject_cast<QComboBox *>(window().Search().SearchControl(QStringLiteral("CATEGORY")));
    ASSERT_TRUE(category && category->isEditable());
    const Field fields[] = {{name, name, QStringLiteral("kurz")},
                            {window().Search().EditFTI(), window().Search().EditFTI(), QStringLiteral("Wort")},
                            {category, category->lineEdit(), QStringLiteral("Demodaten")}};
    for (const Field &f : fields) {
        f.edit->setText(f.text);
        f.focus->setFocus();
        f.edit->setCursorPosition(1);
        // Leaving a changed field runs its search: what it found stays.
        const QList<int> found = docIds();
        ASSERT_EQ(QApplication::focusWidget(), f.focus);
        QTest::keyClick(f.focus, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(f.edit->selectedText(), f.text) << qPrintable(f.focus->objectName());
        EXPECT_EQ(docIds(), found) << "no search ran";
        EXPECT_FALSE(window().Action(QStringLiteral("ActSearchAll"))->Checked());
        // Typed over, the selection is replaced.
        QTest::keyClicks(f.focus, QStringLiteral("neu"));
        EXPECT_EQ(f.edit->text(), QStringLiteral("neu"));
    }
    category->setEditText(QString());
    window().Search().EditFTI()->clear();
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
    QLineEdit *fti = window().Search().EditFTI();
    ASSERT_TRUE(fti->isVisible());
    QWidget *panelMain = window().findChild<QWidget *>(QStringLiteral("PanelMain"));
    ASSERT_TRUE(panelMain);
    fti->setFocus();
    QWidget *from = fti;
    // Around the window and back: each stop is a control on the screen, in
    // the navigator, the search panel or the grid (a bar shows no focus and
    // swallows what is typed).
    QList<QWidget *> stops;
    for (int step = 0; step < 40 && stops.value(stops.size() - 1) != from; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        ASSERT_TRUE(now) << step;
        const QByteArray name = now->objectName().toUtf8() + ' ' + now->metaObject()->className();
        EXPECT_TRUE(now->isVisible()) << step << ": " << name.constData();
        const QRect shown = now->visibleRegion().boundingRect();
        EXPECT_FALSE(shown.isEmpty()) << step << ": " << name.constData() << " is out of sight";
        EXPECT_TRUE(panelMain->isAncestorOf(now)) << step << ": " << name.constData() << " is outside the window's panels";
        // A date field takes a Tab per part of the date before it lets go.
        ASSERT_FALSE(stops.size() >= 3 && stops.mid(stops.size() - 3).count(now) == 3)
            << step << ": Tab is caught in " << name.constData();
        if (stops.value(stops.size() - 1) != now)
            stops << now;
    }
    EXPECT_EQ(stops.value(stops.size() - 1), from) << "Tab comes back to the full-text box";
    // The search fields come right after the full-text box, in the layout's
    // order, then the grid.
    QWidget *name = window().Search().SearchControl(QStringLiteral("NAME"));
    QWidget *number = window().Search().SearchControl(QStringLiteral("NUMBER"));
    QWidget *grid = window().findChild<QWidget *>(QStringLiteral("DokDBGrid"));
    ASSERT_TRUE(name && number && grid);
    ASSERT_GE(stops.size(), 3);
    EXPECT_EQ(stops.at(0), name);
    EXPECT_EQ(stops.at(1), number);
    EXPECT_LT(stops.indexOf(number), stops.indexOf(grid));
    // The next stop after the full-text box takes what is typed.
    fti->setFocus();
    QTest::keyClick(fti, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    ASSERT_NE(next, fti);
    auto *edit = qobject_cast<QLineEdit *>(next);
    ASSERT_TRUE(edit) << next->metaObject()->className();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    edit->clear();
    ASSERT_TRUE(stop());
}

TEST_F(WindowKeys, AltSOpensTheSearchMenu)
{
    start();
    activate();
    auto *button = window().Search().PanelSearchFields()->findChild<QToolButton *>(QStringLiteral("BtnSearch"));
    ASSERT_TRUE(button);
    const bool down = button->isChecked();
    for (QWidget *focus : {grid(), static_cast<QWidget *>(window().Search().EditFTI())}) {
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

// With live search off, Enter in a search field or the full-text box runs the
// search; until then the table caption says the hits are the last search's.
TEST_F(WindowKeys, EnterSearchesAndTheCaptionTellsOfChangedFieldsWithoutLiveSearch)
{
    start();
    activate();
    if (window().Action(QStringLiteral("ActSearchLock"))->Checked())
        window().ExecuteAction(QStringLiteral("ActSearchLock"));
    QLineEdit *name = searchEdit("NAME");
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("kurz"));
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActSearchExecute")));
    ASSERT_EQ(docIds(), QList<int>{3});
    EXPECT_FALSE(window().Status().TableCaption().contains(QStringLiteral("letzten Suche")));

    name->setFocus();
    name->setText(QStringLiteral("home"));
    EXPECT_EQ(docIds(), QList<int>{3});
    EXPECT_TRUE(window().Status().TableCaption().contains(QStringLiteral("Treffer der letzten Suche"))) << qPrintable(window().Status().TableCaption());
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(docIds(), QList<int>{3});
    EXPECT_FALSE(window().Status().TableCaption().contains(QStringLiteral("letzten Suche"))) << qPrintable(window().Status().TableCaption());

    // The same from the full-text box, with the keypad's Enter.
    name->setText(QStringLiteral("kurz"));
    QLineEdit *fti = window().Search().EditFTI();
    fti->setFocus();
    QTest::keyClick(fti, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_EQ(docIds(), QList<int>{3});
    ASSERT_TRUE(stop());
}
