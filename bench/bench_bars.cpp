// Benchmark: 40 bars of 50 buttons (glyphs, captions, every third with a
// shortcut) on one form. Our side builds them from a form text and a stored
// ini layout, shows and paints the form, resizes it 200 times between 640 and
// 1,920 pixels (each re-laying out the dock rows and painting) and saves the
// layout. Qt's side does the same with a QMainWindow of 40 QToolBars of 50
// QActions, restoreState and saveState. Each side runs in a child process of
// its own (this program started again with --side), so that the peak memory
// of one does not hide the other's.
//
//   bench_bars
#include "bars/barformtext.h"
#include "bars/barmanager.h"
#include "bars/barbutton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBars = 40, kButtons = 50, kResizes = 200;

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

QImage glyph(int i)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    QPainter p(&img);
    p.fillRect(2, 2, 12, 12, QColor::fromHsv((i * 37) % 360, 200, 180));
    return img;
}

struct Result
{
    double build = 0, median = 0, p95 = 0, save = 0;
    long baseKb = 0, peakKb = 0;
};

void report(const char *side, const Result &r)
{
    std::printf("%s %.1f %.2f %.2f %.1f %ld %ld\n", side, r.build, r.median, r.p95, r.save, r.baseKb, r.peakKb);
    std::fflush(stdout);
}

int widthAt(int i)
{
    // 640 .. 1,920 and back, in 200 steps.
    const int half = kResizes / 2;
    const int k = i < half ? i : kResizes - 1 - i;
    return 640 + (1920 - 640) * k / (half - 1);
}

void finishResizes(std::vector<double> &laps, Result &r)
{
    std::sort(laps.begin(), laps.end());
    r.median = laps[laps.size() / 2];
    r.p95 = laps[laps.size() * 95 / 100];
}

// The design and the layout our side starts from, made once by the parent.
void makeDesign(const QString &formFile, const QString &iniFile)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    form.resize(1280, 800);
    TuxBarManager m(&form, QStringLiteral("uxBarManMain"));
    m.BeginLoading();
    for (int b = 0; b < kBars; ++b) {
        TuxBar *bar = m.Bars()->Add();
        bar->SetCaption(QStringLiteral("Leiste%1").arg(b));
        bar->SetName(bar->Caption());
        bar->SetDockingStyle(b % 4 == 3 ? dsLeft : dsTop);
        bar->SetRow(b / 4);
        bar->SetVisible(true);
        for (int i = 0; i < kButtons; ++i) {
            auto *item = new TuxBarButton(&m);
            item->SetName(QStringLiteral("btn%1_%2").arg(b).arg(i));
            item->SetCaption(QStringLiteral("Befehl &%1").arg(i));
            item->SetCategory(0);
            item->SetGlyph(glyph(b * kButtons + i));
            if (i % 3 == 0)
                item->SetShortCut(TShortCut((0x70 + i % 12) | scCtrl));
            TuxBarItemLink *l = bar->ItemLinks()->Add();
            l->SetItem(item);
            l->SetBeginGroup(i % 10 == 0);
        }
    }
    m.Loaded();
    QFile f(formFile);
    f.open(QIODevice::WriteOnly);
    f.write(FormatFormText(WriteBarManagerForm(m)).toUtf8());
    f.close();
    form.show();
    m.SaveToIniFile(iniFile);
}

int runOurs(const QString &formFile, const QString &iniFile)
{
    Result r;
    r.baseKb = statusKb("VmRSS");
    QFile f(formFile);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    QElapsedTimer timer;
    timer.start();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("FormMain"));
    form->resize(1280, 800);
    auto *m = new TuxBarManager(form, QStringLiteral("uxBarManMain"));
    const TFormObject design = ParseFormText(text);
    const double parsed = double(timer.nsecsElapsed()) / 1e6;
    ReadBarManagerForm(*m, design);
    const double read = double(timer.nsecsElapsed()) / 1e6;
    m->LoadFromIniFile(iniFile);
    const double loaded = double(timer.nsecsElapsed()) / 1e6;
    form->show();
    QImage canvas(1920, 800, QImage::Format_RGB32);
    form->render(&canvas);
    QCoreApplication::processEvents();
    r.build = double(timer.nsecsElapsed()) / 1e6;
    if (qEnvironmentVariableIsSet("QV_BENCH_STEPS"))
        std::fprintf(stderr, "parse %.1f, design %.1f, layout %.1f, show and paint %.1f ms\n", parsed,
                     read - parsed, loaded - read, r.build - loaded);
    std::vector<double> laps;
    for (int i = 0; i < kResizes; ++i) {
        timer.restart();
        form->resize(widthAt(i), 800);
        form->render(&canvas);
        laps.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    finishResizes(laps, r);
    timer.restart();
    m->SaveToIniFile(iniFile + QStringLiteral(".out"));
    r.save = double(timer.nsecsElapsed()) / 1e6;
    r.peakKb = statusKb("VmHWM");
    report("ours", r);
    return 0;
}

