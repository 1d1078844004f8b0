// "Importieren...": another table's records become documents under numbers
// reserved on the shared counter, with a protocol line for each stored one;
// mapping files saved and loaded; drawing lists converted first; the sources
// that cannot be imported refused with their message.
#include "mainwindowtest.h"
#include "capture/dialogs/exchange/dbimportform.h"
#include "capture/dialogs/exchange/recordimport.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "treelist/tree/tlnode.h"
#include "treelist/tree/tltreelist.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <algorithm>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

class RecordImport : public MainWindowTest
{
protected:
    // A table file "<name>.db" in its own folder with the columns TITEL,
    // PROJECT and FTIUPDATE, one row per title.
    QString sourceTable(const QString &name, const QStringList &titles)
    {
        const QString folder = m_dir.filePath(QStringLiteral("quelle-") + name + u'/');
        QDir().mkpath(folder);
        auto db = OpenTableFolder(dm().Session(), folder, "TEST_Source");
        TFieldDefs defs;
        for (const auto &[field, type, size] : {std::tuple{"TITEL", ftString, 200}, std::tuple{"PROJECT", ftString, 100},
                                                std::tuple{"FTIUPDATE", ftDateTime, 0}}) {
            TFieldDef d;
            d.Name = QLatin1String(field);
            d.DataType = type;
            d.Size = size;
            defs << d;
        }
        db->CreateTable(name, defs);
        db->StartTransaction();
        TSqlStatement insert(*db, QStringLiteral("INSERT INTO ") + name + QStringLiteral(" VALUES (?, 'Halle 3', '2020-01-01T00:00:00')"),
                             false);
        for (const QString &title : titles) {
            insert.bindValue(0, title);
            insert.execute().finish();
        }
        db->Commit();
        const QString file = db->tableFilePath(name);
        db->Close();
        return file;
    }
    QString one(const QString &sql)
    {
        TSqlResult r = dm().DatabaseDoc.execute(sql, {}, false);
        return r.next() ? r.value(0).toString().trimmed() : QStringLiteral("<none>");
    }
    static TuxTreeListNode *row(TFormDBImport &form, const QString &destination)
    {
        for (TuxTreeListNode *node : form.MappingsGrid->RootNodes())
            if (node->GetString(0) == destination)
                return node;
        return nullptr;
    }
    // Opens the dialog through the command; work gets it as the user sees it.
    void withDialog(const std::function<void(TFormDBImport &)> &work)
    {
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBImport *>(r.dialog);
            EXPECT_TRUE(form);
            if (!form)
                return int(mrCancel);
            form->StepPause = nullptr;
            work(*form);
            return int(mrCancel);
        });
        window().UpdateActions();
        ASSERT_TRUE(window().Action(QStringLiteral("ActFileDbImport"))->Enabled());
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbImport")));
    }
    void setNextId(int value)
    {
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = %1 WHERE UPPER(IDNAME) = 'DOCID'").arg(value));
    }
};

} // namespace

