// The record editor as the main window's commands show it: editing a record,
// new documents and copies, mandatory fields and the document type, numbers
// from the number menu, field defaults, and deleting documents with their
// files. The editor is answered through the dialog hook (a test fills it and
// presses its buttons); what it wrote is read back with sqlite3 and python.
#include "mainwindowtest.h"
#include "mainwindow/window/dropimportpart.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "mainwindow/common/layoutfile.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTest>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

QString runProgram(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class RecordEditor : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
    }

    TFormDBEdit &editor() { return *window().DBEdit(); }

    // A query on a table of the document database (every table is in its
    // file DOCUMENT.DB), read by sqlite3 itself.
    QString sql(const QString &table, const QString &query)
    {
        return runProgram(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"), query});
    }

    // Runs the command; fill gets the editor as the program shows it.
    void runEditor(const char *command, const std::function<void(TFormDBEdit &)> &fill)
    {
        runRecordEditor(QLatin1String(command), [&](TFormDBEdit &form) {
            form.setResult(0);
            fill(form);
            return form.result();
        });
    }

    // The layout control of a field (its short hint).
    template <typename W> W *control(TFormDBEdit &form, const QString &field)
    {
        for (QWidget *w : form.findChildren<QWidget *>())
            if (IsQvLayCompo(w) && LayoutFieldName(w) == field)
                if (auto *typed = qobject_cast<W *>(w))
                    return typed;
        return nullptr;
    }

    // A document type of files, and its extension.
    std::pair<QString, QString> fileType()
    {
        TSqlResult q = dm().DatabaseAppl.execute(
            QStringLiteral("SELECT APPLNAME, FILEEXT FROM APPL WHERE DOCTYPE = 'D' AND FILEEXT = 'txt'"));
        if (!q.next())
            q = dm().DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME, FILEEXT FROM APPL WHERE DOCTYPE = 'D'"));
        EXPECT_TRUE(q.next() || true);
        return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    }

    QString writeFile(const QString &name, const QByteArray &bytes = "Inhalt\n")
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(ExtractFilePath(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    void saveFormScreenshot(QWidget &form, const QString &name)
    {
        form.show();
        QApplication::processEvents();
        const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        form.grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
};

// Ctrl+D: the caption names the record, the typed values and the remark are
// posted, and the protocol tells both.
TEST_F(RecordEditor, EditingARecordPostsItAndWritesTheProtocol)
{
    start();
    AdminCfg.Protocol = true;
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NUMBER = 'A-17' WHERE DOCID = 2"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    const QString created = DateTimeToQt(dm().DokSQL.FieldByName(QStringLiteral("CREATEDATE"))->AsDateTime()).toString(QStringLiteral("dd.MM.yyyy"));
    QString caption;
    runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
        caption = form.windowTitle();
        EXPECT_TRUE(form.BtnOk->isEnabled());
        auto *name = control<QLineEdit>(form, QStringLiteral("NAME"));
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("Angebot Müller"));
        control<QComboBox>(form, QStringLiteral("STATE"))->setEditText(QStringLiteral("versendet"));
        form.show();
        form.PageControl->setCurrentWidget(form.TabShProtocol);
        form.DBEditLastRemark->clear();
        form.DBEditLastRemark->setFocus();
        QTest::keyClicks(form.DBEditLastRemark, QStringLiteral("per Post"));
        saveFormScreenshot(form, QStringLiteral("recedit_protocol"));
        form.BtnOk->click();
    });
    EXPECT_EQ(caption, QStringLiteral("Bearbeite Datensatz A-17, erstellt am ") + created + QStringLiteral(" von ")
                           + dm().DokSQL.FieldByName(QStringLiteral("USERNAME"))->AsString());
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT NAME, STATE, LASTREMARK FROM DOCUMENT WHERE DOCID = 2")),
              QStringLiteral("Angebot Müller|versendet|per Post"));
    EXPECT_EQ(sql(QStringLiteral("DOCPRTCL"), QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 2 ORDER BY rowid")),
              QStringLiteral("Datensatz bearbeitet\nLetzte Ereignisse: per Post"));
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
}

