#pragma once
// The document types the CAD set-ups write into the application database:
// for AutoCAD a drawing type and a component (block) type, for MegaCAD a
// drawing type and a macro type, each with its verbs new, open and print as
// conversation command lines, the further commands and the further file
// extensions. Every row is found by its key (exact match) and changed, or
// added when missing; columns not named keep their values; each row is
// written on its own, so that rows written before a failure stay written.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TDModul;

// What the AutoCAD set-up has collected.
struct TAcadTypeValues
{
    bool Drawing = true;      // "Dokumenttyp für Zeichnungen einrichten"
    bool Block = true;        // "Dokumenttyp für Bauteile (Blöcke) einrichten"
    QString DrawingName, BlockName;
    QString Program;
    bool UseViewer = false;
    QString Viewer;
    QString DrawingPath, BlockPath;
    QString Template;
    QString DdeIdentifier = QStringLiteral("acad");
    int Release = 0;          // 15 and above: the newer command forms
    QByteArray DrawingImage, BlockImage;   // PNG pictures of the types (empty: kept)
};

// What the MegaCAD set-up has collected.
struct TMcadTypeValues
{
    bool Drawing = true;      // "Dokumenttyp für Zeichnungen einrichten"
    bool Macro = true;        // "Dokumenttyp für Makros einrichten"
    QString DrawingName, MacroName;
    QString Program, PlotProgram, Converter;
    bool UseViewer = false;
    QString Viewer;
    QString DrawingPath, MacroPath;
    QString DdeIdentifier = QStringLiteral("MegaCAD");
    QByteArray DrawingImage, MacroImage;
};

// The title-block templates: the common files folder's "TEMPLATE/ZNGKOPF.DXF"
// (".CDL"); where the common files folder has none, the same name in the
// folder of the default application database.
QString DxfTitleBlockTemplate();
QString CdlTitleBlockTemplate();

// The command lines of the AutoCAD types (one entry per line, trailing blanks
// kept), by their use; modern: release 15 and above.
QStringList AcadOpenLine();   // opens the file in a running program only
QStringList AcadNewDrawingMacro(bool modern, const QString &dxfTemplate);
QStringList AcadPrintDrawingMacro(bool modern);
QStringList AcadTitleBlockMacro(const QString &dxfTemplate);

// Writes the AutoCAD types of the ticked boxes. Database errors are raised.
void CreateAutoCadDocumentTypes(TDModul &dm, const TAcadTypeValues &values);

// A MegaCAD program of version (major, minor, release) 20.2.7 or later: its
// export and import run through the program itself. versionText is
// "major.minor.release.build"; a missing or non-numeric part counts 0.
bool IsNewMegaCadVersion(const QString &versionText);
// The preview command of the MegaCAD types: for "megaview" the viewer with
// the document's file, else the viewer text as entered.
QString MegaCadPreviewCommand(const QString &viewer);
// Writes the MegaCAD types of the ticked boxes. Database errors are raised.
void CreateMegaCadDocumentTypes(TDModul &dm, const TMcadTypeValues &values, bool newVersion);
