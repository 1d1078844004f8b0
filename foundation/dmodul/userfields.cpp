// User-defined columns of DOCUMENT (see userfields.h).
#include "userfields.h"
#include "dmshared.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/dberrors.h"
#include "platform/db/sqltokenizer.h"
#include "platform/runtime/scopeguard.h"
#include <QRegularExpression>

namespace {

const QString kDocTable = QStringLiteral("DOCUMENT");

QString tempField() { return QString::fromLatin1(kTempFieldName); }
QString changeTable() { return QString::fromLatin1(kFieldChangeTable); }

// Exclusive use for the length of a change, given back when it was not held.
class TUserFieldsExclusive
{
public:
    explicit TUserFieldsExclusive(TDatabase &db) : m_db(db), m_had(db.isExclusive())
    {
        if (!m_had)
            m_db.acquireExclusive();
    }
    ~TUserFieldsExclusive()
    {
        if (!m_had)
            m_db.releaseExclusive();
    }
    TUserFieldsExclusive(const TUserFieldsExclusive &) = delete;
    TUserFieldsExclusive &operator=(const TUserFieldsExclusive &) = delete;

private:
    TDatabase &m_db;
    bool m_had;
};

bool hasDocColumn(TDatabase &db, const QString &name)
{
    for (const TFieldDef &def : db.fieldDefsOf(kDocTable))
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void runStatement(TDatabase &db, const QString &sql, const TFieldChangeObserver &observer)
{
    if (observer.ShowSql)
        observer.ShowSql(sql);
    db.execute(sql, {}, false);
}

void setStep(TDatabase &db, int step)
{
    db.execute(QStringLiteral("UPDATE %1 SET STEP = :STEP").arg(changeTable()), {{QStringLiteral("STEP"), step}});
}

// The size of a text type ("CHAR(20)", "VARCHAR(20)"), 0 for others: a
// server refuses to store a longer text in it, so the copy cuts it first.
int textSizeOf(const QString &typeText)
{
    static const QRegularExpression text(QStringLiteral("^\\s*(VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = text.match(typeText);
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

struct TPendingChange
{
    QString OldName, NewName, TypeText;
    int Step = 0;
};

// The steps from `from` on, each left out when the table shows it done.
// Only called once the values are in QVTMPFIELD (step 2 committed).
void rollForward(TDatabase &db, const TPendingChange &c, int from, const TFieldChangeObserver &observer)
{
    for (int step = from; step <= 6; ++step) {
        setStep(db, step);
        switch (step) {
        case 3:
            if (hasDocColumn(db, c.OldName))
                runStatement(db, DropFieldSql(c.OldName), observer);
            break;
        case 4:
            if (!hasDocColumn(db, c.NewName))
                runStatement(db, AddFieldSql(c.NewName, c.TypeText), observer);
            break;
        case 5:
            if (hasDocColumn(db, tempField()))
                runStatement(db, CopyFieldSql(tempField(), c.NewName), observer);
            break;
        case 6:
            if (hasDocColumn(db, tempField()))
                runStatement(db, DropFieldSql(tempField()), observer);
            break;
        default:
            break;
        }
    }
    db.execute(QStringLiteral("DELETE FROM ") + changeTable());
}

// Before the old column was dropped its values are all still there: the
// temporary column goes.
void undo(TDatabase &db)
{
    if (hasDocColumn(db, tempField()))
        db.execute(DropFieldSql(tempField()), {}, false);
    db.execute(QStringLiteral("DELETE FROM ") + changeTable());
}

// Firebird: a program killed while the engine committed CREATE TABLE can
// leave the table listed with its columns but never finished (no record
// format: every statement on it fails with "Column unknown"). Nothing can
// have been written into such a change table; it is dropped, and the next
// change makes it anew. True when it was dropped.
bool dropUnfinishedChangeTable(TDatabase &db)
{
    if (db.driverKind() != TDriverKind::InterBase)
        return false;
    {
        TSqlResult q = db.execute(QStringLiteral("SELECT RDB$FORMAT FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
                                  {{QStringLiteral("NAME"), changeTable()}});
        if (!q.next() || !q.value(0).isNull())
            return false;
    }
    TUserFieldsExclusive exclusive(db);
    db.execute(QStringLiteral("DROP TABLE ") + changeTable(), {}, false);
    writeErrorLogQuietly(QStringLiteral("Die unfertig angelegte Tabelle \"%1\" wurde entfernt.").arg(changeTable()));
    return true;
}

} // namespace

QString AddFieldSql(const QString &name, const QString &typeText)
{
    return QStringLiteral("ALTER TABLE DOCUMENT ADD ") + name + u' ' + typeText;
}

QString CopyFieldSql(const QString &source, const QString &destination, int cutTo)
{
    if (cutTo > 0)
        return QStringLiteral("UPDATE DOCUMENT SET %1=SUBSTRING(%2 FROM 1 FOR %3)").arg(destination, source).arg(cutTo);
    return QStringLiteral("UPDATE DOCUMENT SET ") + destination + u'=' + source;
}

QString DropFieldSql(const QString &name)
{
    if (IsSqlReservedWord(name, false))
        return QStringLiteral("ALTER TABLE DOCUMENT DROP ") + sqlQuoteName(name);
    return QStringLiteral("ALTER TABLE DOCUMENT DROP ") + name;
}

void AddDocumentField(TDatabase &db, const QString &name, TFieldType type, int size)
{
    TUserFieldsExclusive exclusive(db);
    if (db.driverKind() == TDriverKind::Standard) {
        db.AddField(kDocTable, {name, type, size, false});
        return;
    }
    const QString typeText = SqlFieldType(type, size, db);
    if (typeText.isEmpty())
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Feld \"%1\": Der Feldtyp wird von der Datenbank nicht unterstützt.").arg(name));
    db.execute(AddFieldSql(name, typeText), {}, false);
}

void DropDocumentField(TDatabase &db, const QString &name)
{
    TUserFieldsExclusive exclusive(db);
    db.DropField(kDocTable, name);
}

void ChangeDocumentField(TDatabase &db, const QString &oldName, const QString &newName, TFieldType type, int size,
                         const TFieldChangeObserver &observer)
{
    if (!db.Connected())
        db.Open();
    if (db.driverKind() == TDriverKind::Standard) {
        if (observer.Step)
            observer.Step(1, QStringLiteral("Tabelle wird umgebaut, bitte warten..."), QStringLiteral("DOCUMENT"));
        db.ChangeField(kDocTable, oldName, {newName, type, size, false});
        return;
    }
    const QString typeText = SqlFieldType(type, size, db);
    if (typeText.isEmpty())
        throw EDBEngineError(DBIERR_GENERAL,
                             QStringLiteral("Feld \"%1\": Der Feldtyp wird von der Datenbank nicht unterstützt.").arg(newName));
    ChangeFieldBySql(db, oldName, newName.isEmpty() ? oldName : newName, typeText, observer);
}

bool ChangeFieldBySql(TDatabase &db, const QString &oldName, const QString &newName, const QString &typeText,
                      const TFieldChangeObserver &observer)
{
    if (!db.Connected())
        db.Open();
    if (db.InTransaction())
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Die Feldänderung kann nicht in einer offenen Transaktion laufen."));
    TUserFieldsExclusive exclusive(db);
    // A change left by a program that died is settled first: its values
    // would otherwise meet this one's in QVTMPFIELD.
    QString why;
    if (!FinishPendingFieldChange(db, &why))
        throw EDBEngineError(DBIERR_GENERAL, why);
    if (!hasDocColumn(db, oldName))
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Feld \"%1\" nicht in Tabelle \"DOCUMENT\" vorhanden.").arg(oldName));
    if (newName.compare(oldName, Qt::CaseInsensitive) != 0 && hasDocColumn(db, newName))
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("Feld \"%1\" ist in Tabelle \"DOCUMENT\" schon vorhanden.").arg(newName));

