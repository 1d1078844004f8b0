// Moving the grid cursor over 100 documents (PDF files, pictures, web pages,
// text files) with the preview docked beside the grid: each step, the key
// press until the window has painted it, must stay under 16 ms, because the
// preview loads only 700 ms after the last move. Beside it the same steps in
// a QTableView over a QStandardItemModel with a QLabel beside it that shows
// the current row's picture as a Qt program with the same delay does: a
// single-shot timer of 700 ms, started again by every move, decodes it.
//
//   bench_previewgrid            the 100 steps down, then back up; figures
//   bench_previewgrid --runs N   N passes
#include "bench/benchtime.h"
#include "documents/dialogs/views/preview.h"
#include "mainwindow/window/formmain.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

QString benchHome() { return QDir::tempPath() + QStringLiteral("/quarvo_bench_previewgrid/"); }
QString fileFolder() { return benchHome() + QStringLiteral("files/"); }

void useBenchHome()
{
    const QString home = benchHome();
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("cache")));
}

// The files of the 100 documents: every fourth a PDF, a picture, a web page, a text.
QStringList makeFiles()
{
    QDir().mkpath(fileFolder());
    QStringList files;
    for (int i = 0; i < 100; ++i) {
        QString file;
        switch (i % 4) {
        case 0: {
            file = fileFolder() + QStringLiteral("bericht%1.pdf").arg(i);
            QPdfWriter writer(file);
            writer.setResolution(72);
            QPainter p(&writer);
            p.drawText(60, 80, QStringLiteral("Bericht %1").arg(i));
            p.fillRect(QRect(60, 120, 300, 40), QColor(40, 90, 160));
            break;
        }
        case 1: {
            file = fileFolder() + QStringLiteral("foto%1.jpg").arg(i);
            QImage image(1600, 1200, QImage::Format_RGB32);
            QPainter p(&image);
            for (int y = 0; y < 1200; y += 40)
                p.fillRect(0, y, 1600, 40, QColor((i * 7 + y) % 255, (y / 4) % 255, 120));
            p.end();
            image.save(file, "JPG", 85);
            break;
        }
        case 2: {
            file = fileFolder() + QStringLiteral("seite%1.htm").arg(i);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            QByteArray html = "<html><body><h1>Seite " + QByteArray::number(i) + "</h1>";
            for (int k = 0; k < 40; ++k)
                html += "<p>Absatz " + QByteArray::number(k) + " mit <b>fettem</b> Text und einem <a href='x'>Verweis</a>.</p>";
            f.write(html + "</body></html>");
            break;
        }
        default: {
            file = fileFolder() + QStringLiteral("notiz%1.txt").arg(i);
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            for (int k = 0; k < 200; ++k)
                f.write("Notiz " + QByteArray::number(i) + ", Zeile " + QByteArray::number(k) + "\n");
            break;
        }
        }
        files << file;
    }
    return files;
}

struct Steps
{
    QList<double> wall, cpu;   // cpu: of the main thread
    void add(const BenchLap &lap)
    {
        wall << lap.wall;
        cpu << lap.cpu;
    }
    static double median(QList<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v[v.size() / 2];
    }
    static double max(const QList<double> &v) { return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end()); }
    static int over(const QList<double> &v, double ms)
    {
        return int(std::count_if(v.begin(), v.end(), [ms](double w) { return w >= ms; }));
    }
};

// One step: the key to the grid, then every event it caused, painting included.
BenchLap step(QWidget *target, QWidget *window, int key)
{
    BenchStopwatch t;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
    window->repaint();
    return t.lap();
}