QMainWindow *buildQt(std::vector<QIcon> &icons)
{
    auto *w = new QMainWindow;
    w->resize(1280, 800);
    w->setCentralWidget(new QWidget);
    for (int b = 0; b < kBars; ++b) {
        auto *tb = new QToolBar(QStringLiteral("Leiste%1").arg(b), w);
        tb->setObjectName(tb->windowTitle());
        for (int i = 0; i < kButtons; ++i) {
            auto *a = tb->addAction(icons[b * kButtons + i], QStringLiteral("Befehl &%1").arg(i));
            if (i % 3 == 0)
                a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_F1 + i % 12)));
            if (i % 10 == 0 && i > 0)
                tb->insertSeparator(a);
        }
        w->addToolBar(b % 4 == 3 ? Qt::LeftToolBarArea : Qt::TopToolBarArea, tb);
        if (b % 4 == 2)
            w->addToolBarBreak();
    }
    return w;
}

int runQt(const QString &stateFile)
{
    Result r;
    r.baseKb = statusKb("VmRSS");
    QFile f(stateFile);
    f.open(QIODevice::ReadOnly);
    const QByteArray state = f.readAll();
    QElapsedTimer timer;
    timer.start();
    // The icons are made inside the measured part, as our side decodes its
    // glyphs from the form text there.
    std::vector<QIcon> icons;
    for (int i = 0; i < kBars * kButtons; ++i)
        icons.emplace_back(QPixmap::fromImage(glyph(i)));
    QMainWindow *w = buildQt(icons);
    w->restoreState(state);
    w->show();
    QImage canvas(1920, 800, QImage::Format_RGB32);
    w->render(&canvas);
    QCoreApplication::processEvents();
    r.build = double(timer.nsecsElapsed()) / 1e6;
    std::vector<double> laps;
    for (int i = 0; i < kResizes; ++i) {
        timer.restart();
        w->resize(widthAt(i), 800);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w->render(&canvas);
        laps.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    finishResizes(laps, r);
    timer.restart();
    const QByteArray saved = w->saveState();
    r.save = double(timer.nsecsElapsed()) / 1e6;
    (void)saved;
    r.peakKb = statusKb("VmHWM");
    report("qt", r);
    return 0;
}

void makeQtState(const QString &stateFile)
{
    std::vector<QIcon> icons;
    for (int i = 0; i < kBars * kButtons; ++i)
        icons.emplace_back(QPixmap::fromImage(glyph(i)));
    QMainWindow *w = buildQt(icons);
    w->show();
    QCoreApplication::processEvents();
    QFile f(stateFile);
    f.open(QIODevice::WriteOnly);
    f.write(w->saveState());
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int side = args.indexOf(QStringLiteral("--side"));
    if (side >= 0) {
        const QString dir = args.value(side + 2);
        if (args.value(side + 1) == QLatin1String("ours"))
            return runOurs(dir + QStringLiteral("/form.txt"), dir + QStringLiteral("/layout.ini"));
        return runQt(dir + QStringLiteral("/qt.state"));
    }
    QTemporaryDir dir;
    makeDesign(dir.filePath(QStringLiteral("form.txt")), dir.filePath(QStringLiteral("layout.ini")));
    makeQtState(dir.filePath(QStringLiteral("qt.state")));
    std::printf("%d bars of %d buttons, %d resizes between 640 and 1920 pixels\n", kBars, kButtons, kResizes);
    std::printf("%-5s %12s %12s %12s %10s %10s\n", "side", "build+paint", "resize med", "resize p95", "save", "peak-base");
    for (const char *s : {"ours", "qt"}) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), QString::fromLatin1(s), dir.path()});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (qEnvironmentVariableIsSet("QV_BENCH_STEPS"))
            std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        if (f.size() < 7) {
            std::printf("%s failed: %s\n", s, p.readAllStandardError().constData());
            continue;
        }
        std::printf("%-5s %10s ms %10s ms %10s ms %7s ms %7ld KB\n", s, f[1].constData(), f[2].constData(),
                    f[3].constData(), f[4].constData(), f[6].toLong() - f[5].toLong());
    }
    return 0;
}