    if (!db.TableExists(changeTable()))
        db.execute(QStringLiteral("CREATE TABLE %1 (OLDNAME VARCHAR(64), NEWNAME VARCHAR(64), TYPETEXT VARCHAR(64), STEP INTEGER)")
                       .arg(changeTable()),
                   {}, false);
    const TPendingChange change{oldName, newName, typeText, 0};
    db.execute(QStringLiteral("INSERT INTO %1 (OLDNAME, NEWNAME, TYPETEXT, STEP) VALUES (:O, :N, :T, 0)").arg(changeTable()),
               {{QStringLiteral("O"), oldName}, {QStringLiteral("N"), newName}, {QStringLiteral("T"), typeText}});

    const QString tmp = tempField();
    const auto step = [&](int n, const QString &line) {
        if (observer.Step)
            observer.Step(n, QStringLiteral("SQL-Updating (%1/6), bitte warten...").arg(n), line);
    };
    int reached = 0;
    try {
        setStep(db, reached = 1);
        step(1, QStringLiteral("SQL: Temporäres Feld \"QVTMPFIELD\" hinzufügen..."));
        runStatement(db, AddFieldSql(tmp, typeText), observer);
        setStep(db, reached = 2);
        step(2, QStringLiteral("SQL: kopiere von \"%1\" nach \"QVTMPFIELD\"...").arg(oldName));
        runStatement(db, CopyFieldSql(oldName, tmp, textSizeOf(typeText)), observer);
        setStep(db, reached = 3);
        step(3, QStringLiteral("SQL: lösche Feld \"%1\"...").arg(oldName));
        runStatement(db, DropFieldSql(oldName), observer);
        setStep(db, reached = 4);
        step(4, QStringLiteral("SQL: erstelle Feld \"%1\"...").arg(newName));
        runStatement(db, AddFieldSql(newName, typeText), observer);
        setStep(db, reached = 5);
        step(5, QStringLiteral("SQL: kopiere von \"QVTMPFIELD\" nach \"%1\"...").arg(newName));
        runStatement(db, CopyFieldSql(tmp, newName), observer);
        setStep(db, reached = 6);
        step(6, QStringLiteral("SQL: lösche Feld \"QVTMPFIELD\"..."));
        runStatement(db, DropFieldSql(tmp), observer);
        db.execute(QStringLiteral("DELETE FROM ") + changeTable());
    } catch (const EDBEngineError &) {
        // Settled at once where possible; what fails again stays recorded
        // for the next opening. The first error is the one reported.
        try {
            if (reached <= 2)
                undo(db);
            else
                rollForward(db, change, reached, {});
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Feldänderung \"%1\" bleibt offen: %2").arg(oldName, e.message()));
        }
        throw;
    }
    if (observer.Step)
        observer.Step(7, QStringLiteral("Fertig"), QStringLiteral("SQL: Datenbank wird geöffnet..."));
    return true;
}

