// Keys and clicks through the bar hooks: shortcuts on the form, Alt and F10,
// accelerators, keys for open menus, clicks outside the menus, popup menus
// opened by right click, the context-menu key and Shift+F10.
#include "menutestutil.h"
#include "bars/barhooks.h"
#include "bars/popupmenu.h"
#include "platform/widgets/action.h"
#include "platform/dialogs/dialogtesting.h"
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A control of the form that records what reaches it.
class Recorder : public QWidget
{
public:
    explicit Recorder(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QStringList got;

protected:
    // Modifier keys alone are passed on to the form; they are not recorded.
    static bool modifier(int key) { return key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Control; }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!modifier(e->key()))
            got << QStringLiteral("key %1").arg(e->key());
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (!e->isAutoRepeat() && !modifier(e->key()))
            got << QStringLiteral("up %1").arg(e->key());
    }
    void mousePressEvent(QMouseEvent *) override { got << QStringLiteral("press"); }
    void mouseReleaseEvent(QMouseEvent *) override { got << QStringLiteral("release"); }
    void contextMenuEvent(QContextMenuEvent *) override { got << QStringLiteral("context"); }
};

} // namespace

class KeyboardTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        recorder = new Recorder(form.get());
        recorder->setGeometry(50, 100, 200, 100);
        recorder->show();
        recorder->setFocus();
    }
    void send(QWidget *to, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString &text = QString())
    {
        QKeyEvent e(type, key, mods, text);
        QApplication::sendEvent(to, &e);
    }
    // Press and release of a key on the recorder.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        send(recorder, QEvent::KeyPress, key, mods, text);
        send(recorder, QEvent::KeyRelease, key, mods, text);
    }
    void altPlus(int key, const QString &text)
    {
        send(recorder, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        press(key, Qt::AltModifier, text);
        send(recorder, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    }
    Recorder *recorder = nullptr;
};

TEST_F(KeyboardTest, TheHooksComeWithTheFirstManagerAndGoWithTheLast)
{
    EXPECT_TRUE(BarHooksInstalled());
    QWidget other;
    other.setObjectName(QStringLiteral("FormZwei"));
    auto second = std::make_unique<TuxBarManager>(&other);
    manager.reset();
    EXPECT_TRUE(BarHooksInstalled());
    second.reset();
    EXPECT_FALSE(BarHooksInstalled());
}

TEST_F(KeyboardTest, AltAloneAndF10PutTheMenuBarIntoMenuModeWithoutOpeningAMenu)
{
    struct Case { int key; Qt::KeyboardModifiers downMods; bool useF10; bool active; };
    const Case cases[] = {
        {Qt::Key_Alt, Qt::AltModifier, true, true},
        {Qt::Key_F10, Qt::NoModifier, true, true},
        {Qt::Key_F10, Qt::NoModifier, false, false},
    };
    for (const Case &c : cases) {
        manager->UseF10ForMenu = c.useF10;
        send(recorder, QEvent::KeyPress, c.key, c.downMods);
        send(recorder, QEvent::KeyRelease, c.key, Qt::NoModifier);
        EXPECT_EQ(barWindow()->Active(), c.active) << c.key;
        if (c.active) {
            EXPECT_EQ(selectedCaption(barWindow()), QStringLiteral("&Datei"));
            EXPECT_EQ(menuOf(datei), nullptr);
            // Down opens the selected menu; Alt leaves menu mode and its release does nothing.
            press(Qt::Key_Down);
            EXPECT_NE(menuOf(datei), nullptr);
            send(recorder, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
            send(recorder, QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
            EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
        }
    }
    // The presses of F10 pass (its release opens menu mode); the menu keys do not.
    EXPECT_EQ(recorder->got.filter(QStringLiteral("key")),
              (QStringList{QStringLiteral("key %1").arg(Qt::Key_F10), QStringLiteral("key %1").arg(Qt::Key_F10)}));
    EXPECT_EQ(recorder->got.filter(QStringLiteral("up")), QStringList{QStringLiteral("up %1").arg(Qt::Key_F10)});
}

TEST_F(KeyboardTest, AltAndASharedLetterSelectsTheFirstAndTheLetterAgainTheNext)
{
    altPlus(Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(barWindow()->Active());
    EXPECT_EQ(selectedCaption(barWindow()), QStringLiteral("&Ansicht"));
    EXPECT_EQ(menuOf(ansicht), nullptr);
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(selectedCaption(barWindow()), QStringLiteral("&Ablage"));
    EXPECT_EQ(menuOf(ablage), nullptr);
    press(Qt::Key_Escape);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    EXPECT_TRUE(recorder->got.filter(QStringLiteral("key %1").arg(Qt::Key_A)).isEmpty());
}

TEST_F(KeyboardTest, AltAndAUniqueLetterOpensThatMenuAndKeysWorkInIt)
{
    altPlus(Qt::Key_D, QStringLiteral("d"));
    TuxBarSubMenuControl *menu = menuOf(datei);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(selectedCaption(menu), QStringLiteral("&Öffnen"));
    press(Qt::Key_Down);
    EXPECT_EQ(selectedCaption(menu), QStringLiteral("&Speichern"));
    press(Qt::Key_Return);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnSpeichern")});
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    // Neither the keys nor the release of Enter reached the form.
    EXPECT_TRUE(recorder->got.isEmpty()) << recorder->got.join(QLatin1Char(',')).toStdString();
}

TEST_F(KeyboardTest, EscapeClosesOneLevelAtATimeThroughTheHooks)
{
    altPlus(Qt::Key_D, QStringLiteral("d"));
    press(Qt::Key_End);
    press(Qt::Key_Right);
    ASSERT_NE(menuOf(export_), nullptr);
    press(Qt::Key_Escape);
    EXPECT_EQ(menuOf(export_), nullptr);
    EXPECT_NE(menuOf(datei), nullptr);
    press(Qt::Key_Escape);
    EXPECT_EQ(menuOf(datei), nullptr);
    EXPECT_TRUE(barWindow()->Active());
    press(Qt::Key_Escape);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    EXPECT_TRUE(recorder->got.isEmpty());
    press(Qt::Key_Escape);
    EXPECT_EQ(recorder->got, (QStringList{QStringLiteral("key %1").arg(Qt::Key_Escape),
                                          QStringLiteral("up %1").arg(Qt::Key_Escape)}));
}

TEST_F(KeyboardTest, ShortcutsFireFromClosedSubMenusAndDisabledOnesReachTheForm)
{
    pdf->SetShortCut(16384 + 'P');
    press(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    press(Qt::Key_P, Qt::ControlModifier, QStringLiteral("\x10"));
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("btnSpeichern"), QStringLiteral("btnPdf")}));
    EXPECT_TRUE(recorder->got.filter(QStringLiteral("key")).isEmpty());
    speichern->SetEnabled(false);
    press(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    EXPECT_EQ(clicked.size(), 2);
    EXPECT_EQ(recorder->got.filter(QStringLiteral("key")), QStringList{QStringLiteral("key %1").arg(Qt::Key_S)});
    // A shortcut inside a disabled sub-menu is not reached either.
    export_->SetEnabled(false);
    press(Qt::Key_P, Qt::ControlModifier, QStringLiteral("\x10"));
    EXPECT_EQ(clicked.size(), 2);
}

TEST_F(KeyboardTest, ShortcutsFollowChangesOfItemsLinksAndActions)
{
    // A toolbar command shares Ctrl+Q with "Speichern" once that takes it:
    // the main menu comes first, then the bars in their order.
    TuxBar *tools = manager->Bars()->Add();
    tools->SetDockingStyle(dsTop);
    TuxBarButton *neu = command(QStringLiteral("btnNeu"), QStringLiteral("&Neu"));
    neu->SetShortCut(16384 + 'Q');
    tools->ItemLinks()->Add()->SetItem(neu);
    tools->SetVisible(true);
    TAction action;
    action.SetCaption(QStringLiteral("&Neu"));
    action.SetShortCut(16384 + 'Q');
    bool actionEnabled = true;
    action.OnUpdate = [&](TObject *) { action.SetEnabled(actionEnabled); };
    const struct
    {
        const char *step;
        std::function<void()> change;
        int key;
        const char *expected;   // the command that ran, "" for the form
    } steps[] = {
        {"start", [] {}, Qt::Key_Q, "btnNeu"},
        {"shortcut moved", [&] { speichern->SetShortCut(16384 + 'Q'); }, Qt::Key_Q, "btnSpeichern"},
        {"old shortcut free", [] {}, Qt::Key_S, ""},
        {"item hidden", [&] { speichern->SetVisible(ivNever); }, Qt::Key_Q, "btnNeu"},
        {"bar hidden", [&] { tools->SetVisible(false); }, Qt::Key_Q, ""},
        {"shown again", [&] { speichern->SetVisible(ivAlways); tools->SetVisible(true); }, Qt::Key_Q, "btnSpeichern"},
        {"link into the sub-menu", [&] { export_->ItemLinks()->Add()->SetItem(neu); speichern->SetShortCut(0); },
         Qt::Key_Q, "btnNeu"},
        {"sub-menu disabled", [&] { export_->SetEnabled(false); }, Qt::Key_Q, "btnNeu"},   // the toolbar's link
        {"toolbar link gone", [&] { tools->ItemLinks()->Delete(0); }, Qt::Key_Q, ""},
        {"sub-menu enabled", [&] { export_->SetEnabled(true); }, Qt::Key_Q, "btnNeu"},
        {"action disables it", [&] { neu->SetAction(&action); actionEnabled = false; },
         Qt::Key_Q, ""},
        {"action enables it", [&] { actionEnabled = true; }, Qt::Key_Q, "btnNeu"},
        {"item freed", [&] { delete neu; }, Qt::Key_Q, ""},
    };
    for (const auto &s : steps) {
        s.change();
        clicked.clear();
        recorder->got.clear();
        const QString text(QChar(s.key - Qt::Key_A + 1));
        press(s.key, Qt::ControlModifier, text);
        EXPECT_EQ(clicked.join(','), QString::fromLatin1(s.expected)) << s.step;
        EXPECT_EQ(recorder->got.filter(QStringLiteral("key")).size(), *s.expected ? 0 : 1) << s.step;
    }
}

TEST_F(KeyboardTest, ALeftClickOutsideClosesTheChainAndReachesItsTarget)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    ASSERT_NE(menuOf(datei), nullptr);
    mouse(recorder, QEvent::MouseButtonPress, QPoint(10, 10));
    mouse(recorder, QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(menuOf(datei), nullptr);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    EXPECT_EQ(recorder->got, (QStringList{QStringLiteral("press"), QStringLiteral("release")}));
}

TEST_F(KeyboardTest, ARightClickOutsideClosesTheChainAndIsSwallowed)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    hover(menuOf(datei), datei->ItemLinks()->GetItem(2));
    time.clock.Advance(400);
    ASSERT_NE(menuOf(export_), nullptr);
    mouse(recorder, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
    mouse(recorder, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton);
    QContextMenuEvent cm(QContextMenuEvent::Mouse, QPoint(10, 10), recorder->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(recorder, &cm);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    EXPECT_TRUE(recorder->got.isEmpty()) << recorder->got.join(QLatin1Char(',')).toStdString();
    // The next right click is the control's again.
    mouse(recorder, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(recorder->got, QStringList{QStringLiteral("press")});
}

TEST_F(KeyboardTest, AClickInsideTheChainKeepsIt)
{
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *menu = menuOf(datei);
    mouse(menu, QEvent::MouseButtonPress, QPoint(2, 2));
    mouse(menu, QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_EQ(menuOf(datei), menu);
}

// ---- popup menus ----------------------------------------------------------------------

class PopupTest : public KeyboardTest
{
protected:
    void SetUp() override
    {
        KeyboardTest::SetUp();
        popup = std::make_unique<TuxBarPopupMenu>(form.get());
        popup->ItemLinks()->Add()->SetItem(oeffnen);
        popup->ItemLinks()->Add()->SetItem(speichern);
        memo = new QPlainTextEdit(form.get());
        memo->setGeometry(10, 10, 200, 80);
        memo->setPlainText(QStringLiteral("Zeile eins\nZeile zwei\nZeile drei"));
        memo->show();
        QTextCursor cur = memo->textCursor();
        cur.movePosition(QTextCursor::Down);
        cur.movePosition(QTextCursor::EndOfLine);
        memo->setTextCursor(cur);
        TuxBarPopupMenuLink *l = manager->PopupMenuLinks()->Add();
        l->SetControl(memo);
        l->SetPopupMenu(popup.get());
        TuxBarPopupMenuLink *r = manager->PopupMenuLinks()->Add();
        r->SetControl(recorder);
        r->SetPopupMenu(popup.get());
    }
    void TearDown() override
    {
        popup.reset();
        KeyboardTest::TearDown();
    }
    std::unique_ptr<TuxBarPopupMenu> popup;
    QPlainTextEdit *memo = nullptr;
};

TEST_F(PopupTest, ShiftF10OnAMemoOpensItsMenuAtTheCaret)
{
    send(memo, QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    send(memo, QEvent::KeyRelease, Qt::Key_F10, Qt::ShiftModifier);
    TuxBarSubMenuControl *m = popup->MenuWindow();
    ASSERT_NE(m, nullptr);
    const QRect caret = memo->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(m->pos(), memo->mapToGlobal(caret.topLeft()));
    EXPECT_GT(caret.top(), 5);
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), m);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnOeffnen")});
    EXPECT_EQ(popup->MenuWindow(), nullptr);
}

TEST_F(PopupTest, TheContextMenuKeyOnAControlWithoutCaretOpensAtItsCorner)
{
    send(recorder, QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    send(recorder, QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    ASSERT_NE(popup->MenuWindow(), nullptr);
    EXPECT_EQ(popup->MenuWindow()->pos(), recorder->mapToGlobal(QPoint(0, 0)));
}

TEST_F(PopupTest, ARightClickOpensTheLinkedMenuAtThePointOnceAndARefusingActionLetsItThrough)
{
    mouse(recorder, QEvent::MouseButtonPress, QPoint(30, 20), Qt::RightButton);
    mouse(recorder, QEvent::MouseButtonRelease, QPoint(30, 20), Qt::RightButton);
    QContextMenuEvent cm(QContextMenuEvent::Mouse, QPoint(30, 20), recorder->mapToGlobal(QPoint(30, 20)));
    QApplication::sendEvent(recorder, &cm);
    ASSERT_NE(popup->MenuWindow(), nullptr);
    EXPECT_EQ(popup->MenuWindow()->pos(), recorder->mapToGlobal(QPoint(30, 20)));
    EXPECT_EQ(recorder->got, QStringList{QStringLiteral("press")});
    TuxBarSubMenuControl *first = popup->MenuWindow();
    popup->Popup(5, 5);
    EXPECT_EQ(popup->MenuWindow(), first);
    EXPECT_EQ(TuxBarSubMenuControl::OpenMenus().size(), 1u);
    press(Qt::Key_Escape);
    EXPECT_EQ(popup->MenuWindow(), nullptr);
    flush();

    recorder->got.clear();
    manager->PopupMenuLinks()->GetItem(1)->OnAction = [](TuxBarPopupMenuLink *, int &, int &, bool byMouse,
                                                          bool &allow) { allow = !byMouse; };
    mouse(recorder, QEvent::MouseButtonPress, QPoint(30, 20), Qt::RightButton);
    mouse(recorder, QEvent::MouseButtonRelease, QPoint(30, 20), Qt::RightButton);
    QApplication::sendEvent(recorder, &cm);
    EXPECT_EQ(popup->MenuWindow(), nullptr);
    EXPECT_EQ(recorder->got, (QStringList{QStringLiteral("press"), QStringLiteral("release"), QStringLiteral("context")}));
}

TEST_F(PopupTest, ACommandOfAPopupMenuRunsAndAClickOutsideClosesIt)
{
    popup->NonModal = true;
    popup->Popup(100, 100);
    TuxBarSubMenuControl *m = popup->MenuWindow();
    ASSERT_NE(m, nullptr);
    click(m, popup->ItemLinks()->GetItem(1));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnSpeichern")});
    popup->Popup(100, 100);
    mouse(recorder, QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_EQ(popup->MenuWindow(), nullptr);
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(PopupTest, AModalPopupWaitsUntilItsMenuCloses)
{
    bool closedInside = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(popup->MenuWindow(), nullptr);
        Word esc = VK_ESCAPE;
        popup->MenuWindow()->SendKeyDown(esc, 0);
        closedInside = popup->MenuWindow() == nullptr;
    });
    popup->Popup(100, 100);
    EXPECT_TRUE(closedInside);
    EXPECT_FALSE(popup->IsOpen());
}

TEST(PopupMenuWithoutManager, RaisesTheNoManagerError)
{
    try {
        TuxBarPopupMenu menu(static_cast<QWidget *>(nullptr));
        ADD_FAILURE() << "no error";
    } catch (const EuxBarError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Es sind keine TuxBarManagers verfügbar"));
    }
}

// ---- the owner form ---------------------------------------------------------------------

TEST_F(KeyboardTest, ClosingTheFormStoresTheLayoutAndHidingItClosesMenusAndFloatingBars)
{
    QTemporaryDir dir;
    manager->StoreInIniFile = true;
    manager->IniFileName = dir.filePath(QStringLiteral("leisten.ini"));
    TuxBar *loose = barOf(QStringLiteral("Lose"), 2, dsNone);
    loose->SetVisible(true);
    ASSERT_TRUE(loose->Control()->isVisible());
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    ASSERT_NE(menuOf(datei), nullptr);
    form->hide();
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    EXPECT_FALSE(loose->Control()->isVisible());
    EXPECT_TRUE(loose->Visible());
    form->show();
    EXPECT_TRUE(loose->Control()->isVisible());
    form->close();
    EXPECT_TRUE(QFile::exists(manager->IniFileName));
}

TEST_F(KeyboardTest, AScreenChangeBringsFloatingBarsBackIntoTheWorkArea)
{
    const QRect work = form->screen()->availableGeometry();
    TuxBar *shown = barOf(QStringLiteral("Lose"), 2, dsNone);
    shown->SetVisible(true);
    ASSERT_NE(shown->Control(), nullptr);
    const QSize size = shown->Control()->frameGeometry().size();
    TuxBar *hidden = barOf(QStringLiteral("Versteckt"), 2, dsNone);
    hidden->SetFloatClientWidth(100);
    hidden->SetFloatClientHeight(30);
    const int w = 100 + manager->NonClientWidth(dsNone), h = 30 + manager->NonClientHeight(dsNone);
    const struct
    {
        QPoint at, shownAt, hiddenAt;
    } cases[] = {
        {work.topLeft() + QPoint(10, 20), work.topLeft() + QPoint(10, 20), work.topLeft() + QPoint(10, 20)},
        {work.bottomRight(), work.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height()),
         work.bottomRight() + QPoint(1 - w, 1 - h)},
        {work.topLeft() - QPoint(40, 30), work.topLeft(), work.topLeft()},
        {QPoint(work.left() - 5, work.bottom() - 3), QPoint(work.left(), work.bottom() + 1 - size.height()),
         QPoint(work.left(), work.bottom() + 1 - h)},
    };
    for (const auto &c : cases) {
        shown->Control()->move(c.at);
        hidden->SetFloatLeft(c.at.x());
        hidden->SetFloatTop(c.at.y());
        QEvent screenChange(QEvent::ScreenChangeInternal);
        QApplication::sendEvent(form.get(), &screenChange);
        EXPECT_EQ(shown->Control()->pos(), c.shownAt) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(QPoint(shown->FloatLeft(), shown->FloatTop()), c.shownAt);
        EXPECT_EQ(QPoint(hidden->FloatLeft(), hidden->FloatTop()), c.hiddenAt);
    }
    EXPECT_EQ(hidden->Control(), nullptr);
}

TEST_F(KeyboardTest, APaletteChangePaintsEveryBarAnew)
{
    TuxBar *loose = barOf(QStringLiteral("Lose"), 2, dsNone);
    loose->SetVisible(true);
    QCoreApplication::processEvents();
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } docked, floating;
    barWindow()->installEventFilter(&docked);
    loose->Control()->installEventFilter(&floating);
    QCoreApplication::processEvents();
    docked.paints = floating.paints = 0;
    QEvent change(QEvent::ApplicationPaletteChange);
    QApplication::sendEvent(form.get(), &change);
    QCoreApplication::processEvents();
    EXPECT_GE(docked.paints, 1);
    EXPECT_GE(floating.paints, 1);
}

TEST_F(KeyboardTest, AnEditItemInAMenuGetsTheKeysAndEnterStoresTheTextAndClosesTheMenus)
{
    auto *edit = new TuxBarEdit(manager.get());
    edit->SetName(QStringLiteral("edtSuche"));
    edit->SetCaption(QStringLiteral("&Suche"));
    datei->ItemLinks()->Add()->SetItem(edit);
    click(barWindow(), menuBar->ItemLinks()->GetItem(0));
    TuxBarSubMenuControl *menu = menuOf(datei);
    ASSERT_NE(menu, nullptr);
    TuxBarItemLink *l = datei->ItemLinks()->GetItem(3);
    click(menu, l);
    auto *c = dynamic_cast<TuxBarEditControl *>(l->Control());
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->Editing());
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    press(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(c->GetEditorText(), QStringLiteral("ab"));
    EXPECT_TRUE(recorder->got.isEmpty());
    press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
    flush();
    EXPECT_TRUE(recorder->got.isEmpty()) << recorder->got.join(QLatin1Char(',')).toStdString();
}

TEST_F(KeyboardTest, F1InAMenuShowsTheHelpOfTheSelectedItemOrOfTheEntryThatOpenedItsMenu)
{
    speichern->HelpContext = 4711;
    export_->HelpContext = 815;
    struct Case { int downs; bool intoExport; int topic; };
    for (const Case c : {Case{1, false, 4711}, Case{0, true, 815}}) {
        DialogAnswerer dialogs;
        altPlus(Qt::Key_D, QStringLiteral("d"));
        for (int i = 0; i < c.downs; ++i)
            press(Qt::Key_Down);
        if (c.intoExport) {
            press(Qt::Key_End);
            press(Qt::Key_Right);
            ASSERT_NE(menuOf(export_), nullptr);
        }
        press(Qt::Key_F1);
        EXPECT_EQ(dialogs.helpTopics(), QList<int>{c.topic});
        EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
        flush();
    }
    EXPECT_TRUE(recorder->got.isEmpty());
}

TEST_F(KeyboardTest, HelpForTheBarItemUnderThePoint)
{
    TuxBar *tools = barOf(QStringLiteral("Werkzeuge"), 2, dsTop);
    tools->SetVisible(true);
    manager->AlignDockSites();
    tools->ItemLinks()->GetItem(1)->Item()->HelpContext = 31;
    tools->Control()->CalcLayout();
    auto at = [&](int i) {
        const TRect r = tools->ItemLinks()->GetItem(i)->ItemRect;
        return tools->Control()->ClientToScreen(TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    DialogAnswerer dialogs;
    EXPECT_TRUE(manager->ShowHelpAt(at(1)));
    EXPECT_TRUE(manager->ShowHelpAt(at(0)));   // an item without help: nothing shown, the key is taken
    EXPECT_FALSE(manager->ShowHelpAt(TPoint::fromQPoint(recorder->mapToGlobal(QPoint(5, 5)))));
    EXPECT_EQ(dialogs.helpTopics(), QList<int>{31});
}

TEST_F(KeyboardTest, WhileCustomizingTheFormTakesNoInputButItsBarsDo)
{
    manager->SetCustomizingMode(true);
    mouse(recorder, QEvent::MouseButtonPress, QPoint(10, 10));
    mouse(recorder, QEvent::MouseButtonRelease, QPoint(10, 10));
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_TRUE(recorder->got.isEmpty());
    // A press on a bar still selects its link.
    barWindow()->CalcLayout();
    mouse(barWindow(), QEvent::MouseButtonPress, centre(barWindow(), menuBar->ItemLinks()->GetItem(1)));
    mouse(barWindow(), QEvent::MouseButtonRelease, centre(barWindow(), menuBar->ItemLinks()->GetItem(1)));
    ASSERT_NE(manager->SelectedItem(), nullptr);
    EXPECT_EQ(manager->SelectedItem()->Link(), menuBar->ItemLinks()->GetItem(1));
    manager->SetCustomizingMode(false);
    flush();
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(recorder->got.size(), 2);
}

TEST_F(KeyboardTest, AFormWithoutBarsUsesTheMainFormsShortcutsWhenAllowed)
{
    QWidget other;
    other.setObjectName(QStringLiteral("FormSuche"));
    auto *field = new Recorder(&other);
    other.show();
    auto ctrlS = [&] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
        QApplication::sendEvent(field, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
        QApplication::sendEvent(field, &up);
    };
    ctrlS();
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_EQ(field->got.size(), 2);
    manager->AllowCallFromAnotherForm = true;
    ctrlS();
    EXPECT_EQ(clicked, QStringList{QStringLiteral("btnSpeichern")});
    form->setEnabled(false);
    ctrlS();
    EXPECT_EQ(clicked.size(), 1);
    form->setEnabled(true);
}
