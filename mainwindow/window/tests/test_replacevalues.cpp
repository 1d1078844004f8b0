// The record editor on a scratch row: replacing values in every document of
// the current search, the conditions of the extended search and its SQL
// button.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/config.h"
#include "foundation/dialogs/admin/sqlabfrage.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/warten.h"
#include "platform/db/statementlog.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/action.h"

#include <QCheckBox>
#include <QApplication>
#include <QTest>
#include <QTabWidget>
#include <QDir>
#include <QDateTime>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

class ScratchModes : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrYes);
    }
    // By sqlite3 itself; the full-text index's tables are reached by their
    // names also where they have files of their own.
    QString sql(const QString &query)
    {
        QStringList arguments{QStringLiteral("-cmd"), QStringLiteral(".timeout 10000")};
        for (const char *table : {"FTIWID", "FTIWORD"}) {
            const QString file = CurrCfg.DocDbPath + QLatin1String(table) + QStringLiteral(".DB");
            if (QFile::exists(file))
                arguments << QStringLiteral("-cmd")
                          << QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(file, QString::fromLatin1(table).toLower());
        }
        QProcess p;
        p.start(QStringLiteral("sqlite3"), arguments + QStringList{CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"), query});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    void runEditor(const char *command, const std::function<void(TFormDBEdit &)> &fill)
    {
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
            if (!form)
                return int(mrCancel);
            form->setResult(0);
            fill(*form);
            return form->result();
        });
        window().UpdateActions();
        ASSERT_TRUE(window().ExecuteAction(QLatin1String(command))) << command;
    }
    QLineEdit *nameEdit(TFormDBEdit &form)
    {
        for (QLineEdit *e : form.findChildren<QLineEdit *>())
            if (IsQvLayCompo(e) && LayoutFieldName(e) == QLatin1String("NAME"))
                return e;
        return nullptr;
    }
};

// Each found document is changed once, also when the value is built from the
// document's own field; the other documents stay as they are.
TEST_F(ScratchModes, ReplacingChangesEachFoundDocumentOnce)
{
    start();
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'X' || DOCID, NOTE = 'alt' WHERE DOCID <= 4"));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'Y', NOTE = 'bleibt' WHERE DOCID = 5"));
    window().Search().QueryDocuments(QStringLiteral("WHERE NAME LIKE 'X%'"));
    ASSERT_EQ(docIds().size(), 4);
    QString question;
    runEditor("ActEditReplaceValues", [&](TFormDBEdit &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Felder der aktuellen Suche ersetzen"));
        nameEdit(form)->setText(QStringLiteral("{Doc:Name} neu"));
        form.MemoNote->setPlainText(QStringLiteral("<<leer>>"));
        const int asked = int(m_dialogs->requests().size());
        form.BtnOk->click();
        question = m_dialogs->requests().at(asked).text;
    });
    EXPECT_EQ(question, QStringLiteral("Folgende Daten von 4 Dokumenten werden geändert:\n- NAME = {Doc:Name} neu\n- NOTE = <<leer>>\n\n"
                                       "Möchten Sie fortfahren?"));
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("Ersetzungen durchgeführt. 4 Dokumenteinträge wurden geändert"));
    EXPECT_EQ(sql(QStringLiteral("SELECT DOCID, NAME, COALESCE(NOTE, '') FROM DOCUMENT ORDER BY DOCID")),
              QStringLiteral("1|X1 neu|\n2|X2 neu|\n3|X3 neu|\n4|X4 neu|\n5|Y|bleibt"));
}

