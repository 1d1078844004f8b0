// The versions page of the record editor as a user works it with the mouse:
// its pop-up menu ("Öffnen", "Vorschau", "Eigenschaften...", "Löschen", each
// enabled by what the versions allow), a double click that opens a version
// with its type's program, deleting a version with its file, editing a
// version's properties; a double click on a task of the task page edits it;
// and the stored layouts of the versions and task grids.
#include "receditfixture.h"
#include "dbgrid/dbgrid.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "documents/dialogs/forms/docversdlg.h"
#include "documents/dialogs/forms/todo.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTest>

namespace {

class RecordEditorVersions : public RecordEditorTest
{
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_protocolBefore = AdminCfg.Protocol;
        m_hideDeleteBefore = AdminCfg.HideDocDelete;
        AdminCfg.Protocol = true;
        // The type's program and its preview program write down what they were given.
        const auto recorder = [this](const QString &name, const QString &word) {
            const QString script = folder() + QStringLiteral("bin/") + name;
            writeFile(script, "#!/bin/sh\necho \"" + word.toUtf8() + " $*\" >> \""
                                  + QFile::encodeName(started()) + "\"\n");
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return script;
        };
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = 'ShellExecute', SW_SHOW = 1, APPLEXE = '")
                 + recorder(QStringLiteral("oeffnen"), QStringLiteral("geöffnet")) + QStringLiteral("', DOCPREVIEW = 'A', DOCPREVIEWEXE = '")
                 + recorder(QStringLiteral("vorschau"), QStringLiteral("Vorschau")) + u'\'');
        // Document 2 has two versions, the second without a name.
        const struct { int number; const char *name; } versions[] = {{1, "Erste Fassung"}, {2, ""}};
        for (const auto &v : versions) {
            const QString file = versionFile(v.number);
            writeFile(file, "Stand " + QByteArray::number(v.number));
            db().execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME, USERNAME) VALUES (2, :V, :N, :F, 'tester')"),
                         {{QStringLiteral("V"), v.number}, {QStringLiteral("N"), QString::fromUtf8(v.name)}, {QStringLiteral("F"), file}});
        }
        reopen();
    }
    void TearDown() override
    {
        DestroyToDoForms();
        AdminCfg.Protocol = m_protocolBefore;
        AdminCfg.HideDocDelete = m_hideDeleteBefore;
        RecordEditorTest::TearDown();
    }

    QString started() const { return folder() + QStringLiteral("gestartet.txt"); }
    QString versionFile(int number) const { return folder() + QStringLiteral("2_Vers%1.doc").arg(number); }
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // What the recorders were given, once lines of them arrived (they run on their own).
    QStringList startedLines(int expected)
    {
        QStringList lines;
        QElapsedTimer waited;
        waited.start();
        do {
            QFile f(started());
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() >= expected)
                break;
            QTest::qWait(50);
        } while (waited.elapsed() < 10000);
        return lines;
    }
    QString protocol(int docId)
    {
        QStringList lines;
        for (const QVariant &v : column(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1").arg(docId)))
            lines << v.toString().trimmed();
        return lines.join(u'\n');
    }
    QString versionRows()
    {
        QStringList rows;
        for (const QVariant &v : column(QStringLiteral("SELECT DOCVERS FROM DOCVERS WHERE DOCID = 2 ORDER BY DOCVERS")))
            rows << v.toString();
        return rows.join(u',');
    }

    // Properties of document docId (mode 1) with the versions page (or page)
    // shown; inside works on the shown form, which then closes with Cancel.
    void onVersionsPage(int docId, const std::function<void(TFormDBEdit &)> &inside,
                        QWidget *TFormDBEdit::*page = &TFormDBEdit::TabShDocVers)
    {
        ASSERT_TRUE(dm().LocateDocId(docId));
        bool shown = false;
        m_dialogs.answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
            if (!form)
                return int(mrCancel);
            shown = true;
            form->show();
            form->PageControl->setCurrentWidget(form->*page);
            QApplication::processEvents();
            inside(*form);
            form->hide();
            return int(mrCancel);
        });
        editor().DBEditDataSource.setDataSet(&dm().DokSQL);
        DBEditMode = dmEdit;
        dm().DokSQL.Edit();
        editor().Execute();
        dm().DokSQL.Cancel();
        editor().DBEditDataSource.setDataSet(nullptr);
        EXPECT_TRUE(shown);
    }
    static void doubleClick(TuxDBGrid &grid, int row)
    {
        // As the window system delivers it: a click, then the double click.
        const QPoint at = rowPoint(grid, row);
        QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
        QTest::mouseDClick(&grid, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    static QPoint rowPoint(TuxDBGrid &grid, int row)
    {
        TuxTreeListNode *n = grid.TopVisibleNode();
        for (int i = 0; i < row && n; ++i)
            n = grid.GetNextVisibleNode(n);
        // Without that row: the empty area below the header.
        const TRect r = n ? grid.GetNodeRect(n) : grid.GetRowsAreaRect();
        return QPoint(r.left + 30, n ? (r.top + r.bottom) / 2 : r.top + 10);
    }
    // A right click on a row of the versions grid: the pop-up menu it opens (nullptr: none).
    static QMenu *popUpOn(TFormDBEdit &form, int row)
    {
        TuxDBGrid &grid = *form.DBGridDocVers;
        const QPoint at = rowPoint(grid, row);
        QTest::mouseClick(&grid, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.mapToGlobal(at));
        QApplication::sendEvent(&grid, &event);
        QApplication::processEvents();
        auto *menu = form.findChild<QMenu *>(QStringLiteral("PopupMenuDocVer"));
        return menu && menu->isVisible() ? menu : nullptr;
    }
    static QAction *item(QMenu &menu, const QString &caption)
    {
        for (QAction *a : menu.actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // Clicks the item of the open menu (false when it has none of that caption).
    static bool choose(QMenu &menu, const QString &caption)
    {
        QAction *a = item(menu, caption);
        if (!a)
            return false;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(a).center());
        QApplication::processEvents();
        return true;
    }

    DialogAnswerer m_dialogs;
    bool m_protocolBefore = false, m_hideDeleteBefore = false;
};
QV_DB_TEST_WITH_POSTGRES(RecordEditorVersions);

// The items are enabled by the versions shown and the type's preview, and
// deleting is offered only where the administrator allows deleting.
TEST_P(RecordEditorVersions, ThePopUpMenuOffersWhatTheVersionsAllow)
{
    const struct {
        const char *what;
        int docId;
        const char *preview;
        bool hideDelete;
        bool open, showPreview, edit, remove, removeShown;
    } cases[] = {
        {"two versions", 2, "A", false, true, true, true, true, true},
        {"no version", 3, "A", false, false, false, false, false, true},
        {"preview switched off", 2, "K", false, true, false, true, true, true},
        {"deleting forbidden", 2, "A", true, true, true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        applExec(QStringLiteral("UPDATE APPL SET DOCPREVIEW = '%1'").arg(QLatin1String(c.preview)));
        reopen();
        AdminCfg.HideDocDelete = c.hideDelete;
        QStringList captions;
        onVersionsPage(c.docId, [&](TFormDBEdit &form) {
            QMenu *menu = popUpOn(form, 0);
            ASSERT_TRUE(menu);
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible())
                    captions << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (grau)"));
            menu->close();
        });
        const QString grey = QStringLiteral(" (grau)");
        QStringList expected{QStringLiteral("Ö&ffnen") + (c.open ? QString() : grey),
                             QStringLiteral("&Vorschau") + (c.showPreview ? QString() : grey),
                             QStringLiteral("E&igenschaften...") + (c.edit ? QString() : grey)};
        if (c.removeShown)
            expected << QStringLiteral("&Löschen") + (c.remove ? QString() : grey);
        EXPECT_EQ(captions, expected);
    }
}

// A double click, "Öffnen" and "Vorschau" start the version's own file with
// the type's program or its preview program, and the protocol says so.
TEST_P(RecordEditorVersions, ADoubleClickOrTheMenuOpensTheVersionsFile)
{
    const struct { const char *how; int row; const char *program; } cases[] = {
        {"double click", 1, "geöffnet"},
        {"Ö&ffnen", 0, "geöffnet"},
        {"&Vorschau", 1, "Vorschau"},
    };
    int count = 0;
    QStringList protocolLines;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        onVersionsPage(2, [&](TFormDBEdit &form) {
            if (QByteArray(c.how) == "double click") {
                doubleClick(*form.DBGridDocVers, c.row);
            } else {
                QMenu *menu = popUpOn(form, c.row);
                ASSERT_TRUE(menu);
                ASSERT_TRUE(choose(*menu, QString::fromUtf8(c.how)));
            }
        });
        ++count;
        const QStringList lines = startedLines(count);
        ASSERT_EQ(lines.size(), count) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.last(), QString::fromUtf8(c.program) + u' ' + versionFile(c.row + 1));
        const int version = c.row + 1;
        protocolLines << QStringLiteral("Dokumentversion %1 geöffnet (%2)")
                             .arg(version)
                             .arg(QByteArray(c.how) == "&Vorschau" ? QStringLiteral("Vorschau") : QStringLiteral("Öffnen"));
    }
    EXPECT_EQ(protocol(2), protocolLines.join(u'\n'));
}