// The records get the reserved numbers, from the counter, or from the highest
// document + 1 where the counter lags behind; the counter is left after them;
// a mapping saved, emptied and loaded again is what is imported; FTIUPDATE is
// never mapped by its name.
TEST_F(RecordImport, RecordsGetTheReservedRangeAndAProtocolLineEach)
{
    start();
    AdminCfg.Protocol = true;
    QStringList titles;
    for (int i = 0; i < 100; ++i)
        titles << QStringLiteral("Plan %1").arg(i, 3, 10, QLatin1Char('0'));
    const QString source = sourceTable(QStringLiteral("Liste"), titles);
    const int highest = one(QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT")).toInt();
    ASSERT_LT(highest, 400);
    struct Case
    {
        int nextId, first;
    };
    for (const Case c : {Case{500, 500}, Case{2, 600}}) {
        SCOPED_TRACE(c.nextId);
        setNextId(c.nextId);
        const QString map = m_dir.filePath(QStringLiteral("titel.map"));
        withDialog([&](TFormDBImport &form) {
            EXPECT_FALSE(form.BtnImportExecute->isEnabled());
            form.ChooseSourceFile(source);
            EXPECT_EQ(form.EditFile->text(), source);
            EXPECT_TRUE(form.BtnImportExecute->isEnabled() && form.BtnMapLoad->isEnabled() && form.BtnMapSave->isEnabled());
            EXPECT_EQ(form.SourceFieldNames(), (QStringList{QStringLiteral("TITEL"), QStringLiteral("PROJECT"), QStringLiteral("FTIUPDATE")}));
            ASSERT_TRUE(row(form, QStringLiteral("NAME")) && row(form, QStringLiteral("FTIUPDATE")) && row(form, QStringLiteral("PROJECT")));
            EXPECT_FALSE(row(form, QStringLiteral("DOCID"))) << "numbered by the import";
            EXPECT_EQ(row(form, QStringLiteral("PROJECT"))->GetString(1), QStringLiteral("PROJECT"));
            EXPECT_EQ(row(form, QStringLiteral("FTIUPDATE"))->GetString(1), QString());
            row(form, QStringLiteral("NAME"))->SetString(1, QStringLiteral("TITEL"));
            ASSERT_TRUE(form.SaveMapFile(map));
            form.BatchMoveToMappings({});
            EXPECT_EQ(form.MappingsToBatchMove(), QStringList());
            form.LoadMapFile(map);
            EXPECT_EQ(form.MappingsToBatchMove(), (QStringList{QStringLiteral("PROJECT=PROJECT"), QStringLiteral("NAME=TITEL")}));
            m_dialogs->answer(mrYes);   // "Sollen jetzt die 100 Datensätze importiert werden?"
            m_dialogs->answer(mrOk);    // the count
            form.BtnImportExecuteClick();
        });
        ASSERT_GE(m_dialogs->requests().size(), 2);
        EXPECT_EQ(m_dialogs->requests()[m_dialogs->requests().size() - 2].text,
                  QStringLiteral("Sollen jetzt die 100 Datensätze importiert werden?"));
        EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("Import abgeschlossen\r100 von 100 Datensätzen wurde importiert."));
        const QString range = QStringLiteral(" FROM DOCUMENT WHERE DOCID BETWEEN %1 AND %2").arg(c.first).arg(c.first + 99);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*)") + range + QStringLiteral(" AND PROJECT = 'Halle 3' AND FTIUPDATE IS NULL")),
                  QStringLiteral("100"));
        EXPECT_EQ(one(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = %1").arg(c.first + 7)), QStringLiteral("Plan 007"))
            << "in table order";
        EXPECT_EQ(one(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = 'DOCID'")), QString::number(c.first + 100));
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = 'Datensatz importiert' AND DOCID BETWEEN %1 AND %2")
                          .arg(c.first)
                          .arg(c.first + 99)),
                  QStringLiteral("100"));
        EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
    }
    EXPECT_TRUE(QDir(TempPath).entryList({QStringLiteral("QVIMPTEMP*")}, QDir::Files).isEmpty()) << "the temporary table is removed";
}

// A row the document table refuses is not stored, gets no protocol line, and
// the message counts the stored rows of those read.
TEST_F(RecordImport, OnlyStoredRowsGetProtocolLinesAndCount)
{
    start();
    AdminCfg.Protocol = true;
    const int before = one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL")).toInt();
    // NAME holds 100 characters.
    const QString source = sourceTable(QStringLiteral("Zulang"), {QStringLiteral("kurz"), QString(150, u'x'), QStringLiteral("auch kurz")});
    withDialog([&](TFormDBImport &form) {
        form.ChooseSourceFile(source);
        row(form, QStringLiteral("NAME"))->SetString(1, QStringLiteral("TITEL"));
        m_dialogs->answer(mrYes);
        m_dialogs->answer(mrOk);
        form.BtnImportExecuteClick();
    });
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("Import abgeschlossen\r2 von 3 Datensätzen wurde importiert."));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL")).toInt() - before, 2);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL P WHERE NOT EXISTS (SELECT 1 FROM DOCUMENT D WHERE D.DOCID = P.DOCID)")),
              QStringLiteral("0"))
        << "no line for a document that is not there";
}

