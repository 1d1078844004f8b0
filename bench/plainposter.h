#pragma once
// The plain program of the posting benchmarks: new documents written through
// the engine's client as a competent programmer writes them, with the same
// rows, protocol lines and words the data module writes.
#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftiwrite.h"
#include "foundation/base/config.h"
#include "platform/db/sqlitefuncs.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

namespace plainpost {

enum class Engine { Standard, Firebird, Postgres };

// Where a database of one measurement lives: the driver and its parameters
// as an access file names them, and (for the plain inserts) the Qt driver
// and database name of the engine's client.
struct Place
{
    Engine engine = Engine::Standard;
    QString folder;       // documents and the SQLite files
    QStringList params;   // TDatabase parameters
    QString qtDriver, qtName, qtUser, qtPassword;
};

inline QString driverOf(Engine e)
{
    return e == Engine::Standard ? QStringLiteral("STANDARD")
                                 : e == Engine::Firebird ? QStringLiteral("INTRBASE") : QStringLiteral("ODBC");
}

inline QString nameOf(int i) { return QStringLiteral("Angebot Schrank Nummer %1").arg(i); }
inline QString noteOf(int i) { return QStringLiteral("Lieferung am Montag, Kunde Müller, Auftrag %1").arg(i); }

// The same rows through the engine's client, as a plain program writes them:
// the document key drawn from the counter row, the document record and its
// protocol line, then the document's words: a word not seen before gets its
// FTIWORD row with a number from the word counter, and the pairs of the
// document are stored. Word numbers once read are kept in memory. Statements
// stay prepared. With Commits::PerDocument all of a document is one
// transaction; with Commits::PerStep the counter draws take a transaction of
// their own (tried again while another process holds the row), the record and
// the protocol line a commit each, the word pairs one.
enum class Commits { PerStep, PerDocument };

class PlainPoster
{
public:
    PlainPoster(const Place &p, int index, Commits commits = Commits::PerStep)
        : m_place(p), m_index(index), m_perDocument(commits == Commits::PerDocument)
    {
    }

