#include "capture/dialogs/cad/drawattr.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/scopeguard.h"
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>

QString AutomationNotAvailableText(const QString &className)
{
    return QStringLiteral("Die Automatisierung von %1 steht hier nicht zur Verfügung.").arg(className);
}

TAcadAttributeOptions ReadAcadAttributeOptions(const QString &iniFile)
{
    TAcadAttributeOptions options;
    if (!QFileInfo(iniFile).isFile()) {
        writeErrorLogQuietly(QStringLiteral("AcadQueryAttributes, Datei nicht gefunden: ") + iniFile);
        MacroMonitorLog(QStringLiteral("INI-Datei nicht vorhanden: ") + iniFile);
        return options;
    }
    TMemIniFile ini(iniFile);
    const QString section = QStringLiteral("Options");
    options.ApplName = ini.ReadString(section, QStringLiteral("ApplName"), options.ApplName);
    options.BlockName = ini.ReadString(section, QStringLiteral("BlockName"), options.BlockName);
    options.EntityName = ini.ReadString(section, QStringLiteral("EntityName"), options.EntityName);
    options.UpdateFieldName = ini.ReadString(section, QStringLiteral("UpdateFieldName"), QString());
    for (const QString &line : ini.ReadSectionValues(QStringLiteral("Attribute2Field"))) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            options.Attribute2Field.Add(line.left(eq).trimmed() + u'=' + line.mid(eq + 1).trimmed());
    }
    return options;
}

bool AcadGetTextAndAttributes(const QString &drawingFile, const QString &iniFile, TStringList &values)
{
    MacroMonitorLog(QStringLiteral("AcadGetTextAndAttributes: ") + drawingFile);
    const TAcadAttributeOptions options = ReadAcadAttributeOptions(iniFile);
    const QFileInfo drawing(drawingFile);
    const QString date = drawing.exists() ? DateTimeToStr(DateTimeFromQt(drawing.lastModified())) : QString();
    values.Add(options.UpdateFieldName + u'=' + date);
    MacroMonitorLog(options.ApplName + QStringLiteral(", ") + options.BlockName + QStringLiteral(", ")
                    + options.EntityName);
    throw Exception(AutomationNotAvailableText(options.ApplName));
}

void AcadGetAttributes(TDModul &, const QString &drawingFile, const QString &iniFile)
{
    TStringList values;
    AcadGetTextAndAttributes(drawingFile, iniFile, values);
}

void AcadArchiveUpdateAttributes(TDModul &dm, const QString &dateFieldName, const QString &iniFile)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = onScopeExit([] {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    });
    TQuery &doc = dm.DokSQL;
    if (!doc.Active())
        return;
    for (doc.First(); !doc.Eof(); doc.Next()) {
        const QString file = doc.FieldByName(QStringLiteral("FILENAME"))->AsString();
        if (QFileInfo(file).suffix().compare(QStringLiteral("dwg"), Qt::CaseInsensitive) == 0) {
            const QFileInfo info(file);
            TField *dateField = doc.FindField(dateFieldName);
            const TDateTime fileDate = info.exists() ? DateTimeFromQt(info.lastModified()) : 0;
            const TDateTime stored = dateField && !dateField->IsNull() ? dateField->AsDateTime() : -1;
            if (!info.exists() || qAbs(fileDate - stored) > 1.0 / 86400.0)
                AcadGetAttributes(dm, file, iniFile);
        }
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
}
