// The customizing dialog: its pages, the bar list, new and renamed bars,
// commands dragged from its list onto a bar, and closing it.
#include "bartestutil.h"
#include "bars/barformtext.h"
#include "bars/designcopy.h"
#include "bars/customizingform.h"
#include "bars/customizinglists.h"
#include "bars/subitems.h"
#include "barreference.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/dialogtesting.h"
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

class CustomizingFormTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setGeometry(100, 100, 600, 400);
        form->show();
        a = barOf(QStringLiteral("Standard"), 3, dsTop);
        a->SetVisible(true);
        b = barOf(QStringLiteral("Format"), 2, dsBottom);
        b->SetVisible(true);
        hidden = barOf(QStringLiteral("Intern"), 1, dsTop);
        hidden->Hidden = true;
        manager->AlignDockSites();
        manager->SetCustomizingMode(true);
        dialog = manager->CustomizingForm();
    }
    void TearDown() override
    {
        manager->SetCustomizingMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BarTest::TearDown();
    }
    QStringList listed()
    {
        QStringList s;
        for (int i = 0; i < dialog->BarList()->count(); ++i)
            s << dialog->BarList()->item(i)->text() + (dialog->BarList()->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return s;
    }
    // Answers the name dialog with a text.
    static std::function<int(const DialogRequest &)> typeName(const QString &text)
    {
        return [text](const DialogRequest &r) {
            r.dialog->findChild<QLineEdit *>(QStringLiteral("EName"))->setText(text);
            return int(QDialog::Accepted);
        };
    }
    TuxBar *a = nullptr, *b = nullptr, *hidden = nullptr;
    TuxBarCustomizingForm *dialog = nullptr;
};

TEST_F(CustomizingFormTest, TheDialogShowsItsPagesAndTheBarsAndClosingItEndsCustomizing)
{
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Anpassen"));
    ASSERT_EQ(dialog->PageControl()->count(), 3);
    EXPECT_EQ(dialog->PageControl()->tabText(1), QStringLiteral(" Befehle "));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Standard+"), QStringLiteral("Format+")}));
    dialog->BarList()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(b->Visible());
    dialog->findChild<QPushButton *>(QStringLiteral("BClose"))->click();
    EXPECT_FALSE(manager->IsCustomizing());
    EXPECT_EQ(manager->CustomizingForm(), nullptr);
}

TEST_F(CustomizingFormTest, NewAndRenamedBarsTakeTheNameAskedForAndCancelChangesNothing)
{
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(typeName(QStringLiteral("Meine Leiste")));
        dialog->NewBar();
    }
    ASSERT_EQ(manager->Bars()->Count(), 4);
    TuxBar *added = manager->Bars()->GetItem(3);
    EXPECT_EQ(added->Caption(), QStringLiteral("Meine Leiste"));
    EXPECT_TRUE(added->Visible());
    EXPECT_EQ(added->DockingStyle(), dsNone);
    {
        DialogAnswerer dialogs({int(QDialog::Rejected)});
        dialog->NewBar();
        EXPECT_EQ(manager->Bars()->Count(), 4);
    }
    dialog->BarList()->setCurrentRow(0);
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(typeName(QStringLiteral("Haupt")));
        dialog->RenameBar();
    }
    EXPECT_EQ(a->Caption(), QStringLiteral("Haupt"));
    // An empty name cannot be taken.
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(typeName(QString()));
        dialog->RenameBar();
    }
    EXPECT_EQ(a->Caption(), QStringLiteral("Haupt"));
    dialog->BarList()->setCurrentRow(2);
    {
        DialogAnswerer dialogs({mrOk});
        dialog->DeleteBar();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Sind Sie sicher, daß Sie die Symbolleiste 'Meine Leiste' löschen möchten?")});
    }
    EXPECT_EQ(manager->Bars()->Count(), 3);
    // Deleting the last entry selects the new last one.
    EXPECT_EQ(dialog->BarList()->currentRow(), 1);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Haupt+"), QStringLiteral("Format+")}));
}

