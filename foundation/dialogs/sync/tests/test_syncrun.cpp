// The synchronisation run through its dialog on every driver of the open
// database, against an embedded copy: records, files and tasks changed on
// either side, records on one side only, a second run that finds nothing to
// do, the file priorities, and what a run stopped between its steps leaves
// for the next one.
#include "synccopyfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dialogs/sync/dbmatch.h"
#include "foundation/dialogs/sync/dbmatchconfirmfile.h"
#include "platform/db/database.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace {

class SyncRun : public SyncRunTest
{
protected:
    // One run through the dialog, started as the automatic start does.
    QList<int> runSync(int dataPriority, int filePriority, bool backups = true)
    {
        TFormDbMatch form(**dm);
        form.EditSyncDB->setText(accessFile());
        form.CoBoxData->setCurrentIndex(dataPriority);
        form.CoBoxFile->setCurrentIndex(filePriority);
        form.CBBackupFile->setChecked(backups);
        form.CBLogFile->setChecked(true);
        form.BtnExecuteClick(false);
        m_lastLog = QString::fromUtf8(readFile(form.LogFileName()));
        return form.FailedRecords();
    }
    QStringList changeLines() const { return syncChangeLines(m_lastLog); }
    QStringList tasksOf(TDatabase &d, int docId)
    {
        QStringList names;
        TSqlResult r = d.execute(QStringLiteral("SELECT CREATORNAME, TODONAME FROM TODO WHERE DOCID = %1 ORDER BY TODONAME").arg(docId));
        while (r.next())
            names << r.value(0).toString().trimmed() + u':' + r.value(1).toString().trimmed();
        return names;
    }
    int openTaskId() { return (*dm)->GetNextId(QStringLiteral("TODOID")); }

    QString m_lastLog;
};
QV_DB_TEST_ON_ALL_DRIVERS(SyncRun);

