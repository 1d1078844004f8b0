// The check of the records against their files and the change of the
// document paths on every driver: rows deleted, kept and renamed, versions
// deleted, paths replaced and files moved, read back through a connection
// of its own (a server pads CHAR columns and commits apart from the
// dataset's cursor).
#include "dbfieldsfixture.h"
#include "foundation/dialogs/admin/changedocpath.h"
#include "foundation/dialogs/admin/checkrecords.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/dialogs/dialogtesting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

class DocFilesOnDrivers : public DbFieldsTest
{
protected:
    void SetUp() override
    {
        DbFieldsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm().DokSQL.Close();
        CreateDocVersTable(dm().DatabaseDoc);
        dm().DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT ORDER BY DOCID"};
    }
    QString makeFile(const QString &name)
    {
        const QString path = m_files.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("inhalt");
        return path;
    }
    QString file(const QString &name) const { return m_files.filePath(name); }
    void setDoc(int id, const char *type, const QString &fileName)
    {
        TSqlResult q = dm().DatabaseDoc.execute("SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = " + QString::number(id));
        const bool exists = q.next() && q.value(0).toInt() > 0;
        q.finish();
        const TSqlParams params{{"ID", id}, {"T", QString::fromLatin1(type)}, {"F", fileName}};
        dm().DatabaseDoc.execute(exists ? "UPDATE DOCUMENT SET DOCTYPE = :T, FILENAME = :F WHERE DOCID = :ID"
                                        : "INSERT INTO DOCUMENT (DOCID, NAME, DOCTYPE, FILENAME) VALUES (:ID, 'x', :T, :F)",
                                 params);
    }
    // Through a connection of its own, blanks at the end removed.
    QStringList readBack(const QString &sql)
    {
        auto other = secondConnection();
        other->Open();
        QStringList rows;
        TSqlResult q = other->execute(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.value(i).toString().trimmed();
            rows << cells.join(u'|');
        }
        return rows;
    }

    QTemporaryDir m_files;
};
QV_DB_TEST_ON_ALL_DRIVERS(DocFilesOnDrivers);

} // namespace

TEST_P(DocFilesOnDrivers, CheckingDeletesKeepsAndRenamesAsAnswered)
{
    setDoc(1, "D", makeFile("akten/eins.txt"));
    dm().DatabaseDoc.execute("INSERT INTO DOCVERS (DOCID, DOCVERS, FILENAME) VALUES (1, 1, :F)", {{"F", file("akten/weg-v1.txt")}});
    setDoc(2, "D", file("akten/fehlt-zwei.txt"));
    dm().DatabaseDoc.execute("INSERT INTO DOCVERS (DOCID, DOCVERS, FILENAME) VALUES (2, 1, :F)", {{"F", file("akten/fehlt-v1.txt")}});
    const QString invalid = makeFile("akten/vi;er.txt");
    makeFile("akten/vier.txt");
    setDoc(3, "D", invalid);
    setDoc(4, "M", file("akten/fehlt-vier.txt"));
    setDoc(5, "X", file("akten/kein-dokument.txt"));
    dm().DokSQL.Open();

    // The missing version: delete; record 2: keep; the invalid name: rename;
    // record 4: delete; the summary; the search of what was kept.
    DialogAnswerer dialogs({mrYes, mrNo, mrYes, mrYes, mrOk, mrOk});
    QStringList search;
    const TCheckRecordsResult result = CheckDocumentRecords(dm(), nullptr, [&](const QStringList &lines) { search = lines; });
    ASSERT_EQ(dialogs.texts().size(), 6) << dialogs.texts().join(" / ").toStdString();
    EXPECT_TRUE(dialogs.texts()[1].contains("mit 1 Dokumentversion(en)")) << dialogs.texts()[1].toStdString();
    EXPECT_TRUE(dialogs.texts()[2].contains(file("akten/vier1.txt"))) << dialogs.texts()[2].toStdString();
    EXPECT_EQ(result.Seen, 5);
    EXPECT_EQ(result.Removed, 2);
    EXPECT_EQ(result.Fixed, 1);
    EXPECT_EQ(result.KeptIds, QList<int>{2});
    EXPECT_EQ(search, (QStringList{"SELECT *", "FROM DOCUMENT", "WHERE DOCID in (2)"}));

    EXPECT_EQ(readBack("SELECT DOCID FROM DOCUMENT ORDER BY DOCID"), (QStringList{"1", "2", "3", "5"}));
    EXPECT_EQ(readBack("SELECT DOCID, DOCVERS FROM DOCVERS ORDER BY DOCID"), QStringList{"2|1"});
    EXPECT_EQ(readBack("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 3"), QStringList{file("akten/vier1.txt")});
    EXPECT_TRUE(QFile::exists(file("akten/vier1.txt")));
    EXPECT_FALSE(QFile::exists(invalid));
}

TEST_P(DocFilesOnDrivers, ThePathChangeMovesRecordsAndFiles)
{
    const bool wasAdmin = IsAdmin;
    IsAdmin = true;
    const auto reset = qScopeGuard([&] { IsAdmin = wasAdmin; });
    const QString alt = file("alt/"), neu = file("neu/");
    setDoc(1, "D", makeFile("alt/a.txt"));
    setDoc(2, "D", makeFile("alt/projekt/b.txt"));
    setDoc(3, "D", makeFile("sicherung/alt/c.txt"));   // holds the old path, not at its start
    dm().DokSQL.Open();

    TFormChangeDocPath form(dm());
    form.show();
    form.EditOldPath->setText(alt);
    form.EditNewPath->setText(neu);
    form.ComboBoxFileOperation->setCurrentIndex(2);   // move
    DialogAnswerer dialogs({mrYes, mrAll, mrOk});
    const TChangeDocPathCounts counts = form.BtnExecuteClick();
    EXPECT_EQ(dialogs.texts().size(), 3) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(counts.Visited, 3);
    EXPECT_EQ(counts.Changed, 2);
    EXPECT_EQ(counts.Copied, 2);
    EXPECT_EQ(counts.Failed, 0);
    EXPECT_EQ(readBack("SELECT FILENAME FROM DOCUMENT ORDER BY DOCID"),
              (QStringList{neu + "a.txt", neu + "projekt/b.txt", file("sicherung/alt/c.txt")}));
    EXPECT_TRUE(QFile::exists(neu + "a.txt"));
    EXPECT_TRUE(QFile::exists(neu + "projekt/b.txt"));
    EXPECT_FALSE(QFile::exists(alt + "a.txt"));
    EXPECT_TRUE(QFile::exists(file("sicherung/alt/c.txt")));
}