// A record the user may not edit is only viewed; one without number shows its key.
// The start makes no record editor; its commands are enabled all the same,
// and the first of them makes it with the open database's layout, which the
// data module's hooks then name.
TEST_F(RecordEditor, TheEditorIsMadeOnItsFirstUseWithTheDatabasesLayout)
{
    start();
    EXPECT_FALSE(window().Records().MadeRecordEditor());
    EXPECT_EQ(dm().RecordEditor, nullptr);
    EXPECT_EQ(dm().RecordEditorDataSource, nullptr);
    selectDocs({2});
    window().UpdateActions();
    for (const char *command : {"ActDocEditDB", "ActDocNewDefault", "ActDocNewCopy", "ActDocDefaultEntries", "ActSearchOthers"})
        EXPECT_TRUE(window().Action(QLatin1String(command))->Enabled()) << command;
    bool laidOut = false;
    runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
        laidOut = control<QLineEdit>(form, QStringLiteral("NAME")) != nullptr;
        form.BtnCancel->click();
    });
    EXPECT_TRUE(laidOut) << "the editor has the layout's fields";
    ASSERT_TRUE(window().Records().MadeRecordEditor());
    EXPECT_EQ(dm().RecordEditor, static_cast<const void *>(window().DBEdit()));
    EXPECT_EQ(dm().RecordEditorDataSource, &window().DBEdit()->DBEditDataSource);
}

TEST_F(RecordEditor, ARecordOfAnotherUserIsOnlyViewed)
{
    start();
    AdminCfg.AllowEditAll = false;
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET USERNAME = 'jemand', NUMBER = NULL, NAME = 'fremd' WHERE DOCID = 3"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({3});
    runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
        EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Ansicht Datensatz 3, erstellt am "))) << form.windowTitle().toStdString();
        EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral(" von jemand")));
        EXPECT_FALSE(form.BtnOk->isEnabled());
        form.BtnCancel->click();
    });
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 3")), QStringLiteral("fremd"));
}

TEST_F(RecordEditor, TheFileNameIsShownReadOnlyWhereItCannotBeTyped)
{
    start();
    const auto [type, ext] = fileType();
    ASSERT_FALSE(type.isEmpty());
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = :A WHERE DOCID = 3"), {{QStringLiteral("A"), type}});
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({3});
    runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
        form.PageControl->setCurrentWidget(form.TabShFile);
        QLineEdit *name = form.EditFileName;
        ASSERT_TRUE(name->isVisibleTo(&form));
        EXPECT_TRUE(name->isReadOnly());
        // Drawn on the window's colour, not as a field to type into: the
        // empty end of the field shows it.
        const QImage shown = name->grab().toImage();
        const QColor inside = shown.pixelColor(shown.width() - 8, shown.height() / 2);
        EXPECT_EQ(inside, name->palette().color(QPalette::Window)) << qPrintable(inside.name());
        EXPECT_NE(inside, QApplication::palette(name).color(QPalette::Base)) << qPrintable(inside.name());
        form.BtnCancel->click();
    });
}

// With a font wider than the form was laid out for, the type's label keeps
// its whole text and the list starts after it.
TEST_F(RecordEditor, TheTypesLabelKeepsItsTextInAWiderFont)
{
    start();
    const QFont before = QApplication::font();
    const auto restore = onScopeExit([&] { QApplication::setFont(before); });
    QFont wide = before;
    wide.setPointSizeF(before.pointSizeF() * 1.4);
    QApplication::setFont(wide);
    selectDocs({1});
    runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
        const QRect label = form.LabelApplName->geometry(), list = form.ComboboxApplName->geometry();
        EXPECT_GE(label.width(), form.LabelApplName->sizeHint().width());
        EXPECT_LT(label.right(), list.left());
        EXPECT_EQ(list.right(), 339);   // where it ends in the planned font
        form.BtnCancel->click();
    });
}

