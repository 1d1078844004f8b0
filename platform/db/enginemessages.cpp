#include "enginemessages.h"
#include <QList>
#include <QRegularExpression>

namespace {

struct TMessageRule
{
    QRegularExpression pattern;   // captures fill %1, %2 of the text
    QString german;
};

QList<TMessageRule> buildRules()
{
    // The first rule that matches wins: the specific forms of a kind first.
    static const struct
    {
        const char *pattern;
        const char *german;
    } table[] = {
        // SQLite
        {R"re(near "([^"]*)": syntax error)re", "Fehler in der SQL-Anweisung: Syntaxfehler bei \"%1\"."},
        {R"re(unrecognized token: "?([^"]*)"?)re", "Fehler in der SQL-Anweisung: Unbekanntes Zeichen \"%1\"."},
        {R"re(incomplete input)re", "Fehler in der SQL-Anweisung: Die Anweisung ist unvollständig."},
        {R"re(no such column: (\S+))re", "Das Feld \"%1\" ist nicht vorhanden."},
        {R"re(ambiguous column name: (\S+))re", "Der Feldname \"%1\" ist mehrdeutig: Er kommt in mehreren Tabellen vor."},
        {R"re(no such function: (\S+))re", "Die Funktion \"%1\" ist unbekannt."},
        {R"re(wrong number of arguments to function (\w+))re", "Falsche Anzahl von Argumenten für die Funktion \"%1\"."},
        {R"re(misuse of (?:aggregate|window)(?: function)?:? (\w+))re", "Die Funktion \"%1\" ist an dieser Stelle nicht erlaubt."},
        {R"re(table "?([^"\s]+)"? already exists)re", "Die Tabelle \"%1\" ist bereits vorhanden."},
        {R"re(index "?([^"\s]+)"? already exists)re", "Der Index \"%1\" ist bereits vorhanden."},
        {R"re(no such index: (\S+))re", "Der Index \"%1\" ist nicht vorhanden."},
        {R"re(duplicate column name: (\S+))re", "Das Feld \"%1\" ist doppelt vorhanden."},
        {R"re((\d+) values for (\d+) columns)re", "Die Anzahl der Werte (%1) passt nicht zur Anzahl der Felder (%2)."},
        {R"re(sub-select returns (\d+) columns)re", "Eine Unterabfrage liefert %1 Spalten statt einer."},
        {R"re(NOT NULL constraint failed: (\S+))re", "Das Feld \"%1\" muss einen Wert haben."},
        {R"re(CHECK constraint failed)re", "Der Wert verletzt eine Prüfbedingung der Tabelle."},
        {R"re(FOREIGN KEY constraint failed)re", "Der Datensatz verletzt eine Beziehung zu einer anderen Tabelle."},
        {R"re(datatype mismatch)re", "Ein Wert passt nicht zum Datentyp des Feldes."},
        {R"re(string or blob too big|too big)re", "Ein Wert ist zu groß für die Datenbank."},
        {R"re(too many SQL variables)re", "Die SQL-Anweisung hat zu viele Parameter."},
        {R"re(too many attached databases)re", "Die Datenbank hat zu viele Tabellendateien, um sie gemeinsam zu öffnen."},
        {R"re(no transaction is active)re", "Es ist keine Transaktion aktiv."},
        {R"re(cannot start a transaction within a transaction)re", "Es ist bereits eine Transaktion aktiv."},
        {R"re(SQL statements in progress)re", "Die Transaktion kann nicht beendet werden, solange noch Abfragen laufen."},
        {R"re(interrupted)re", "Die Abfrage wurde abgebrochen."},
        {R"re(out of memory)re", "Nicht genügend Arbeitsspeicher für die Datenbank."},
        // Qt's drivers
        {R"re(parameter count mismatch)re", "Die Anzahl der Parameter passt nicht zur SQL-Anweisung."},
        // Firebird: the object follows the kind, on a line of its own after a "-".
        {R"re(Token unknown(?: - line \d+, column \d+)?\s*-?\s*(\S+))re", "Fehler in der SQL-Anweisung: Syntaxfehler bei \"%1\"."},
        {R"re(Unexpected end of command)re", "Fehler in der SQL-Anweisung: Die Anweisung ist unvollständig."},
        {R"re(Column unknown\s*-?\s*(\S+))re", "Das Feld \"%1\" ist nicht vorhanden."},
        {R"re(Function unknown\s*-?\s*(\S+))re", "Die Funktion \"%1\" ist unbekannt."},
        {R"re(validation error for column ([^,]+), value "\*\*\* null \*\*\*")re", "Das Feld \"%1\" muss einen Wert haben."},
        {R"re(arithmetic exception, numeric overflow, or string truncation)re", "Ein Wert ist zu groß für sein Feld."},
        // Generic forms, after the specific ones
        {R"re(syntax error)re", "Fehler in der SQL-Anweisung (Syntaxfehler)."},
    };
    QList<TMessageRule> rules;
    for (const auto &entry : table)
        rules.append({QRegularExpression(QString::fromUtf8(entry.pattern), QRegularExpression::CaseInsensitiveOption),
                      QString::fromUtf8(entry.german)});
    return rules;
}

} // namespace

QString germanEngineMessage(const QString &engineText)
{
    static const QList<TMessageRule> rules = buildRules();
    for (const TMessageRule &rule : rules) {
        const QRegularExpressionMatch m = rule.pattern.match(engineText);
        if (!m.hasMatch())
            continue;
        // Names without the engine's quotes; at most two, put in at once: a
        // name holding "%2" stays as it is.
        const auto name = [&m](int i) { return m.captured(i).remove(u'"').trimmed(); };
        switch (m.lastCapturedIndex()) {
        case 0:
            return rule.german;
        case 1:
            return rule.german.arg(name(1));
        default:
            return rule.german.arg(name(1), name(2));
        }
    }
    const QString firstLine = engineText.section(u'\n', 0, 0).trimmed();
    if (firstLine.isEmpty())
        return QStringLiteral("Allgemeiner SQL-Fehler.");
    return QStringLiteral("Allgemeiner SQL-Fehler (Meldung der Datenbank: \"%1\").").arg(firstLine);
}