// Sources that cannot be imported: each gets its message, and neither the
// documents nor the counter change.
TEST_F(RecordImport, SourcesThatCannotBeImportedAreRefused)
{
    start();
    const QString empty = sourceTable(QStringLiteral("Leer"), {});
    const QString two = sourceTable(QStringLiteral("Zwei"), {QStringLiteral("a"), QStringLiteral("b")});
    const QString text = m_dir.filePath(QStringLiteral("notiz.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Dies ist keine Tabelle, nur ein Text mit genug Zeichen für einen Kopf.\n");
    }
    const QString own = CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB");
    const QString ownByLink = m_dir.filePath(QStringLiteral("verweis"));
    ASSERT_TRUE(QFile::link(QDir(CurrCfg.DocDbPath).absolutePath(), ownByLink));
    const QString documents = one(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
    const QString nextId = one(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = 'DOCID'"));
    struct Case
    {
        QString file;
        bool typed;          // typed into the field instead of chosen
        QList<int> answers;
        QString message;     // the start of the last message
    };
    const QString refused = QStringLiteral(" kann nicht in sich selbst importiert werden!");
    for (const Case &c : {Case{own, false, {mrOk}, QStringLiteral("Die Datenbank ") + own + refused},
                          Case{ownByLink + QStringLiteral("/DOCUMENT.DB"), true, {mrOk},
                               QStringLiteral("Die Datenbank ") + ownByLink + QStringLiteral("/DOCUMENT.DB") + refused},
                          Case{empty, false, {mrOk}, QStringLiteral("Die Quelldatei beihaltet keine Daten.")},
                          Case{two, false, {mrNo}, QStringLiteral("Sollen jetzt die 2 Datensätze importiert werden?")},
                          Case{text, false, {mrOk, mrOk}, QStringLiteral("Die Datei \"") + text}}) {
        SCOPED_TRACE(c.file.toStdString());
        const qsizetype asked = m_dialogs->requests().size();
        withDialog([&](TFormDBImport &form) {
            for (int answer : c.answers)
                m_dialogs->answer(answer);
            if (c.typed)
                form.EditFile->setText(c.file);
            else
                form.ChooseSourceFile(c.file);
            if (!form.EditFile->text().isEmpty())
                form.BtnImportExecuteClick();
        });
        EXPECT_EQ(m_dialogs->requests().size() - asked, 1 + c.answers.size());
        EXPECT_EQ(m_dialogs->unexpected(), 0);
        EXPECT_TRUE(m_dialogs->requests().last().text.startsWith(c.message)) << qPrintable(m_dialogs->requests().last().text);
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), documents);
        EXPECT_EQ(one(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE UPPER(IDNAME) = 'DOCID'")), nextId);
    }
}

// A drawing list: records aligned to their marker, line breaks inside a
// record not counted, two records of one file one row, a record that cannot
// be stored counted as an error; the converted table is then imported.
TEST_F(RecordImport, ADrawingListIsConvertedThenImported)
{
    start();
    const auto record = [](const QString &file, const QString &number, const QString &name, const QString &date) {
        QString r = file.leftJustified(99, u' ') + number.leftJustified(51, u' ') + name.leftJustified(50, u' ')
            + QStringLiteral("Halle 3").leftJustified(250, u' ');
        r = r.leftJustified(500, u' ') + date.leftJustified(10, u' ');
        return r.leftJustified(1024, u' ');
    };
    QString list = record(QStringLiteral("MOC-1.dwg"), QStringLiteral("Z-1"), QStringLiteral("Grundriss"), QStringLiteral("31.12.2024"));
    const QString second = record(QStringLiteral("MOC-2.dwg"), QStringLiteral("Z-2"), QStringLiteral("Schnitt"), QString());
    list += QStringLiteral("abc") + second.left(600) + QStringLiteral("\r\n") + second.mid(600, 421);   // shifted by three, a line break inside
    list += record(QStringLiteral("MOC-2.DWG"), QStringLiteral("Z-2b"), QStringLiteral("Schnitt neu"), QString());
    list += record(QStringLiteral("MOC-3.dwg"), QStringLiteral("Z-3"), QStringLiteral("Ansicht"), QStringLiteral("99.99.9999"));
    list += record(QStringLiteral("MOC-4.dwg"), QStringLiteral("Z-4"), QStringLiteral("Detail"), QString()) + QStringLiteral("\r\n");
    const QString tks = m_dir.filePath(QStringLiteral("zeichnungen.tks"));
    {
        QFile f(tks);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(list.toLatin1());
    }
    QString converted;
    withDialog([&](TFormDBImport &form) {
        m_dialogs->answer(mrYes);   // convert now
        m_dialogs->answer(mrAll);   // the first record's values, then no more boxes
        m_dialogs->answer(mrYes);   // the bad date: go on
        m_dialogs->answer(QDialog::Accepted);   // "Korrekturmöglichkeit": "0"
        m_dialogs->answer(mrOk);    // MOC-4's values: boxes again after an error
        m_dialogs->answer(mrOk);    // the summary
        form.ChooseSourceFile(tks);
        converted = form.EditFile->text();
        EXPECT_TRUE(QFile::exists(converted)) << qPrintable(converted);
        EXPECT_EQ(row(form, QStringLiteral("NUMBER"))->GetString(1).toUpper(), QStringLiteral("NUMBER"));
        row(form, QStringLiteral("FILENAME"))->SetString(1, QStringLiteral("FileName"));
        m_dialogs->answer(mrYes);
        m_dialogs->answer(mrOk);
        form.BtnImportExecuteClick();
    });
    const QStringList texts = m_dialogs->texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("FileName=(PFAD)MOC-1.dwg\rNumber=Z-1\rName=Grundriss\rProject=Halle 3\r")))
        << qPrintable(texts[2]);
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("Fehler beim Speichern in temporäre Datenbank:\r'99.99.9999' ist kein gültiges Datum.")))
        << qPrintable(texts.join(u'\n'));
    EXPECT_TRUE(std::any_of(m_dialogs->requests().begin(), m_dialogs->requests().end(),
                            [](const DialogRequest &r) { return r.caption == QStringLiteral("Korrekturmöglichkeit"); }));
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("Anzahl Datensätze: 4\rAnzahl Fehler: 1\rAnzahl entfernte Doppelte: 1")))
        << qPrintable(texts.join(u'\n'));
    EXPECT_EQ(texts.last(), QStringLiteral("Import abgeschlossen\r3 von 3 Datensätzen wurde importiert."));
    TSqlResult r = dm().DatabaseDoc.execute(
        QStringLiteral("SELECT FILENAME, NUMBER, NAME, PROJECT, CREATEDATE FROM DOCUMENT WHERE FILENAME LIKE '(PFAD)%' ORDER BY DOCID"));
    QStringList rows;
    while (r.next())
        rows << QStringList{r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                            r.value(3).toString().trimmed(), r.value(4).isNull() ? QString() : r.value(4).toString().left(10)}
                    .join(u'|');
    EXPECT_EQ(rows, (QStringList{QStringLiteral("(PFAD)MOC-1.dwg|Z-1|Grundriss|Halle 3|2024-12-31"),
                                 QStringLiteral("(PFAD)MOC-2.DWG|Z-2b|Schnitt neu|Halle 3|"),
                                 QStringLiteral("(PFAD)MOC-4.dwg|Z-4|Detail|Halle 3|")}));
}

