#include "tablescripts.h"
#include "platform/db/sqltypes.h"
#include <QDir>

namespace {

struct Column
{
    QString name;
    QString type;
    bool key = false;
};

// Type texts used by the scripts.
QString chr(int n) { return QStringLiteral("CHAR(%1)").arg(sqlTypeSize(n)); }

void buildScript(QStringList &lines, const TDatabase &db, const QString &tableName, const QList<Column> &columns)
{
    lines.clear();
    lines << QStringLiteral("CREATE TABLE ") + tableName << QStringLiteral("(");
    QStringList keys;
    for (const Column &c : columns) {
        lines << QStringLiteral("  ") + c.name + u' ' + c.type + (c.key ? SqlNotNullSuffix(db) : QString()) + u',';
        if (c.key)
            keys << c.name;
    }
    lines << QStringLiteral("  PRIMARY KEY (") + keys.join(u',') + u')' << QStringLiteral(")");
}

} // namespace

QString SqlFieldType(TFieldType fieldType, int size, const TDatabase &db)
{
    return sqlFieldTypeFor(fieldType, size, db.driverKind());
}

QString SqlTableName(const QString &name, const TDatabase &db)
{
    if (db.driverKind() != TDriverKind::Standard)
        return name.toUpper();
    const QString driver = db.paramValue(QStringLiteral("DEFAULT DRIVER")).toUpper();
    if (driver == QLatin1String("PARADOX"))
        return u'"' + name + QStringLiteral(".DB\"");
    if (driver == QLatin1String("DBASE") || driver == QLatin1String("FOXPRO"))
        return u'"' + name + QStringLiteral(".DBF\"");
    return name;
}

QString SqlNotNullSuffix(const TDatabase &db)
{
    return db.driverKind() == TDriverKind::Standard ? QString() : QStringLiteral(" NOT NULL");
}

void BuildDocumentTableSql(QStringList &lines, const TDatabase &db, const QString &tableName)
{
    const QString dateTime = SqlFieldType(ftDateTime, 0, db);
    buildScript(lines, db, SqlTableName(tableName, db),
                {{QStringLiteral("DOCID"), QStringLiteral("INTEGER"), true},
                 {QStringLiteral("NUMBER"), chr(50)},
                 {QStringLiteral("PROJECT"), chr(100)},
                 {QStringLiteral("CATEGORY"), chr(100)},
                 {QStringLiteral("NAME"), chr(100)},
                 {QStringLiteral("STATE"), chr(100)},
                 {QStringLiteral("USERNAME"), chr(30)},
                 {QStringLiteral("DV"), chr(1)},
                 {QStringLiteral("PRIVAT"), SqlFieldType(ftBoolean, 0, db)},
                 {QStringLiteral("APPLNAME"), chr(100)},
                 {QStringLiteral("TEMPLATE"), chr(254)},
                 {QStringLiteral("FILENAME"), chr(254)},
                 {QStringLiteral("CREATEDATE"), dateTime},
                 {QStringLiteral("EDITDATE"), dateTime},
                 {QStringLiteral("NOTE"), SqlFieldType(ftMemo, 240, db)},
                 {QStringLiteral("LASTREMARK"), chr(254)},
                 {QStringLiteral("RTFTEXT"), SqlFieldType(ftFmtMemo, 240, db)},
                 {QStringLiteral("DOCTYPE"), chr(2)},
                 {QStringLiteral("FTIUPDATE"), dateTime}});
}

void BuildApplTableSql(QStringList &lines, const TDatabase &db)
{
    const QString boolean = SqlFieldType(ftBoolean, 0, db);
    QList<Column> cols{{QStringLiteral("APPLNAME"), chr(100), true},
                       {QStringLiteral("APPLINTERN"), chr(100)},
                       {QStringLiteral("APPLIMAGE"), SqlFieldType(ftGraphic, 0, db)},
                       {QStringLiteral("DOCTYPE"), chr(1)},
                       {QStringLiteral("FILEEXT"), chr(80)},
                       {QStringLiteral("TEMPLATE"), chr(254)},
                       {QStringLiteral("EXECUTEMODE"), chr(20)},
                       {QStringLiteral("SW_SHOW"), QStringLiteral("INTEGER")},
                       {QStringLiteral("APPLEXE"), chr(254)},
                       {QStringLiteral("DOCTABLE"), chr(254)},
                       {QStringLiteral("DOCPATH"), chr(254)},
                       {QStringLiteral("DV"), chr(1)},
                       {QStringLiteral("DOCPREVIEW"), chr(1)},
                       {QStringLiteral("DOCPREVIEWEXE"), chr(254)},
                       {QStringLiteral("CLSID"), chr(70)},
                       {QStringLiteral("SHELLNEWVALUE"), chr(30)},
                       {QStringLiteral("SHELLNEWDATA"), chr(254)},
                       {QStringLiteral("ICONFILE"), chr(254)},
                       {QStringLiteral("NOTE"), chr(254)},
                       {QStringLiteral("CHANGEDIR"), boolean}};
    const QList<Column> verbColumns{{QStringLiteral("VISIBLE"), chr(20)},
                                    {QStringLiteral("DDE"), chr(2)},
                                    {QStringLiteral("DDESYNCHRON"), boolean},
                                    {QStringLiteral("APPLEXE"), chr(254)},
                                    {QStringLiteral("PARAM"), chr(254)},
                                    {QStringLiteral("DDEAPPLICATION"), chr(100)},
                                    {QStringLiteral("DDETOPIC"), chr(100)},
                                    {QStringLiteral("DDECOMMAND"), SqlFieldType(ftMemo, 240, db)},
                                    {QStringLiteral("COMOBJECT"), chr(100)},
                                    {QStringLiteral("CREATENEWPROC"), boolean},
                                    {QStringLiteral("EXECMACRO"), boolean},
                                    {QStringLiteral("FILEASPARAM"), boolean}};
    for (const char *verb : {"NEW_", "OPEN_", "PRINT_"})
        for (const Column &c : verbColumns)
            cols.append({QLatin1String(verb) + c.name, c.type});
    buildScript(lines, db, SqlTableName(QStringLiteral("APPL"), db), cols);
}