bool AddMailAttachIconField(TDModul &dm)
{
    const QString name = QStringLiteral("MAILATTACHICO");
    const bool wasOpen = dm.DokSQL.Active();
    const QStringList sql = dm.DokSQL.SQL;
    if (wasOpen)
        dm.DokSQL.Close();
    const auto reopen = onScopeExit([&] {
        dm.DokSQL.SQL = sql;
        if (wasOpen)
            dm.DokSQL.Open();
    });
    if (!dm.DatabaseDoc.Connected())
        dm.DatabaseDoc.Open();
    if (!hasDocColumn(dm.DatabaseDoc, name))
        AddDocumentField(dm.DatabaseDoc, name, ftString, 1);
    if (dm.QvDBFields && !dm.QvDBFields->GetDBField(name)) {
        dm.QvDBFields->AddDBField(name, QStringLiteral("Anlage"), esCheckBox, 0, false, true);
        dm.QvDBFields->SaveToFile(dm.FieldDescriptionFilePath());
    }
    return true;
}

bool FinishPendingFieldChange(TDatabase &db, QString *why)
{
    if (!db.Connected())
        db.Open();
    if (db.driverKind() == TDriverKind::Standard || !db.TableExists(changeTable()))
        return true;
    if (dropUnfinishedChangeTable(db))
        return true;
    TPendingChange c;
    bool found = false;
    {
        TSqlResult q = db.execute(QStringLiteral("SELECT OLDNAME, NEWNAME, TYPETEXT, STEP FROM ") + changeTable());
        if (q.next()) {
            found = true;
            c.OldName = q.value(0).toString().trimmed();
            c.NewName = q.value(1).toString().trimmed();
            c.TypeText = q.value(2).toString().trimmed();
            c.Step = q.value(3).toInt();
        }
    }
    if (!found)
        return true;
    try {
        TUserFieldsExclusive exclusive(db);
        if (c.Step <= 2)
            undo(db);
        else
            rollForward(db, c, c.Step, {});
        writeErrorLogQuietly(QStringLiteral("Die unterbrochene Änderung des Feldes \"%1\" wurde %2.")
                                 .arg(c.OldName, c.Step <= 2 ? QStringLiteral("zurückgenommen") : QStringLiteral("abgeschlossen")));
        return true;
    } catch (const Exception &e) {
        const QString text = QStringLiteral("Die unterbrochene Änderung des Feldes \"%1\" konnte nicht abgeschlossen werden:\n%2")
                                 .arg(c.OldName, e.message());
        writeErrorLogQuietly(text);
        if (why)
            *why = text;
        return false;
    }
}