// "Löschen" asks with the version's number where it has no name; Yes with
// "Datei löschen" removes the row and its file, the other version stays.
TEST_P(RecordEditorVersions, DeletingAVersionFromThePopUpMenu)
{
    QV_SKIP_ON_POSTGRES("the versions table has no key there, so its query is read-only");
    QString question;
    int rowsAfter = -1;
    onVersionsPage(2, [&](TFormDBEdit &form) {
        m_dialogs.answerWith([&](const DialogRequest &r) {
            auto *dlg = dynamic_cast<TFormDeleteFileDlg *>(r.dialog);
            if (!dlg)
                return int(mrCancel);
            question = dlg->LabelMessage->text();
            dlg->CBDelFiles->setChecked(true);
            dlg->CBDelConfirm->setChecked(false);
            dlg->BtnYes->click();
            return dlg->result();
        });
        QMenu *menu = popUpOn(form, 1);
        ASSERT_TRUE(menu);
        ASSERT_TRUE(choose(*menu, QStringLiteral("&Löschen")));
        rowsAfter = form.DBGridDocVers->GetAbsoluteCount();
    });
    EXPECT_EQ(question, QStringLiteral("Soll die markierte Dokumentversion 'Version 2' aus der Datenbank entfernt werden?"));
    EXPECT_EQ(versionRows(), QStringLiteral("1"));
    EXPECT_EQ(rowsAfter, 1);
    EXPECT_FALSE(QFile::exists(versionFile(2)));
    EXPECT_TRUE(QFile::exists(versionFile(1)));
    EXPECT_EQ(protocol(2), QStringLiteral("Dokumentversion 2 gelöscht, Datei: ") + versionFile(2));
}