    bool open()
    {
        m_db = QSqlDatabase::addDatabase(m_place.qtDriver, QStringLiteral("bench_plain"));
        m_db.setDatabaseName(m_place.qtName);
        m_db.setUserName(m_place.qtUser);
        m_db.setPassword(m_place.qtPassword);
        if (standard())
            m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
        else if (m_place.engine == Engine::Firebird)
            m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!m_db.open())
            return fail(m_db.lastError());
        if (standard()) {
            // The document table's name index is built on the engine's own
            // upper-case function; the word tables are files of their own.
            registerSqliteFunctions(sqliteHandle(m_db));
            QSqlQuery q(m_db);
            for (const char *table : {"FTIWORD", "FTIWID"})
                if (!q.exec(QStringLiteral("ATTACH DATABASE '%1%2.DB' AS %2").arg(m_place.folder, QLatin1String(table))))
                    return fail(q.lastError());
        }
        const QString returning = standard() ? QString() : QStringLiteral(" RETURNING NEXTID");
        return prepare(m_draw, QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID + 1 WHERE IDNAME = ?") + returning)
               && (!standard() || prepare(m_readCounter, QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = ?")))
               && prepare(m_newCounter, QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (?, 2)"))
               && prepare(m_document,
                          QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME, NOTE, USERNAME, APPLNAME, DOCTYPE, "
                                         "FILENAME, CREATEDATE, EDITDATE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
               && prepare(m_protocol, QStringLiteral("INSERT INTO DOCPRTCL (DOCID, CREATEDATE, USERNAME, PROTOCOL) "
                                                     "VALUES (?, ?, ?, ?)"))
               && prepare(m_findWord, QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = ?"))
               && prepare(m_newWord, QStringLiteral("INSERT INTO FTIWORD (WORD, WORDID) VALUES (?, ?)"))
               && prepare(m_pair, QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (?, ?)"));
    }

    bool post(int i)
    {
        if (!m_perDocument)
            return postSteps(i);
        if (!m_db.transaction())
            return fail(m_db.lastError());
        if (postSteps(i) && m_db.commit())
            return true;
        fail(m_db.lastError());
        m_db.rollback();
        return false;
    }

    void close()
    {
        for (QSqlQuery *q : {&m_draw, &m_readCounter, &m_newCounter, &m_document, &m_protocol, &m_findWord, &m_newWord, &m_pair})
            *q = QSqlQuery();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench_plain"));
    }

private:
    // The document's statements; with one transaction per document, inside it.
    bool postSteps(int i)
    {
        const int docId = draw(QStringLiteral("DOCID"));
        if (docId <= 0)
            return false;
        const QString number = QStringLiteral("A-%1").arg(docId);
        const QString user = QStringLiteral("Bench%1").arg(m_index);
        const QString fileName = m_place.folder + QStringLiteral("docs/%1.txt").arg(docId);
        const QVariant now = dateValue(QDateTime::currentDateTime());
        use(m_document);
        for (const QVariant &v : {QVariant(docId), QVariant(number), QVariant(nameOf(i)), QVariant(noteOf(i)),
                                  QVariant(user), QVariant(QStringLiteral("Brief")), QVariant(QStringLiteral("D")),
                                  QVariant(fileName), now, now})
            m_document.addBindValue(v);
        if (!m_document.exec())
            return fail(m_document.lastError());
        use(m_protocol);
        for (const QVariant &v : {QVariant(docId), now, QVariant(user), QVariant(QStringLiteral("Dokument erstellt"))})
            m_protocol.addBindValue(v);
        if (!m_protocol.exec())
            return fail(m_protocol.lastError());

        // The words of the indexed fields, as the program finds them.
        QString list = QStringLiteral(".");
        for (const QString &text : {number, nameOf(i), user, QStringLiteral("Brief"), fileName, noteOf(i)})
            ExtractWords(text, list);
        QList<int> ids;
        for (const QString &word : WordListWords(list)) {
            const int id = wordId(word);
            if (id <= 0)
                return false;
            ids.append(id);
        }
        if (!m_perDocument && !m_db.transaction())
            return fail(m_db.lastError());
        for (const int id : ids) {
            use(m_pair).addBindValue(id);
            m_pair.addBindValue(docId);
            if (!m_pair.exec()) {
                if (!m_perDocument)
                    m_db.rollback();
                return fail(m_pair.lastError());
            }
        }
        return m_perDocument || m_db.commit() || fail(m_db.lastError());
    }

    bool standard() const { return m_place.engine == Engine::Standard; }

    QVariant dateValue(const QDateTime &t) const
    {
        const QDateTime second = t.addMSecs(-t.time().msec());
        return standard() ? QVariant(second.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) : QVariant(second);
    }

    bool prepare(QSqlQuery &q, const QString &sql)
    {
        m_sql.insert(&q, sql);
        q = QSqlQuery(m_db);
        q.setForwardOnly(true);
        return q.prepare(sql) || fail(q.lastError());
    }

    // Qt's Firebird driver ties a prepared statement to the transaction open
    // at its preparation (its own one outside a transaction, which a row
    // returned keeps open): there a statement is prepared for each use.
    QSqlQuery &use(QSqlQuery &q)
    {
        if (m_place.engine == Engine::Firebird)
            prepare(q, m_sql.value(&q));
        return q;
    }

    bool fail(const QSqlError &e)
    {
        std::fprintf(stderr, "plain: %s\n", qPrintable(e.text()));
        return false;
    }

    // The next value of a counter. Drawn in the document's transaction, or in
    // one of its own: while another process holds the row (or makes it at the
    // same moment) that is tried again.
    int draw(const QString &name)
    {
        const int attempts = m_perDocument ? 1 : 5000;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (attempt > 0)
                QThread::msleep(2);
            if (!m_perDocument && !m_db.transaction())
                continue;
            int value = 0;
            use(m_draw).addBindValue(name);
            if (m_draw.exec()) {
                if (standard()) {
                    if (m_draw.numRowsAffected() > 0) {
                        m_readCounter.addBindValue(name);
                        if (m_readCounter.exec() && m_readCounter.next())
                            value = m_readCounter.value(0).toInt() - 1;
                        m_readCounter.finish();
                    }
                } else if (m_draw.next() && !m_draw.value(0).isNull()) {   // Firebird: a null row when none matched
                    value = m_draw.value(0).toInt() - 1;
                }
                m_draw.finish();
                if (value == 0) {   // no row yet: this draw makes it
                    use(m_newCounter).addBindValue(name);
                    if (m_newCounter.exec())
                        value = 1;
                }
            }
            if (m_perDocument ? value > 0 : value > 0 && m_db.commit())
                return value;
            if (!m_perDocument)
                m_db.rollback();
        }
        std::fprintf(stderr, "plain: the counter %s stays busy: %s\n", qPrintable(name),
                     qPrintable(m_draw.lastError().text() + u' ' + m_db.lastError().text()));
        return -1;
    }

    int findWord(const QString &word)
    {
        use(m_findWord).addBindValue(word);
        const int id = m_findWord.exec() && m_findWord.next() ? m_findWord.value(0).toInt() : 0;
        m_findWord.finish();
        return id;
    }

    // The word's number: known, read, or a new FTIWORD row (another process
    // may store the same word first: then its number is read).
    int wordId(const QString &word)
    {
        if (const auto it = m_words.constFind(word); it != m_words.cend())
            return *it;
        int id = findWord(word);
        if (id <= 0) {
            const int drawn = draw(QStringLiteral("FTIWORDID"));
            if (drawn <= 0)
                return -1;
            use(m_newWord).addBindValue(word);
            m_newWord.addBindValue(drawn);
            id = m_newWord.exec() ? drawn : findWord(word);
            if (id <= 0)
                fail(m_newWord.lastError());
        }
        if (id > 0)
            m_words.insert(word, id);
        return id;
    }

    Place m_place;
    int m_index = 0;
    bool m_perDocument = false;
    QSqlDatabase m_db;
    QSqlQuery m_draw, m_readCounter, m_newCounter, m_document, m_protocol, m_findWord, m_newWord, m_pair;
    QHash<QString, int> m_words;
    QHash<const QSqlQuery *, QString> m_sql;
};

inline bool postPlain(const Place &p, int rows, int index, Commits commits = Commits::PerStep)
{
    FtiCfg = TFtiCfgRec();
    SetWordChars(FtiCfg.IgnoreDigits);
    PlainPoster poster(p, index, commits);
    bool ok = poster.open();
    for (int i = index * rows + 1; i <= (index + 1) * rows && ok; ++i)
        ok = poster.post(i);
    poster.close();
    return ok;
}

} // namespace plainpost