TEST_F(CustomizingFormTest, ACommandDraggedFromTheListLandsOnTheBar)
{
    ASSERT_GT(dialog->Commands()->count(), 0);
    TuxBarItem *first = dialog->CommandAt(0);
    QWidget *vp = dialog->Commands()->viewport();
    const QPoint start = dialog->Commands()->visualItemRect(dialog->Commands()->item(0)).center();
    auto send = [vp](QEvent::Type type, const QPoint &global) {
        const QPoint local = vp->mapFromGlobal(global);
        QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    TuxBarControl *c = b->Control();
    c->CalcLayout();
    const TRect r = b->ItemLinks()->GetItem(1)->ItemRect;
    const TPoint target = c->ClientToScreen(TPoint(r.right - 2, (r.top + r.bottom) / 2));
    send(QEvent::MouseButtonPress, vp->mapToGlobal(start));
    send(QEvent::MouseMove, vp->mapToGlobal(start) + QPoint(10, 0));
    EXPECT_TRUE(manager->DraggingCommand());
    send(QEvent::MouseMove, QPoint(target.x, target.y));
    send(QEvent::MouseButtonRelease, QPoint(target.x, target.y));
    EXPECT_FALSE(manager->DraggingCommand());
    ASSERT_EQ(b->ItemLinks()->Count(), 3);
    EXPECT_EQ(b->ItemLinks()->GetItem(2)->Item(), first);
}

TEST_F(CustomizingFormTest, ANewBarIsProposedAsNeueSymbolleisteAndFloatsBesideTheDialog)
{
    const QRect work = dialog->screen()->availableGeometry();
    // Room on the left of the dialog, or none and the dialog above the work area.
    for (const QPoint at : {work.topLeft() + QPoint(300, 100), work.topLeft() + QPoint(5, -20)}) {
        dialog->move(at);
        QString proposed;
        {
            DialogAnswerer dialogs;
            dialogs.answerWith([&](const DialogRequest &r) {
                proposed = r.dialog->findChild<QLineEdit *>(QStringLiteral("EName"))->text();
                return int(QDialog::Accepted);
            });
            dialog->NewBar();
        }
        EXPECT_EQ(proposed, QStringLiteral("Neue Symbolleiste"));
        TuxBar *added = manager->Bars()->GetItem(manager->Bars()->Count() - 1);
        EXPECT_EQ(added->Caption(), QStringLiteral("Neue Symbolleiste"));
        const QRect d = dialog->frameGeometry();
        EXPECT_EQ(added->FloatLeft(), d.left() - 50 < work.left() ? d.left() + d.width() + 10 : d.left() - 50);
        EXPECT_EQ(added->FloatTop(), d.top() < work.top() ? work.top() + 10 : d.top());
    }
    const TuxBar *last = manager->Bars()->GetItem(manager->Bars()->Count() - 1);
    EXPECT_GT(last->FloatLeft(), dialog->frameGeometry().left());   // the right-hand case ran
}

// Bars of the stored design against bars the user made, and bars that may not close.
class CustomizingDesignTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->setProperty("formClassName", QStringLiteral("TFormAnpassen"));
        form->show();
        menu = barOf(QStringLiteral("Menü"), 1, dsTop);
        menu->SetIsMainMenu(true);
        manager->SetMainMenuBar(menu);
        design = barOf(QStringLiteral("Standard"), 2, dsTop);
        design->SetAllowClose(false);
        RegisterFormDesign(QStringLiteral("TFormAnpassen"),
                           QStringLiteral("object FormMain: TFormAnpassen\n") + FormatFormText(WriteBarManagerForm(*manager)) +
                               QStringLiteral("\nend\n"));
        user = barOf(QStringLiteral("Eigene"), 1, dsTop);
        for (TuxBar *b : {menu, design, user})
            b->SetVisible(true);
        manager->SetCustomizingMode(true);
        dialog = manager->CustomizingForm();
    }
    void TearDown() override
    {
        manager->SetCustomizingMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisterFormDesign(QStringLiteral("TFormAnpassen"), QString());
        BarTest::TearDown();
    }
    bool enabled(const char *name) { return dialog->findChild<QPushButton *>(QLatin1String(name))->isEnabled(); }
    TuxBar *menu = nullptr, *design = nullptr, *user = nullptr;
    TuxBarCustomizingForm *dialog = nullptr;
};

TEST_F(CustomizingDesignTest, OnlyTheUsersBarsAreRenamedOrDeletedAndOnlyTheDesignsAreReset)
{
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->BarList()->count(), 3);
    const struct
    {
        int row;
        bool fromDesign, rename, remove, reset;
    } rows[] = {
        {0, true, false, false, true},    // the main menu
        {1, true, false, false, true},    // a design bar that may not close
        {2, false, true, true, false},    // the user's bar
    };
    for (const auto &r : rows) {
        dialog->BarList()->setCurrentRow(r.row);
        SCOPED_TRACE(r.row);
        EXPECT_EQ(dialog->FromDesign(manager->Bars()->GetItem(r.row)), r.fromDesign);
        EXPECT_EQ(enabled("BBarRename"), r.rename);
        EXPECT_EQ(enabled("BBarDelete"), r.remove);
        EXPECT_EQ(enabled("BBarReset"), r.reset);
    }
    // A design bar stays whatever is asked.
    dialog->BarList()->setCurrentRow(1);
    {
        DialogAnswerer dialogs({mrOk});
        dialog->DeleteBar();
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
    EXPECT_EQ(manager->Bars()->Count(), 3);
    // Cancelling the question keeps the user's bar.
    dialog->BarList()->setCurrentRow(2);
    {
        DialogAnswerer dialogs({mrCancel});
        dialog->DeleteBar();
    }
    EXPECT_EQ(manager->Bars()->Count(), 3);
}