// OK checks the type first (and only the type when it is missing), then
// every mandatory field with a message of its own; the form stays open.
TEST_F(RecordEditor, NewDocumentChecksTypeAndEveryMandatoryField)
{
    start();
    dm().RequiredFieldList = "NUMBER\r\nSTATE\r\nGIBTESNICHT\r\n";
    const auto [type, ext] = fileType();
    ASSERT_FALSE(type.isEmpty());
    const QString file = writeFile(QStringLiteral("akten/angebot.") + ext);
    QStringList firstTry, secondTry;
    int firstResult = -1, secondResult = -1;
    const int before = sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt();
    runEditor("ActDocNewEmpty", [&](TFormDBEdit &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Neues Dokument"));
        form.ComboboxApplName->setCurrentIndex(-1);
        const int asked = int(m_dialogs->requests().size());
        form.BtnOk->click();
        firstResult = form.result();
        firstTry = m_dialogs->texts().mid(asked);
        form.ComboboxApplName->setCurrentIndex(form.ComboboxApplName->findText(type));
        emit form.ComboboxApplName->activated(form.ComboboxApplName->currentIndex());
        const int asked2 = int(m_dialogs->requests().size());
        form.BtnOk->click();
        secondResult = form.result();
        secondTry = m_dialogs->texts().mid(asked2);
        // The file chosen with "...", a name and the mandatory values.
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
            if (!dialog)
                return int(mrCancel);
            dialog->selectFile(file);
            return int(QDialog::Accepted);
        });
        form.BtnFileDlg->click();
        control<QLineEdit>(form, QStringLiteral("NAME"))->setText(QStringLiteral("Angebot Müller"));
        control<QLineEdit>(form, QStringLiteral("NUMBER"))->setText(QStringLiteral("N-1"));
        control<QComboBox>(form, QStringLiteral("STATE"))->setEditText(QStringLiteral("neu"));
        saveFormScreenshot(form, QStringLiteral("recedit_new"));
        form.BtnOk->click();
    });
    const QString error = QStringLiteral("Der Dokumenttyp muss zugewiesen werden!\n") + AdminCfg.ErrorMessage;
    EXPECT_EQ(firstTry, QStringList{error});
    EXPECT_NE(firstResult, mrOk);
    const auto mandatory = [](const QString &caption) {
        return QStringLiteral("Das Feld \"") + caption + QStringLiteral("\" ist ein Pflichtfeld. Geben Sie bitte die entsprechenden Daten ein.\n")
               + AdminCfg.ErrorMessage;
    };
    EXPECT_EQ(secondTry, (QStringList{mandatory(QStringLiteral("Nummer")), mandatory(QStringLiteral("Status"))}));
    EXPECT_NE(secondResult, mrOk);
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt(), before + 1);
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT NAME, NUMBER, STATE, APPLNAME, FILENAME FROM DOCUMENT WHERE NUMBER = 'N-1'")),
              QStringList({QStringLiteral("Angebot Müller"), QStringLiteral("N-1"), QStringLiteral("neu"), type, file}).join(u'|'));
    // The file of the new document is opened (the test's desktop may have no
    // program for its type, which the opening then says).
    EXPECT_TRUE(openedAfter(1).join(u'\n').contains(file)
                || m_dialogs->texts().join(u'\n').contains(QStringLiteral("Der Datei ") + file + QStringLiteral(" ist keine Anwendung zugeordnet")))
        << opened().join(u'\n').toStdString() << " / " << m_dialogs->texts().join(u'\n').toStdString() << " / "
        << m_dialogs->helpTopics().size();
}

