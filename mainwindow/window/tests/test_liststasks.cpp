// Mandatory fields, choice lists and tasks as the record editor and the main
// window reach them; what they wrote is read back from the files and with sqlite3.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/optitems.h"
#include "documents/dialogs/forms/pflchfld.h"
#include "documents/dialogs/forms/todo.h"
#include "mainwindow/common/treecomb.h"
#include "bars/barbutton.h"
#include "dbgrid/dbgrid.h"
#include "dbgrid/dbgridcolumns.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialogtesting.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QTest>

class ListsAndTasks : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
    }
    QString sql(const QString &query)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"),
                                            CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"), query});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    static QStringList items(QListWidget &list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }
};

// The type and the fields the program fills are never offered; OK writes the list.
TEST_F(ListsAndTasks, MandatoryFieldsOfferOnlyWhatUsersFill)
{
    start();
    TPflichtFeldForm dialog(dm(), &window());
    const QStringList offered = items(*dialog.SrcList);
    for (const char *never : {"APPLNAME", "FILENAME", "USERNAME", "CREATEDATE", "EDITDATE", "DOCID", "DOCTYPE", "FTIUPDATE"})
        EXPECT_FALSE(offered.contains(QLatin1String(never), Qt::CaseInsensitive)) << never;
    ASSERT_TRUE(offered.contains(QStringLiteral("NUMBER")));
    dialog.SrcList->findItems(QStringLiteral("NUMBER"), Qt::MatchExactly).first()->setSelected(true);
    dialog.IncludeBtn->click();
    EXPECT_EQ(items(*dialog.DstList), QStringList{QStringLiteral("NUMBER")});
    ASSERT_TRUE(dialog.Save());
    QFile file(RequiredFieldsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts),
              QStringList{QStringLiteral("NUMBER")});
    EXPECT_TRUE(QString::fromUtf8(dm().RequiredFieldList).contains(QStringLiteral("NUMBER")));
}

// Selected entries dragged from one list onto the other move there as ">" and
// "<" move them; a drag that ends in its own list, elsewhere in the dialog or
// with Esc changes nothing.
TEST_F(ListsAndTasks, MandatoryFieldsAreDraggedFromOneListOntoTheOther)
{
    start();
    TPflichtFeldForm dialog(dm(), &window());
    dialog.resize(600, 400);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto select = [](QListWidget &list, const QStringList &names) {
        list.clearSelection();
        for (const QString &name : names) {
            QListWidgetItem *item = list.findItems(name, Qt::MatchExactly).value(0);
            ASSERT_TRUE(item) << qPrintable(name);
            item->setSelected(true);
        }
    };
    // Presses on the first selected entry, drags it to the middle of onto
    // and lets go there (or presses Esc on the way).
    const auto drag = [](QListWidget &from, QWidget &onto, bool escape = false) {
        if (from.selectedItems().isEmpty()) {
            ADD_FAILURE() << "nothing selected to drag";
            return;
        }
        QWidget *view = from.viewport();
        const QPoint start = from.visualItemRect(from.selectedItems().first()).center();
        QTest::mousePress(view, Qt::LeftButton, {}, start);
        QTest::mouseMove(view, start + QPoint(0, 2));
        QTest::mouseMove(view, start + QPoint(20, 20));
        const QPoint end = view->mapFromGlobal(onto.mapToGlobal(onto.rect().center()));
        QTest::mouseMove(view, end);
        if (escape)
            QTest::keyClick(&from, Qt::Key_Escape);
        QTest::mouseRelease(view, Qt::LeftButton, {}, end);
    };
    const QStringList offered = items(*dialog.SrcList);
    ASSERT_TRUE(offered.contains(QStringLiteral("NUMBER")) && offered.contains(QStringLiteral("NAME")));
    const QStringList two{QStringLiteral("NAME"), QStringLiteral("NUMBER")};

    struct Case
    {
        const char *what;
        QWidget *onto;
        bool escape;
    };
    for (const Case &c : {Case{"within its own list", dialog.SrcList, false}, Case{"onto the OK button", dialog.OkBtn, false},
                          Case{"cancelled by Esc", dialog.DstList, true}}) {
        select(*dialog.SrcList, two);
        drag(*dialog.SrcList, *c.onto, c.escape);
        EXPECT_EQ(items(*dialog.SrcList), offered) << c.what;
        EXPECT_TRUE(items(*dialog.DstList).isEmpty()) << c.what;
        EXPECT_TRUE(dialog.isVisible()) << c.what;
    }

    select(*dialog.SrcList, two);
    drag(*dialog.SrcList, *dialog.DstList);
    EXPECT_EQ(items(*dialog.DstList), two);
    EXPECT_FALSE(items(*dialog.SrcList).contains(QStringLiteral("NAME")));
    EXPECT_FALSE(items(*dialog.SrcList).contains(QStringLiteral("NUMBER")));
    EXPECT_TRUE(dialog.ExcludeBtn->isEnabled());
    // As ">" does: the source list keeps the focus and selects the entry now
    // at the place of the first one moved.
    EXPECT_EQ(dialog.SrcList->selectedItems().size(), 1);

    // Back again, one of them: the other stays mandatory.
    select(*dialog.DstList, {QStringLiteral("NUMBER")});
    drag(*dialog.DstList, *dialog.SrcList);
    EXPECT_EQ(items(*dialog.DstList), QStringList{QStringLiteral("NAME")});
    EXPECT_TRUE(items(*dialog.SrcList).contains(QStringLiteral("NUMBER")));
    // The last one: "<" and "<<" have nothing left to move.
    select(*dialog.DstList, {QStringLiteral("NAME")});
    drag(*dialog.DstList, *dialog.SrcList);
    EXPECT_TRUE(items(*dialog.DstList).isEmpty());
    EXPECT_FALSE(dialog.ExcludeBtn->isEnabled());
    EXPECT_FALSE(dialog.ExAllBtn->isEnabled());
    EXPECT_EQ(items(*dialog.SrcList), offered);
}