// A source whose rows are kept by an integer key with gaps (another document
// database): the numbers follow the table's order without gaps.
TEST_F(RecordImport, ASourceKeyedWithGapsIsNumberedInTableOrder)
{
    start();
    const QString folder = m_dir.filePath(QStringLiteral("schluessel/"));
    QDir().mkpath(folder);
    QString source;
    {
        auto db = OpenTableFolder(dm().Session(), folder, "TEST_Keyed");
        TFieldDef key, title;
        key.Name = QStringLiteral("KEYNR");
        key.DataType = ftInteger;
        title.Name = QStringLiteral("NAME");
        title.DataType = ftString;
        title.Size = 50;
        db->CreateTable(QStringLiteral("Alt"), {key, title}, {QStringLiteral("KEYNR")});
        db->execute(QStringLiteral("INSERT INTO Alt VALUES (40, 'vierzig'), (7, 'sieben'), (1000, 'tausend')"), {}, false);
        source = db->tableFilePath(QStringLiteral("Alt"));
        db->Close();
    }
    setNextId(700);
    withDialog([&](TFormDBImport &form) {
        form.ChooseSourceFile(source);
        EXPECT_EQ(row(form, QStringLiteral("NAME"))->GetString(1), QStringLiteral("NAME"));
        m_dialogs->answer(mrYes);
        m_dialogs->answer(mrOk);
        form.BtnImportExecuteClick();
    });
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT DOCID, NAME FROM DOCUMENT WHERE DOCID >= 700 ORDER BY DOCID"));
    QStringList rows;
    while (r.next())
        rows << r.value(0).toString() + u'|' + r.value(1).toString().trimmed();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("700|sieben"), QStringLiteral("701|vierzig"), QStringLiteral("702|tausend")}))
        << "messages: " << m_dialogs->texts().join(QStringLiteral(" | ")).toStdString();
}