// A replacement writes into each found document what an edit of it writes:
// the changed field and the moment of the change as its edit date (the
// other columns as they were), its words for the full-text search (the old
// ones gone) and no protocol line. Its statements are prepared once for the run, however many
// documents it changes.
TEST_F(ScratchModes, AReplacementWritesWhatAnEditWritesAndPreparesItsStatementsOnce)
{
    start();
    for (int id = 6; id <= 60; ++id)
        dm().DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, DV, USERNAME, CREATEDATE, EDITDATE) "
                                                "VALUES (%1, 'Dokument %1', 'D', 'user', '2024-01-05T10:00:00', "
                                                "'2024-02-05T10:00:00')")
                                     .arg(id));
    const QString others = QStringLiteral("SELECT DOCID, NUMBER, PROJECT, CATEGORY, USERNAME, DV, FILENAME, CREATEDATE, "
                                          "NOTE FROM DOCUMENT ORDER BY DOCID");
    const QString before = sql(others);
    const QString untouched = sql(QStringLiteral("SELECT DOCID, EDITDATE FROM DOCUMENT WHERE DOCID > 60 ORDER BY DOCID"));
    const QString runStarts = QDateTime::currentDateTime().addSecs(-1).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const QString protocol = sql(QStringLiteral("SELECT * FROM DOCPRTCL ORDER BY rowid"));
    const auto documentsWith = [&](const char *word) {
        return sql(QStringLiteral("SELECT COUNT(DISTINCT I.DOCID) || ' ' || COALESCE(MIN(I.DOCID), '-') || ' ' || "
                                  "COALESCE(MAX(I.DOCID), '-') FROM FTIWID I "
                                  "JOIN FTIWORD W ON W.WORDID = I.WORDID WHERE UPPER(W.WORD) = '%1'")
                       .arg(QLatin1String(word)));
    };
    struct Case
    {
        int documents;
        const char *name, *word;
    };
    qint64 prepared[2] = {};
    const Case cases[] = {{10, "Zeltlager Nord", "ZELTLAGER"}, {60, "Bergwerk Süd", "BERGWERK"}};
    for (int k = 0; k < 2; ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(c.documents);
        window().Search().QueryDocuments(QStringLiteral("WHERE DOCID <= %1").arg(c.documents));
        ASSERT_EQ(docIds().size(), c.documents);
        runEditor("ActEditReplaceValues", [&](TFormDBEdit &form) {
            nameEdit(form)->setText(QString::fromUtf8(c.name));
            const qint64 from = PreparedStatementCount();
            form.BtnOk->click();
            prepared[k] = PreparedStatementCount() - from;
        });
        EXPECT_EQ(m_dialogs->requests().last().text,
                  QStringLiteral("Ersetzungen durchgeführt. %1 Dokumenteinträge wurden geändert").arg(c.documents));
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = '%1'").arg(QString::fromUtf8(c.name))),
                  QString::number(c.documents));
        waitForIndex();
        EXPECT_EQ(documentsWith(c.word), QStringLiteral("%1 1 %1").arg(c.documents));
    }
    EXPECT_EQ(documentsWith("ZELTLAGER"), QStringLiteral("0 - -")) << "the words of the names replaced";
    EXPECT_EQ(sql(others), before);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID <= 60 AND EDITDATE >= '%1'").arg(runStarts)),
              QStringLiteral("60"));
    EXPECT_EQ(sql(QStringLiteral("SELECT DOCID, EDITDATE FROM DOCUMENT WHERE DOCID > 60 ORDER BY DOCID")), untouched);
    EXPECT_EQ(sql(QStringLiteral("SELECT * FROM DOCPRTCL ORDER BY rowid")), protocol);
    // Fifty documents more prepare nothing more than the grid's page reads
    // of other sizes.
    EXPECT_LE(prepared[1], prepared[0] + 10) << prepared[0] << " for 10 documents, " << prepared[1] << " for 60";
}

