// The rows of the CAD document types (cadtypes.h).
#include "capture/dialogs/cad/cadtypes.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/database.h"
#include "platform/db/sqlstatement.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QFileInfo>
#include <QHash>
#include <QVariant>
#include <tuple>

namespace {

// One row of APPL, APPLCMD or APPLEXT: found by its key columns (exact
// match), then changed, or added when missing; only the columns set here
// are written.
class TCadTypeRow
{
public:
    TCadTypeRow(TDatabase &db, const QString &table, const QList<std::pair<QString, QString>> &key)
        : m_db(db), m_table(table), m_key(key) {}

    void text(const QString &column, const QString &value) { put(column, value); }
    void flag(const QString &column, bool value) { put(column, value ? QStringLiteral("T") : QStringLiteral("F")); }
    void number(const QString &column, int value) { put(column, value); }
    // A memo: one line each, as a list of lines is stored.
    void lines(const QString &column, const QStringList &value)
    {
        put(column, value.isEmpty() ? QString() : value.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    void picture(const QString &column, const QByteArray &png)
    {
        if (!png.isEmpty())
            put(column, png);
    }

    void post()
    {
        TSqlParams params;
        QString where;
        for (int i = 0; i < m_key.size(); ++i) {
            where += (i ? QStringLiteral(" AND ") : QString()) + m_key[i].first + QStringLiteral(" = :K%1").arg(i);
            params.append({QStringLiteral("K%1").arg(i), m_key[i].second});
        }
        TSqlResult found = m_db.execute(QStringLiteral("SELECT COUNT(*) FROM ") + m_table + QStringLiteral(" WHERE ") + where,
                                        params);
        const bool exists = found.next() && found.value(0).toInt() > 0;
        found.finish();
        QStringList names;
        for (int i = 0; i < m_columns.size(); ++i) {
            names.append(m_columns[i]);
            params.append({QStringLiteral("V%1").arg(i), m_values.value(m_columns[i])});
        }
        QString sql;
        if (exists) {
            QStringList sets;
            for (int i = 0; i < names.size(); ++i)
                sets.append(names[i] + QStringLiteral(" = :V%1").arg(i));
            sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                  + QStringLiteral(" WHERE ") + where;
        } else {
            QStringList columns, values;
            for (int i = 0; i < m_key.size(); ++i) {
                columns.append(m_key[i].first);
                values.append(QStringLiteral(":K%1").arg(i));
            }
            for (int i = 0; i < names.size(); ++i) {
                columns.append(names[i]);
                values.append(QStringLiteral(":V%1").arg(i));
            }
            sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                  + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')';
        }
        m_db.execute(sql, params);
    }

private:
    void put(const QString &column, const QVariant &value)
    {
        const QString name = column.toUpper();
        if (!m_values.contains(name))
            m_columns.append(name);
        m_values.insert(name, value);
    }

    TDatabase &m_db;
    QString m_table;
    QList<std::pair<QString, QString>> m_key;
    QStringList m_columns;
    QHash<QString, QVariant> m_values;
};

QString cadSetupNote(const QString &wizard)
{
    return DateToStr(Date()) + u':' + wizard;
}

QString withTrailingSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.contains(u'['))
        return folder;
    return folder + u'/';
}

QString titleBlockTemplate(const QString &name)
{
    const QString common = CommonFilesPath() + QStringLiteral("TEMPLATE/") + name;
    if (QFileInfo::exists(common))
        return common;
    // The folder of the default application database.
    const QString folder = QFileInfo(DefaultCfg.ApplDbFile).path();
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("TEMPLATE/") + name;
}

// ---- AutoCAD

// The verb columns every AutoCAD verb and command shares.
void setAcadVerbColumns(TCadTypeRow &row, const QString &prefix, const TAcadTypeValues &v)
{
    const bool modern = v.Release >= 15;
    const QString p = prefix + u'_';
    row.flag(p + QStringLiteral("CREATENEWPROC"), !modern);
    row.text(p + QStringLiteral("DDE"), modern ? QStringLiteral("D") : QStringLiteral("K"));
    row.flag(p + QStringLiteral("FILEASPARAM"), true);
    row.flag(p + QStringLiteral("DDESYNCHRON"), false);
    row.flag(p + QStringLiteral("EXECMACRO"), true);
    row.text(p + QStringLiteral("APPLEXE"), v.Program);
    row.text(p + QStringLiteral("PARAM"), QString());
    row.text(p + QStringLiteral("DDEAPPLICATION"), v.DdeIdentifier);
    row.text(p + QStringLiteral("DDETOPIC"), QStringLiteral("System"));
    row.text(p + QStringLiteral("COMOBJECT"), QString());
}

// The columns the drawing and the component type share.
void setAcadTypeColumns(TCadTypeRow &row, const TAcadTypeValues &v)
{
    row.text(QStringLiteral("DOCTYPE"), QStringLiteral("D"));
    row.text(QStringLiteral("FILEEXT"), QStringLiteral("dwg"));
    row.text(QStringLiteral("EXECUTEMODE"), QStringLiteral("CreateProcess"));
    row.number(QStringLiteral("SW_SHOW"), 3);
    row.text(QStringLiteral("APPLEXE"), v.Program);
    row.text(QStringLiteral("DOCTABLE"), QString());
    if (v.UseViewer) {
        row.text(QStringLiteral("DOCPREVIEW"), QStringLiteral("A"));
        row.text(QStringLiteral("DOCPREVIEWEXE"), v.Viewer);
    } else {
        row.text(QStringLiteral("DOCPREVIEW"), QStringLiteral("O"));
    }
    row.text(QStringLiteral("CLSID"), QString());
    row.text(QStringLiteral("SHELLNEWVALUE"), QStringLiteral("FileName"));
    row.text(QStringLiteral("SHELLNEWDATA"), v.Template);
    row.text(QStringLiteral("ICONFILE"), v.Program);
    row.text(QStringLiteral("NOTE"), cadSetupNote(QStringLiteral("AutoCAD-Einrichtungsassistent")));
    row.flag(QStringLiteral("CHANGEDIR"), false);
}

void writeAcadDrawingType(TDatabase &db, const TAcadTypeValues &v)
{
    const bool modern = v.Release >= 15;
    const QString dxf = DxfTitleBlockTemplate();
    TCadTypeRow row(db, QStringLiteral("APPL"), {{QStringLiteral("APPLNAME"), v.DrawingName}});
    row.text(QStringLiteral("APPLINTERN"), QStringLiteral("AutoCAD.Drawing"));
    row.picture(QStringLiteral("APPLIMAGE"), v.DrawingImage);
    setAcadTypeColumns(row, v);
    row.text(QStringLiteral("DOCPATH"), v.DrawingPath);
    row.text(QStringLiteral("DV"), QStringLiteral("D"));
    setAcadVerbColumns(row, QStringLiteral("NEW"), v);
    row.lines(QStringLiteral("NEW_DDECOMMAND"), AcadNewDrawingMacro(modern, dxf));
    if (modern)
        row.flag(QStringLiteral("NEW_DDESYNCHRON"), true);
    setAcadVerbColumns(row, QStringLiteral("OPEN"), v);
    if (modern)
        row.lines(QStringLiteral("OPEN_DDECOMMAND"), AcadOpenLine());
    else
        row.flag(QStringLiteral("OPEN_EXECMACRO"), false);
    setAcadVerbColumns(row, QStringLiteral("PRINT"), v);
    row.lines(QStringLiteral("PRINT_DDECOMMAND"), AcadPrintDrawingMacro(modern));
    if (!modern) {
        row.flag(QStringLiteral("PRINT_CREATENEWPROC"), false);
        row.flag(QStringLiteral("PRINT_FILEASPARAM"), false);
        row.text(QStringLiteral("PRINT_DDE"), QStringLiteral("D"));
    }
    row.post();
}

void writeAcadBlockType(TDatabase &db, const TAcadTypeValues &v)
{
    const bool modern = v.Release >= 15;
    TCadTypeRow row(db, QStringLiteral("APPL"), {{QStringLiteral("APPLNAME"), v.BlockName}});
    row.text(QStringLiteral("APPLINTERN"), QStringLiteral("AutoCAD.Block"));
    row.picture(QStringLiteral("APPLIMAGE"), v.BlockImage);
    setAcadTypeColumns(row, v);
    row.text(QStringLiteral("DOCPATH"), v.BlockPath);
    row.text(QStringLiteral("DV"), QStringLiteral("V"));
    for (const QString &verb : {QStringLiteral("NEW"), QStringLiteral("OPEN")}) {
        setAcadVerbColumns(row, verb, v);
        if (modern) {
            row.lines(verb + QStringLiteral("_DDECOMMAND"), AcadOpenLine());
        } else {
            row.lines(verb + QStringLiteral("_DDECOMMAND"), {QStringLiteral("#_fileopen \"{CurrDocFileName}\"{Chr:13}")});
            row.flag(verb + QStringLiteral("_EXECMACRO"), false);
        }
    }
    setAcadVerbColumns(row, QStringLiteral("PRINT"), v);
    if (modern) {
        row.lines(QStringLiteral("PRINT_DDECOMMAND"), AcadOpenLine() + QStringList{QStringLiteral("{wait:2000}"),
                                                                                  QStringLiteral("_PLOT "),
                                                                                  QStringLiteral("{ShowApplication:}")});
    } else {
        row.lines(QStringLiteral("PRINT_DDECOMMAND"), {QStringLiteral("_fileopen \"{CurrDocFileName}\"{Chr:13}_PLOT ")});
        row.flag(QStringLiteral("PRINT_CREATENEWPROC"), false);
        row.flag(QStringLiteral("PRINT_FILEASPARAM"), false);
        row.text(QStringLiteral("PRINT_DDE"), QStringLiteral("D"));
    }
    row.post();
}

TCadTypeRow applCmdRow(TDatabase &db, const QString &type, const QString &command)
{
    return TCadTypeRow(db, QStringLiteral("APPLCMD"), {{QStringLiteral("APPLNAME"), type}, {QStringLiteral("COMMANDNAME"), command}});
}

void writeAcadDrawingCommands(TDatabase &db, const TAcadTypeValues &v)
{
    const bool modern = v.Release >= 15;
    {
        TCadTypeRow row = applCmdRow(db, v.DrawingName, QStringLiteral("ExecuteCad"));
        row.flag(QStringLiteral("VISIBLE"), false);
        setAcadVerbColumns(row, QStringLiteral("CMD"), v);
        row.text(QStringLiteral("CMD_DDE"), QStringLiteral("K"));
        row.flag(QStringLiteral("CMD_WAIT"), false);
        row.lines(QStringLiteral("CMD_DDECOMMAND"), {});
        row.post();
    }
    {
        TCadTypeRow row = applCmdRow(db, v.DrawingName, QStringLiteral("SendTo"));
        row.flag(QStringLiteral("VISIBLE"), false);
        setAcadVerbColumns(row, QStringLiteral("CMD"), v);
        row.text(QStringLiteral("CMD_DDE"), QStringLiteral("D"));
        row.flag(QStringLiteral("CMD_WAIT"), false);
        row.flag(QStringLiteral("CMD_DDESYNCHRON"), true);
        QStringList lines = modern ? AcadOpenLine() : QStringList();
        lines << QStringLiteral("_filedia 0{chr:13}")
              << QStringLiteral("_dxfout \"{Dest:FilePath}{Dest:Name}.dxf\"{chr:13}{chr:13}")
              << QStringLiteral("_filedia 1{chr:13}");
        row.lines(QStringLiteral("CMD_DDECOMMAND"), lines);
        row.post();
    }
    if (modern) {
        TCadTypeRow row = applCmdRow(db, v.DrawingName, QStringLiteral("Schriftkopf aktualisieren"));
        row.flag(QStringLiteral("VISIBLE"), false);
        setAcadVerbColumns(row, QStringLiteral("CMD"), v);
        row.flag(QStringLiteral("CMD_CREATENEWPROC"), false);
        row.flag(QStringLiteral("CMD_FILEASPARAM"), true);
        row.text(QStringLiteral("CMD_DDE"), QStringLiteral("D"));
        row.flag(QStringLiteral("CMD_WAIT"), false);
        row.lines(QStringLiteral("CMD_DDECOMMAND"), AcadTitleBlockMacro(DxfTitleBlockTemplate()));
        row.post();
    }
    const struct { const char *ext; bool exportActive; const char *exportCommand; const char *filter; } extensions[] = {
        {"dxf", true, "SendTo", "DXF-Datei"},
        {"dwt", false, "", "AutoCAD-Zeichnungsvorlage"},
    };
    for (const auto &e : extensions) {
        TCadTypeRow row(db, QStringLiteral("APPLEXT"),
                        {{QStringLiteral("APPLNAME"), v.DrawingName}, {QStringLiteral("FILEEXT"), QString::fromLatin1(e.ext)}});
        row.flag(QStringLiteral("CMDIMPORTACTIVE"), false);
        row.text(QStringLiteral("CMDIMPORT"), QString());
        row.flag(QStringLiteral("CMDEXPORTACTIVE"), e.exportActive);
        row.text(QStringLiteral("CMDEXPORT"), QString::fromLatin1(e.exportCommand));
        row.text(QStringLiteral("DLGFILTERNAME"), QString::fromUtf8(e.filter));
        row.post();
    }
}

void writeAcadBlockCommand(TDatabase &db, const TAcadTypeValues &v)
{
    const bool modern = v.Release >= 15;
    TCadTypeRow row = applCmdRow(db, v.BlockName, QStringLiteral("Bauteil einfügen"));
    row.flag(QStringLiteral("VISIBLE"), true);
    setAcadVerbColumns(row, QStringLiteral("CMD"), v);
    row.flag(QStringLiteral("CMD_WAIT"), false);
    if (modern) {
        row.lines(QStringLiteral("CMD_DDECOMMAND"),
                  {QStringLiteral("_-insert \"{Doc:FileName}\" "), QStringLiteral("{MinimizeApplication:Self}")});
    } else {
        row.lines(QStringLiteral("CMD_DDECOMMAND"),
                  {QStringLiteral("_insert \"{Doc:FileName}\"{Chr:13}"), QStringLiteral("{MinimizeApplication:Self}")});
        row.flag(QStringLiteral("CMD_CREATENEWPROC"), false);
        row.flag(QStringLiteral("CMD_FILEASPARAM"), false);
        row.text(QStringLiteral("CMD_DDE"), QStringLiteral("D"));
    }
    row.post();
}

// ---- MegaCAD

void setMcadVerbColumns(TCadTypeRow &row, const QString &prefix, const TMcadTypeValues &v)
{
    const QString p = prefix + u'_';
    row.flag(p + QStringLiteral("CREATENEWPROC"), false);
    row.text(p + QStringLiteral("DDE"), QStringLiteral("D"));
    row.flag(p + QStringLiteral("DDESYNCHRON"), true);
    row.flag(p + QStringLiteral("EXECMACRO"), true);
    row.text(p + QStringLiteral("APPLEXE"), v.Program);
    row.text(p + QStringLiteral("PARAM"), QString());
    row.text(p + QStringLiteral("DDEAPPLICATION"), v.DdeIdentifier);
    row.text(p + QStringLiteral("DDETOPIC"), QStringLiteral("System"));
    row.text(p + QStringLiteral("COMOBJECT"), QString());
    row.flag(p + QStringLiteral("FILEASPARAM"), false);
}

void writeMcadType(TDatabase &db, const TMcadTypeValues &v, bool drawing)
{
    TCadTypeRow row(db, QStringLiteral("APPL"), {{QStringLiteral("APPLNAME"), drawing ? v.DrawingName : v.MacroName}});
    row.text(QStringLiteral("APPLINTERN"), drawing ? QStringLiteral("MegaCAD Prt") : QStringLiteral("MegaCAD Mac"));
    row.picture(QStringLiteral("APPLIMAGE"), drawing ? v.DrawingImage : v.MacroImage);
    row.text(QStringLiteral("DOCTYPE"), QStringLiteral("D"));
    row.text(QStringLiteral("FILEEXT"), drawing ? QStringLiteral("prt") : QStringLiteral("mac"));
    row.text(QStringLiteral("EXECUTEMODE"), QStringLiteral("CreateProcess"));
    row.number(QStringLiteral("SW_SHOW"), 3);
    row.text(QStringLiteral("APPLEXE"), v.Program);
    row.text(QStringLiteral("DOCTABLE"), QString());
    row.text(QStringLiteral("DOCPATH"), withTrailingSlash(drawing ? v.DrawingPath : v.MacroPath));
    row.text(QStringLiteral("DV"), drawing ? QStringLiteral("D") : QStringLiteral("V"));
    if (v.UseViewer) {
        row.text(QStringLiteral("DOCPREVIEW"), QStringLiteral("A"));
        row.text(QStringLiteral("DOCPREVIEWEXE"), MegaCadPreviewCommand(v.Viewer));
    } else {
        row.text(QStringLiteral("DOCPREVIEW"), QStringLiteral("O"));
    }
    row.text(QStringLiteral("CLSID"), QString());
    row.text(QStringLiteral("SHELLNEWVALUE"), QString());
    row.text(QStringLiteral("SHELLNEWDATA"), QString());
    row.text(QStringLiteral("ICONFILE"), v.Program);
    row.text(QStringLiteral("NOTE"), cadSetupNote(QStringLiteral("MegaCAD-Einrichtungsassistent")));
    row.flag(QStringLiteral("CHANGEDIR"), true);
    const QString load = drawing ? QStringLiteral("PrtLoad") : QStringLiteral("MacLoad");
    setMcadVerbColumns(row, QStringLiteral("NEW"), v);
    if (drawing)
        row.lines(QStringLiteral("NEW_DDECOMMAND"), {QStringLiteral("PrtLoad \"{Doc:FileName}\""),
                                                     QStringLiteral("CDLRead {MegaCreateFrame:") + CdlTitleBlockTemplate() + u'}'});
    else
        row.lines(QStringLiteral("NEW_DDECOMMAND"), {QStringLiteral("MacLoad \"{Doc:FileName}\"")});
    setMcadVerbColumns(row, QStringLiteral("OPEN"), v);
    row.lines(QStringLiteral("OPEN_DDECOMMAND"), {load + QStringLiteral(" \"{CurrDocFileName}\"")});
    setMcadVerbColumns(row, QStringLiteral("PRINT"), v);
    row.lines(QStringLiteral("PRINT_DDECOMMAND"), {load + QStringLiteral(" \"{CurrDocFileName}\""),
                                                   drawing ? QStringLiteral("PrtPrint") : QStringLiteral("MacPrint")});
    row.post();
}

// A command that starts a program of its own (no conversation).
void writeMcadProgramCommand(TDatabase &db, const TMcadTypeValues &v, const QString &name, const QString &program,
                             const QString &param, bool wait)
{
    TCadTypeRow row = applCmdRow(db, v.DrawingName, name);
    row.flag(QStringLiteral("VISIBLE"), false);
    row.text(QStringLiteral("CMD_DDE"), QStringLiteral("K"));
    row.text(QStringLiteral("CMD_APPLEXE"), program);
    row.text(QStringLiteral("CMD_PARAM"), param);
    row.flag(QStringLiteral("CMD_WAIT"), wait);
    row.flag(QStringLiteral("CMD_DDESYNCHRON"), true);
    row.text(QStringLiteral("CMD_DDEAPPLICATION"), QString());
    row.text(QStringLiteral("CMD_DDETOPIC"), QString());
    row.lines(QStringLiteral("CMD_DDECOMMAND"), {});
    row.text(QStringLiteral("CMD_COMOBJECT"), QString());
    row.flag(QStringLiteral("CMD_CREATENEWPROC"), true);
    row.flag(QStringLiteral("CMD_FILEASPARAM"), false);
    row.post();
}

// A command sent to the program over its conversation.
void writeMcadConversationCommand(TDatabase &db, const TMcadTypeValues &v, const QString &type, const QString &name,
                                  bool visible, const QStringList &lines)
{
    TCadTypeRow row = applCmdRow(db, type, name);
    row.flag(QStringLiteral("VISIBLE"), visible);
    setMcadVerbColumns(row, QStringLiteral("CMD"), v);
    row.flag(QStringLiteral("CMD_WAIT"), false);
    row.lines(QStringLiteral("CMD_DDECOMMAND"), lines);
    row.post();
}

void writeMcadDrawingCommands(TDatabase &db, const TMcadTypeValues &v, bool newVersion)
{
    {
        TCadTypeRow row = applCmdRow(db, v.DrawingName, QStringLiteral("Plotten"));
        row.flag(QStringLiteral("VISIBLE"), true);
        setMcadVerbColumns(row, QStringLiteral("CMD"), v);
        row.text(QStringLiteral("CMD_DDE"), QStringLiteral("K"));
        row.text(QStringLiteral("CMD_APPLEXE"), v.PlotProgram);
        row.flag(QStringLiteral("CMD_WAIT"), false);
        row.flag(QStringLiteral("CMD_EXECMACRO"), false);
        row.lines(QStringLiteral("CMD_DDECOMMAND"), {});
        row.flag(QStringLiteral("CMD_CREATENEWPROC"), true);
        row.flag(QStringLiteral("CMD_FILEASPARAM"), true);
        row.post();
    }
    writeMcadProgramCommand(db, v, QStringLiteral("ExecuteCad"), v.Program, QString(), false);
    writeMcadProgramCommand(db, v, QStringLiteral("ExecutePlot"), v.PlotProgram, QString(), false);
    writeMcadProgramCommand(db, v, QStringLiteral("ExecuteConverter"), v.Converter, QString(), false);
    writeMcadProgramCommand(db, v, QStringLiteral("ImportDxfDwg"), v.Converter,
                            QStringLiteral("\"{Source:FileName}\" \"{Doc:FileName}\" /I"), true);
    if (!newVersion) {
        writeMcadProgramCommand(db, v, QStringLiteral("SentTo"), v.Converter,
                                QStringLiteral("\"{Doc:FileName}\" \"{SaveDlg:FileName}\" /O"), true);
    } else {
        writeMcadConversationCommand(db, v, v.DrawingName, QStringLiteral("SentTo"), false,
                                     {QStringLiteral("PrtLoad \"{CurrDocFileName}\""),
                                      QStringLiteral("CallDll .\\convert\\dwgdxf.dll /SaveAs \"{SaveDlg:FileName}\""),
                                      QStringLiteral("{IF:not AlreadyRunning}Exit{ENDIF}")});
        writeMcadConversationCommand(db, v, v.DrawingName, QStringLiteral("EvII_ImportDxfDwg"), false,
                                     {QStringLiteral("PrtLoad \"{CurrDocFileName}\""),
                                      QStringLiteral("CallDll .\\convert\\dwgdxf.dll /ReadAsPrt \"{Source:FileName}\""),
                                      QStringLiteral("{SetActiveApplication:Default}"), QStringLiteral("{CreateKey:13}"),
                                      QStringLiteral("PrtSave"), QStringLiteral("{IF:not AlreadyRunning}Exit{ENDIF}")});
    }
    for (const auto &[ext, filter] : {std::pair{"dxf", "DXF-Datei"}, std::pair{"dwg", "DWG-Datei"}}) {
        TCadTypeRow row(db, QStringLiteral("APPLEXT"),
                        {{QStringLiteral("APPLNAME"), v.DrawingName}, {QStringLiteral("FILEEXT"), QString::fromLatin1(ext)}});
        row.flag(QStringLiteral("CMDIMPORTACTIVE"), true);
        row.text(QStringLiteral("CMDIMPORT"), QStringLiteral("ImportDxfDwg"));
        row.flag(QStringLiteral("CMDEXPORTACTIVE"), true);
        row.text(QStringLiteral("CMDEXPORT"), QStringLiteral("SentTo"));
        row.text(QStringLiteral("DLGFILTERNAME"), QString::fromLatin1(filter));
        row.post();
    }
}

// After writing: the data module's tables show the rows as stored.
void refreshTypeTables(TDModul &dm)
{
    for (TTable *t : {&dm.ApplTable, &dm.ApplCmdTable, &dm.FileExtTable})
        if (t->Active())
            t->Refresh();
}

} // namespace