TEST_P(SyncRun, BothSidesComeTogetherAndASecondRunChangesNothing)
{
    createTables();
    openModule();
    DialogAnswerer dialogs;
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const int idA = postWithFile("Alpha", writeFile(docFolder() + "a.txt", "A", hourAgo));
    const int idB = postWithFile("Beta", writeFile(docFolder() + "b.txt", "B", hourAgo));
    const int idC = postWithFile("Gamma", writeFile(docFolder() + "c.txt", "C", hourAgo));
    addTask(db(), idA, openTaskId(), "Anna", "Anrufen");
    addTask(db(), 0, openTaskId(), "Anna", "Aufräumen");
    // Values of every kind of column, which a run must find equal on both sides.
    {
        TQuery &q = (*dm)->DokSQL;
        ASSERT_TRUE(q.Locate("DOCID", Variant(idC)));
        q.Edit();
        q.FieldByName("CREATEDATE")->setAsDateTime(46000.5);
        q.FieldByName("PRIVAT")->setValue(Variant(true));
        q.FieldByName("NOTE")->setAsString("Zeile 1\nZeile 2");
        q.FieldByName("DV")->setAsString("X");
        q.Post();
    }
    makeSyncCopy();
    // The same point in time as the embedded tables may hold it, as a text.
    openCopy()->execute(QStringLiteral("UPDATE DOCUMENT SET CREATEDATE = '2025-12-09 12:00:00' WHERE SYNCDOCID = %1").arg(idC));
    const QString firstRun = [&] {
        runSync(1, 1);
        return m_lastLog;
    }();
    EXPECT_EQ(changeLines(), QStringList()) << firstRun.toStdString();
    EXPECT_EQ(copyColumn("SELECT SYNCDOCID FROM DOCUMENT ORDER BY SYNCDOCID"), (QVariantList{"1", "2", "3"}));

    // The laptop: a record changed, one deleted, one added with its file and
    // a task, a file edited, a task added to a copied record.
    {
        auto laptop = openCopy();
        laptop->execute(QStringLiteral("UPDATE DOCUMENT SET NAME = 'Alpha neu' WHERE SYNCDOCID = %1").arg(idA));
        laptop->execute(QStringLiteral("DELETE FROM DOCUMENT WHERE SYNCDOCID = %1").arg(idB));
        const QString laptopFile = writeFile(copyDocFolder() + "/laptop/Neu.txt", "N");
        laptop->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, USERNAME, FILENAME) VALUES (100, 'Neu', 'Brief', 'Laptop', :F)"),
                        {{QStringLiteral("F"), laptopFile}});
        addTask(*laptop, 100, 50, "Berta", "Lesen");
        addTask(*laptop, idA, 51, "Berta", "Prüfen");
        writeFile(copyDocFolder() + docFolder() + "c.txt", "C neu", QDateTime::currentDateTime().addSecs(-60));
    }
    // The copy wins the records, the newer file wins.
    EXPECT_EQ(runSync(1, 1), QList<int>());
    EXPECT_EQ(dialogs.texts(), QStringList());

    EXPECT_EQ(documentValue(idA, "NAME"), "Alpha neu");
    // Deleted on the laptop: copied there again with its file.
    EXPECT_EQ(copyColumn(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE SYNCDOCID = %1").arg(idB)),
              (QVariantList{copyDocFolder() + docFolder() + "b.txt"}));
    EXPECT_EQ(readFile(copyDocFolder() + docFolder() + "b.txt"), "B");
    // Added on the laptop: the next key here, the rules of a new record, its
    // file in its type's folder, its task; paired from now on.
    const int idN = idC + 1;
    EXPECT_EQ(documentValue(idN, "NAME"), "Neu");
    EXPECT_EQ(documentValue(idN, "USERNAME"), "Anna");
    EXPECT_EQ(documentValue(idN, "FILENAME"), docFolder() + "Neu.txt");
    EXPECT_EQ(readFile(docFolder() + "Neu.txt"), "N");
    EXPECT_EQ(copyColumn("SELECT SYNCDOCID FROM DOCUMENT WHERE DOCID = 100"), (QVariantList{QString::number(idN)}));
    EXPECT_EQ(tasksOf(db(), idN), (QStringList{"Berta:Lesen"}));
    // The edited file over the open record's own file, the old one kept as a backup.
    EXPECT_EQ(readFile(docFolder() + "c.txt"), "C neu");
    EXPECT_EQ(readFile(docFolder() + "c_Copy.txt"), "C");
    // Tasks pair within their documents.
    EXPECT_EQ(tasksOf(db(), idA), (QStringList{"Anna:Anrufen", "Berta:Prüfen"}));
    EXPECT_EQ(tasksOf(*openCopy(), idA), (QStringList{"Anna:Anrufen", "Berta:Prüfen"}));
    EXPECT_EQ(tasksOf(db(), 0), (QStringList{"Anna:Aufräumen"}));
    EXPECT_EQ(tasksOf(*openCopy(), 0), (QStringList{"Anna:Aufräumen"}));
    EXPECT_TRUE(m_lastLog.contains("Synchronisierung abgeschlossen")) << m_lastLog.toStdString();

    // Nothing changed since: nothing is written, no file copied.
    const QVariantList openRows = column("SELECT DOCID FROM DOCUMENT ORDER BY DOCID");
    const QVariantList copyRows = copyColumn("SELECT DOCID FROM DOCUMENT ORDER BY DOCID");
    const QDateTime cStamp = QFileInfo(docFolder() + "c.txt").lastModified();
    EXPECT_EQ(runSync(1, 1), QList<int>());
    EXPECT_EQ(changeLines(), QStringList());
    EXPECT_EQ(column("SELECT DOCID FROM DOCUMENT ORDER BY DOCID"), openRows);
    EXPECT_EQ(copyColumn("SELECT DOCID FROM DOCUMENT ORDER BY DOCID"), copyRows);
    EXPECT_EQ(column("SELECT COUNT(*) FROM TODO").value(0).toInt(), 4);
    EXPECT_EQ(copyColumn("SELECT COUNT(*) FROM TODO").value(0).toInt(), 4);
    EXPECT_EQ(QFileInfo(docFolder() + "c.txt").lastModified(), cStamp);
    EXPECT_FALSE(QFileInfo::exists(docFolder() + "c_Copy1.txt"));
    EXPECT_EQ(dialogs.texts(), QStringList());

    // A run killed right after its backup of the file it was to replace left
    // that backup: the next run keeps it and makes no second one.
    writeFile(copyDocFolder() + docFolder() + "c.txt", "C dritte", QDateTime::currentDateTime().addSecs(-30));
    writeFile(docFolder() + "c_Copy1.txt", "C neu");
    EXPECT_EQ(runSync(1, 1), QList<int>());
    EXPECT_EQ(readFile(docFolder() + "c.txt"), "C dritte");
    EXPECT_EQ(readFile(docFolder() + "c_Copy1.txt"), "C neu");
    EXPECT_FALSE(QFileInfo::exists(docFolder() + "c_Copy2.txt")) << "a second backup of the same file";
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_P(SyncRun, PairsAlikeAsComparedAreLeftAndEachDifferenceIsWritten)
{
    // The pairs of a run are first told apart in one go where both databases
    // are embedded: what counts as alike there must be alike as compared, and
    // every difference must still reach its pair.
    createTables();
    openModule();
    DialogAnswerer dialogs;
    struct Case
    {
        const char *name;
        const char *copyChange;   // on the laptop's record, after the copy
        bool written;             // the open database's record goes over it
    } cases[] = {
        {"Name", "NAME = 'Anders'", true},
        {"Leer", "NOTE = ''", false},               // nothing on both sides
        {"Blank", "NAME = 'Blank '", false},        // a blank at the end does not count
        {"Weg", "NOTE = NULL", true},               // the note gone on the laptop
        {"Datum", "CREATEDATE = NULL", true},
        {"Gleich", "", false},
        {"Aufgabe", "", false},                     // alike, with a new task on the laptop
    };
    QList<int> ids;
    for (const Case &c : cases) {
        ids << postWithFile(QString::fromLatin1(c.name), QString());
        TQuery &q = (*dm)->DokSQL;
        q.Edit();
        q.FieldByName("NOTE")->setAsString(QString::fromLatin1(c.name) == "Leer" ? QString() : QStringLiteral("Bemerkung"));
        q.FieldByName("CREATEDATE")->setAsDateTime(46000.5);
        q.Post();
    }
    makeSyncCopy();
    {
        auto laptop = openCopy();
        for (int i = 0; i < ids.size(); ++i)
            if (*cases[i].copyChange)
                laptop->execute(QStringLiteral("UPDATE DOCUMENT SET %1 WHERE SYNCDOCID = %2").arg(QLatin1String(cases[i].copyChange)).arg(ids[i]));
        addTask(*laptop, ids.constLast(), 70, "Berta", "Lesen");
    }
    EXPECT_EQ(runSync(0, 1), QList<int>());
    QStringList expected;
    for (int i = 0; i < ids.size(); ++i)
        if (cases[i].written)
            expected << QStringLiteral("Datensatz %1 in Synchrondatenbank aktualisiert").arg(ids[i]);
    QStringList records;
    for (const QString &line : changeLines())
        if (const qsizetype at = line.indexOf(QStringLiteral("Datensatz ")); at >= 0)
            records << line.mid(at).trimmed();
    EXPECT_EQ(records, expected) << m_lastLog.toStdString();
    EXPECT_TRUE(m_lastLog.contains(QStringLiteral("neue Tätigkeit %1.").arg(ids.constLast()))) << m_lastLog.toStdString();
    EXPECT_EQ(tasksOf(db(), ids.constLast()), QStringList{"Berta:Lesen"});
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(copyColumn(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE SYNCDOCID = %1").arg(ids[i])).value(0).toString(),
                  QString::fromLatin1(cases[i].name));
    }
    EXPECT_EQ(copyColumn(QStringLiteral("SELECT NOTE FROM DOCUMENT WHERE SYNCDOCID = %1").arg(ids[3])), QVariantList{"Bemerkung"});
    EXPECT_FALSE(copyColumn(QStringLiteral("SELECT CREATEDATE FROM DOCUMENT WHERE SYNCDOCID = %1").arg(ids[4])).value(0).isNull());

    // Written back, every pair is alike now.
    EXPECT_EQ(runSync(0, 1), QList<int>());
    EXPECT_EQ(changeLines(), QStringList()) << m_lastLog.toStdString();
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_P(SyncRun, TheFilePriorityDecidesWhichFileWinsAndEqualStampsCopyNothing)
{
    createTables();
    openModule();
    DialogAnswerer dialogs;
    const QDateTime base = QDateTime::currentDateTime().addSecs(-7200);
    const QStringList names{"gleich.txt", "offen.txt", "laptop.txt"};   // newer on: neither side, open side, laptop
    for (const QString &n : names)
        postWithFile(n, writeFile(docFolder() + n, "x", base));
    makeSyncCopy();
    struct Case
    {
        int filePriority;
        const char *expected[3];   // contents of the three files on both sides after the run
    };
    const Case cases[] = {
        {1, {"", "open", "laptop"}},        // the newer file
        {2, {"", "open", "open"}},          // the open database's
        {3, {"", "laptop", "laptop"}},      // the copy's
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filePriority);
        for (int i = 0; i < 3; ++i) {
            const QDateTime openTime = i == 1 ? base.addSecs(600) : base.addSecs(300);
            const QDateTime copyTime = i == 2 ? base.addSecs(600) : base.addSecs(300);
            writeFile(docFolder() + names[i], "open", openTime);
            writeFile(copyDocFolder() + docFolder() + names[i], "laptop", copyTime);
        }
        // Data priority and file priority agree: no plausibility question.
        EXPECT_EQ(runSync(c.filePriority == 3 ? 1 : 0, c.filePriority, false), QList<int>());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i].toStdString());
            const QByteArray expected = c.expected[i];
            // Equal stamps: each side keeps its own content.
            EXPECT_EQ(readFile(docFolder() + names[i]), expected.isEmpty() ? "open" : expected);
            EXPECT_EQ(readFile(copyDocFolder() + docFolder() + names[i]), expected.isEmpty() ? "laptop" : expected);
        }
    }
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_P(SyncRun, AskedOnceWithAllTheChoiceHoldsForTheRestOfTheRun)
{
    if (!isStandard())
        GTEST_SKIP() << "the question does not depend on the engine";
    createTables();
    openModule();
    const QDateTime base = QDateTime::currentDateTime().addSecs(-7200);
    for (const QString n : {"Brief.doc", "Plan.doc", "Liste.doc"})
        postWithFile(n, writeFile(docFolder() + n, "alt", base));
    makeSyncCopy();
    for (const QString n : {"Brief.doc", "Plan.doc", "Liste.doc"}) {
        writeFile(docFolder() + n, "open", base.addSecs(600));
        writeFile(copyDocFolder() + docFolder() + n, "laptop", base.addSecs(300));
    }
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBMatchConfirmFile *>(r.dialog);
        if (!form)
            return mrNone;
        EXPECT_EQ(form->EditSyncDB->toolTip().endsWith("Brief.doc"), true);
        form->RBSyncDB->setChecked(true);   // the older file of the laptop, for all
        return mrAll;
    });
    dialogs.answer(mrYes);   // "Soll die Auswahl für alle ... übernommen werden?"
    EXPECT_EQ(runSync(0, 0, true), QList<int>());
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_EQ(dialogs.texts().at(1), "Soll die Auswahl für alle zu synchronisierenden Dateien übernommen werden?");
    for (const QString n : {"Brief.doc", "Plan.doc", "Liste.doc"})
        EXPECT_EQ(readFile(docFolder() + n), "laptop") << n.toStdString();
    EXPECT_EQ(readFile(docFolder() + "Brief_Copy.doc"), "open");
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// A record changed in the office and on the laptop since the last run: the
// chosen priority decides, and the run keeps both values in its log and its
// list of conflicts; where files are asked for, the user chooses. A record
// changed on one side only is no conflict, but what it overwrites is logged.
TEST_P(SyncRun, ARecordChangedOnBothSidesKeepsBothValuesOnRecord)
{
    createTables();
    openModule();
    const int both = postWithFile(QStringLiteral("Beide"), QString());
    const int laptopOnly = postWithFile(QStringLiteral("Laptop"), QString());
    const int asked = postWithFile(QStringLiteral("Gefragt"), QString());
    makeSyncCopy();
    const QDateTime later = QDateTime::currentDateTime().addSecs(120);
    TQuery &q = (*dm)->DokSQL;
    for (const int id : {both, asked}) {
        ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(id)));
        q.Edit();
        q.FieldByName("NOTE")->setAsString(QStringLiteral("Erledigt"));
        q.FieldByName("EDITDATE")->setAsDateTime(DateTimeFromQt(later));
        q.Post();
    }
    {
        auto laptop = openCopy();
        for (const int id : {both, laptopOnly, asked})
            laptop->execute(QStringLiteral("UPDATE DOCUMENT SET NOTE = 'Offen', EDITDATE = :D WHERE SYNCDOCID = :ID"),
                            {{QStringLiteral("D"), later.addSecs(60)}, {QStringLiteral("ID"), id}});
    }
    AdminCfg.DocUpdateEditDate = false;   // EDITDATE is no record data here
    {
        DialogAnswerer dialogs({mrOk});
        EXPECT_EQ(runSync(0, 1), QList<int>());
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(" / ").toStdString();
        const QString told = dialogs.texts().first();
        EXPECT_TRUE(told.contains(QStringLiteral("Datensatz %1 in beiden Datenbanken geändert, Werte der geöffneten Datenbank übernommen:").arg(both)))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Datensatz %1 ").arg(laptopOnly))) << told.toStdString();
    }
    const QString bothValues = QStringLiteral("  NOTE: geöffnete Datenbank \"Erledigt\", Synchrondatenbank \"Offen\"");
    EXPECT_TRUE(m_lastLog.contains(QStringLiteral("Konflikt: Datensatz %1 wurde in beiden Datenbanken geändert").arg(both)))
        << m_lastLog.toStdString();
    EXPECT_TRUE(m_lastLog.contains(bothValues)) << m_lastLog.toStdString();
    EXPECT_FALSE(m_lastLog.contains(QStringLiteral("Konflikt: Datensatz %1 ").arg(laptopOnly))) << m_lastLog.toStdString();
    // The laptop's value that was overwritten is in the log, too.
    EXPECT_TRUE(m_lastLog.contains(QStringLiteral("  NOTE: geöffnete Datenbank \"\", Synchrondatenbank \"Offen\""))
                || m_lastLog.contains(QStringLiteral("  NOTE: geöffnete Datenbank \"Bemerkung\", Synchrondatenbank \"Offen\"")))
        << m_lastLog.toStdString();
    EXPECT_EQ(copyColumn(QStringLiteral("SELECT NOTE FROM DOCUMENT WHERE SYNCDOCID = %1").arg(both)), QVariantList{"Erledigt"});

    // Asking for files: the user chooses the laptop's value for the record.
    {
        auto laptop = openCopy();
        laptop->execute(QStringLiteral("UPDATE DOCUMENT SET NOTE = 'Laptop neu', EDITDATE = :D WHERE SYNCDOCID = :ID"),
                        {{QStringLiteral("D"), later.addSecs(3600)}, {QStringLiteral("ID"), asked}});
    }
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(asked)));
    q.Edit();
    q.FieldByName("NOTE")->setAsString(QStringLiteral("Büro neu"));
    q.FieldByName("EDITDATE")->setAsDateTime(DateTimeFromQt(later.addSecs(3600)));
    q.Post();
    {
        DialogAnswerer dialogs({mrNo, mrOk});
        EXPECT_EQ(runSync(0, 0), QList<int>());
        ASSERT_GE(dialogs.texts().size(), 2) << dialogs.texts().join(" / ").toStdString();
        EXPECT_TRUE(dialogs.texts().first().startsWith(
            QStringLiteral("Der Datensatz %1 wurde seit der letzten Synchronisierung in beiden Datenbanken geändert:").arg(asked)))
            << dialogs.texts().first().toStdString();
        EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("NOTE: geöffnete Datenbank \"Büro neu\", Synchrondatenbank \"Laptop neu\"")));
        EXPECT_EQ(dialogs.unexpected(), 0) << dialogs.texts().join(" / ").toStdString();
    }
    EXPECT_EQ(documentValue(asked, QStringLiteral("NOTE")), QStringLiteral("Laptop neu"));
    EXPECT_TRUE(m_lastLog.contains(QStringLiteral("Werte der Synchrondatenbank übernommen"))) << m_lastLog.toStdString();
    EXPECT_TRUE(m_lastLog.contains(QStringLiteral("Büro neu"))) << m_lastLog.toStdString();
}

