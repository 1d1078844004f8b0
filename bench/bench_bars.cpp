// Benchmark: 40 bars of 50 buttons (glyphs, captions, every third with a
// shortcut) on one form. Our side builds them from a form text and a stored
// ini layout (named in the form text, so that the manager loads it in its
// after-loading step as the program's forms do), shows and paints the form, resizes it 200 times between 640 and
// 1,920 pixels (each re-laying out the dock rows and painting) and saves the
// layout. Qt's side does the same with a QMainWindow of 40 QToolBars of 50
// QActions, restoreState and saveState. Each side runs in a child process of
// its own (this program started again with --side), so that the peak memory
// of one does not hide the other's. Each figure is wall time with the CPU
// time of the thread beside it (the machine may be shared).
//
//   bench_bars
//   QV_BENCH_DIR=<folder> bench_bars --keep; bench_bars --side ours <folder>
#include "bars/barformtext.h"
#include "bars/barmanager.h"
#include "bars/barbutton.h"
#include "bench/benchtime.h"

#include <QApplication>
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
    BenchLap build, median, p95, save;
    long baseKb = 0, peakKb = 0;
};

void report(const char *side, const Result &r)
{
    std::printf("%s %.1f %.1f %.2f %.2f %.2f %.2f %.1f %.1f %ld %ld\n", side, r.build.wall, r.build.cpu, r.median.wall,
                r.median.cpu, r.p95.wall, r.p95.cpu, r.save.wall, r.save.cpu, r.baseKb, r.peakKb);
    std::fflush(stdout);
}

int widthAt(int i)
{
    // 640 .. 1,920 and back, in 200 steps.
    const int half = kResizes / 2;
    const int k = i < half ? i : kResizes - 1 - i;
    return 640 + (1920 - 640) * k / (half - 1);
}

// Median and 95th percentile, of the wall times and of the CPU times each.
void finishResizes(std::vector<BenchLap> &laps, Result &r)
{
    auto at = [&laps](double BenchLap::*field, std::size_t k) {
        std::vector<double> v;
        for (const BenchLap &l : laps)
            v.push_back(l.*field);
        std::sort(v.begin(), v.end());
        return v[k];
    };
    const std::size_t mid = laps.size() / 2, p95 = laps.size() * 95 / 100;
    r.median = {at(&BenchLap::wall, mid), at(&BenchLap::cpu, mid)};
    r.p95 = {at(&BenchLap::wall, p95), at(&BenchLap::cpu, p95)};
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

// Parses the design and reads it into the manager. The stored layout is named
// in the design and loaded by the manager's after-loading step, as the
// program's forms do; with QV_BENCH_EXPLICIT it is loaded afterwards by a call.
void readDesign(TuxBarManager &m, const QString &text, const QString &iniFile, BenchStopwatch &timer,
                BenchLap &parsed, BenchLap &read)
{
    TFormObject design = ParseFormText(text);
    parsed = timer.lap();
    const bool explicitLoad = qEnvironmentVariableIsSet("QV_BENCH_EXPLICIT");
    if (!explicitLoad) {
        design.Properties.emplace_back(QStringLiteral("IniFileName"), TFormValue::String(iniFile));
        design.Properties.emplace_back(QStringLiteral("StoreInIniFile"), TFormValue::Boolean(true));
    }
    ReadBarManagerForm(m, design);
    read = timer.lap();
    if (explicitLoad)
        m.LoadFromIniFile(iniFile);
}

QWidget *newForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("FormMain"));
    form->resize(1280, 800);
    return form;
}

// Builds the form from the design and the layout, shows and paints it once:
// for profiling that part alone (QV_BENCH_PROFILE_BUILD=<times>).
void buildOursOnly(const QString &text, const QString &iniFile)
{
    QWidget *form = newForm();
    auto *m = new TuxBarManager(form, QStringLiteral("uxBarManMain"));
    BenchStopwatch timer;
    BenchLap parsed, read;
    readDesign(*m, text, iniFile, timer, parsed, read);
    form->show();
    QImage canvas(1920, 800, QImage::Format_RGB32);
    form->render(&canvas);
    QCoreApplication::processEvents();
    delete m;
    delete form;
}