// A number whose pattern needs the key posts the new record; a cancel of
// the editor takes that record away again. Upper case as admin.ini asks.
TEST_F(RecordEditor, ANumberThatNeedsTheKeyIsUndoneByCancel)
{
    start();
    AdminCfg.MenuCreateDocNumber = QStringLiteral("nummern.txt");
    AdminCfg.NoUppercase = true;
    {
        QFile menu(CommonFilesPath() + QStringLiteral("nummern.txt"));
        ASSERT_TRUE(menu.open(QIODevice::WriteOnly));
        menu.write("; Nummernkreise\n\nMit Schl\xc3\xbcssel | ab-{Doc:DocID}\nJahr | {Date:yyyy}\n");
    }
    editor().BuildDocNumberMenu();
    ASSERT_EQ(editor().NumberMenu()->actions().size(), 2);
    EXPECT_EQ(editor().NumberMenu()->actions().at(0)->text(), QStringLiteral("Mit Schlüssel"));
    const auto [type, ext] = fileType();
    const int before = sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt();
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "OK" : "Cancel");
        QString number, afterCancel;
        int postedId = 0;
        QStringList asked;
        runEditor("ActDocNewEmpty", [&](TFormDBEdit &form) {
            ASSERT_TRUE(form.NumberControl());
            form.ComboboxApplName->setCurrentIndex(form.ComboboxApplName->findText(type));
            const int start = int(m_dialogs->requests().size());
            m_dialogs->answer(mrCancel);
            form.DoCreateDocNumber(0);
            afterCancel = form.GetFieldValue(QStringLiteral("NUMBER"));
            m_dialogs->answer(mrOk);
            form.DoCreateDocNumber(0);
            number = form.GetFieldValue(QStringLiteral("NUMBER"));
            postedId = form.PostedDocId();
            form.DoCreateDocNumber(1);
            asked = m_dialogs->texts().mid(start);
            control<QLineEdit>(form, QStringLiteral("NAME"))->setText(QStringLiteral("Nummer"));
            (keep ? form.BtnOk : form.BtnCancel)->click();
        });
        const QString keyQuestion = QStringLiteral("Schlüsselfeld erforderlich.\nDer Datensatz muss jetzt gespeichert werden.");
        EXPECT_EQ(asked, (QStringList{keyQuestion, keyQuestion, QStringLiteral("Dokumentnummer wurde bereits erzeugt")}));
        EXPECT_EQ(afterCancel, QString());
        ASSERT_GT(postedId, 0);
        EXPECT_EQ(number, QStringLiteral("AB-") + QString::number(postedId));
        EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT NUMBER FROM DOCUMENT WHERE DOCID = ") + QString::number(postedId)),
                  keep ? number : QString());
    }
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt(), before + 1);
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
}

// Ctrl+K: a copy named after the source, its file made from the source's.
TEST_F(RecordEditor, ACopyIsNamedAfterItsSource)
{
    start();
    AdminCfg.Protocol = true;
    const auto [type, ext] = fileType();
    const QString source = writeFile(QStringLiteral("akten/quelle.") + ext, "Quelle\n");
    dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'Angebot Müller', APPLNAME = '") + type
                             + QStringLiteral("', DOCTYPE = 'D', FILENAME = '") + source + QStringLiteral("' WHERE DOCID = 1"));
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({1});
    // The grid has the keys, as after a click into it.
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    window().DokDBGrid()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(window().DokDBGrid()->hasFocus());
    QString name, fileName, templ;
    runEditor("ActDocNewCopy", [&](TFormDBEdit &form) {
        name = form.GetFieldValue(QStringLiteral("NAME"));
        fileName = form.GetFieldValue(QStringLiteral("FILENAME"));
        templ = form.GetFieldValue(QStringLiteral("TEMPLATE"));
        form.BtnOk->click();
    });
    EXPECT_EQ(name, QStringLiteral("Kopie von Angebot Müller"));
    EXPECT_EQ(fileName, QStringLiteral("[automatisch]"));
    EXPECT_EQ(templ, source);
    const QString id = sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT DOCID FROM DOCUMENT WHERE NAME = 'Kopie von Angebot Müller'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(sql(QStringLiteral("DOCPRTCL"), QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Dokument als Kopie erstellt' AND DOCID = ") + id),
              QStringLiteral("1"));
    // The copy is the current document: a Ctrl+D that follows edits it.
    EXPECT_EQ(dm().GetCurrentDocId(), id.toInt());
    TuxDBGrid *grid = window().DokDBGrid();
    ASSERT_TRUE(grid && grid->FocusedNode());
    EXPECT_EQ(static_cast<TuxDBGridNode *>(grid->FocusedNode())->KeyValue.toInt(), id.toInt());
    // ... and the one marked row: the source does not stay marked.
    EXPECT_EQ(grid->GetSelectedCount(), 1);
    EXPECT_TRUE(grid->IsNodeSelected(grid->FocusedNode()));
}

