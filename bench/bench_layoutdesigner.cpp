// The layout designer on a search panel of 400 layout components (labels and
// edits of the document fields, free texts and lines): one step of dragging a
// field with the mouse to the repainted panel, and OK to the panel rebuilt
// from the written file and repainted; against the same in plain Qt: 400
// widgets in a QWidget, the dragged one moved by setGeometry, and OK as the
// geometry of each written to a QSettings ini file, read back and the widgets
// made anew.
//
//   bench_layoutdesigner            both, their medians, the limits (16 ms, 300 ms)
//   bench_layoutdesigner --steps N  N drag steps (200) and 5 rounds of OK
#include "bench/benchhome.h"
#include "bench/benchtime.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutdesigner.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/layoutpart.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/inifile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QToolButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ComponentCount = 400;

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// 400 components in rows of four: a field's label and edit, a free text, and a line every tenth row.
QByteArray layoutSection()
{
    const char *fields[] = {"NAME", "NUMBER", "PROJECT", "CATEGORY", "STATE"};
    QByteArray text = "[DesignedPixelsPerInch]\r\nFormMain.PanelSearchFields=96\r\n[FormMain.PanelSearchFields]\r\n";
    int n = 0;
    for (int row = 0; n < ComponentCount; ++row) {
        const int top = 4 + row * 24;
        const QByteArray field = fields[row % 5];
        const QByteArray r = QByteArray::number(row + 1);
        text += "QvLayCompo_1_" + r + "=TLabel,1,90," + QByteArray::number(top + 3) + ",55,17,x,Doc," + field + "\r\n";
        text += "QvLayCompo_10_" + r + "=TEdit,10,150," + QByteArray::number(top) + ",150,22,x,Doc," + field + "\r\n";
        text += "QvLayCompo_501_" + r + "=TLabel,501,320," + QByteArray::number(top + 3) + ",80,17,\"Text " + r + "\"\r\n";
        n += 3;
        if (n < ComponentCount) {
            text += "QvLayCompo_522_" + r + "=TBevel,522,410," + QByteArray::number(top + 10) + ",80,2\r\n";
            ++n;
        }
    }
    return text;
}

void sendMouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct TFigures
{
    double step = 0, ok = 0;
};

TFigures runOurs(int steps)
{
    const QString home = benchhome::folder("layoutdesigner", ComponentCount);
    benchhome::reuseOrCreate(home, "the default databases");
    benchhome::markComplete(home);
    benchhome::use(home);
    SetDialogHandler([](const DialogRequest &r) { return r.defaultResult; });
    RunStartSequence(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("0.1.0.0"));
    TDModul dm;
    DModul = &dm;
    dm.DModulCreate({});
    TFormMain window(dm);
    window.resize(1000, 700);
    window.show();
    window.FormShow();
    QApplication::processEvents();
    const QString file = dm.DocumentLayoutPath(false);
    const QByteArray section = layoutSection();
    TFigures f;
    std::vector<double> stepTimes, okTimes;
    for (int round = 0; round < 5; ++round) {
        {
            QFile out(file);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(section);
        }
        window.UpdateActions();
        window.ExecuteAction(QStringLiteral("ActOptionsLayout_SearchFields"));
        QWidget *panel = window.Search().PanelSearchFields();
        panel->setMinimumHeight(4 + 24 * (ComponentCount / 4 + 1));
        auto *edit = panel->findChild<QLineEdit *>(QStringLiteral("QvLayCompo_10_1"));
        if (!edit)
            qFatal("the designer shows no field");
        const QPoint start = edit->mapToGlobal(QPoint(60, 11));
        sendMouse(edit, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps / 5; ++i) {
            BenchStopwatch t;
            sendMouse(edit, QEvent::MouseMove, start + QPoint((i % 15) * 4 + 4, 0), Qt::NoButton, Qt::LeftButton);
            QApplication::processEvents();   // the moved field painted
            stepTimes.push_back(t.lap().wall);
        }
        sendMouse(edit, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        BenchStopwatch t;
        window.Layout().LayoutDesigner()->BtnOk->click();
        QApplication::processEvents();
        okTimes.push_back(t.lap().wall);
        if (window.Search().PanelSearchFields()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size() < ComponentCount)
            qFatal("the panel was not rebuilt whole");
    }
    f.step = medianOf(stepTimes);
    f.ok = medianOf(okTimes);
    window.close();
    DModul = nullptr;
    return f;
}

TFigures runQt(int steps)
{
    QTemporaryDir dir;
    QWidget window;
    window.resize(1000, 700);
    auto *panel = new QWidget(&window);
    panel->setGeometry(0, 0, 1000, 4 + 24 * (ComponentCount / 4 + 1));
    QList<QWidget *> widgets;
    const auto build = [&](const QList<QRect> &places) {
        qDeleteAll(widgets);
        widgets.clear();
        for (int i = 0; i < places.size(); ++i) {
            QWidget *w = i % 4 == 1 ? static_cast<QWidget *>(new QLineEdit(QStringLiteral("NAME"), panel))
                                    : static_cast<QWidget *>(new QLabel(QStringLiteral("Text"), panel));
            w->setGeometry(places[i]);
            w->show();
            widgets << w;
        }
    };
    QList<QRect> places;
    for (int i = 0; i < ComponentCount; ++i)
        places << QRect(90 + (i % 4) * 80, 4 + (i / 4) * 24, 70, 22);
    build(places);
    window.show();
    QApplication::processEvents();
    std::vector<double> stepTimes, okTimes;
    for (int round = 0; round < 5; ++round) {
        QWidget *dragged = widgets.at(1);
        const QRect from = dragged->geometry();
        for (int i = 1; i <= steps / 5; ++i) {
            BenchStopwatch t;
            dragged->setGeometry(from.translated((i % 15) * 4 + 4, 0));
            QApplication::processEvents();
            stepTimes.push_back(t.lap().wall);
        }
        BenchStopwatch t;
        {
            QSettings out(dir.filePath(QStringLiteral("plain.ini")), QSettings::IniFormat);
            out.beginGroup(QStringLiteral("Panel"));
            for (int i = 0; i < widgets.size(); ++i) {
                const QRect g = widgets[i]->geometry();
                out.setValue(QStringLiteral("w%1").arg(i), QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
            }
        }
        QSettings in(dir.filePath(QStringLiteral("plain.ini")), QSettings::IniFormat);
        in.beginGroup(QStringLiteral("Panel"));
        QList<QRect> read;
        for (int i = 0; i < ComponentCount; ++i) {
            const QStringList p = in.value(QStringLiteral("w%1").arg(i)).toString().split(u',');
            read << QRect(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt(), p.value(3).toInt());
        }
        build(read);
        QApplication::processEvents();
        okTimes.push_back(t.lap().wall);
    }
    return {medianOf(stepTimes), medianOf(okTimes)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int steps = 200;
    if (const int i = int(args.indexOf(QStringLiteral("--steps"))); i > 0 && i + 1 < args.size())
        steps = qMax(5, args.at(i + 1).toInt());
    const TFigures qt = runQt(steps);
    const TFigures ours = runOurs(steps);
    std::printf("%d layout components, medians\n", ComponentCount);
    std::printf("  drag step:           ours %7.2f ms   plain Qt %7.2f ms   limit 16 ms: %s\n", ours.step, qt.step,
                ours.step < 16 ? "yes" : "NO");
    std::printf("  OK to rebuilt panel: ours %7.2f ms   plain Qt %7.2f ms   limit 300 ms: %s\n", ours.ok, qt.ok,
                ours.ok < 300 ? "yes" : "NO");
    return 0;
}
