#pragma once
// Fixture of the main-window tests: a fresh user (data, cache and registry in
// a temporary folder, the shipped files of the source tree), the program's
// start (values, data module, embedded default databases created on the first
// start) and the main window on it; start() and stop() run one program start
// each, so a test can close the window and start again. Programs the window
// would start go to a recording opener: an "xdg-open" first on the PATH that
// writes what it was asked to open into opened.txt.
#include "mainwindow/window/formmain.h"
#include "tests/qstringprinter.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/session.h"
#include "platform/dialogs/dialogtesting.h"

#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>

class TFormDBEdit;
class TuxDBTreeListColumn;

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One program start up to the shown main window with its databases open.
    void start();
    // Waits until the update thread of the full-text index is done (as a user would).
    void waitForIndex();
    // Closes the window as the user would (false when it stayed open) and ends the program.
    bool stop();
    // A first start makes the data folder; the program is then started again
    // with these administrator settings ("admin.ini").
    void restartWithAdminSettings(const QByteArray &ini);
    TFormMain &window() { return *m_window; }
    TDModul &dm() { return *m_module; }
    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data/Quarvo/")); }
    // What the recording opener was asked to open, one line per call.
    QStringList opened() const;
    // The opener runs by itself: waits (at most 10 s) until it recorded count calls.
    QStringList openedAfter(int count) const;
    // The DOCID of every row of the document query, in its order.
    QList<int> docIds();
    // Selects the rows of these documents as Ctrl+clicks would (asserts each is found).
    void selectDocs(const QList<int> &ids);
    // A point on the header of a column of the document grid (grid coordinates).
    QPoint gridHeaderPoint(TuxDBTreeListColumn *column);
    // Saves a picture of the window as test artefact <name>.png in the build folder.
    void saveScreenshot(const QString &name);
    // Runs the command; answer gets the record editor as the program shows
    // it and returns the editor's result (other dialogs are cancelled). The
    // command must run and show the editor.
    void runRecordEditor(const QString &command, const std::function<int(TFormDBEdit &)> &answer);
    // A second program of a kill test works in its parent's folder: the data
    // and cache folders under it, with its "bin/" first on the PATH and its
    // settings store in "registry/" where asked.
    struct ParentFolders
    {
        bool programs = false;
        bool registry = false;
    };
    static void useParentFolders(const QString &folder, ParentFolders which);

    QTemporaryDir m_dir;
    // Answers every dialog no test answers itself (none may wait for a user).
    std::unique_ptr<DialogAnswerer> m_dialogs;
    // How often a start showed the set-up assistant (cancelled by start()).
    int m_setupAssistants = 0;
    // The part boxes the last one showed ticked ("Dokumente", ...).
    QStringList m_setupAssistantParts;

private:
    std::vector<std::pair<const char *, QByteArray>> m_saved;
    std::unique_ptr<TSession> m_session;
    std::unique_ptr<TDModul> m_module;
    std::unique_ptr<TFormMain> m_window;
};
