#pragma once
// The stand-in of a file manager or a browser that the end-to-end drops drag
// from (capture/tools/tests/peer/xdndsource.cpp, a second program): its
// window shown and found, a drag from it carried by xdotool's pointer; and
// the fixture of those tests, the program that the drops go to.
#include "app/tests/e2e.h"

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>

#ifdef QV_TEST_XDNDSOURCE
// The stand-in program, its window shown and found; ends with the object.
class TDragPeer
{
public:
    TDragPeer(const e2e::XSession &x, const QString &title, const QStringList &arguments) : m_x(x)
    {
        m_process.setProcessEnvironment(x.environment());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QV_TEST_XDNDSOURCE), QStringList{title} + arguments);
        if (!m_process.waitForReadyRead(20000))
            return;
        e2e::waitUntil(
            [&] {
                QString out;
                x.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), u'^' + title + u'$'}, &out);
                m_window = out.trimmed().section(u'\n', 0, 0);
                return !m_window.isEmpty();
            },
            20000);
    }
    ~TDragPeer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString window() const { return m_window; }
    // Presses the mouse button (1 left, 3 right) on the peer's window, moves
    // to the point of the screen in steps, runs whileOver with the button
    // still held there, lets go, runs afterRelease (while the drop may still
    // run); the peer's report of the drag ("over", "requested" and "dragged"
    // lines).
    QString dragTo(const QPoint &to, const std::function<void()> &whileOver = {}, int button = 1,
                   const std::function<void()> &afterRelease = {})
    {
        const QPoint from = m_x.windowGeometry(m_window).center();
        QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("sleep"),
                         QStringLiteral("0.3"), QStringLiteral("mousedown"), QString::number(button)};
        for (int i = 1; i <= 10; ++i) {
            const QPoint p = from + (to - from) * i / 10;
            args << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove") << QString::number(p.x())
                 << QString::number(p.y());
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.5");
        if (!m_x.run(QStringLiteral("xdotool"), args))
            return QStringLiteral("xdotool failed");
        if (whileOver)
            whileOver();
        if (!m_x.run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QString::number(button)}))
            return QStringLiteral("xdotool failed");
        if (afterRelease)
            afterRelease();
        QString report;
        e2e::waitUntil([&] { return (report += QString::fromUtf8(m_process.readAll())).contains(QStringLiteral("dragged ")); },
                       60000);
        return report;
    }

private:
    const e2e::XSession &m_x;
    QProcess m_process;
    QString m_window;
};

// The program on its X server, started in a fresh home whose imports show
// no record editor (files may be put into the home before).
class DropsOnTheWindow : public ::testing::Test
{
protected:
    // The main window, the document database and its last DOCID.
    void startProgram()
    {
        ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
        ASSERT_TRUE(e2e::writeFile(program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini")),
                                   "[Import]\nShowPropDlg=0\n"));
        ASSERT_TRUE(program.start());
        main = program.waitForMainWindow(true);
        ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
        database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
        ASSERT_FALSE(database.isEmpty());
        lastId = e2e::sqlite(database, QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT"));
    }

    e2e::XSession x;
    e2e::ProgramUnderTest program{x};
    QString main, database, lastId;
};
#endif
