#pragma once
// Title-block attributes of AutoCAD drawings: an attribute ini file maps the
// drawing's attribute tags to document fields. Reading the attributes needs
// AutoCAD's automation object, which does not exist here: those operations
// read the ini file, then say so ("Die Automatisierung von
// AutoCAD.Application steht hier nicht zur Verfügung.") and change nothing.
#include "platform/runtime/stringlist.h"
#include <QString>

class TDModul;

struct TAcadAttributeOptions
{
    QString ApplName = QStringLiteral("AutoCAD.Application");
    QString BlockName = QStringLiteral("*MODEL_SPACE");
    QString EntityName = QStringLiteral("AcDbBlockReference");
    QString UpdateFieldName;
    TStringList Attribute2Field;   // tag=field, both trimmed
};

// The ini file's settings; a missing file is reported in the error log
// ("AcadQueryAttributes, Datei nicht gefunden: <file>") and the monitor, and
// gives the defaults.
TAcadAttributeOptions ReadAcadAttributeOptions(const QString &iniFile);

// Reads the attributes into values (field=value lines): raises the
// automation's message after the ini file was read; values keeps only the
// line of the update field with the drawing's date.
bool AcadGetTextAndAttributes(const QString &drawingFile, const QString &iniFile, TStringList &values);
// The attributes of the drawing into the current document: raises, nothing is written.
void AcadGetAttributes(TDModul &dm, const QString &drawingFile, const QString &iniFile);
// Every ".dwg" of the document query whose file date differs from the row's
// dateFieldName is read again (AcadGetAttributes); the first such row stops
// the walk with the automation's message.
void AcadArchiveUpdateAttributes(TDModul &dm, const QString &dateFieldName, const QString &iniFile);

// "Die Automatisierung von <class> steht hier nicht zur Verfügung."
QString AutomationNotAvailableText(const QString &className);