TEST_F(CustomizingDesignTest, BarsThatMayNotCloseKeepTheirCheckAndBeep)
{
    DialogAnswerer dialogs;
    for (int row : {0, 1}) {
        dialog->BarList()->item(row)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(dialog->BarList()->item(row)->checkState(), Qt::Checked) << row;
        EXPECT_TRUE(manager->Bars()->GetItem(row)->Visible()) << row;
    }
    EXPECT_EQ(dialogs.beeps(), 2);
    dialog->BarList()->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(user->Visible());
    EXPECT_EQ(dialogs.beeps(), 2);
}
TEST_F(CustomizingDesignTest, OptionsFollowTheirSwitchesAndWriteAtOnce)
{
    auto check = [this](const char *name) { return dialog->findChild<QCheckBox *>(QLatin1String(name)); };
    QCheckBox *recent = check("CBMenusShowRecentItemsFirst"), *delay = check("CBShowFullMenusAfterDelay");
    QCheckBox *hint = check("CBHint1Ex"), *shortcut = check("CBHint2Ex");
    ASSERT_TRUE(recent && delay && hint && shortcut);
    EXPECT_EQ(check("CBHint1"), nullptr);   // the standard panel is not there
    const struct
    {
        QCheckBox *box;
        bool on;
        std::function<bool()> property;
        QCheckBox *follower;
    } steps[] = {
        {recent, false, [this] { return manager->MenusShowRecentItemsFirst(); }, delay},
        {recent, true, [this] { return manager->MenusShowRecentItemsFirst(); }, delay},
        {hint, false, [this] { return manager->ShowHint(); }, shortcut},
        {hint, true, [this] { return manager->ShowHint(); }, shortcut},
    };
    for (const auto &st : steps) {
        st.box->setChecked(st.on);
        EXPECT_EQ(st.property(), st.on) << st.box->objectName().toStdString();
        EXPECT_EQ(st.follower->isEnabled(), st.on) << st.follower->objectName().toStdString();
    }
}

// The bar list toggles bars itself: a press in the check square (a double-click
// there is a second press), a double-click on the caption, or Space; a press on
// the caption only selects. Bars that may not close beep and keep their check.
TEST_F(CustomizingDesignTest, TheBarListTogglesByItsOwnGestures)
{
    DialogAnswerer dialogs;
    QListWidget *list = dialog->BarList();
    QWidget *vp = list->viewport();
    auto send = [vp](QEvent::Type type, const QPoint &p) {
        QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    auto square = [list](int row) { return list->visualItemRect(list->item(row)).topLeft() + QPoint(4, 4); };
    auto caption = [list](int row) { return list->visualItemRect(list->item(row)).center() + QPoint(20, 0); };
    auto space = [list] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(list, &e);
    };
    const struct
    {
        const char *what;
        int row;
        std::function<void(int)> gesture;
        bool visibleAfter;
        int beeps;
    } steps[] = {
        {"press in the square", 2, [&](int r) { send(QEvent::MouseButtonPress, square(r)); }, false, 0},
        {"press on the caption", 2, [&](int r) { send(QEvent::MouseButtonPress, caption(r)); }, false, 0},
        {"double-click on the caption", 2, [&](int r) { send(QEvent::MouseButtonDblClick, caption(r)); }, true, 0},
        {"double-click in the square: two presses",
         2,
         [&](int r) {
             send(QEvent::MouseButtonPress, square(r));
             send(QEvent::MouseButtonRelease, square(r));
             send(QEvent::MouseButtonDblClick, square(r));
         },
         true,
         0},
        {"Space", 2, [&](int r) { list->setCurrentRow(r); space(); }, false, 0},
        {"the main menu's square", 0, [&](int r) { send(QEvent::MouseButtonPress, square(r)); }, true, 1},
        {"Space on a bar that may not close", 1, [&](int r) { list->setCurrentRow(r); space(); }, true, 2},
    };
    for (const auto &st : steps) {
        SCOPED_TRACE(st.what);
        st.gesture(st.row);
        TuxBar *bar = manager->Bars()->GetItem(st.row);
        EXPECT_EQ(bar->Visible(), st.visibleAfter);
        EXPECT_EQ(list->item(st.row)->checkState() == Qt::Checked, st.visibleAfter);
        EXPECT_EQ(dialogs.beeps(), st.beeps);
    }
}

