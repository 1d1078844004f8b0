// Benchmark of menus and keys: a personalized menu of 500 links opened,
// painted, expanded, painted and closed 200 times against a QMenu of 500
// QActions popped up, painted and hidden 200 times; and 10,000 key presses
// (half plain typing that matches nothing, half shortcuts) delivered as the
// window system delivers them, through the bar hooks to 2,000 items with
// shortcuts on 40 bars (216 different shortcuts; the first item of each
// runs), against 2,000 QActions of a QMainWindow's 40 QToolBars whose first
// 216 carry those shortcuts (Qt runs no action of a shared shortcut), through
// Qt's shortcut map, the sides taking turns over five rounds. Each figure is
// wall time with the thread's CPU time.
//
//   bench_bar_menus
#include "bars/barbutton.h"
#include "bars/barmanager.h"
#include "bars/submenu.h"
#include "bars/subitems.h"
#include "bench/benchtime.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLinks = 500, kOpenings = 200, kBars = 40, kButtons = 50, kPresses = 10000;
constexpr int kUniqueShortcuts = 36 * 6;

struct Key { int key; Qt::KeyboardModifiers mods; };

// The shortcut of item i: a key with one of six modifier sets.
Key shortcutKey(int i)
{
    static const Qt::KeyboardModifiers mods[] = {
        Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier,
        Qt::ControlModifier | Qt::AltModifier, Qt::ShiftModifier | Qt::AltModifier,
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier};
    const int k = i % 36;
    const int key = k < 26 ? Qt::Key_A + k : Qt::Key_0 + (k - 26);
    return Key{key, mods[(i / 36) % 6]};
}

TShortCut shortCutOf(const Key &k)
{
    TShortCut s = k.key >= Qt::Key_A && k.key <= Qt::Key_Z ? TShortCut('A' + (k.key - Qt::Key_A))
                                                          : TShortCut('0' + (k.key - Qt::Key_0));
    if (k.mods & Qt::ShiftModifier)
        s += 8192;
    if (k.mods & Qt::ControlModifier)
        s += 16384;
    if (k.mods & Qt::AltModifier)
        s += 32768;
    return s;
}

// The presses: plain letters and the shortcuts in turn.
std::vector<Key> presses()
{
    QRandomGenerator rnd(7);
    std::vector<Key> keys;
    for (int i = 0; i < kPresses; ++i)
        keys.push_back(i % 2 ? shortcutKey(rnd.bounded(kBars * kButtons))
                             : Key{Qt::Key_A + int(rnd.bounded(26)), Qt::NoModifier});
    return keys;
}

BenchLap menusOurs()
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormBench"));
    form.resize(800, 600);
    form.show();
    TuxBarManager m(&form, QStringLiteral("uxBarManBench"));
    auto *sub = new TuxBarSubItem(&m);
    for (int i = 0; i < kLinks; ++i) {
        auto *b = new TuxBarButton(&m);
        b->SetCaption(QStringLiteral("Befehl %1").arg(i));
        TuxBarItemLink *l = sub->ItemLinks()->Add();
        l->SetItem(b);
        l->SetBeginGroup(i % 25 == 0);
        l->SetUseCount(i % 10 == 0 ? 100 : 0);
        l->SetMostRecentlyUsed(i % 10 == 0);
    }
    QImage img(400, 1200, QImage::Format_RGB32);
    BenchStopwatch t;
    for (int n = 0; n < kOpenings; ++n) {
        auto *menu = new TuxBarSubMenuControl(&m, sub->ItemLinks());
        menu->SetRequestedPos(TPoint(20, 20));
        menu->Show();
        menu->render(&img);
        menu->Expand();
        menu->render(&img);
        menu->CloseMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return t.lap();
}

BenchLap menusQt()
{
    QMenu menu;
    for (int i = 0; i < kLinks; ++i) {
        if (i % 25 == 0 && i)
            menu.addSeparator();
        menu.addAction(QStringLiteral("Befehl %1").arg(i));
    }
    QImage img(400, 1200, QImage::Format_RGB32);
    BenchStopwatch t;
    for (int n = 0; n < kOpenings; ++n) {
        menu.popup(QPoint(20, 20));
        menu.render(&img);
        menu.hide();
        QCoreApplication::sendPostedEvents(nullptr, 0);
    }
    return t.lap();
}

