// The take-over of existing route-information files with "A&lle übernehmen"
// (TraAusImportFiles: the record editor answered All at the first file)
// against the window's import of dropped files (ImportFilesAsDocuments, no
// record editor) over the same kind of files: N files ".dwg", ".dwf" and
// ".pdf", each with its index file, in a fresh document database on
// /dev/shm. Target: at most 1.5 times the time of the window's import.
//
//   bench_routeimport [--files N]   (10000)
#include "bench/benchhome.h"
#include "bench/benchtime.h"
#include "capture/dialogs/cad/routeimport.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/dropimportpart.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QStringList makeRouteFiles(const QString &folder, int count)
{
    QStringList files;
    const char *const extensions[] = {"dwg", "dwf", "pdf"};
    for (int i = 0; i < count; ++i) {
        const QString sub = folder + QStringLiteral("/trasse%1/").arg(i / 500);
        QDir().mkpath(sub);
        const QString base = sub + QStringLiteral("plan%1").arg(i);
        QFile f(base + u'.' + QLatin1String(extensions[i % 3]));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(2000, char('a' + i % 26)));
        QFile idx(base + QStringLiteral(".idx"));
        if (idx.open(QIODevice::WriteOnly))
            idx.write(QStringLiteral("TEXT=Schacht %1 Nord\r\nATTRIB=NUMBER\r\nVALUE=T-%1\r\nLAYER=0\r\n").arg(i).toUtf8());
        files << f.fileName();
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--files"));
    const int files = at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : 10000;
    QTemporaryDir root(QStringLiteral("/dev/shm/qv-bench-route-XXXXXX"));
    if (!root.isValid()) {
        std::fprintf(stderr, "/dev/shm is not writable\n");
        return 1;
    }
    const QString home = root.path() + u'/';
    benchhome::use(home);
    SetDialogHandler([](const DialogRequest &r) {
        if (!r.text.startsWith(QStringLiteral("Import vorhandener")))
            std::fprintf(stderr, "asked: %s\n", qPrintable(r.text.left(200)));
        return mrOk;
    });
    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    TFormMain window(dm);
    window.resize(1000, 700);
    window.show();
    window.FormShow();
    QApplication::processEvents();
    for (const char *ext : {"dwg", "dwf", "pdf"})
        if (dm.TypeNameByExtension(QLatin1String(ext)).isEmpty())
            dm.DatabaseAppl.execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) VALUES ('Plan %1', 'D', '%1')")
                                        .arg(QLatin1String(ext)));
    AdminCfg.ShowPropDlg = false;

    const QStringList dropped = makeRouteFiles(home + QStringLiteral("drop"), files);
    BenchStopwatch ours;
    const int droppedTaken = window.DropImport().ImportFilesAsDocuments(dropped, TStringList());
    const BenchLap dropLap = ours.lap();

    makeRouteFiles(home + QStringLiteral("bestand"), files);
    struct TTakeAll : TDataModuleHostOverride
    {
        using TDataModuleHostOverride::TDataModuleHostOverride;
        int ShowRecordEditor(int, TDataSet &) override { return mrAll; }
    };
    std::optional<TTakeAll> takeAll(std::in_place, dm);
    BenchStopwatch route;   // the window's grid goes off its data source through its host, as in the program
    const int routeTaken = TraAusImportFiles(dm, home + QStringLiteral("bestand"));
    const BenchLap routeLap = route.lap();
    takeAll.reset();

    std::printf("files: %d\n", files);
    std::printf("ImportFilesAsDocuments: %d taken in %.0f ms (cpu %.0f ms)\n", droppedTaken, dropLap.wall, dropLap.cpu);
    std::printf("TraAusImportFiles (All): %d taken in %.0f ms (cpu %.0f ms)\n", routeTaken, routeLap.wall, routeLap.cpu);
    std::printf("ratio: %.2f (target at most 1.5)\n", routeLap.wall / dropLap.wall);
    return 0;
}