QString DxfTitleBlockTemplate()
{
    return titleBlockTemplate(QStringLiteral("ZNGKOPF.DXF"));
}

QString CdlTitleBlockTemplate()
{
    return titleBlockTemplate(QStringLiteral("ZNGKOPF.CDL"));
}

QStringList AcadOpenLine()
{
    return {QStringLiteral("{IF:AlreadyRunning}[open(\"{CurrDocFileName}\")]{ENDIF}")};
}

QStringList AcadNewDrawingMacro(bool modern, const QString &dxfTemplate)
{
    const QString scaleComment = QStringLiteral("#Zeichnung an Maßstab anpassen: Entfernen Sie # in der folgenden Zeile und "
                                                "ersetzen Sie ZchngMst durch das Datenfeld mit dem Maßstab");
    const QString ask = QStringLiteral("{MessageDlg:Zeichnungs-Schriftkopf einfügen? (warten Sie bitte bis AutoCAD gestartet ist)}");
    if (modern)
        return AcadOpenLine()
               + QStringList{QStringLiteral("#Fragen, ob Schriftkopf eingefügt werden soll:"), ask,
                             QStringLiteral("#Schriftkopf in die neue Zeichnung einfügen..."),
                             QStringLiteral("_-insert \"{DXFCreateFrame:") + dxfTemplate + QStringLiteral("}\" 0,0 0,0 1.0 1.0 0 "),
                             scaleComment, QStringLiteral("#varia _all  0,0 {Calculate:1/({Doc:ZchngMst})} "),
                             QStringLiteral("#Quarvo minimieren..."), QStringLiteral("#{MinimizeApplication:Self}")};
    return {ask,
            QStringLiteral("{DDEOpenLink:}"),
            QStringLiteral("_filedia 0{chr:13}"),
            QStringLiteral("dxfin \"{DXFCreateFrame:") + dxfTemplate + QStringLiteral("}\"{Chr:13}"),
            QStringLiteral("_filedia 1{chr:13}"),
            scaleComment,
            QStringLiteral("#varia _all  0,0 {Calculate:1/{Doc:ZchngMst}} "),
            QStringLiteral("{DDECloseLink:}"),
            QStringLiteral("{MinimizeApplication:Self}")};
}