// While the run goes only its progress is painted: the grid of the found
// documents, whose rows it changes, is painted at its end.
TEST_F(ScratchModes, TheGridIsNotPaintedWhileTheReplacementRuns)
{
    start();
    window().Search().QueryDocuments(QString());
    ASSERT_EQ(docIds().size(), 5);
    QWidget *grid = window().DokDBGrid();
    ASSERT_TRUE(grid);
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    grid->installEventFilter(&counter);
    for (QWidget *w : grid->findChildren<QWidget *>())
        w->installEventFilter(&counter);
    int paintsInRun = -1;
    runEditor("ActEditReplaceValues", [&](TFormDBEdit &form) {
        nameEdit(form)->setText(QStringLiteral("neu"));
        QApplication::processEvents();
        counter.paints = 0;
        form.BtnOk->click();
        paintsInRun = counter.paints;
    });
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'neu'")), QStringLiteral("5"));
    EXPECT_EQ(paintsInRun, 0);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "painted at the end";
}

// What a user types runs no placeholder that acts; a note of three lines
// arrives with its three lines.
TEST_F(ScratchModes, TypedValuesRunNothingAndKeepTheirLines)
{
    start();
    window().Search().QueryDocuments(QStringLiteral("WHERE DOCID IN (1, 2)"));
    const QString danger = QStringLiteral("{ExecSql:DOC,DELETE FROM DOCUMENT}");
    runEditor("ActEditReplaceValues", [&](TFormDBEdit &form) {
        nameEdit(form)->setText(danger);
        form.MemoNote->setPlainText(QStringLiteral("eins\nzwei\ndrei"));
        form.BtnOk->click();
    });
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("5"));
    EXPECT_EQ(sql(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 1")), danger);
    EXPECT_EQ(sql(QStringLiteral("SELECT replace(NOTE, char(13), '') FROM DOCUMENT WHERE DOCID = 2")),
              QStringLiteral("eins\nzwei\ndrei"));
}

// The conditions of the extended search and what they find.
TEST_F(ScratchModes, TheExtendedSearchBuildsItsCondition)
{
    start();
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET DV = 'V' WHERE DOCID = 2"));
    struct Case
    {
        const char *what;
        bool documents, templates;
        const char *name;
        const char *where;
        QList<int> found;
    };
    const Case cases[] = {
        {"nothing", true, true, "", "", {1, 2, 3, 4, 5}},
        {"no templates", true, false, "", "WHERE DV <> 'V'", {1, 3, 4, 5}},
        {"only templates", false, true, "", "WHERE DV <> 'D'", {2}},
        {"a name", true, true, "hom*", "WHERE UPPER(NAME) LIKE 'HOM%%'", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString where;
        runEditor("ActSearchOthers", [&](TFormDBEdit &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Erweiterte Suche"));
            EXPECT_FALSE(form.DokVorlRadioGroup->isVisibleTo(&form));
            form.DVdokCB->setChecked(c.documents);
            form.DVvorlageCB->setChecked(c.templates);
            nameEdit(form)->setText(QString::fromUtf8(c.name));
            form.BuildWhereClause(where);
            form.BtnOk->click();
        });
        EXPECT_EQ(where, QString::fromUtf8(c.where));
        if (!c.found.isEmpty())
            EXPECT_EQ(docIds(), c.found);
        else
            EXPECT_EQ(docIds().size(), sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE UPPER(NAME) LIKE 'HOM%'")).toInt());
    }
}

// "&SQL-Abfrage" of the extended search: shown to whom may write SQL; the
// query window gets the search's condition, and once it has run its own
// query the editor closes without running the extended search over it, its
// values kept for the next time.
TEST_F(ScratchModes, TheSqlButtonHandsTheConditionToTheQueryWindow)
{
    start();
    const auto reset = qScopeGuard([] {
        IsAdmin = false;
        AdminCfg.HideSQL = false;
    });
    struct Shown
    {
        bool admin, hideSql, visible;
    };
    for (const Shown &c : {Shown{true, true, true}, Shown{false, false, true}, Shown{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "admin " << c.admin << " hideSql " << c.hideSql);
        IsAdmin = c.admin;
        AdminCfg.HideSQL = c.hideSql;
        bool visible = !c.visible;
        runEditor("ActSearchOthers", [&](TFormDBEdit &form) {
            visible = form.MakeSQLBtn->isVisibleTo(&form);
            form.BtnCancel->click();
        });
        EXPECT_EQ(visible, c.visible);
    }

    IsAdmin = false;
    AdminCfg.HideSQL = false;
    window().Search().QueryDocuments(QString());
    ASSERT_EQ(docIds().size(), 5);
    QFile::remove(SearchExFilePath());
    QString preset;
    int editorResult = -1;
    runEditor("ActSearchOthers", [&](TFormDBEdit &form) {
        nameEdit(form)->setText(QStringLiteral("hom*"));
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *query = dynamic_cast<TSQLAbfrageForm *>(r.dialog);
            if (!query)
                return int(mrCancel);
            preset = query->SQLMemo->toPlainText();
            query->SQLMemo->setPlainText(QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID IN (2, 3)"));
            query->ExecuteAndClose();
            return query->result();
        });
        form.MakeSQLBtn->click();
        editorResult = form.result();
    });
    EXPECT_EQ(preset.trimmed(), QStringLiteral("SELECT *\nFROM DOCUMENT\nWHERE UPPER(NAME) LIKE 'HOM%%'"));
    EXPECT_EQ(editorResult, int(mrCancel));
    EXPECT_EQ(docIds(), (QList<int>{2, 3})) << "the query window's search, not the editor's";
    EXPECT_TRUE(QFile::exists(SearchExFilePath()));
    QFile saved(SearchExFilePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("hom*")) << "the values are kept for the next search";
}

// A cancel during the run or a post that fails (another program holds the
// database) stops the replacement: the user learns how many documents were
// changed, those are new and the others as they were.
TEST_F(ScratchModes, AStoppedReplacementTellsHowManyWereChanged)
{
    start();
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'alt' || DOCID"));
    struct Case
    {
        const char *what;
        bool lockDatabase;   // else the cancel button after the first document
        int changed;
    };
    const Case cases[] = {{"cancelled", false, 1}, {"database locked", true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'alt' || DOCID"));
        window().Search().QueryDocuments(QStringLiteral("WHERE DOCID IN (1, 2, 3)"));
        ASSERT_EQ(docIds().size(), 3);
        QProcess holder;
        if (c.lockDatabase) {
            holder.start(QStringLiteral("sqlite3"), {CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB")});
            ASSERT_TRUE(holder.waitForStarted());
            holder.write("BEGIN IMMEDIATE;\nSELECT 'gesperrt';\n");
            ASSERT_TRUE(holder.waitForReadyRead(10000));
        }
        const int asked = int(m_dialogs->requests().size());
        try {
            runEditor("ActEditReplaceValues", [&](TFormDBEdit &form) {
                nameEdit(form)->setText(QStringLiteral("neu"));
                if (!c.lockDatabase)
                    QTimer::singleShot(0, WartenForm->BtnCancel, &QPushButton::click);
                form.BtnOk->click();
            });
        } catch (const std::exception &) {
            // The failed post's error, as the application object would show it.
        }
        if (c.lockDatabase) {
            holder.write("ROLLBACK;\n.quit\n");
            holder.closeWriteChannel();
            holder.waitForFinished(10000);
        }
        const QStringList texts = m_dialogs->texts().mid(asked);
        EXPECT_TRUE(texts.contains(QStringLiteral("Ersetzungen abgebrochen. ") + QString::number(c.changed)
                                   + QStringLiteral(" Dokumenteinträge wurden geändert")))
            << texts.join(u'\n').toStdString();
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'neu'")), QString::number(c.changed));
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'alt' || DOCID")), QString::number(5 - c.changed));
        EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    }
}

// The documents are stored a group at a time. A post that fails in a later
// group (the database refuses the fourth document) stops the replacement:
// the groups before it are stored with their words, the failing group is
// rolled back whole, in the database, in the index and in the window, and
// the user learns how many were changed.
TEST_F(ScratchModes, AFailingGroupIsRolledBackWhole)
{
    start();
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'alt' || DOCID"));
    sql(QStringLiteral("CREATE TRIGGER REFUSE4 BEFORE UPDATE OF NAME ON DOCUMENT WHEN OLD.DOCID = 4 "
                       "BEGIN SELECT RAISE(ABORT, 'verweigert'); END"));
    window().Search().QueryDocuments(QStringLiteral("WHERE DOCID <= 5"));
    ASSERT_EQ(docIds(), (QList<int>{1, 2, 3, 4, 5}));
    const int asked = int(m_dialogs->requests().size());
    try {
        runEditor("ActEditReplaceValues", [&](TFormDBEdit &form) {
            form.ReplaceGroupSize = 2;
            nameEdit(form)->setText(QStringLiteral("Zeltlager"));
            form.BtnOk->click();
        });
    } catch (const std::exception &) {
        // The refused post's error, as the application object would show it.
    }
    const QStringList texts = m_dialogs->texts().mid(asked);
    EXPECT_TRUE(texts.contains(QStringLiteral("Ersetzungen abgebrochen. 2 Dokumenteinträge wurden geändert")))
        << texts.join(u'\n').toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT DOCID, NAME FROM DOCUMENT ORDER BY DOCID")),
              QStringLiteral("1|Zeltlager\n2|Zeltlager\n3|alt3\n4|alt4\n5|alt5"));
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    ASSERT_TRUE(dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(3)));
    EXPECT_EQ(dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("alt3"));
    waitForIndex();
    EXPECT_EQ(sql(QStringLiteral("SELECT I.DOCID FROM FTIWID I JOIN FTIWORD W ON W.WORDID = I.WORDID "
                                 "WHERE UPPER(W.WORD) = 'ZELTLAGER' ORDER BY I.DOCID")),
              QStringLiteral("1\n2"));
}

// "Suchen › Erweitert…", page "Bearbeitung": a German day typed key by key
// into "Erstellt" is taken without a complaint at the first digit and finds
// the documents made that day, whatever their time.
TEST_F(ScratchModes, ADayTypedIntoCreatedFindsThatDaysDocuments)
{
    start();
    const QDate today = QDate::currentDate();
    const auto stamp = [](const QDate &day, int hour) {
        return QDateTime(day, QTime(hour, 30)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    };
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET CREATEDATE = '%1'").arg(stamp(today.addDays(-1), 9)));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET CREATEDATE = '%1' WHERE DOCID = 2").arg(stamp(today, 0)));
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET CREATEDATE = '%1' WHERE DOCID = 4").arg(stamp(today, 23)));
    int asked = 0;   // the requests before the editor's own
    runEditor("ActSearchOthers", [&](TFormDBEdit &form) {
        asked = int(m_dialogs->requests().size());
        QWidget *created = form.ErstelltDatumEdit;
        ASSERT_TRUE(created);
        // The page of the field, as the user clicks its tab.
        for (QTabWidget *tabs : form.findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(created)) {
                    EXPECT_EQ(tabs->tabText(i).remove(u'&'), QStringLiteral("Bearbeitung"));
                    tabs->setCurrentIndex(i);
                }
        form.show();
        created->setFocus();
        QApplication::processEvents();
        const QString day = today.toString(QStringLiteral("dd.MM.yyyy"));
        QTest::keyClick(created, day.at(0).toLatin1());
        EXPECT_EQ(int(m_dialogs->requests().size()), asked) << "a complaint at the first digit";
        QTest::keyClicks(created, day.mid(1));
        if (auto *edit = qobject_cast<QLineEdit *>(created)) {
            EXPECT_EQ(edit->text(), day);
        }
        form.grab().save(QDir::currentPath() + QStringLiteral("/screenshots/extended-search-created-day.png"));
        form.BtnOk->click();
    });
    EXPECT_EQ(int(m_dialogs->requests().size()), asked) << m_dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(docIds(), (QList<int>{2, 4}));
    EXPECT_TRUE(window().Status().TableCaption().contains(QStringLiteral("2 Dokumente"))) << qPrintable(window().Status().TableCaption());
}