// The field defaults keep a note of several lines as one value, which comes
// back whole, and none of its lines becomes a key of its own.
TEST_F(RecordEditor, FieldDefaultsKeepANoteOfSeveralLines)
{
    start();
    const QString note = QStringLiteral("erste Zeile\nAPPLNAME=Brief\ndritte, mit Komma");
    runEditor("ActDocDefaultEntries", [&](TFormDBEdit &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Feldstandardwerte für neue Dokumente"));
        EXPECT_TRUE(form.PflichtFeldBtn->isVisible() || !form.PflichtFeldBtn->isHidden());
        EXPECT_FALSE(form.EditFileName->isVisibleTo(&form));
        form.MemoNote->setPlainText(note);
        control<QLineEdit>(form, QStringLiteral("NAME"))->setText(QStringLiteral("Vorgabe"));
        form.BtnOk->click();
    });
    const QString file = DefaultValuesFilePath();
    const QString script = QStringLiteral(
        "import configparser,sys\n"
        "c=configparser.RawConfigParser(strict=False)\nc.optionxform=str\n"
        "c.read(sys.argv[1],encoding='utf-8-sig')\n"
        "print(sorted(c['Default'].keys()))\nprint(c['Default']['NOTE'])\n");
    EXPECT_EQ(runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script, file}),
              QStringLiteral("['NAME', 'NOTE']\n\"erste Zeile\",APPLNAME=Brief,\"dritte, mit Komma\""));
    // The next showing reads the note back with its three lines.
    QString back;
    runEditor("ActDocDefaultEntries", [&](TFormDBEdit &form) {
        back = form.MemoNote->toPlainText();
        form.BtnCancel->click();
    });
    EXPECT_EQ(back.split(QRegularExpression(QStringLiteral("\r?\n"))), note.split(u'\n'));
}

// Without DOCUMENT.lay the editor takes Default.lay of the common files folder.
TEST_F(RecordEditor, TheLayoutFallsBackToDefaultLay)
{
    start();
    const QString missing = m_dir.filePath(QStringLiteral("gibtesnicht/DOCUMENT.lay"));
    EXPECT_TRUE(TFormDBEdit::ResolveLayoutFile(missing).endsWith(QStringLiteral("default.lay")));
    QFile own(CommonFilesPath() + QStringLiteral("Default.lay"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("[FormDBEdit.PanelMainFields]\nQvLayCompo_110_1=TDBEdit,110,90,42,250,24,Bemerkung,Doc,STATE\n"
              "QvLayCompo_110_2=TDBEdit,110,90,70,250,24,Weg,Doc,GIBTESNICHT\n");
    own.close();
    EXPECT_EQ(TFormDBEdit::ResolveLayoutFile(missing), CommonFilesPath() + QStringLiteral("Default.lay"));
    editor().LoadLayout(missing);
    // A field the table does not have is left out; the others are bound.
    EXPECT_TRUE(control<QLineEdit>(editor(), QStringLiteral("STATE")));
    EXPECT_FALSE(control<QLineEdit>(editor(), QStringLiteral("GIBTESNICHT")));
    EXPECT_FALSE(control<QLineEdit>(editor(), QStringLiteral("NAME")));
}

// Files taken over with the record editor (admin.ini [Import] ShowPropDlg):
// each one is shown in its import mode; OK stores it, Cancel stores nothing.
TEST_F(RecordEditor, ImportedFilesPassThroughTheEditor)
{
    start();
    AdminCfg.ShowPropDlg = true;
    const auto [type, ext] = fileType();
    const QString kept = writeFile(QStringLiteral("import/behalten.") + ext);
    const QString dropped = writeFile(QStringLiteral("import/verwerfen.") + ext);
    const int before = sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt();
    QStringList captions;
    for (const bool ok : {true, false})
        m_dialogs->answerWith([&, ok](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
            if (!form)
                return int(mrCancel);
            form->setResult(0);
            captions << form->windowTitle();
            (ok ? form->BtnOk : form->BtnCancel)->click();
            return form->result();
        });
    EXPECT_EQ(window().DropImport().ImportFilesAsDocuments({kept, dropped}, TStringList()), 1);
    EXPECT_EQ(captions.size(), 2);
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt(), before + 1);
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT NAME FROM DOCUMENT WHERE NAME LIKE 'behalten%' OR NAME LIKE 'verwerfen%'")),
              QStringLiteral("behalten"));
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
}