// Typing into a cell and Ctrl+Del on a row change nothing: versions change
// only through the commands, which keep their files and the protocol.
TEST_P(RecordEditorVersions, TheGridItselfNeitherEditsNorDeletesVersions)
{
    m_dialogs.setFallback(mrOk);   // any confirmation is answered with OK
    onVersionsPage(2, [&](TFormDBEdit &form) {
        TuxDBGrid &grid = *form.DBGridDocVers;
        const QPoint name = rowPoint(grid, 0) + QPoint(grid.ColumnByFieldName(QStringLiteral("NAME"))->Width(), 0);
        QTest::mouseClick(&grid, Qt::LeftButton, {}, name);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &grid, QStringLiteral("XY"));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &grid, Qt::Key_Return);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
    });
    QStringList stored;
    for (const QVariant &v : column(QStringLiteral("SELECT NAME FROM DOCVERS WHERE DOCID = 2 ORDER BY DOCVERS")))
        stored << v.toString().trimmed();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Erste Fassung"), QString()}));
    EXPECT_TRUE(QFile::exists(versionFile(1)));
}

// "Eigenschaften..." edits the version under the mouse: its new name is
// stored and shown in the grid.
TEST_P(RecordEditorVersions, EditingAVersionsPropertiesFromThePopUpMenu)
{
    QV_SKIP_ON_POSTGRES("the versions table has no key there, so its query is read-only");
    QString shownNumber, nameInGrid;
    onVersionsPage(2, [&](TFormDBEdit &form) {
        m_dialogs.answerWith([&](const DialogRequest &r) {
            auto *dlg = dynamic_cast<TFormDocVers *>(r.dialog);
            if (!dlg)
                return int(mrCancel);
            shownNumber = dlg->DBEditVersion->text();
            dlg->DBEditName->selectAll();
            QTest::keyClicks(dlg->DBEditName, QStringLiteral("Durchgesehen"));
            dlg->BtnOk->click();
            return dlg->result();
        });
        QMenu *menu = popUpOn(form, 1);
        ASSERT_TRUE(menu);
        ASSERT_TRUE(choose(*menu, QStringLiteral("E&igenschaften...")));
        TuxDBGrid &grid = *form.DBGridDocVers;
        TuxDBTreeListColumn *name = grid.ColumnByFieldName(QStringLiteral("NAME"));
        ASSERT_TRUE(name);
        for (TuxTreeListNode *n : grid.RootNodes())
            nameInGrid += grid.GetNodeString(n, name->GetIndex()).trimmed() + u'|';
    });
    EXPECT_EQ(shownNumber, QStringLiteral("2"));
    QStringList stored;
    for (const QVariant &v : column(QStringLiteral("SELECT NAME FROM DOCVERS WHERE DOCID = 2 ORDER BY DOCVERS")))
        stored << v.toString().trimmed();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Erste Fassung"), QStringLiteral("Durchgesehen")}));
    EXPECT_EQ(nameInGrid, QStringLiteral("Erste Fassung|Durchgesehen|"));
}