void report(const char *who, const Steps &s)
{
    std::printf("  %-40s %lld steps: wall median %6.2f ms, slowest %6.2f ms, %d at 16 ms or more\n", who, qlonglong(s.wall.size()),
                Steps::median(s.wall), Steps::max(s.wall), Steps::over(s.wall, 16.0));
    std::printf("  %-40s %lld steps: CPU  median %6.2f ms, slowest %6.2f ms, %d at 16 ms or more\n", "", qlonglong(s.cpu.size()),
                Steps::median(s.cpu), Steps::max(s.cpu), Steps::over(s.cpu, 16.0));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
#ifdef QV_PDF_PLUGIN
    if (qEnvironmentVariableIsEmpty("QUARVO_PDF_PLUGIN"))
        qputenv("QUARVO_PDF_PLUGIN", QV_PDF_PLUGIN);
#endif
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int passes = 2;
    if (const int i = int(args.indexOf(QStringLiteral("--runs"))); i > 0 && i + 1 < args.size())
        passes = qMax(1, args.at(i + 1).toInt());
    QDir(benchHome()).removeRecursively();
    useBenchHome();
    const QStringList files = makeFiles();
    SetDialogHandler([](const DialogRequest &r) { return r.defaultResult; });

    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    Steps ours, qt;
    int loadsAfterMoves = -1;
    int qtLoads = 0, qtLoadsAfterMoves = -1;
    {
        TFormMain window(dm);
        window.resize(1200, 700);
        window.show();
        window.FormShow();
        dm.DatabaseAppl.execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, EXECUTEMODE, DOCPREVIEW) VALUES "
                                               "('Foto', 'D', 'OsDefault', 'G'), ('Textdatei', 'D', 'OsDefault', 'H')"));
        dm.ApplTable.Refresh();
        dm.DatabaseDoc.execute(QStringLiteral("DELETE FROM DOCUMENT"));   // the first start's samples
        const char *types[] = {"PDF-Dokument", "Foto", "Internetseite", "Textdatei"};
        for (int i = 0; i < files.size(); ++i)
            dm.DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, DOCTYPE) "
                                                  "VALUES (:I, :N, :A, :F, 'D')"),
                                   {{QStringLiteral("I"), 1000 + i},
                                    {QStringLiteral("N"), QStringLiteral("Dokument %1").arg(i, 3, 10, QLatin1Char('0'))},
                                    {QStringLiteral("A"), QString::fromLatin1(types[i % 4])},
                                    {QStringLiteral("F"), files[i]}});
        window.ExecuteAction(QStringLiteral("ActSearchAll"));
        while (window.Status().DocumentCountPending())
            QApplication::processEvents();
        dm.DokSQL.First();
        window.Documents().ActDocPreviewExecute();
        TFormPreview *preview = window.PreviewWindow();
        if (!preview)
            qFatal("no preview window");
        preview->Dock();
        if (auto *splitter = window.findChild<QSplitter *>(QStringLiteral("SplitterDockingAtGrid")))
            splitter->setSizes({1200 - 400, 400});
        // Every kind shown once, so the first step pays no first-use cost.
        for (int i = 0; i < 4; ++i) {
            dm.DokSQL.MoveBy(1);
            preview->DoPreview();
        }
        dm.DokSQL.First();
        preview->DoPreview();
        QApplication::processEvents();
        window.repaint();
        QWidget *grid = window.DokDBGrid();
        grid->setFocus();
        const int loadsBefore = preview->LoadCount();
        const int count = window.Status().DocumentCount;
        for (int pass = 0; pass < passes; ++pass)
            for (int s = 0; s < count - 1; ++s)
                ours.add(step(grid, &window, pass % 2 ? Qt::Key_Up : Qt::Key_Down));
        // After the pause the preview shows the document the cursor stopped on.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 1200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        loadsAfterMoves = preview->LoadCount() - loadsBefore;
        std::printf("%d documents, preview docked %s, %s shown after the pause\n", count, preview->Docked() ? "yes" : "NO",
                    qPrintable(QFileInfo(preview->ShownFile()).fileName()));
    }
    dm.DataModuleDestroy();
    DModul = nullptr;

    {
        // Qt: a table and a label that shows the current row's picture 700 ms
        // after the last move.
        QWidget window;
        window.resize(1200, 700);
        QSplitter splitter(&window);
        splitter.resize(1200, 700);
        QStandardItemModel model(int(files.size()), 3);
        for (int i = 0; i < files.size(); ++i) {
            model.setItem(i, 0, new QStandardItem(QString::number(1000 + i)));
            model.setItem(i, 1, new QStandardItem(QStringLiteral("Dokument %1").arg(i)));
            model.setItem(i, 2, new QStandardItem(files[i]));
        }
        auto *table = new QTableView;
        table->setModel(&model);
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        splitter.addWidget(table);
        splitter.addWidget(label);
        splitter.setSizes({800, 400});
        QTimer delay;
        delay.setSingleShot(true);
        delay.setInterval(700);
        QObject::connect(&delay, &QTimer::timeout, label, [&] {
            const QString file = files.value(table->currentIndex().row());
            const QImage image(file);
            label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image.scaled(400, 600, Qt::KeepAspectRatio)));
            label->setText(image.isNull() ? QFileInfo(file).fileName() : QString());
            ++qtLoads;
        });
        QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, &delay,
                         [&delay] { delay.start(); });
        window.show();
        table->setFocus();
        table->setCurrentIndex(model.index(0, 0));
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        const int loadsBefore = qtLoads;
        for (int pass = 0; pass < passes; ++pass)
            for (int s = 0; s < files.size() - 1; ++s)
                qt.add(step(table, &window, pass % 2 ? Qt::Key_Up : Qt::Key_Down));
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 1200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        qtLoadsAfterMoves = qtLoads - loadsBefore;
    }
    std::printf("each step, key press to painted window (wall, and CPU of the main thread):\n");
    report("ours: grid with the preview docked", ours);
    report("Qt: table, picture 700 ms after a move", qt);
    std::printf("  every step under 16 ms: wall %s, CPU %s; loaded once after the last move: %s (%d)\n",
                Steps::over(ours.wall, 16.0) == 0 ? "yes" : "NO", Steps::over(ours.cpu, 16.0) == 0 ? "yes" : "NO",
                loadsAfterMoves == 1 ? "yes" : "NO", loadsAfterMoves);
    std::printf("  Qt's side loaded %d times after the last move\n", qtLoadsAfterMoves);
    return 0;
}
