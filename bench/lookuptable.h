#pragma once
// The lookup table of the lookup benchmarks: LOOKUP (ID, NAME) with German
// syllable names (some with umlauts) in random order and an index on NAME, in
// a SQLite folder of its own; and keys typed as the window system sends them.
#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <memory>

inline double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

inline std::unique_ptr<TDatabase> openDatabase(const QString &folder)
{
    auto db = std::make_unique<TDatabase>();
    db->DatabaseName = QStringLiteral("QVP_LookupBench");
    db->DriverName = QStringLiteral("STANDARD");
    db->Params = {QStringLiteral("PATH=") + folder};
    db->Open();
    return db;
}

// Names from German syllables, some with umlauts, in random order.
inline QStringList makeNames(int rows)
{
    const char *syl[] = {"mül", "ler", "mün", "ster", "ba", "ker", "schmidt", "wa", "gner", "hof", "mann",
                         "kö", "nig", "brau", "ne", "rich", "ter", "wolf", "gang", "lan", "ge", "zim", "mer",
                         "bü", "ro", "fi", "scher", "her", "bert", "sie", "gel", "kai", "ser", "ött", "ker"};
    const int n = int(sizeof(syl) / sizeof(*syl));
    QRandomGenerator rng(4711);
    QStringList out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QString w;
        const int parts = 2 + int(rng.bounded(3));
        for (int k = 0; k < parts; ++k)
            w += QString::fromUtf8(syl[rng.bounded(n)]);
        w[0] = w[0].toUpper();
        out << w + QString::number(i % 97);
    }
    return out;
}

// LOOKUP with that many rows (kept when it has them already).
inline void buildTable(TDatabase &db, int rows)
{
    if (db.TableExists(QStringLiteral("LOOKUP"))) {
        TSqlResult q = db.execute(QStringLiteral("SELECT COUNT(*) FROM LOOKUP"));
        if (q.next() && q.value(0).toQVariant().toInt() == rows)
            return;
        q.finish();
        db.execute(QStringLiteral("DROP TABLE LOOKUP"));
    }
    std::fprintf(stderr, "building %d LOOKUP rows ...\n", rows);
    db.execute(QStringList{"CREATE TABLE LOOKUP (ID INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (ID))"});
    const QStringList names = makeNames(rows);
    db.StartTransaction();
    TSqlStatement ins(db, QStringLiteral("INSERT INTO LOOKUP (ID, NAME) VALUES (:ID, :NAME)"));
    for (int i = 0; i < rows; ++i) {
        ins.bindValue(QStringLiteral("ID"), i + 1);
        ins.bindValue(QStringLiteral("NAME"), names[i]);
        ins.execute();
    }
    db.Commit();
    db.execute(QStringLiteral("CREATE INDEX LOOKUP_NAME ON LOOKUP (NAME)"));
}

// A typed character (or Backspace for QChar(8)) with its release.
inline void typeKey(QWidget *w, QChar c)
{
    const bool back = c.unicode() == 8;
    const int key = back ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
    const QString text = back ? QString(QChar(8)) : QString(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}