// A double click on a task of the task page opens it in the task editor.
TEST_P(RecordEditorVersions, ADoubleClickOnATaskEditsIt)
{
    // The task page shows the tasks of the user who is logged in.
    const QScopedValueRollback<QString> user(CurrentUserName, QStringLiteral("tester"));
    db().execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME, USERNAME, CREATORNAME) VALUES (2, 1, 'Rückruf', :U, :U)"),
                 {{QStringLiteral("U"), CurrentUserName}});
    QString editedTask;
    onVersionsPage(
        2,
        [&](TFormDBEdit &form) {
            m_dialogs.answerWith([&](const DialogRequest &r) {
                // The task editor on the task's row, not on a new one.
                if (dynamic_cast<TFormToDoEdit *>(r.dialog) && dm().QueryToDo.State() == dsEdit)
                    editedTask = dm().QueryToDo.FieldByName(QStringLiteral("TODONAME"))->AsString().trimmed();
                return int(mrCancel);
            });
            ASSERT_EQ(form.DBGridToDo->GetAbsoluteCount(), 1);
            doubleClick(*form.DBGridToDo, 0);
        },
        &TFormDBEdit::TabShToDo);
    EXPECT_EQ(editedTask, QStringLiteral("Rückruf"));
}

// A column width changed in one editor is there in the next one: each grid's
// layout is stored under its key, the task grid's where the task list keeps its own.
TEST_P(RecordEditorVersions, TheVersionsAndTaskGridsKeepTheirLayouts)
{
    const struct { const char *key; TuxDBGrid *TFormDBEdit::*grid; int width; } cases[] = {
        {"FormDBEdit.DBGridDocVers", &TFormDBEdit::DBGridDocVers, 231},
        {"FormTodo.DBGridTodo", &TFormDBEdit::DBGridToDo, 187},
    };
    ASSERT_FALSE(ComponentSettingsKey.isEmpty());
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    for (const auto &c : cases)
        registry.DeleteKey(ComponentSettingsKey + QLatin1String(c.key));
    {
        TFormDBEdit first(dm());
        for (const auto &c : cases)
            (first.*c.grid)->DBColumn(1)->SetWidth(c.width);
    }
    TFormDBEdit second(dm());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(registry.KeyExists(ComponentSettingsKey + QLatin1String(c.key)));
        EXPECT_EQ((second.*c.grid)->DBColumn(1)->Width(), c.width);
    }
}

} // namespace
