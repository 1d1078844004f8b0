#include "optionsfixture.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "platform/runtime/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWidget>

void OptionsTest::SetUp()
{
    DbTest::SetUp();
    m_admin = AdminCfg;
    m_fti = FtiCfg;
    m_curr = CurrCfg;
    m_default = DefaultCfg;
    m_cfg = Cfg;
    m_isAdmin = IsAdmin;
    m_isWinNT = IsWinNT;
    AdminCfg = TAdminCfgRec();
    FtiCfg = TFtiCfgRec();
    IsAdmin = true;
    QDir().mkpath(commonFolder());
    QDir().mkpath(folder() + QStringLiteral("docdb"));
    CurrCfg.CommonFilesPath = commonFolder();
    DefaultCfg.CommonFilesPath = commonFolder();
    CurrCfg.DocDbPath = folder() + QStringLiteral("docdb/");
    CurrCfg.ApplDbPath.clear();
    CurrCfg.DocDbFile.clear();
    CurrCfg.FtiCreateMode = 1;
    // The machine's default databases exist.
    QDir().mkpath(folder() + QStringLiteral("appl"));
    QDir().mkpath(folder() + QStringLiteral("docs"));
    for (const char *file : {"appl/appl.db", "docs/document.db"}) {
        QFile f(folder() + QLatin1String(file));
        f.open(QIODevice::WriteOnly);
    }
    DefaultCfg.ApplDbFile = folder() + QStringLiteral("appl/appl.db");
    DefaultCfg.DocDbFile = folder() + QStringLiteral("docs/document.db");
    AdminCfg.DefaultFilePath = folder() + QStringLiteral("Dokumente/");
    QStringList lines;
    BuildDocumentTableSql(lines, db(), QStringLiteral("DOCUMENT"));
    db().execute(lines);
    m_dm.emplace(db());
    dm().DatabaseDoc.Open();
    dm().DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    dm().DokSQL.Open();
}

void OptionsTest::TearDown()
{
    m_dialog.reset();
    m_dm.reset();
    AdminCfg = m_admin;
    FtiCfg = m_fti;
    CurrCfg = m_curr;
    DefaultCfg = m_default;
    Cfg = m_cfg;
    IsAdmin = m_isAdmin;
    IsWinNT = m_isWinNT;
    DbTest::TearDown();
}

TFormOptions &OptionsTest::showDialog()
{
    m_dialog.reset();
    m_dialog = std::make_unique<TFormOptions>(dm());
    m_dialog->show();
    QCoreApplication::processEvents();
    return *m_dialog;
}

QString OptionsTest::iniValue(const QString &file, const QString &section, const QString &key) const
{
    const TMemIniFile ini(file);
    return ini.ReadString(section, key, QString());
}

void OptionsTest::saveScreenshot(QWidget &window, const QString &name)
{
    window.show();
    QCoreApplication::processEvents();
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}
