// Mandatory fields, choice lists and tasks as the record editor and the main
// window reach them; what they wrote is read back from the files and with sqlite3.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/optitems.h"
#include "documents/dialogs/forms/pflchfld.h"
#include "documents/dialogs/forms/todo.h"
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
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QRegularExpression>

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
