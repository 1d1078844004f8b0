// Typing into the bars' lookup combo over a 1,000,000-row lookup table: the
// keys "M", "ü", "l", Backspace, "l" into TuxBarLookupCombo (incremental
// search through the dataset's SQL Locate, completion in its editor) against
// an editable QComboBox with its case-insensitive inline QCompleter on a
// QSqlQueryModel of the same table (all rows fetched beforehand, or it would
// complete from the first 256 only; told that the model is sorted, so that it
// searches by halving), on the same SQLite file in one run. Each keystroke is
// timed alone (wall and CPU time), with the event loop that runs after it
// as between a user's keys (the editor painted); that work is also reported
// apart. The first round is the figure a user
// feels (later rounds find QCompleter's cache of earlier prefixes); medians
// over the rounds stand beside it. Before the first key the event loop runs once on each side, as
// it does before a window gets a key (timed with the setup), the glyphs
// of the names' letters are loaded for both editors' fonts, and the keys are
// typed once into a plain line edit of the form (both editors are line
// edits: the side that types first would find Qt's handling of the keys
// cold, the other side warm). Each side types into its editor with the
// focus on it, as a user does. With the grid
// closed the combo places the lookup dataset on the row found (counting the
// rows before it) only when the grid opens or a key is taken: opening the
// grid after a search is timed too.
//
// What each side does:
//   ours   the key into the combo's focused editor: Locate on the open table, the text completed
//   Qt     the key into the QComboBox's focused line edit, whose inline completion
//          runs QCompleter's sorted search and puts the match into the text
//
//   bench_bar_lookup            build the table if needed and print the figures
//   bench_bar_lookup --rows N   use a table of N rows instead
//   bench_bar_lookup --processes N  the rounds in N fresh processes (5) in
//                               turn: a first round happens once in each, so
//                               the first round's figure is the median of
//                               theirs (one key typed once is a few
//                               microseconds, which one sample cannot tell
//                               apart); the first process's figures in full
//
// The instructions of one phase, under callgrind (collection off at the
// start, only that phase's keys collected):
//   QV_BENCH_COLLECT=ours|qt|ouridle|qtidle[,first|,later|,all][,K] valgrind --tool=callgrind
//     --collect-atstart=no bench_bar_lookup --rounds 3
// ours/qt: the keys; ouridle/qtidle: the event loop after them; first: only
// the first round's, later: only the later rounds'; K: only the key of that
// place (0 for "M", 1 for "ü", ...).
#include "bench/benchtime.h"
#include "lookuptable.h"
#include "bars/bar.h"
#include "bars/barlookupcombo.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "bars/toolbar.h"
#include "bars/lookupgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QProcess>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

const QChar keys[] = {QChar(u'M'), QChar(0x00FC), QChar(u'l'), QChar(8), QChar(u'l')};
const char *const keyNames[] = {"M", "ü", "l", "Backspace", "l"};
constexpr int keyCount = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall and CPU times of one key over the rounds.
struct KeyTimes
{
    std::vector<double> wall, cpu;
    void add(const BenchLap &lap)
    {
        wall.push_back(lap.wall);
        cpu.push_back(lap.cpu);
    }
};

// Toggles callgrind's collection around the phase QV_BENCH_COLLECT names
// (nothing without it).
class PhaseCollector
{
public:
    PhaseCollector()
    {
        const QByteArray chosen = qgetenv("QV_BENCH_COLLECT");
        const QList<QByteArray> fields = chosen.split(',');
        m_phase = fields.value(0);
        m_rounds = fields.value(1);
        bool ok = false;
        const int key = fields.value(2).toInt(&ok);
        m_key = ok ? key : -1;
    }
    // Called before and after the phase of key k of round r.
    void toggle(const char *phase, int r, int k) const
    {
        if (m_phase.isEmpty() || m_phase != phase || (m_rounds == "first" && r != 0) || (m_rounds == "later" && r == 0)
            || (m_key >= 0 && m_key != k))
            return;
        CALLGRIND_TOGGLE_COLLECT;
    }

private:
    QByteArray m_phase, m_rounds;
    int m_key = -1;   // every key
};

} // namespace