int runOurs(const QString &formFile, const QString &iniFile)
{
    if (const int times = qEnvironmentVariableIntValue("QV_BENCH_PROFILE_BUILD"); times > 0) {
        QFile f(formFile);
        f.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(f.readAll());
        for (int i = 0; i < times; ++i)
            buildOursOnly(text, iniFile);
        return 0;
    }
    Result r;
    r.baseKb = statusKb("VmRSS");
    QFile f(formFile);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    BenchStopwatch timer;
    QWidget *form = newForm();
    auto *m = new TuxBarManager(form, QStringLiteral("uxBarManMain"));
    BenchLap parsed, read;
    readDesign(*m, text, iniFile, timer, parsed, read);
    const BenchLap loaded = timer.lap();
    form->show();
    const BenchLap shown = timer.lap();
    QImage canvas(1920, 800, QImage::Format_RGB32);
    form->render(&canvas);
    QCoreApplication::processEvents();
    r.build = timer.lap();
    if (qEnvironmentVariableIsSet("QV_BENCH_STEPS"))
        std::fprintf(stderr,
                     "CPU: parse %.1f, design (with the layout unless explicit) %.1f, explicit layout %.1f, "
                     "show %.1f, paint %.1f ms\n",
                     parsed.cpu, read.cpu - parsed.cpu, loaded.cpu - read.cpu, shown.cpu - loaded.cpu,
                     r.build.cpu - shown.cpu);
    std::vector<BenchLap> laps;
    for (int i = 0; i < kResizes; ++i) {
        timer.restart();
        form->resize(widthAt(i), 800);
        form->render(&canvas);
        laps.push_back(timer.lap());
    }
    finishResizes(laps, r);
    timer.restart();
    m->SaveToIniFile(iniFile + QStringLiteral(".out"));
    r.save = timer.lap();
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
    BenchStopwatch timer;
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
    r.build = timer.lap();
    std::vector<BenchLap> laps;
    for (int i = 0; i < kResizes; ++i) {
        timer.restart();
        w->resize(widthAt(i), 800);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w->render(&canvas);
        laps.push_back(timer.lap());
    }
    finishResizes(laps, r);
    timer.restart();
    const QByteArray saved = w->saveState();
    r.save = timer.lap();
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
    // --keep: the inputs stay in the folder named in QV_BENCH_DIR, so that one
    // side can be run (and profiled) alone with --side <ours|qt> <folder>.
    if (args.contains(QStringLiteral("--keep"))) {
        const QString keep = qEnvironmentVariable("QV_BENCH_DIR");
        for (const char *f : {"form.txt", "layout.ini", "qt.state"})
            QFile::copy(dir.filePath(QLatin1String(f)), keep + QLatin1Char('/') + QLatin1String(f));
        return 0;
    }
    std::printf("%d bars of %d buttons, %d resizes between 640 and 1920 pixels\n", kBars, kButtons, kResizes);
    std::printf("wall / CPU ms   %-20s %-16s %-16s %-14s %s\n", "build+paint", "resize med", "resize p95", "save", "peak-base");
    for (const char *s : {"ours", "qt"}) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), QString::fromLatin1(s), dir.path()});
        p.waitForFinished(-1);
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (qEnvironmentVariableIsSet("QV_BENCH_STEPS"))
            std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        if (f.size() < 11) {
            std::printf("%s failed: %s\n", s, p.readAllStandardError().constData());
            continue;
        }
        QByteArray pairs[4];
        for (int i = 0; i < 4; ++i)
            pairs[i] = f[1 + 2 * i] + " / " + f[2 + 2 * i];
        std::printf("%-14s %-20s %-16s %-16s %-14s %ld KB\n", s, pairs[0].constData(), pairs[1].constData(),
                    pairs[2].constData(), pairs[3].constData(), f[10].toLong() - f[9].toLong());
    }
    return 0;
}