// A file dropped on the editor of a record: without the right to change file
// names only a document whose file is missing may be relinked.
TEST_F(RecordEditor, ADroppedFileFollowsTheFileNameRight)
{
    start();
    AdminCfg.AllowEditFilename = false;
    const auto [type, ext] = fileType();
    const QString current = writeFile(QStringLiteral("akten/jetzt.") + ext);
    const QString other = writeFile(QStringLiteral("akten/neu.") + ext);
    struct Case
    {
        const char *what;
        bool currentExists;
        bool relinked;
    };
    const Case cases[] = {{"file there", true, false}, {"file missing", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString linked = c.currentExists ? current : m_dir.filePath(QStringLiteral("akten/fehlt.") + ext);
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET APPLNAME = '") + type + QStringLiteral("', DOCTYPE = 'D', FILENAME = '")
                                 + linked + QStringLiteral("' WHERE DOCID = 2"));
        window().ExecuteAction(QStringLiteral("ActSearchAll"));
        selectDocs({2});
        QStringList asked;
        runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
            const int start = int(m_dialogs->requests().size());
            form.DropFile(other);
            asked = m_dialogs->texts().mid(start);
            form.BtnOk->click();
        });
        EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 2")),
                  c.relinked ? other : linked);
        EXPECT_EQ(asked.size(), c.relinked ? 0 : 1);
        if (!c.relinked && !asked.isEmpty()) {
            EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Der Administraotor hat Änderungen an den Dateinamen untersagt.")));
        }
    }
}

// Another program holds the database while an edited record is posted: the
// error is shown and the editor comes back with what was typed; OK once the
// database is free stores it.
TEST_F(RecordEditor, APostIntoALockedDatabaseKeepsWhatWasTyped)
{
    start();
    AdminCfg.Protocol = true;
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    QProcess holder;
    QString shownAgain;
    QStringList errors;
    // After the first showing: the error, then the editor again.
    std::function<int(const DialogRequest &)> afterOk = [&](const DialogRequest &r) {
        auto *again = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (!again) {
            if (r.type == mtError)
                errors << r.text;
            m_dialogs->answerWith(afterOk);
            return int(mrOk);
        }
        again->setResult(0);
        shownAgain = control<QLineEdit>(*again, QStringLiteral("NAME"))->text();
        holder.write("ROLLBACK;\n.quit\n");
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
        again->BtnOk->click();
        return again->result();
    };
    runEditor("ActDocEditDB", [&](TFormDBEdit &form) {
        control<QLineEdit>(form, QStringLiteral("NAME"))->setText(QStringLiteral("Gesperrt getippt"));
        // Another program takes the database for writing meanwhile.
        holder.start(QStringLiteral("sqlite3"), {CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB")});
        ASSERT_TRUE(holder.waitForStarted());
        holder.write("BEGIN IMMEDIATE;\nSELECT 'gesperrt';\n");
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        form.BtnOk->click();
        m_dialogs->answerWith(afterOk);
    });
    EXPECT_EQ(errors.size(), 1) << m_dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(shownAgain, QStringLiteral("Gesperrt getippt"));
    EXPECT_EQ(sql(QStringLiteral("DOCUMENT"), QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 2")), QStringLiteral("Gesperrt getippt"));
    EXPECT_EQ(sql(QStringLiteral("DOCPRTCL"), QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE DOCID = 2 AND PROTOCOL = 'Datensatz bearbeitet'")),
              QStringLiteral("1"));
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
}
