// The document-type dialog on an application database of 1,000 types with
// 3,000 further extensions, 10,000 templates and 2,000 further commands (the
// embedded default, SQLite): the time to the first painted dialog and per
// change of the current type (the grid, the pages and the three detail lists
// follow it), against a plain form of Qt's own parts over the same tables: a
// QSqlTableModel in a QTableView with a QDataWidgetMapper on the pages and a
// QSqlTableModel per detail list, filtered on every change.
//
//   bench_formappl            build the database if needed, run both, print
//   bench_formappl --steps N  N changes of the current type (200)
#include "bench/benchtime.h"
#include "documents/dialogs/setup/formappl.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/session.h"
#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int Types = 1000, ExtensionsPerType = 3, TemplatesPerType = 10, CommandsPerType = 2;

QString benchFolder() { return QDir::tempPath() + QStringLiteral("/quarvo_bench_formappl_%1/").arg(Types); }

void configure(TDatabase &db)
{
    db.DriverName = QStringLiteral("STANDARD");
    db.Params = {QStringLiteral("PATH=") + benchFolder(), QStringLiteral("DEFAULT DRIVER=PARADOX")};
}

void buildDatabase()
{
    const QString folder = benchFolder();
    if (QFile::exists(folder + QStringLiteral("complete")))
        return;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::fprintf(stderr, "building the application database in %s ...\n", qPrintable(folder));
    {
        TSession session;
        TDatabase db(&session);
        configure(db);
        db.Open();
        if (!CreateApplicationTables(db, folder))
            qFatal("cannot create the application tables");
    }
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_build"));
        raw.setDatabaseName(folder + QStringLiteral("APPL.DB"));
        if (!raw.open())
            qFatal("cannot open APPL.DB");
        QSqlQuery q(raw);
        const auto run = [&](const QString &sql) {
            if (!q.exec(sql))
                qFatal("%s", qPrintable(sql));
        };
        raw.transaction();
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, EXECUTEMODE, DOCPREVIEW, APPLEXE, OPEN_APPLEXE, "
                           "OPEN_PARAM, NEW_APPLEXE, PRINT_APPLEXE, SHELLNEWVALUE, DOCPATH, NOTE) "
                           "SELECT 'Typ ' || i, CASE i % 4 WHEN 0 THEN 'W' ELSE 'D' END, 'e' || i, "
                           "CASE i % 3 WHEN 0 THEN 'CreateProcess' WHEN 1 THEN 'ShellExecute' ELSE 'OsDefault' END, 'H', "
                           "'/usr/bin/prog' || i, '/usr/bin/open' || i, '--open \"{Doc:FileName}\"', '/usr/bin/new' || i, "
                           "'/usr/bin/lp', 'NullFile', '[automatisch]', 'Dokumenttyp Nummer ' || i FROM n")
                .arg(Types));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO APPLEXT (APPLNAME, FILEEXT, CMDIMPORTACTIVE, CMDEXPORTACTIVE, DLGFILTERNAME) "
                           "SELECT 'Typ ' || (i / %2 + 1), 'x' || i, 'F', 'F', 'X' || i || '-Datei' FROM n")
                .arg(Types * ExtensionsPerType - 1)
                .arg(ExtensionsPerType));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME, TEMPLATEFILE) "
                           "SELECT 'Typ ' || (i / %2 + 1), 'Vorlage ' || i, '/srv/vorlagen/v' || i || '.ott' FROM n")
                .arg(Types * TemplatesPerType - 1)
                .arg(TemplatesPerType));
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO APPLCMD (APPLNAME, COMMANDNAME, CMD_APPLEXE, CMD_DDE) "
                           "SELECT 'Typ ' || (i / %2 + 1), 'Befehl ' || i, '/usr/bin/cmd' || i, 'K' FROM n")
                .arg(Types * CommandsPerType - 1)
                .arg(CommandsPerType));
        raw.commit();
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_build"));
    QFile done(folder + QStringLiteral("complete"));
    done.open(QIODevice::WriteOnly);
}

struct TFigures
{
    BenchLap first;
    QList<double> steps;   // wall ms per change
    double median() const
    {
        QList<double> v = steps;
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0 : v[v.size() / 2];
    }
    double max() const { return steps.isEmpty() ? 0 : *std::max_element(steps.begin(), steps.end()); }
    double mean() const
    {
        double s = 0;
        for (double d : steps)
            s += d;
        return steps.isEmpty() ? 0 : s / double(steps.size());
    }
};

void print(const char *who, const TFigures &f)
{
    std::printf("%-44s first painted %7.1f ms (CPU %7.1f) | change of type: median %6.2f, mean %6.2f, max %6.2f ms (%lld)\n",
                who, f.first.wall, f.first.cpu, f.median(), f.mean(), f.max(), qlonglong(f.steps.size()));
    std::fflush(stdout);
}

// Paints the window now, as the screen would show it.
void paint(QWidget &w)
{
    QApplication::processEvents();
    w.repaint();
}

