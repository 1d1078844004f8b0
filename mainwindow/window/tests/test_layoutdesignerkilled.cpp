// The layout file under bad luck: a real second program designs the search
// panel and is killed with SIGKILL while OK writes the layout file, right
// before and right after the new file replaces the old one (the kill-point
// library, preloaded); the file is then the old or the new one, whole, and the
// next start builds its panel from it.
#include "mainwindowtest.h"
#include "mainwindow/window/layoutpart.h"
#include "mainwindow/common/layoutdesigner.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/layoutvalue.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"

#include <QToolButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>

namespace {

// "<folder>": set for a program of these tests.
const char *const LayoutJobVariable = "QV_LAYOUT_PROGRAM";

void killedDesignerMouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QByteArray killedDesignerBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A program of the test below, on the folders of its parent: drags the name
// field by 40 pixels and presses OK.
class LayoutDesignerProgram : public MainWindowTest
{
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable(LayoutJobVariable);
        if (m_folder.isEmpty())
            GTEST_SKIP() << "runs only as a program of the layout designer's kill test";
        MainWindowTest::SetUp();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder + QStringLiteral("/data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_folder + QStringLiteral("/cache")));
        SetRegistryFolder(m_folder + QStringLiteral("/registry"));
        m_dialogs->setFallback(mrYes);
    }
    QString m_folder;
};

TEST_F(LayoutDesignerProgram, Runs)
{
    start();
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsLayout_SearchFields")));
    auto *name = window().Search().PanelSearchFields()->findChild<QLineEdit *>(QStringLiteral("QvLayCompo_10_1"));
    ASSERT_TRUE(name);
    const QPoint at = name->mapToGlobal(QPoint(100, 11));
    killedDesignerMouse(name, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    killedDesignerMouse(name, QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    killedDesignerMouse(name, QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    window().Layout().LayoutDesigner()->BtnOk->click();
    ASSERT_TRUE(stop());
}

class LayoutFileKilled : public MainWindowTest
{
};

TEST_F(LayoutFileKilled, WhileTheLayoutFileIsWrittenLeavesTheOldOrTheNewFile)
{
    start();
    const QString layout = dm().DocumentLayoutPath(false);
    ASSERT_TRUE(stop());
    const QByteArray old = killedDesignerBytes(layout);
    ASSERT_TRUE(old.contains("QvLayCompo_10_1=TEdit,10,150,40,"));
    struct Case
    {
        const char *killAt;
        int nameLeft;   // where the next start has the name field
    };
    for (const Case c : {Case{"rename:.lay", 150}, Case{"renamed:.lay", 188}, Case{"", 188}}) {
        SCOPED_TRACE(c.killAt);
        {
            QFile f(layout);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(LayoutJobVariable), m_dir.path());
        if (*c.killAt) {
            env.insert(QStringLiteral("QV_KILL_AT"), QString::fromLatin1(c.killAt));
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QV_KILLPOINT_LIB));
        }
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LayoutDesignerProgram.Runs")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (*c.killAt) {
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << output.toStdString();
        } else {
            ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
            ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        }
        // Whole: the old bytes, or a file whose every entry reads.
        const QByteArray now = killedDesignerBytes(layout);
        if (c.nameLeft == 150) {
            EXPECT_EQ(now, old);
        } else {
            const TMemIniFile ini(layout);
            EXPECT_TRUE(ini.ReadString(QStringLiteral("FormMain.PanelSearchFields"), QStringLiteral("QvLayCompo_10_1"), {})
                            .startsWith(QLatin1String("TEdit,10,188,40,250,22,Name,Doc,NAME")));
            EXPECT_TRUE(ini.SectionExists(QStringLiteral("FormDBEdit.PanelMainFields")));
        }
        start();
        QWidget *field = window().Search().SearchControl(QStringLiteral("NAME"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->x(), c.nameLeft);
        ASSERT_TRUE(stop());
    }
}