// Another program's table file is only read: its folder gets no users
// folder, its journal mode stays, the DOCUMENT.DB beside it gets no index, a
// damaged file beside it changes nothing, and columns whose names hold
// quotation marks or brackets are imported like any other.
TEST_F(RecordImport, ASourceFileIsOnlyReadAndNothingBesideItIsOpened)
{
    start();
    AdminCfg.Protocol = false;
    const QString folder = m_dir.filePath(QStringLiteral("fremd/"));
    QDir().mkpath(folder);
    const auto sqlite = [](const QString &file, const QString &sql) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("sqlite3"), {file, sql});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    };
    sqlite(folder + QStringLiteral("Liste.db"),
           QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE Liste (TITEL TEXT, \"Kunde \"\"A\"\"\" TEXT, \"Wert)\" TEXT);"
                          "INSERT INTO Liste VALUES ('Plan 1', 'Meier', 'W1'), ('Plan 2', 'Huber', 'W2'), ('Plan 3', 'Kunz', 'W3');"));
    sqlite(folder + QStringLiteral("DOCUMENT.DB"), QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME TEXT, FILENAME TEXT);"));
    {
        QFile damaged(folder + QStringLiteral("kaputt.db"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("SQLite format 3", 16) + QByteArray(4000, '\x5a'));
    }
    // every file of the folder with its bytes
    const auto snapshot = [&folder] {
        QMap<QString, QByteArray> files;
        for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            QFile f(fi.absoluteFilePath());
            files.insert(fi.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<folder>"));
        }
        return files;
    };
    const QMap<QString, QByteArray> before = snapshot();
    setNextId(800);
    withDialog([&](TFormDBImport &form) {
        form.ChooseSourceFile(folder + QStringLiteral("Liste.db"));
        EXPECT_EQ(form.SourceFieldNames(),
                  (QStringList{QStringLiteral("TITEL"), QStringLiteral("Kunde \"A\""), QStringLiteral("Wert)")}));
        row(form, QStringLiteral("NAME"))->SetString(1, QStringLiteral("TITEL"));
        row(form, QStringLiteral("PROJECT"))->SetString(1, QStringLiteral("Kunde \"A\""));
        row(form, QStringLiteral("NUMBER"))->SetString(1, QStringLiteral("Wert)"));
        m_dialogs->answer(mrYes);
        m_dialogs->answer(mrOk);
        form.BtnImportExecuteClick();
    });
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("Import abgeschlossen\r3 von 3 Datensätzen wurde importiert."))
        << m_dialogs->texts().join(QStringLiteral(" | ")).toStdString();
    TSqlResult r = dm().DatabaseDoc.execute(QStringLiteral("SELECT DOCID, NAME, PROJECT, NUMBER FROM DOCUMENT WHERE DOCID >= 800 ORDER BY DOCID"));
    QStringList rows;
    while (r.next())
        rows << QStringList{r.value(0).toString(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                            r.value(3).toString().trimmed()}.join(u'|');
    EXPECT_EQ(rows, (QStringList{QStringLiteral("800|Plan 1|Meier|W1"), QStringLiteral("801|Plan 2|Huber|W2"),
                                 QStringLiteral("802|Plan 3|Kunz|W3")}));

    // The folder as it was; only the engine's shared-memory files of a file
    // in WAL mode may have been added beside it.
    QMap<QString, QByteArray> after = snapshot();
    after.remove(QStringLiteral("Liste.db-wal"));
    after.remove(QStringLiteral("Liste.db-shm"));
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " was changed";
    EXPECT_EQ(after.value(QStringLiteral("Liste.db")).mid(18, 2), QByteArray("\x02\x02", 2)) << "still in WAL mode";
}
