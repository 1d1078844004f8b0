#include "dbfieldsfixture.h"
#include "foundation/dialogs/admin/dbfields.h"
#include "foundation/base/config.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/base/tablescripts.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>

void DbFieldsTest::SetUp()
{
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    m_savedShare = qgetenv("QUARVO_SHARE_DIR");
    QFile words(m_share.path() + "/sqlres.txt");
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("SELECT\nORDER\nVALUE\n");
    words.close();
    qputenv("QUARVO_SHARE_DIR", m_share.path().toUtf8());

    QStringList lines;
    BuildDocumentTableSql(lines, db(), "DOCUMENT");
    db().execute(lines);
    db().execute("ALTER TABLE DOCUMENT ADD KUNDE CHAR(40)");
    db().execute("INSERT INTO DOCUMENT (DOCID, NAME, KUNDE) VALUES (1, 'Brief', 'Meier')");
    db().execute("INSERT INTO DOCUMENT (DOCID, NAME, KUNDE) VALUES (2, 'Rechnung', 'Schulze-Hinterberger')");
    QFile fld(folder() + "document.fld");
    ASSERT_TRUE(fld.open(QIODevice::WriteOnly));
    fld.write("[NAME]\nCaption=Name\nVisible=1\nShowInSearchMenu=1\nDBEditTabSh=-1\nEditStyle=0\n\n"
              "[NOTE]\nCaption=Notizen\nVisible=1\nShowInSearchMenu=0\nDBEditTabSh=6\nEditStyle=6\n\n"
              "[KUNDE]\nCaption=Kunde\nVisible=1\nShowInSearchMenu=1\nDBEditTabSh=-1\nEditStyle=1\n");
    fld.close();
    db().Close();

    CurrCfg = TCurrConfigRec();
    CurrCfg.DocDbPath = folder();
    m_dm = std::make_unique<TestDModul>(db());
    dm().QvDBFields = std::make_unique<TQvDBFields>();
    ASSERT_TRUE(dm().QvDBFields->LoadFromFile(folder() + "document.fld"));
    dm().DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT"};
    dm().DokSQL.Open();
}

void DbFieldsTest::TearDown()
{
    if (m_dm) {
        dm().DokSQL.Close();
        m_dm.reset();
    }
    m_savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", m_savedShare);
    CurrCfg = TCurrConfigRec();
    DbTest::TearDown();
}

std::unique_ptr<TFormDBFields> DbFieldsTest::openDialog()
{
    return std::make_unique<TFormDBFields>(dm(), QStringList{"Datei", "Zeichnung", "Versionen", "Aufgaben", "Notizen",
                                                             "Protokoll", "Bearbeitung", "Weitere", "Bildvorschau"});
}

QStringList DbFieldsTest::columns()
{
    QStringList names;
    for (const TFieldDef &def : dm().DatabaseDoc.fieldDefsOf("DOCUMENT"))
        names << def.Name.toUpper();
    return names;
}

QVariantList DbFieldsTest::values(const QString &column)
{
    QVariantList result;
    TSqlResult q = dm().DatabaseDoc.execute("SELECT " + column + " FROM DOCUMENT ORDER BY DOCID");
    while (q.next())
        result << (q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toString().trimmed()));
    return result;
}

QString DbFieldsTest::fldText()
{
    QFile f(folder() + "document.fld");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void DbFieldsTest::saveScreenshot(QWidget &window, const QString &name)
{
    window.show();
    QApplication::processEvents();
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

bool startConnectedProgram(QProcess &other, const QString &folder, TTestDriver driver, QByteArray *output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_DBFIELDS_CHILD_FOLDER"), folder);
    env.insert(QStringLiteral("QV_DBFIELDS_CHILD_DRIVER"), QString::number(int(driver)));
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DbFieldsChild.StaysConnected")});
    if (!other.waitForStarted(10000))
        return false;
    while (!output->contains("connected") && other.waitForReadyRead(20000))
        *output += other.readAllStandardOutput();
    return output->contains("connected");
}