void BuildApplCmdTableSql(QStringList &lines, const TDatabase &db)
{
    const QString boolean = SqlFieldType(ftBoolean, 0, db);
    buildScript(lines, db, SqlTableName(QStringLiteral("APPLCMD"), db),
                {{QStringLiteral("APPLNAME"), chr(100), true},
                 {QStringLiteral("COMMANDNAME"), chr(40), true},
                 {QStringLiteral("VISIBLE"), boolean},
                 {QStringLiteral("CMD_DDE"), chr(2)},
                 {QStringLiteral("CMD_DDESYNCHRON"), boolean},
                 {QStringLiteral("CMD_APPLEXE"), chr(254)},
                 {QStringLiteral("CMD_FILEASPARAM"), boolean},
                 {QStringLiteral("CMD_PARAM"), chr(254)},
                 {QStringLiteral("CMD_WAIT"), boolean},
                 {QStringLiteral("CMD_DDEAPPLICATION"), chr(100)},
                 {QStringLiteral("CMD_DDETOPIC"), chr(100)},
                 {QStringLiteral("CMD_DDECOMMAND"), SqlFieldType(ftMemo, 240, db)},
                 {QStringLiteral("CMD_COMOBJECT"), chr(100)},
                 {QStringLiteral("CMD_CREATENEWPROC"), boolean},
                 {QStringLiteral("CMD_EXECMACRO"), boolean}});
}

void BuildApplExtTableSql(QStringList &lines, const TDatabase &db)
{
    const QString boolean = SqlFieldType(ftBoolean, 0, db);
    buildScript(lines, db, SqlTableName(QStringLiteral("APPLEXT"), db),
                {{QStringLiteral("APPLNAME"), chr(100), true},
                 {QStringLiteral("FILEEXT"), chr(80), true},
                 {QStringLiteral("CMDIMPORTACTIVE"), boolean},
                 {QStringLiteral("CMDIMPORT"), chr(40)},
                 {QStringLiteral("CMDEXPORTACTIVE"), boolean},
                 {QStringLiteral("CMDEXPORT"), chr(40)},
                 {QStringLiteral("DLGFILTERNAME"), chr(100)}});
}

void BuildTemplateTableSql(QStringList &lines, const TDatabase &db)
{
    buildScript(lines, db, SqlTableName(QStringLiteral("TEMPLATE"), db),
                {{QStringLiteral("APPLNAME"), chr(100), true},
                 {QStringLiteral("TEMPLATENAME"), chr(100), true},
                 {QStringLiteral("TEMPLATEFILE"), chr(254)},
                 {QStringLiteral("TEMPLATEACTIVE"), SqlFieldType(ftBoolean, 0, db)}});
}

bool CreateApplicationTables(TDatabase &db, const QString &folder, const std::function<void(const QString &)> &onError,
                             const std::function<void()> &onStep)
{
    QString dir = folder;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    QDir().mkpath(dir);
    struct Table { const char *name; void (*build)(QStringList &, const TDatabase &); };
    static const Table tables[] = {{"APPL", BuildApplTableSql},
                                   {"APPLCMD", BuildApplCmdTableSql},
                                   {"APPLEXT", BuildApplExtTableSql},
                                   {"TEMPLATE", BuildTemplateTableSql}};
    for (const Table &t : tables) {
        try {
            QStringList lines;
            t.build(lines, db);
            db.execute(lines, {}, false);
        } catch (const Exception &e) {
            if (onError)
                onError(QStringLiteral("Fehler beim Erstellen der Tabelle: ") + QLatin1String(t.name) + u'\r'
                        + QStringLiteral("Meldung:") + u'\r' + u'\r' + e.message());
            return false;
        }
        if (onStep)
            onStep();
    }
    return true;
}
