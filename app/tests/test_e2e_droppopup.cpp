// A file dragged with the right mouse button from a file manager (a plain X
// program offering a uri-list) onto the real window on an X server: at the
// drop the window asks what to do. Esc takes nothing and tells the file
// manager so; Return takes the default, "Kopieren", and the file becomes a
// document. sqlite3 reads back what was stored.
#include "app/tests/dragpeer.h"
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QThread>
#include <gtest/gtest.h>

#ifdef QV_TEST_XDNDSOURCE
TEST_F(DropsOnTheWindow, AFileDraggedWithTheRightButtonAsksWhatToDo)
{
    const QString offer = program.homeFile(QStringLiteral("Eingang/Angebot Müller.pdf"));
    ASSERT_TRUE(e2e::writeFile(offer, "%PDF-1.4\nAngebot\n"));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QString query = QStringLiteral("SELECT NAME || '|' || APPLNAME || '|' || FILENAME FROM DOCUMENT WHERE DOCID > ") + lastId;
    // The grid's empty part below its rows (the fresh database has five documents).
    const QPoint belowTheRows = x.windowGeometry(main).topLeft() + QPoint(500, 560);

    // Esc: the pop-up closes, nothing is stored, the file manager hears that
    // the drop was not taken.
    {
        TDragPeer fileManager(x, QStringLiteral("Dateimanager"), {QStringLiteral("files"), offer});
        ASSERT_FALSE(fileManager.window().isEmpty()) << "the file manager did not show";
        const QString report = fileManager.dragTo(belowTheRows, {}, 3, [&] {
            ASSERT_TRUE(program.waitForPopup(true)) << "no pop-up at the drop";
            EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_droppopup_menu.png"))));
            EXPECT_TRUE(program.keys(QStringLiteral("Escape")));
            EXPECT_TRUE(program.waitForPopup(false));
        });
        EXPECT_TRUE(report.contains(QStringLiteral("dragged none"))) << qPrintable(report) << qPrintable(program.output());
    }
    QThread::msleep(1000);
    EXPECT_EQ(e2e::sqlite(database, query), QString());

    // Return: the default entry, "Kopieren".
    {
        TDragPeer fileManager(x, QStringLiteral("Dateimanager"), {QStringLiteral("files"), offer});
        ASSERT_FALSE(fileManager.window().isEmpty()) << "the file manager did not show";
        const QString report = fileManager.dragTo(belowTheRows, {}, 3, [&] {
            ASSERT_TRUE(program.waitForPopup(true)) << "no pop-up at the drop";
            EXPECT_TRUE(program.keys(QStringLiteral("Return")));
        });
        EXPECT_TRUE(report.contains(QStringLiteral("requested text/uri-list"))) << qPrintable(report);
        EXPECT_TRUE(report.contains(QStringLiteral("dragged XdndActionCopy"))) << qPrintable(report) << qPrintable(program.output());
    }
    ASSERT_TRUE(e2e::waitUntil([&] { return !e2e::sqlite(database, query).isEmpty(); }, 30000));
    EXPECT_EQ(e2e::sqlite(database, query), QStringLiteral("Angebot Müller|PDF-Dokument|") + offer);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_droppopup_copied.png")), main));
    EXPECT_TRUE(program.quit());
}
#endif
