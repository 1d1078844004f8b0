// Typing into a lookup edit over a 100,000-row lookup table, and opening its
// list: our TCeLookupEdit (incremental search through the dataset's SQL
// Locate) against a QLineEdit with a case-insensitive inline QCompleter on a
// QSqlQueryModel of the same table, told that the model is sorted (it then
// searches by halving instead of row by row), with the bare prefix query
// through QSqlQuery as the floor (a range on the table's index on NAME), all
// on the same SQLite file in one run. The font engine keeps the glyphs it
// loaded for every control, so the side that shows a letter first would pay
// its loading for both: as a program has shown its windows' texts before a
// key arrives, the letters and digits of the names are laid out once in
// each editor's font before the first key.
//
// What each side does (the keys typed into the focused editor, each followed
// by the event loop, as between a user's keys: the editor painted):
//   floor      one indexed range query per keystroke, the first name read
//   ours       the key into the edit: Locate on the open dataset, the text completed
//   Qt         the key into a QLineEdit, whose inline completion runs
//              QCompleter's sorted search over all rows fetched beforehand
//              and puts the match into the text
//
//   bench_lookup_edit            build the table if needed and print the figures
//   bench_lookup_edit --rows N   use a table of N rows instead
//   bench_lookup_edit --rounds N type the prefixes N times on each side (default 1)
#include "bench/benchtime.h"
#include "lookuptable.h"
#include "lookupedit/lookupedit.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/statementlog.h"

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000, rounds = 1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rows")
            rows = QByteArray(argv[i + 1]).toInt();
        if (QByteArray(argv[i]) == "--rounds")
            rounds = std::max(1, QByteArray(argv[i + 1]).toInt());
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/quarvo_bench_lookup_%1/").arg(rows);
    QDir().mkpath(folder);
    auto db = openDatabase(folder);
    buildTable(*db, rows);

    // Five-letter prefixes of names spread over the table, typed in lower case.
    QStringList prefixes;
    {
        TSqlResult q = db->execute(QStringLiteral("SELECT NAME FROM LOOKUP WHERE ID % 997 = 1 ORDER BY ID"));
        while (q.next() && prefixes.size() < 40)
            prefixes << q.value(0).toString().left(5).toLower();
    }
    const int keystrokes = int(prefixes.size()) * 5 * rounds;

    // The Qt side reads the table's file through a connection of its own.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_raw"));
    raw.setDatabaseName(folder + QStringLiteral("LOOKUP.DB"));
    if (!raw.open())
        qFatal("cannot open LOOKUP.DB");

    // 1. The floor: the prefix as a range on the index per keystroke (every
    // name starts with a capital and goes on in small letters, so the typed
    // prefix with its first letter raised is the start of the range).
    QElapsedTimer t;
    t.start();
    int hits = 0;
    {
        QSqlQuery q(raw);
        q.prepare(QStringLiteral("SELECT NAME FROM LOOKUP WHERE NAME >= ? AND NAME < ? ORDER BY NAME LIMIT 1"));
        for (int round = 0; round < rounds; ++round)
        for (const QString &p : prefixes)
            for (int k = 1; k <= 5; ++k) {
                QString from = p.left(k);
                from[0] = from[0].toUpper();
                q.addBindValue(from);
                q.addBindValue(from + QChar(0xFFFF));
                q.exec();
                hits += q.next();
            }
    }
    const double floorMs = ms(t) / keystrokes;

    // 2. Our lookup edit, completing with the list closed.
    TQuery lookup(db.get());
    lookup.SQL << QStringLiteral("SELECT * FROM LOOKUP ORDER BY NAME");
    lookup.Open();
    TDataSource source(&lookup);
    QWidget window;
    auto *edit = new TCeLookupEdit(&window);
    edit->setGeometry(0, 0, 200, 21);
    edit->PopupOnlyLocate = false;
    edit->SetLookupSource(&source);
    edit->SetLookupField(QStringLiteral("NAME"));
    window.show();
    // No key reaches a window before the event loop has run (the window
    // painted, the edit's searches readied).
    QCoreApplication::processEvents();
    QWidget *text = edit->TextWindow()->Widget();
    QLineEdit line(&window);
    for (QWidget *w : {text, static_cast<QWidget *>(&line)}) {
        QTextLayout glyphs(QString::fromUtf8("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzÄÖÜäöüß0123456789"),
                           w->font());
        glyphs.beginLayout();
        glyphs.createLine();
        glyphs.endLayout();
    }
    int completed = 0;
    double editMs = 0, editCpu = 0;
    // The statements the keys send (the searches that did not answer from
    // the candidates kept in memory).
    TStatementLog statements(db.get());
    // The user types into the editor that has the focus, on both sides (a
    // focused line edit's inline completion is connected to its completer).
    const auto focusOn = [](QWidget *w) {
        w->setFocus();
        QCoreApplication::processEvents();
        if (!w->hasFocus())
            qFatal("the editor about to be typed into has no focus");
    };
    focusOn(text);
    for (int round = 0; round < rounds; ++round)
    for (const QString &p : prefixes) {
        edit->SetText(QString());
        BenchStopwatch sw;
        for (QChar c : p) {
            typeKey(text, c);
            QCoreApplication::processEvents();
        }
        const BenchLap lap = sw.lap();
        editMs += lap.wall;
        editCpu += lap.cpu;
        completed += edit->Text().startsWith(p, Qt::CaseInsensitive) && edit->Text().size() > p.size();
    }
    editMs /= keystrokes;
    editCpu /= keystrokes;
    const int sent = statements.count();

    // Opening the list: rows it buffers and paints, and the time.
    edit->SetText(QString());
    t.start();
    edit->OpenPopup(false);
    edit->PopupWindow()->grab();
    const double openMs = ms(t);
    const int buffered = edit->List()->RowCount();
    edit->FinishPopup(false);

    // 3. QLineEdit with an inline, case-insensitive QCompleter on a QSqlQueryModel.
    QSqlQueryModel model;
    t.start();
    model.setQuery(QStringLiteral("SELECT NAME FROM LOOKUP ORDER BY NAME"), raw);
    // The completer only searches the rows the model has fetched: all of them,
    // or most prefixes would find nothing.
    while (model.canFetchMore())
        model.fetchMore();
    QCompleter completer(&model);
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer.setCompletionMode(QCompleter::InlineCompletion);
    line.setCompleter(&completer);
    const double completerSetupMs = ms(t);
    // Shown below ours, so that the event loop after its keys paints it as it paints ours.
    line.setGeometry(0, 30, 200, 21);
    line.show();
    QCoreApplication::processEvents();
    focusOn(&line);
    double completerMs = 0, completerCpu = 0, firstKeyMs = 0;
    int completerHits = 0;
    bool first = true;
    for (int round = 0; round < rounds; ++round)
    for (const QString &p : prefixes) {
        line.clear();
        BenchStopwatch sw;
        for (QChar c : p) {
            QElapsedTimer one;
            one.start();
            typeKey(&line, c);
            QCoreApplication::processEvents();
            if (first) {
                firstKeyMs = ms(one);
                first = false;
            }
        }
        const BenchLap lap = sw.lap();
        completerMs += lap.wall;
        completerCpu += lap.cpu;
        completerHits += line.text().size() > p.size();
    }
    completerMs /= keystrokes;
    completerCpu /= keystrokes;

    std::printf("lookup table: %d rows, %d keystrokes (%lld prefixes of five letters)\n", rows, keystrokes,
                (long long)prefixes.size());
    std::printf("  indexed range query (QSqlQuery), floor:  %8.3f ms per keystroke (%d hits)\n", floorMs, hits);
    std::printf("  TCeLookupEdit, keystroke to completion:   %8.3f ms per keystroke (CPU %.3f ms; %d of %lld completed), %.2f x the floor\n",
                editMs, editCpu, completed, (long long)prefixes.size() * rounds, editMs / floorMs);
    std::printf("  TCeLookupEdit, statements sent by the keys: %d (%.2f per keystroke)\n", sent, double(sent) / keystrokes);
    std::printf("  QLineEdit + sorted QCompleter:           %8.3f ms per keystroke (CPU %.3f ms; %d of %lld completed), first key %.1f ms, setup with all rows fetched %.1f ms\n",
                completerMs, completerCpu, completerHits, (long long)prefixes.size() * rounds, firstKeyMs, completerSetupMs);
    std::printf("  opening the list: %.2f ms, %d rows buffered and painted\n", openMs, buffered);
    std::printf("  targets: keystroke <= 2 x floor: %s; keystroke no slower than the sorted completer: %s; list reads a screenful: %s\n",
                editMs <= 2 * floorMs ? "yes" : "NO", editMs <= completerMs ? "yes" : "NO",
                buffered <= edit->DropDownCount() ? "yes" : "NO");
    return 0;
}
