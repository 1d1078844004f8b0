#include "mainwindowtest.h"
#include "dbgrid/dbgrid.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/setup/setupassistent.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/optionen.h"
#include "platform/runtime/registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QTimer>

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    for (const char *var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "QUARVO_SHARE_DIR", "PATH"})
        m_saved.push_back({var, qgetenv(var)});
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    // The user's documents folder is the test's own: documents of the tests
    // never land in the real home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    QDir().mkpath(m_dir.filePath(QStringLiteral("config")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("home/Dokumente")));
    QFile userDirs(m_dir.filePath(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(m_dir.filePath(QStringLiteral("home/Dokumente"))) + "\"\n");
    userDirs.close();
    qputenv("QUARVO_SHARE_DIR", QFile::encodeName(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share")));
    SetRegistryFolder(m_dir.filePath(QStringLiteral("registry")));
    // The recording opener.
    QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
    const QString opener = m_dir.filePath(QStringLiteral("bin/xdg-open"));
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + QFile::encodeName(m_dir.filePath(QStringLiteral("opened.txt"))) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The desktop has a browser for addresses (the opener starts it).
    QFile::copy(opener, m_dir.filePath(QStringLiteral("bin/x-www-browser")));
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))) + ':' + m_saved.back().second);
    m_dialogs = std::make_unique<DialogAnswerer>();
    UserSettingsFound = false;
    AdminCfg = TAdminCfgRec();
    AdminPassHash.clear();
    Cfg = TCfgRec();
    IsAdmin = false;
}

void MainWindowTest::TearDown()
{
    if (m_window)
        stop();
    m_dialogs.reset();
    SetRegistryFolder(QString());
    for (const auto &[var, value] : m_saved)
        value.isNull() ? qunsetenv(var) : qputenv(var, value);
}

void MainWindowTest::start()
{
    CurrCfg = TCurrConfigRec();
    DefaultCfg = TDefaultCfgRec();
    RunStartSequence(m_dir.filePath(QStringLiteral("bin/quarvo")), QStringLiteral("1.0.0.0"));
    m_session = std::make_unique<TSession>();
    m_module = std::make_unique<TDModul>(m_session.get());
    DModul = m_module.get();
    m_module->DModulCreate({}, 4711);
    m_window = std::make_unique<TFormMain>(*m_module);
    m_window->show();
    // A first start shows the set-up assistant: cancelled as a user would,
    // the start goes on; every other question goes to the test's answerer.
    DialogHandler previous;
    previous = SetDialogHandler([this, &previous](const DialogRequest &r) {
        if (r.kind == DialogKind::Modal && r.dialog && r.caption == QLatin1String("Einrichtungsassistent")) {
            ++m_setupAssistants;
            m_setupAssistantParts.clear();
            if (auto *assistant = dynamic_cast<TFormSetupAssistent *>(r.dialog))
                for (QCheckBox *box : {assistant->CheckDocument, assistant->CheckAppl, assistant->CheckDatabase,
                                       assistant->CheckAdmin, assistant->CheckLinks, assistant->CheckShowHelp})
                    if (box && box->isChecked())
                        m_setupAssistantParts << box->text().remove(u'&');
            r.dialog->reject();
            return int(mrCancel);
        }
        return previous ? previous(r) : int(mrCancel);
    });
    m_window->FormShow();
    SetDialogHandler(previous);
    QApplication::processEvents();
}

void MainWindowTest::waitForIndex()
{
    QElapsedTimer waited;
    waited.start();
    while (m_module->IsFtiThreadRunning() && waited.elapsed() < 30000) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

void MainWindowTest::restartWithAdminSettings(const QByteArray &ini)
{
    start();
    ASSERT_TRUE(stop());
    QFile file(dataFolder() + QStringLiteral("Gemeinsam/admin.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(ini), ini.size());
    file.close();
    start();
}

bool MainWindowTest::stop()
{
    waitForIndex();
    if (!m_window->close())
        return false;
    m_window.reset();
    m_module->CloseDocDB();
    m_module->DataModuleDestroy();
    DModul = nullptr;
    m_module.reset();
    m_session.reset();
    return true;
}

QStringList MainWindowTest::opened() const
{
    QFile f(m_dir.filePath(QStringLiteral("opened.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList MainWindowTest::openedAfter(int count) const
{
    QElapsedTimer waited;
    waited.start();
    while (opened().size() < count && waited.elapsed() < 10000)
        QThread::msleep(20);
    return opened();
}

QList<int> MainWindowTest::docIds()
{
    QList<int> ids;
    TQuery &q = dm().DokSQL;
    if (!q.Active())
        return ids;
    const TBookmark here = q.GetBookmark();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next())
        ids << q.FieldByName(QStringLiteral("DOCID"))->AsInteger();
    if (!here.isEmpty() && !ids.isEmpty())
        q.GotoBookmark(here);
    q.EnableControls();
    return ids;
}

void MainWindowTest::useParentFolders(const QString &folder, ParentFolders which)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    if (which.programs)
        qputenv("PATH", QFile::encodeName(folder + QStringLiteral("/bin:")) + qgetenv("PATH"));
    if (which.registry)
        SetRegistryFolder(folder + QStringLiteral("/registry"));
}

void MainWindowTest::saveScreenshot(const QString &name)
{
    QApplication::processEvents();
    const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    m_window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void MainWindowTest::runRecordEditor(const QString &command, const std::function<int(TFormDBEdit &)> &answer)
{
    bool shown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (!form)
            return int(mrCancel);
        shown = true;
        return answer(*form);
    });
    m_window->UpdateActions();
    ASSERT_TRUE(m_window->ExecuteAction(command)) << qPrintable(command);
    EXPECT_TRUE(shown) << qPrintable(command);
}

void MainWindowTest::selectDocs(const QList<int> &ids)
{
    TuxDBGrid &grid = *m_window->DokDBGrid();
    grid.ClearSelection();
    for (int id : ids) {
        ASSERT_TRUE(m_module->DokSQL.Locate(QStringLiteral("DOCID"), Variant(id))) << id;
        grid.SetNodeSelected(grid.FocusedNode(), true);
    }
    ASSERT_EQ(grid.GetSelectedCount(), ids.size());
}

QPoint MainWindowTest::gridHeaderPoint(TuxDBTreeListColumn *column)
{
    // The header row is the first one that hits the header, the column the
    // first point there that hits it.
    TuxDBGrid &grid = *m_window->DokDBGrid();
    for (int y = 0; y < grid.height(); ++y) {
        const uint8_t area = grid.GetHitTestCode(20, y);
        if (area != 1 && area != 2)
            continue;
        for (int x = 0; x < grid.width(); x += 4)
            if (grid.GetColumnAtPoint(x, y + 3) == column)
                return QPoint(x + 4, y + 3);
        break;
    }
    ADD_FAILURE() << "no header of " << qPrintable(column->FieldName());
    return QPoint();
}