BenchLap keysOurs(const std::vector<Key> &keys, int &fired)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormKeys"));
    form.resize(800, 600);
    QWidget *focus = new QWidget(&form);
    focus->setFocusPolicy(Qt::StrongFocus);
    TuxBarManager m(&form, QStringLiteral("uxBarManKeys"));
    fired = 0;
    for (int b = 0; b < kBars; ++b) {
        TuxBar *bar = m.Bars()->Add();
        bar->SetCaption(QStringLiteral("Leiste %1").arg(b));
        bar->SetDockingStyle(dsTop);
        for (int i = 0; i < kButtons; ++i) {
            auto *item = new TuxBarButton(&m);
            item->SetCaption(QStringLiteral("B%1").arg(i));
            item->SetShortCut(shortCutOf(shortcutKey(b * kButtons + i)));
            item->OnClick = [&fired](TObject *) { ++fired; };
            bar->ItemLinks()->Add()->SetItem(item);
        }
        bar->SetVisible(true);
    }
    form.show();
    QApplication::setActiveWindow(&form);
    focus->setFocus();
    BenchStopwatch t;
    for (const Key &k : keys)
        QTest::keyClick(focus, Qt::Key(k.key), k.mods);
    return t.lap();
}

BenchLap keysQt(const std::vector<Key> &keys, int &fired)
{
    QMainWindow w;
    w.resize(800, 600);
    QWidget *focus = new QWidget(&w);
    focus->setFocusPolicy(Qt::StrongFocus);
    w.setCentralWidget(focus);
    fired = 0;
    for (int b = 0; b < kBars; ++b) {
        QToolBar *bar = w.addToolBar(QStringLiteral("Leiste %1").arg(b));
        for (int i = 0; i < kButtons; ++i) {
            QAction *a = bar->addAction(QStringLiteral("B%1").arg(i));
            // Qt fires no action whose shortcut another one shares: only the
            // first action of each shortcut gets it.
            const int n = b * kButtons + i;
            const Key k = shortcutKey(n);
            if (n < kUniqueShortcuts)
                a->setShortcut(QKeySequence(QKeyCombination(k.mods, Qt::Key(k.key))));
            QObject::connect(a, &QAction::triggered, [&fired] { ++fired; });
        }
    }
    w.show();
    QApplication::setActiveWindow(&w);
    focus->setFocus();
    BenchStopwatch t;
    for (const Key &k : keys)
        QTest::keyClick(focus, Qt::Key(k.key), k.mods);
    return t.lap();
}

// The delivery alone: the same presses on a form without bars or actions.
BenchLap keysBare(const std::vector<Key> &keys)
{
    QWidget form;
    form.resize(800, 600);
    QWidget *focus = new QWidget(&form);
    focus->setFocusPolicy(Qt::StrongFocus);
    form.show();
    QApplication::setActiveWindow(&form);
    focus->setFocus();
    BenchStopwatch t;
    for (const Key &k : keys)
        QTest::keyClick(focus, Qt::Key(k.key), k.mods);
    return t.lap();
}

constexpr int kKeyRounds = 5;

// The round of the median wall time.
BenchLap medianLap(std::vector<BenchLap> laps)
{
    std::sort(laps.begin(), laps.end(), [](const BenchLap &a, const BenchLap &b) { return a.wall < b.wall; });
    return laps[laps.size() / 2];
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Duplicate shortcuts make Qt warn about every ambiguous press.
    qInstallMessageHandler(quiet);
    const bool keysOnly = qEnvironmentVariableIsSet("QV_BENCH_KEYS_ONLY");
    const BenchLap oursMenus = keysOnly ? BenchLap{} : menusOurs();
    const BenchLap qtMenus = keysOnly ? BenchLap{} : menusQt();
    const std::vector<Key> keys = presses();
    // The sides take turns over several rounds, so that neither pays alone for
    // the first delivery of key events; each figure is the median round.
    int oursFired = 0, qtFired = 0;
    std::vector<BenchLap> oursRounds, qtRounds, bareRounds;
    for (int round = 0; round < kKeyRounds; ++round) {
        oursRounds.push_back(keysOurs(keys, oursFired));
        qtRounds.push_back(keysQt(keys, qtFired));
        bareRounds.push_back(keysBare(keys));
    }
    const BenchLap oursKeys = medianLap(oursRounds);
    const BenchLap qtKeys = medianLap(qtRounds);
    const BenchLap bareKeys = medianLap(bareRounds);
    std::printf("%d openings of a menu of %d links (ours: open, paint, expand, paint, close), wall / CPU\n", kOpenings,
                kLinks);
    std::printf("  ours %8.1f / %8.1f ms   qt %8.1f / %8.1f ms\n", oursMenus.wall, oursMenus.cpu, qtMenus.wall,
                qtMenus.cpu);
    std::printf("%d key presses, %d items with shortcuts on %d bars, wall / CPU, median of %d rounds\n", kPresses,
                kBars * kButtons, kBars, kKeyRounds);
    std::printf("  ours %8.1f / %8.1f ms (%d commands ran)   qt %8.1f / %8.1f ms (%d actions ran)\n"
                "  delivery alone %8.1f / %8.1f ms\n",
                oursKeys.wall, oursKeys.cpu, oursFired, qtKeys.wall, qtKeys.cpu, qtFired, bareKeys.wall, bareKeys.cpu);
    return 0;
}