TEST_P(SyncRun, ARunStoppedBetweenItsStepsIsFinishedByTheNextWithoutDoubles)
{
    // What a run killed while taking over laptop records leaves: a record
    // marked (SYNCDOCID = minus the key drawn) but not stored here, and one
    // marked and stored, with its task, whose SYNCDOCID was not set yet.
    createTables();
    openModule();
    DialogAnswerer dialogs;
    const int idA = postWithFile("Alpha", QString());
    makeSyncCopy();
    const qint32 markedOnly = (*dm)->ReserveDocIdRange(1);
    const qint32 stored = (*dm)->ReserveDocIdRange(1);
    {
        auto laptop = openCopy();
        laptop->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, SYNCDOCID) VALUES (100, 'Markiert', 'Brief', %1)").arg(-markedOnly));
        laptop->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, SYNCDOCID) VALUES (101, 'Gespeichert', 'Brief', %1)").arg(-stored));
        addTask(*laptop, 101, 60, "Berta", "Lesen");
    }
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME) VALUES (%1, 'Gespeichert', 'Brief')").arg(stored));
    addTask(db(), stored, openTaskId(), "Berta", "Lesen");

    EXPECT_EQ(runSync(0, 1), QList<int>());
    EXPECT_EQ(documentValue(markedOnly, "NAME"), "Markiert");
    EXPECT_EQ(column("SELECT COUNT(*) FROM DOCUMENT").value(0).toInt(), 3);
    EXPECT_EQ(copyColumn("SELECT SYNCDOCID FROM DOCUMENT ORDER BY DOCID"),
              (QVariantList{QString::number(idA), QString::number(markedOnly), QString::number(stored)}));
    EXPECT_EQ(tasksOf(db(), stored), (QStringList{"Berta:Lesen"}));
    EXPECT_EQ(tasksOf(*openCopy(), 101), (QStringList{"Berta:Lesen"}));
    EXPECT_EQ(runSync(0, 1), QList<int>());
    EXPECT_EQ(changeLines(), QStringList());
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_P(SyncRun, AFullDiskOfTheCopyListsTheRecordAndTheNextRunFinishesIt)
{
    if (!isStandard())
        GTEST_SKIP() << "the copy's disk does not depend on the open database's engine";
    TSmallDisk disk(1024);
    if (!disk.ok())
        GTEST_SKIP() << qPrintable(disk.skipReason());
    CopyRoot = disk.path();
    createTables();
    openModule();
    DialogAnswerer dialogs;
    postWithFile("Alpha", writeFile(docFolder() + "a.txt", "A"));
    makeSyncCopy();
    const int idG = postWithFile("Gamma", writeFile(docFolder() + "g.txt", QByteArray(300 * 1024, 'g')));
    disk.fill("voll");
    dialogs.answer(mrOk);
    EXPECT_EQ(runSync(0, 1), QList<int>{idG}) << m_lastLog.toStdString();
    // The failed record, then the access file that cannot take the run's date either.
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.texts()[1].startsWith("Fehler: Die Datei \"" + accessFile() + "\" kann nicht geschrieben werden"))
        << dialogs.texts()[1].toStdString();
    EXPECT_EQ(dialogs.texts()[0], "Folgende Datensätze konnten nicht (vollständig) synchronisiert werden:\r" + QString::number(idG)
                                      + "\rStellen Sie sicher, dass die Datensätze nicht von anderen Benutzern gesperrt sind und "
                                        "wiederholen Sie ggf. die Synchronisierung.");
    // Nothing half: no row, no file, no file written beside it.
    EXPECT_EQ(copyColumn(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE SYNCDOCID = %1").arg(idG)), QVariantList{"0"});
    EXPECT_EQ(QDir(copyDocFolder() + docFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
    EXPECT_EQ(documentValue(idG, "NAME"), "Gamma");

    QFile::remove(disk.path() + "/voll");
    EXPECT_EQ(runSync(0, 1), QList<int>());
    EXPECT_EQ(readFile(copyDocFolder() + docFolder() + "g.txt"), QByteArray(300 * 1024, 'g'));
    EXPECT_EQ(copyColumn(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE SYNCDOCID = %1").arg(idG)), QVariantList{"1"});
    EXPECT_EQ(dialogs.texts().size(), 2);
}

} // namespace