// A backslash is refused wherever an entry is typed: the list stays as it was.
TEST_F(ListsAndTasks, ABackslashIsNoPartOfAnEntry)
{
    start();
    {
        DialogAnswerer answers({mrOk});
        EXPECT_FALSE(CheckItemText(QStringLiteral("Bau\\Halle")));
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Ungültiges Zeichen \"\\\" in Eingabe.")});
        EXPECT_TRUE(CheckItemText(QStringLiteral("Bau Halle")));
    }
    TOptItemsForm dialog(dm(), &window());
    ASSERT_TRUE(dialog.SelectedStream() || dialog.TreeViewSelect->topLevelItemCount() > 0);
    // The task types: a list of their own under "Aufgaben".
    QTreeWidgetItem *tasks = dialog.TreeViewSelect->findItems(QStringLiteral("Aufgaben"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(tasks);
    dialog.TreeViewSelect->setCurrentItem(tasks->child(0));
    const QByteArray before = *dialog.SelectedStream();
    m_dialogs->answerWith([](const DialogRequest &r) {
        auto *input = qobject_cast<QInputDialog *>(r.dialog);
        if (!input)
            return int(mrCancel);
        input->setTextValue(QStringLiteral("Anruf\\Rückruf"));
        return int(QDialog::Accepted);
    });
    const int asked = int(m_dialogs->requests().size());
    dialog.NewItem();
    EXPECT_EQ(m_dialogs->texts().mid(asked + 1), QStringList{QStringLiteral("Ungültiges Zeichen \"\\\" in Eingabe.")});
    EXPECT_EQ(*dialog.SelectedStream(), before);
    EXPECT_FALSE(dialog.Unsaved());
}

// An entry's caption edited in place (F2): a backslash is refused with the
// check's message and the old caption stays; a new caption is stored in the
// list at once, beside its unchanged children.
TEST_F(ListsAndTasks, AnEntryIsRenamedInPlace)
{
    start();
    TOptItemsForm dialog(dm(), &window());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidgetItem *tasks = dialog.TreeViewSelect->findItems(QStringLiteral("Aufgaben"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(tasks);
    dialog.TreeViewSelect->setCurrentItem(tasks->child(0));
    *dialog.SelectedStream() = "Anruf\r\nBesprechung\r\n";
    dialog.TreeViewSelect->setCurrentItem(tasks->child(1));
    dialog.TreeViewSelect->setCurrentItem(tasks->child(0));
    QTreeWidgetItem *entry = dialog.TreeViewItems->findItems(QStringLiteral("Anruf"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(entry);
    // Types text into the caption's editor opened by F2 and ends with Enter.
    const auto rename = [&](const QString &text) {
        dialog.TreeViewItems->setFocus();
        dialog.TreeViewItems->setCurrentItem(entry);
        QTest::keyClick(dialog.TreeViewItems, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        for (QLineEdit *open : dialog.TreeViewItems->viewport()->findChildren<QLineEdit *>())
            if (open->isVisible())
                editor = open;
        ASSERT_TRUE(editor) << "F2 opens no editor";
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const QByteArray before = *dialog.SelectedStream();
    const int asked = int(m_dialogs->requests().size());
    rename(QStringLiteral("Anruf\\Rückruf"));
    EXPECT_EQ(m_dialogs->texts().mid(asked), QStringList{QStringLiteral("Ungültiges Zeichen \"\\\" in Eingabe.")});
    EXPECT_EQ(entry->text(0), QStringLiteral("Anruf"));
    EXPECT_EQ(*dialog.SelectedStream(), before);
    EXPECT_FALSE(dialog.Unsaved());

    rename(QStringLiteral("Rückruf"));
    EXPECT_EQ(entry->text(0), QStringLiteral("Rückruf"));
    EXPECT_EQ(QString::fromUtf8(*dialog.SelectedStream()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Rückruf"), QStringLiteral("Besprechung")}));
    EXPECT_TRUE(dialog.Unsaved());
    EXPECT_TRUE(dialog.ListsChanged());
}

// A task made on the editor's task page belongs to that document and to the
// current user; "&Suche erstellen" shows exactly the tasks' documents.
TEST_F(ListsAndTasks, TasksOfTheEditorAndTheSearchForTheirDocuments)
{
    start();
    for (const int id : {1, 3}) {
        window().ExecuteAction(QStringLiteral("ActSearchAll"));
        selectDocs({id});
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
            if (!form)
                return int(mrCancel);
            form->setResult(0);
            form->PageControl->setCurrentWidget(form->TabShToDo);
            // The task editor: OK as it is offered.
            m_dialogs->answerWith([](const DialogRequest &t) {
                auto *editor = dynamic_cast<TFormToDoEdit *>(t.dialog);
                if (!editor)
                    return int(mrCancel);
                editor->OkBtn->click();
                return editor->result();
            });
            form->PopupMenuToDo->actions().at(0)->trigger();
            form->BtnOk->click();
            return form->result();
        });
        window().UpdateActions();
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocEditDB")));
    }
    EXPECT_EQ(sql(QStringLiteral("SELECT DOCID, USERNAME = CREATORNAME, UPPER(USERNAME) = UPPER('") + CurrentUserName
                  + QStringLiteral("'), TRIM(PERIOD) FROM TODO ORDER BY DOCID")),
              QStringLiteral("1|1|1|5\n3|1|1|5"));
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewToDo")));
    ASSERT_TRUE(FormToDo);
    ASSERT_TRUE(FormToDo->ExecuteAction(QStringLiteral("ActFilterAllDocuments")));
    QApplication::processEvents();
    TuxDBGrid &grid = *FormToDo->DBGridToDo;
    grid.ClearSelection();
    for (const int id : {1, 3}) {
        ASSERT_TRUE(dm().QueryToDo.Locate(QStringLiteral("DOCID"), Variant(id))) << id;
        grid.SetNodeSelected(grid.FocusedNode(), true);
    }
    ASSERT_EQ(grid.GetSelectedCount(), 2);
    ASSERT_TRUE(FormToDo->ExecuteAction(QStringLiteral("ActDocSearch")));
    EXPECT_EQ(docIds(), (QList<int>{1, 3}));
    // Changed lists reach the open task list's grid.
    dm().UserList = "Zora\r\nYann\r\n";
    dm().ApplyToDoListsToForms();
    auto *users = dynamic_cast<TuxDBGridPickColumn *>(grid.ColumnByFieldName(QStringLiteral("USERNAME")));
    ASSERT_TRUE(users);
    EXPECT_EQ(users->Items(), (QStringList{QStringLiteral("Zora"), QStringLiteral("Yann")}));
    FormToDo->close();
}

// Outside administrator mode the task list of all users shows the tasks of
// the user (planned for or by), other users' public tasks, but never a third
// user's private one; of the user's own only, just the user's.
TEST_F(ListsAndTasks, ANonAdministratorSeesOtherUsersPublicTasksOnly)
{
    start();
    ASSERT_FALSE(IsAdmin);
    const QString me = CurrentUserName;
    struct Task
    {
        QString creator, user;
        bool isPrivate;
        int docId;
    };
    const Task tasks[] = {
        {QStringLiteral("Bernd"), QStringLiteral("Bernd"), false, 1},   // public of another user
        {QStringLiteral("Clara"), QStringLiteral("Clara"), true, 2},    // private of a third user
        {QStringLiteral("Clara"), me, true, 3},                         // private, planned for me
        {me, QStringLiteral("Bernd"), true, 4},                         // private, planned by me
        {me, me, true, 5},                                              // my own private
    };
    for (const Task &t : tasks) {
        CurrentUserName = t.creator;
        ASSERT_TRUE(dm().PostToDo(true, t.isPrivate, t.docId, QStringLiteral("Anruf"), t.user, QStringLiteral("Aufgabe")));
    }
    CurrentUserName = me;
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActViewToDo")));
    ASSERT_TRUE(FormToDo);
    const auto shown = [&](bool allUsers) {
        FormToDo->BtnAllDocuments->SetDown(true);
        FormToDo->BtnAllPublic->SetDown(allUsers);
        FormToDo->ApplyFilter();
        QList<int> ids;
        TQuery &q = dm().QueryToDo;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName(QStringLiteral("DOCID"))->AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(shown(true), (QList<int>{1, 3, 4, 5}));
    EXPECT_EQ(shown(false), (QList<int>{3, 5}));
    FormToDo->close();
}