QStringList AcadPrintDrawingMacro(bool modern)
{
    const QStringList plotCount{QStringLiteral("#Integer-Datenfeld \"PlotCount\" um 1 erhöhen:"),
                                QStringLiteral("#{SetField:document,PlotCount,{Calculate:{Doc:PlotCount}+1}}")};
    if (modern)
        return AcadOpenLine()
               + QStringList{QStringLiteral("{wait:2000}"), QStringLiteral("_PLOT "), QStringLiteral("{ShowApplication:}"),
                             QStringLiteral("#Alternativ:"),
                             QStringLiteral("#_fileopen \"{CurrDocFileName}\"{Chr:13}_PLOT ")}
               + plotCount;
    return QStringList{QStringLiteral("_fileopen \"{CurrDocFileName}\"{Chr:13}_PLOT ")} + plotCount;
}

QStringList AcadTitleBlockMacro(const QString &dxfTemplate)
{
    return QStringList{QStringLiteral("{MessageDlg:Bearbeiten Sie das Makro, bevor Sie es erstmalig ausführen!}"),
                       QStringLiteral("{exit}"),
                       QStringLiteral("# Leerzeichen hinter den DDE-Befehlen nicht löschen!"),
                       QStringLiteral("{CopyFile:{CurrDocFileName},{GetBackupFileName:{CurrDocFileName}}}")}
           + AcadOpenLine()
           + QStringList{QStringLiteral("{MessageDlg:Schriftkopf wird geändert{chr:13}ACHTUNG der Layer \"QVSchriftkopf\" wird gelöscht}"),
                         QStringLiteral("_filedia 0{chr:13}"),
                         QStringLiteral("_-layer se QVSchriftkopf "),
                         QStringLiteral("_-layer fr * "),
                         QStringLiteral("_erase "),
                         QStringLiteral("_all "),
                         QStringLiteral("_-insert \"{DXFCreateFrame:") + dxfTemplate + QStringLiteral("}\" 0,0 0,0 1.0 1.0 0 "),
                         QStringLiteral("_filedia 1{chr:13}"),
                         QStringLiteral("{MinimizeApplication:Self}")};
}

