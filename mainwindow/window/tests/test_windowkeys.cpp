// The main window's keys as a user types them: Ctrl+A in a text field of the
// search panel selects the field's text (elsewhere it searches all
// documents), Tab from the full-text box goes to a control the user sees,
// Alt+S opens the menu "&Suchen", the menus show the commands' keys and a key
// runs its command once, Delete in the grid deletes documents, and the edit
// menu offers to paste the files on the clipboard; F1 opens the help of the
// control with the focus.
#include "mainwindowtest.h"
#include "bars/baritem.h"
#include "bars/itemlinks.h"
#include "bars/subitems.h"
#include "bars/submenu.h"
#include "platform/widgets/action.h"
#include "mainwindow/window/commandtable.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/shortcut.h"
#include "platform/shell/clipboardfiles.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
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
    // The item of the command in the menus (also in their sub-menus).
    const TuxBarItem *menuItemOf(const TuxBarItemLinks *links, const TAction *action)
    {
        for (int i = 0; i < links->Count(); ++i) {
            const TuxBarItem *item = links->GetItem(i)->Item();
            if (item && item->Action() == action)
                return item;
            if (const auto *sub = dynamic_cast<const TCustomuxBarSubItem *>(item))
                if (const TuxBarItem *found = menuItemOf(sub->ItemLinks(), action))
                    return found;
        }
        return nullptr;
    }
    const TuxBarItem *menuItemOf(const char *command)
    {
        const TAction *action = window().Action(QLatin1String(command));
        for (const char *menu : {"MMainMenuFile", "MMainMenuDocument", "MMainMenuEdit", "MMainMenuSearch", "MMainMenuView", "MMainMenuHelp"})
            if (const TuxBarItem *item = menuItemOf(static_cast<TCustomuxBarSubItem *>(window().MainMenu(QLatin1String(menu)))->ItemLinks(), action))
                return item;
        return nullptr;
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

TEST_F(WindowKeys, MenusShowTheCommandsKeysAndAKeyRunsItsCommandOnce)
{
    start();
    activate();
    // Every command with a key shows it in its menu, in German.
    const struct
    {
        const char *command, *key;
    } keys[] = {{"ActDocNewDefault", "Strg+N"}, {"ActDocNewCopy", "Strg+K"}, {"ActDocEditDB", "Strg+D"},
                {"ActDocDelete", "Strg+Entf"},  {"ActEditCopy", "Strg+C"},   {"ActEditPaste", "Strg+V"},
                {"ActSearchAll", "Strg+A"},     {"ActHelpContextHelp", "Umschalt+F1"}};
    for (const auto &k : keys) {
        const TuxBarItem *item = menuItemOf(k.command);
        ASSERT_TRUE(item) << k.command;
        EXPECT_EQ(ShortCutToText(item->ShortCut()), QLatin1String(k.key)) << k.command;
    }
    int withKey = 0;
    for (const TCommandDef &def : MainCommandTable())
        if (*def.ShortCut) {
            ++withKey;
            EXPECT_NE(window().Action(QLatin1String(def.Name))->ShortCut(), 0) << def.Name;
        }
    EXPECT_GE(withKey, 15);

    // In the grid a key runs its command once, though its menu item has the key too.
    grid()->setFocus();
    const qsizetype asked = m_dialogs->requests().size();
    QTest::keyClick(grid(), Qt::Key_I, Qt::ControlModifier);   // "Suche im Gesamtindex" asks for words
    EXPECT_EQ(m_dialogs->requests().size(), asked + 1) << m_dialogs->texts().join(u'|').toStdString();
    ASSERT_TRUE(stop());
}

TEST_F(WindowKeys, DeleteInTheGridDeletesTheSelectedDocumentsAndInATextFieldAChar)
{
    start();
    activate();
    const QList<int> before = docIds();
    ASSERT_GE(before.size(), 2);
    grid()->setFocus();
    selectDocs({before.first()});
    // The question of Ctrl+Del comes; No keeps the document.
    bool asked = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        asked = dynamic_cast<TFormDeleteFileDlg *>(r.dialog) != nullptr;
        return int(mrNo);
    });
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_TRUE(asked);
    EXPECT_EQ(docIds(), before);
    // In a search field Delete deletes the character after the cursor, nothing else.
    QLineEdit *name = searchEdit("NAME");
    ASSERT_TRUE(name);
    name->setFocus();
    name->setText(QStringLiteral("Brief"));
    name->setCursorPosition(0);
    const qsizetype askedThen = m_dialogs->requests().size();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), QStringLiteral("rief"));
    EXPECT_EQ(m_dialogs->requests().size(), askedThen);
    ASSERT_TRUE(stop());
}

TEST_F(WindowKeys, TheEditMenuOffersToPasteTheFilesOnTheClipboard)
{
    start();
    activate();
    grid()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("nur Text"));
    window().UpdateActions();
    TAction *paste = window().Action(QStringLiteral("ActEditPaste"));
    EXPECT_FALSE(paste->Enabled());
    // Files copied meanwhile (no event of the window's): the menu opened shows "Einfügen" enabled.
    const QString file = m_dir.filePath(QStringLiteral("brief.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Brief");
    f.close();
    ASSERT_TRUE(shell::putFilesOnClipboard(QStringList{file}));
    QTest::keyClick(grid(), Qt::Key_B, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_TRUE(menuOpen("MMainMenuEdit"));
    const TuxBarItem *item = menuItemOf("ActEditPaste");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->GetEnabled());
    closeMenus();
    ASSERT_TRUE(stop());
}

TEST_F(WindowKeys, F1OpensTheHelpOfTheGridTheSearchFieldsAndTheRecordEditor)
{
    start();
    activate();
    const auto topicAfterF1 = [this](QWidget *on) {
        const qsizetype before = m_dialogs->helpTopics().size();
        QTest::keyClick(on, Qt::Key_F1);
        return m_dialogs->helpTopics().size() == before + 1 ? m_dialogs->helpTopics().last() : -1;
    };
    grid()->setFocus();
    EXPECT_EQ(topicAfterF1(grid()), 500);
    QLineEdit *name = searchEdit("NAME");
    ASSERT_TRUE(name);
    name->setFocus();
    EXPECT_EQ(topicAfterF1(name), 1500);
    // In the record editor, the help of its mode.
    selectDocs({docIds().first()});
    int inEditor = -1, modeTopic = 0;
    runRecordEditor(QStringLiteral("ActDocEditDB"), [&](TFormDBEdit &form) {
        modeTopic = form.ModeHelpContext();
        inEditor = topicAfterF1(form.EditQVText);
        return int(mrCancel);
    });
    EXPECT_EQ(modeTopic, 1000);
    EXPECT_EQ(inEditor, 1000);
    ASSERT_TRUE(stop());
}