// Runs the rounds in fresh processes of this program in turn: prints the
// first one's figures as they come, then each key's first round and median
// over the processes against the targets.
int runProcesses(int rows, int rounds, int processes)
{
    // Per key: the processes' first rounds and medians, ours and Qt's.
    std::vector<double> oursFirst[keyCount], oursMedian[keyCount], qtFirst[keyCount], qtMedian[keyCount], firstWithIdle;
    for (int p = 0; p < processes; ++p) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--rounds"),
                     QString::number(rounds)});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            qFatal("a process of the benchmark failed");
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.value(0) == "#key" && f.size() == 6) {
                const int k = f[1].toInt();
                if (k < 0 || k >= keyCount)
                    continue;
                oursFirst[k].push_back(f[2].toDouble());
                oursMedian[k].push_back(f[3].toDouble());
                qtFirst[k].push_back(f[4].toDouble());
                qtMedian[k].push_back(f[5].toDouble());
            } else if (f.value(0) == "#first" && f.size() == 2) {
                firstWithIdle.push_back(f[1].toDouble());
            } else if (p == 0 && !line.isEmpty()) {
                std::printf("%s\n", line.constData());
            }
        }
        std::fflush(stdout);
    }
    std::printf("over %d processes (medians of their first rounds and of their medians), wall in ms:\n", processes);
    std::printf("  %-10s %10s %10s %10s %10s\n", "key", "ours 1st", "Qt 1st", "ours", "Qt");
    bool met = true;
    for (int k = 0; k < keyCount; ++k) {
        const double of = median(oursFirst[k]), qf = median(qtFirst[k]), om = median(oursMedian[k]), qm = median(qtMedian[k]);
        met = met && of <= qf && om <= qm;
        std::printf("  %-10s %10.4f %10.4f %10.4f %10.4f\n", keyNames[k], of, qf, om, qm);
    }
    const double first = median(firstWithIdle);
    std::printf("  target (every keystroke, the first round and the median, no slower than the sorted completer): %s\n",
                met ? "met" : "NOT met");
    std::printf("  target (the first keystroke with the event loop after it under 20 ms): %.2f ms, %s\n", first,
                first < 20 ? "met" : "NOT met");
    return 0;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 1000000, rounds = 7, processes = 5;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]), value(i + 1 < argc ? argv[i + 1] : "");
        if (arg == "--rows")
            rows = value.toInt();
        if (arg == "--rounds")
            rounds = std::max(1, value.toInt());
        if (arg == "--processes")
            processes = std::max(1, value.toInt());
        child = child || arg == "--child";
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/quarvo_bench_lookup_%1/").arg(rows);
    QDir().mkpath(folder);
    auto db = openDatabase(folder);
    buildTable(*db, rows);
    if (!child && !qEnvironmentVariableIsSet("QV_BENCH_COLLECT"))
        return runProcesses(rows, rounds, processes);

    // Ours: the combo on a toolbar of a form, its editor open.
    QElapsedTimer t;
    t.start();
    TTable lookup(db.get());
    lookup.TableName = QStringLiteral("LOOKUP");
    lookup.IndexFieldNames = QStringLiteral("NAME");
    lookup.ReadOnly = true;
    lookup.Open();
    TDataSource source(&lookup);
    QWidget form;
    form.setObjectName(QStringLiteral("FormBench"));
    form.resize(600, 200);
    TuxBarManager manager(&form, QStringLiteral("uxBarManBench"));
    auto *combo = new TuxBarLookupCombo(&manager);
    combo->SetName(QStringLiteral("cmbLookup"));
    combo->SetWidth(200);
    combo->SetKeyField(QStringLiteral("ID"));
    combo->SetListField(QStringLiteral("NAME"));
    combo->SetListSource(&source);
    TuxBar *bar = manager.Bars()->Add();
    bar->SetCaption(QStringLiteral("Filter"));
    bar->SetDockingStyle(dsTop);
    bar->ItemLinks()->Add()->SetItem(combo);
    bar->SetVisible(true);
    form.show();
    manager.AlignDockSites();
    // The user opens the editor of a combo he sees: the bar painted first
    // (its painting places the editor; opened before, it would stay without
    // size, and nothing typed into it would be drawn).
    QCoreApplication::processEvents();
    auto *control = dynamic_cast<TuxBarLookupComboControl *>(bar->ItemLinks()->GetItem(0)->Control());
    control->ControlActivate(false);
    QWidget *editor = control->Editor()->Widget();
    if (editor->width() < 20)
        qFatal("the combo's editor has no size");
    const double ourSetupMs = ms(t);
    // No key reaches a window before the event loop has run: what it does
    // then (the form painted, the combo's searches readied) is timed apart.
    BenchStopwatch ourSettle;
    QCoreApplication::processEvents();
    const BenchLap ourSettleLap = ourSettle.lap();

    // Qt: an editable QComboBox over a QSqlQueryModel with its own completer.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_raw"));
    raw.setDatabaseName(folder + QStringLiteral("LOOKUP.DB"));
    if (!raw.open())
        qFatal("cannot open LOOKUP.DB");
    t.start();
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT NAME FROM LOOKUP ORDER BY NAME"), raw);
    while (model.canFetchMore())
        model.fetchMore();
    QComboBox qcombo(&form);
    qcombo.setEditable(true);
    qcombo.setInsertPolicy(QComboBox::NoInsert);
    qcombo.setModel(&model);
    qcombo.completer()->setCaseSensitivity(Qt::CaseInsensitive);
    qcombo.completer()->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    qcombo.completer()->setCompletionMode(QCompleter::InlineCompletion);
    qcombo.setGeometry(0, 100, 200, 24);
    qcombo.show();
    QLineEdit *line = qcombo.lineEdit();
    const double qtSetupMs = ms(t);
    BenchStopwatch qtSettle;
    QCoreApplication::processEvents();
    const BenchLap qtSettleLap = qtSettle.lap();

    // A program has shown its windows' texts before a key arrives, and the
    // font engine keeps the glyphs it loaded for every control: the first
    // side to show a letter ("ü") would pay its loading for both. The letters
    // and digits of the names are laid out once in each editor's font first.
    for (QWidget *w : {editor, static_cast<QWidget *>(line)}) {
        QTextLayout glyphs(QString::fromUtf8("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzÄÖÜäöüß0123456789"),
                           w->font());
        glyphs.beginLayout();
        glyphs.createLine();
        glyphs.endLayout();
    }
    // Both editors are Qt line edits: the side that types first would also
    // find the line edit's own handling of these keys (and of a text with
    // "ü") cold, and the other side warm. The keys go into a plain line edit
    // of the form first, as into any other field of a program before, and
    // so does what both sides do with a completion: the longer text set, its
    // rest selected. The editors' fonts differ (the bar's and the
    // application's): the text is laid out and shaped in each, as in the
    // other fields of a program that use them.
    for (const QFont &font : {editor->font(), line->font()}) {
        QLineEdit scratch(&form);
        scratch.setFont(font);
        scratch.setGeometry(300, 100, 200, 24);
        scratch.show();
        scratch.setFocus();
        for (int k = 0; k < keyCount; ++k) {
            typeKey(&scratch, keys[k]);
            if (keys[k].unicode() != 8) {
                const QString typed = scratch.text();
                scratch.setText(typed + QStringLiteral("ba0"));
                scratch.setSelection(int(typed.size()), 3);
            }
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();

    const PhaseCollector collect;
    KeyTimes ours[keyCount], ourIdle[keyCount], qt[keyCount], qtIdle[keyCount];
    QString ourTexts[keyCount], qtTexts[keyCount];
    // The user types into the editor that has the focus, on both sides: a
    // focused line edit also tells the input method of each change and
    // restarts its cursor's blinking.
    auto focusOn = [](QWidget *w) {
        w->setFocus();
        QCoreApplication::processEvents();
        if (!w->hasFocus())
            qFatal("the editor about to be typed into has no focus");
    };
    for (int r = 0; r < rounds; ++r) {
        focusOn(editor);
        control->Editor()->SetText(QString());
        combo->EndSearch();
        for (int k = 0; k < keyCount; ++k) {
            BenchStopwatch sw;
            collect.toggle("ours", r, k);
            typeKey(editor, keys[k]);
            collect.toggle("ours", r, k);
            const BenchLap key = sw.lap();
            ourTexts[k] = control->Editor()->Text();
            collect.toggle("ouridle", r, k);
            QCoreApplication::processEvents();
            collect.toggle("ouridle", r, k);
            const BenchLap all = sw.lap();
            ours[k].add(all);
            ourIdle[k].add(BenchLap{all.wall - key.wall, all.cpu - key.cpu});
        }
        focusOn(line);
        line->clear();
        for (int k = 0; k < keyCount; ++k) {
            BenchStopwatch sw;
            collect.toggle("qt", r, k);
            typeKey(line, keys[k]);
            collect.toggle("qt", r, k);
            const BenchLap key = sw.lap();
            qtTexts[k] = line->text();
            collect.toggle("qtidle", r, k);
            QCoreApplication::processEvents();
            collect.toggle("qtidle", r, k);
            const BenchLap all = sw.lap();
            qt[k].add(all);
            qtIdle[k].add(BenchLap{all.wall - key.wall, all.cpu - key.cpu});
        }
    }

    // Opening the grid after a search: the dataset placed on the row found,
    // the grid's rows read and painted.
    control->Editor()->SetText(QString());
    combo->EndSearch();
    typeKey(editor, keys[0]);
    QCoreApplication::processEvents();
    BenchStopwatch opening;
    Word f4 = VK_F4;
    control->Editor()->OnKeyDown(nullptr, f4, 0);
    combo->PopupGrid()->grab();
    const BenchLap openLap = opening.lap();
    const bool openedOnRow = combo->PopupGrid()->isVisible() && !combo->PlacePending();

    std::printf("lookup table: %d rows; the first round and medians of %d rounds per keystroke\n", rows, rounds);
    std::printf("  setup: ours %.1f ms, then the event loop %.2f ms; Qt (all rows fetched) %.1f ms, then the event loop %.2f ms\n",
                ourSetupMs, ourSettleLap.wall, qtSetupMs, qtSettleLap.wall);
    std::printf("  times in ms, wall / CPU, each key with the event loop after it\n");
    std::printf("  %-10s %16s %16s %8s %16s %16s   %-16s %-16s\n", "key", "ours", "Qt", "ratio", "ours 1st", "Qt 1st",
                "our editor", "Qt editor");
    bool met = true;
    for (int k = 0; k < keyCount; ++k) {
        const double a = median(ours[k].wall), b = median(qt[k].wall);
        met = met && ours[k].wall.front() <= qt[k].wall.front() && a <= b;
        std::printf("  %-10s %7.3f / %6.3f %7.3f / %6.3f %8.2f %7.2f / %6.2f %7.2f / %6.2f   %-16s %-16s\n", keyNames[k], a,
                    median(ours[k].cpu), b, median(qt[k].cpu), b > 0 ? a / b : 0.0, ours[k].wall.front(),
                    ours[k].cpu.front(), qt[k].wall.front(), qt[k].cpu.front(), ourTexts[k].toUtf8().constData(),
                    qtTexts[k].toUtf8().constData());
    }
    const double firstWithIdle = ours[0].wall.front();
    std::printf("  in this process: every keystroke, the first round and the median, no slower than the sorted completer: %s\n",
                met ? "yes" : "NO");
    std::printf("  in this process: the first keystroke with the event loop after it under 20 ms: %.2f ms, %s\n",
                firstWithIdle, firstWithIdle < 20 ? "yes" : "NO");
    std::printf("  opening the grid after \"M\" (the dataset placed on the row found, the rows painted): %.2f / %.2f ms%s\n",
                openLap.wall, openLap.cpu, openedOnRow ? "" : " (NOT opened on the row)");
    std::printf("  of which the event loop after each key, wall / CPU: ours; Qt\n");
    for (int k = 0; k < keyCount; ++k)
        std::printf("  %-10s median %7.3f / %6.3f   1st %7.2f / %6.2f;   median %7.3f / %6.3f   1st %7.2f / %6.2f\n",
                    keyNames[k], median(ourIdle[k].wall), median(ourIdle[k].cpu), ourIdle[k].wall.front(),
                    ourIdle[k].cpu.front(), median(qtIdle[k].wall), median(qtIdle[k].cpu), qtIdle[k].wall.front(),
                    qtIdle[k].cpu.front());
    // For the parent: each key's first round and median, ours then Qt's.
    for (int k = 0; k < keyCount; ++k)
        std::printf("#key %d %f %f %f %f\n", k, ours[k].wall.front(), median(ours[k].wall), qt[k].wall.front(),
                    median(qt[k].wall));
    std::printf("#first %f\n", firstWithIdle);
    return 0;
}