TFigures runOurs(int steps)
{
    TFigures f;
    TSession session;
    TDModul dm(&session);
    DModul = &dm;
    configure(dm.DatabaseAppl);
    CurrCfg.DocDbPath = benchFolder();
    CurrCfg.ApplDbPath = benchFolder();
    dm.OpenApplDB();   // open while the program runs
    {
        BenchStopwatch watch;
        TFormAppl form(dm);
        form.show();
        paint(form);
        f.first = watch.lap();
        for (int i = 0; i < steps; ++i) {
            BenchStopwatch step;
            dm.ApplTable.Next();
            paint(form);
            f.steps << step.lap().wall;
        }
    }
    dm.CloseApplDB();
    DModul = nullptr;
    return f;
}

TFigures runQt(int steps)
{
    TFigures f;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_qt"));
        db.setDatabaseName(benchFolder() + QStringLiteral("APPL.DB"));
        if (!db.open())
            qFatal("cannot open APPL.DB");
        BenchStopwatch watch;
        QDialog dialog;
        dialog.resize(860, 600);
        auto *layout = new QVBoxLayout(&dialog);
        auto *split = new QSplitter(Qt::Vertical, &dialog);
        layout->addWidget(split);
        QSqlTableModel types(nullptr, db);
        types.setTable(QStringLiteral("APPL"));
        types.select();
        auto *grid = new QTableView(split);
        grid->setModel(&types);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        auto *tabs = new QTabWidget(split);
        QDataWidgetMapper mapper;
        mapper.setModel(&types);
        const QStringList pages[] = {
            {"APPLNAME", "DOCTYPE", "DV"},
            {"FILEEXT", "SHELLNEWVALUE", "SHELLNEWDATA", "DOCPATH"},
            {"EXECUTEMODE", "APPLEXE", "SW_SHOW", "CHANGEDIR"},
            {"DOCPREVIEW", "DOCPREVIEWEXE"},
            {"NEW_DDE", "NEW_DDESYNCHRON", "NEW_DDEAPPLICATION", "NEW_DDETOPIC", "NEW_APPLEXE", "NEW_PARAM",
             "NEW_FILEASPARAM", "NEW_CREATENEWPROC", "NEW_EXECMACRO", "NEW_DDECOMMAND"},
        };
        const char *captions[] = {"Allgemein", "Datei", "Anwendung", "Vorschau", "Befehle"};
        QSqlTableModel extensions(nullptr, db), templates(nullptr, db), commands(nullptr, db);
        extensions.setTable(QStringLiteral("APPLEXT"));
        templates.setTable(QStringLiteral("TEMPLATE"));
        commands.setTable(QStringLiteral("APPLCMD"));
        QTableView *extView = nullptr, *tplView = nullptr;
        for (int p = 0; p < 5; ++p) {
            auto *page = new QWidget();
            auto *form = new QFormLayout(page);
            for (const QString &field : pages[p]) {
                auto *edit = new QLineEdit(page);
                form->addRow(field, edit);
                mapper.addMapping(edit, types.record().indexOf(field));
            }
            if (p == 1) {
                extView = new QTableView(page);
                extView->setModel(&extensions);
                tplView = new QTableView(page);
                tplView->setModel(&templates);
                form->addRow(QStringLiteral("Weitere"), extView);
                form->addRow(QStringLiteral("Vorlagen"), tplView);
            }
            tabs->addTab(page, QLatin1String(captions[p]));
        }
        auto *cmdView = new QTableView();
        cmdView->setModel(&commands);
        tabs->addTab(cmdView, QStringLiteral("Erweitert"));
        // The details follow the current type, as the dialog's do.
        const int nameColumn = types.record().indexOf(QStringLiteral("APPLNAME"));
        const auto follow = [&](int row) {
            const QString name = types.data(types.index(row, nameColumn)).toString().replace(u'\'', QStringLiteral("''"));
            const QString filter = QStringLiteral("APPLNAME = '") + name + u'\'';
            for (QSqlTableModel *m : {&extensions, &templates, &commands}) {
                m->setFilter(filter);
                m->select();
            }
            grid->selectRow(row);
        };
        QObject::connect(&mapper, &QDataWidgetMapper::currentIndexChanged, &dialog, follow);
        mapper.toFirst();
        dialog.show();
        paint(dialog);
        f.first = watch.lap();
        for (int i = 0; i < steps; ++i) {
            BenchStopwatch step;
            mapper.toNext();
            paint(dialog);
            f.steps << step.lap().wall;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_qt"));
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int steps = 200;
    const QStringList args = app.arguments();
    if (const int i = int(args.indexOf(QStringLiteral("--steps"))); i > 0 && i + 1 < args.size())
        steps = args[i + 1].toInt();
    SetDialogHandler([](const DialogRequest &r) { return r.defaultResult; });
    buildDatabase();
    std::printf("document-type dialog: %d types, %d further extensions, %d templates, %d commands; %d changes of the type\n",
                Types, Types * ExtensionsPerType, Types * TemplatesPerType, Types * CommandsPerType, steps);
    // Each side twice, in turn; the second round counts (files and caches warm for both).
    runOurs(steps);
    runQt(steps);
    print("ours (TFormAppl)", runOurs(steps));
    print("Qt (QSqlTableModel + QDataWidgetMapper)", runQt(steps));
    return 0;
}