void CreateAutoCadDocumentTypes(TDModul &dm, const TAcadTypeValues &values)
{
    TDatabase &db = dm.DatabaseAppl;
    const auto refresh = onScopeExit([&dm] { refreshTypeTables(dm); });
    if (values.Drawing) {
        writeAcadDrawingType(db, values);
        writeAcadDrawingCommands(db, values);
    }
    if (values.Block) {
        writeAcadBlockType(db, values);
        writeAcadBlockCommand(db, values);
    }
}

bool IsNewMegaCadVersion(const QString &versionText)
{
    const QStringList parts = versionText.split(u'.');
    int number[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok);
        number[i] = ok ? n : 0;
    }
    // Each part is tested only when the one before it passed: 21.0.0.0 is not
    // new, as its second part is not above 1.
    return number[0] > 19 && number[1] > 1 && number[2] > 6;
}

QString MegaCadPreviewCommand(const QString &viewer)
{
    const QString name = QFileInfo(viewer.trimmed()).fileName().toLower();
    if (name != QLatin1String("megaview.exe") && name != QLatin1String("megaview"))
        return viewer;
    QString path = viewer.trimmed();
    if (path.contains(u' '))
        path = u'\'' + path + u'\'';
    return u'"' + path + QStringLiteral(" {CurrDocFileName:Quote} /V\"");
}

void CreateMegaCadDocumentTypes(TDModul &dm, const TMcadTypeValues &values, bool newVersion)
{
    TDatabase &db = dm.DatabaseAppl;
    const auto refresh = onScopeExit([&dm] { refreshTypeTables(dm); });
    if (values.Drawing) {
        writeMcadType(db, values, true);
        writeMcadDrawingCommands(db, values, newVersion);
    }
    if (values.Macro)
        writeMcadType(db, values, false);
    if (values.Drawing)
        writeMcadConversationCommand(db, values, values.MacroName, QStringLiteral("Makro einfügen"), true,
                                     {QStringLiteral("MacIns \"{CurrDocFileName}\"")});
}
