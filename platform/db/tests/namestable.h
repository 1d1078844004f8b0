#pragma once
// The table of a few names, three of them beginning with "Mü", that the
// tests of incremental searches type into; indexed by the name.
#include "datasettestutil.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <memory>
#include <vector>

class NamesTableTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringList{"CREATE TABLE NAMES (ID INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (ID))"});
        db().execute(QStringLiteral("CREATE INDEX NAMES_NAME ON NAMES (NAME)"));
        const QStringList names = {QString::fromUtf8("Müller"), QString::fromUtf8("Münster"),
                                   QString::fromUtf8("Mühle"), QStringLiteral("Abel"), QStringLiteral("Zorn")};
        for (int i = 0; i < names.size(); ++i)
            db().execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(i + 1).arg(names[i]));
    }

    // The names ordered by name, open on d (the test's database by default).
    static std::unique_ptr<TQuery> openNamesOn(TDatabase &d)
    {
        auto q = std::make_unique<TQuery>(&d);
        q->SQL << QStringLiteral("SELECT * FROM NAMES ORDER BY NAME");
        q->Open();
        return q;
    }
    std::unique_ptr<TQuery> openNames() { return openNamesOn(db()); }

    // Another program inserts a row: a real second process on the SQLite
    // table files (DataSetSearchMemoChild.InsertsForTheParent); the embedded
    // Firebird engine serves one process per database file, so there it is
    // another connection of this one.
    void otherProgramInserts(int id, const QString &name)
    {
        if (!isStandard()) {
            auto other = secondConnection();
            other->Open();
            other->execute(QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(id).arg(name));
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_SEARCHMEMO_CHILD"), QStringList{folder(), QString::number(id), name}.join(u'|'));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DataSetSearchMemoChild.InsertsForTheParent")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }

    // The writers whose insert of the row (id, name) a search must see: a
    // write on the search's connection, one on another connection of the
    // program, and another program's, which shows once the moment the
    // search trusts what it read has passed (otherProgram).
    struct NamesWriter
    {
        const char *what;
        std::function<void()> write;
        bool otherProgram;
    };
    std::vector<NamesWriter> namesWriters(int id, const QString &name)
    {
        const QString insert = QStringLiteral("INSERT INTO NAMES (ID, NAME) VALUES (%1, '%2')").arg(id).arg(name);
        return {
            {"a row inserted on the search's connection", [this, insert] { db().execute(insert); }, false},
            {"a row inserted by another connection of the program",
             [this, insert] {
                 auto other = secondConnection();
                 other->Open();
                 other->execute(insert);
             },
             false},
            {"a row inserted by another program", [this, id, name] { otherProgramInserts(id, name); }, true},
        };
    }

    // A text written in UTF-8 in the source, such as "Mühle".
    static QString utf8Text(const char *utf8) { return QString::fromUtf8(utf8); }

    // The name a key of an incremental search finds for prefix; empty when none.
    static QString keystroke(TQuery &q, const QString &prefix)
    {
        QList<Variant> row;
        TBookmark bookmark;
        if (!q.FindRow(QStringLiteral("NAME"), {Variant(prefix)}, loCaseInsensitive | loPartialKey | loKeystroke, row,
                       bookmark))
            return {};
        return row.value(q.FieldByName(QStringLiteral("NAME"))->FieldNo() - 1).toString().trimmed();
    }
};