// The check squares of bars that may not close are drawn inactive; the
// commands are drawn as samples of buttons, edits, combos and sub-menus.
TEST_F(CustomizingDesignTest, TheListsDrawInactiveChecksAndCommandSamples)
{
    namedItem<TuxBarEdit>(QStringLiteral("edSuche"), QStringLiteral("&Suche"));
    button(QStringLiteral("btnDrucken"), true, QStringLiteral("&Drucken"))->SetButtonStyle(bsDropDown);
    namedItem<TuxBarSubItem>(QStringLiteral("mnuExport"), QStringLiteral("&Export"));
    namedItem<TuxBarListItem>(QStringLiteral("lstZuletzt"), QStringLiteral("Zuletzt"));
    dialog->RefreshCommands();
    dialog->resize(366, 310);
    dialog->PageControl()->setCurrentIndex(0);
    dialog->BarList()->setCurrentRow(2);
    QImage bars(dialog->BarList()->viewport()->size(), QImage::Format_RGB32);
    dialog->BarList()->viewport()->render(&bars);
    compareWithReference(bars, QStringLiteral("customizing_barlist"));
    dialog->PageControl()->setCurrentIndex(1);
    QListWidget *commands = dialog->Commands();
    ASSERT_GE(commands->count(), 5);
    commands->setCurrentRow(commands->count() - 3);
    commands->resize(200, commands->count() * TuxBarCommandsDelegate::kEntryHeight + 8);
    QImage img(commands->viewport()->size(), QImage::Format_RGB32);
    commands->viewport()->render(&img);
    compareWithReference(img, QStringLiteral("customizing_commands"));
    EXPECT_EQ(commands->visualItemRect(commands->item(0)).height(), TuxBarCommandsDelegate::kEntryHeight);
}

// The options follow the manager's properties however they change; the help
// button shows when asked, fires its event and opens the manager's topic.
TEST_F(CustomizingDesignTest, OptionsAndTheHelpButtonFollowTheManager)
{
    auto check = [this](const char *name) { return dialog->findChild<QCheckBox *>(QLatin1String(name)); };
    manager->SetLargeIcons(true);
    manager->SetShowHint(false);
    manager->SetMenuAnimations(maSlide);
    EXPECT_TRUE(check("CBLargeIconsEx")->isChecked());
    EXPECT_FALSE(check("CBHint1Ex")->isChecked());
    EXPECT_FALSE(check("CBHint2Ex")->isEnabled());
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("ComboBoxMenuAnimationsEx"))->currentIndex(), int(maSlide));
    QPushButton *help = dialog->findChild<QPushButton *>(QStringLiteral("BHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isVisibleTo(dialog));
    manager->SetShowHelpButton(true);
    manager->SetHelpButtonGlyph(testGlyph());
    EXPECT_TRUE(help->isVisibleTo(dialog));
    EXPECT_FALSE(help->icon().isNull());
    int fired = 0;
    manager->OnHelpButtonClick = [&](TObject *) { ++fired; };
    DialogAnswerer dialogs;
    help->click();
    manager->HelpContext = 4711;
    help->click();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(dialogs.helpTopics(), QList<int>{4711});
}

// A command renamed while the dialog is open shows its new caption in the
// same row; choosing a command clears the selection on the bars.
TEST_F(CustomizingFormTest, ARenamedCommandKeepsItsRowAndChoosingOneClearsTheBarSelection)
{
    QListWidget *commands = dialog->Commands();
    ASSERT_GE(commands->count(), 2);
    commands->setCurrentRow(1);
    TuxBarItem *item = dialog->CommandAt(1);
    item->SetCaption(QStringLiteral("Umbenannt"));
    EXPECT_EQ(commands->currentRow(), 1);
    EXPECT_EQ(commands->item(1)->text(), QStringLiteral("Umbenannt"));
    a->Control()->CalcLayout();
    manager->SetSelectedItem(a->ItemLinks()->GetItem(0)->Control());
    ASSERT_NE(manager->SelectedItem(), nullptr);
    commands->setCurrentRow(0);
    EXPECT_EQ(manager->SelectedItem(), nullptr);
}
