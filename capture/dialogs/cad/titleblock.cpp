#include "capture/dialogs/cad/titleblock.h"
#include "capture/dialogs/cad/titleblocklines.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Missing template: the error box with the administrator's text; false.
bool titleBlockTemplateFound(const QString &path, const QString &templateFile)
{
    if (QFileInfo(path).isFile())
        return true;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    MessageDlg(QStringLiteral("Schriftkopf-Vorlage \"%1\" nicht gefunden!").arg(templateFile) + u'\r'
                   + AdminCfg.ErrorMessage,
               mtError, TMsgDlgButtons{mbOK, mbHelp}, 90004);
    return false;
}

QString createTitleBlock(TDataSet &documents, const QString &templateFile, TTitleBlockFormat format)
{
    const QString output = TitleBlockOutputPath(templateFile);
    const QString path = TitleBlockTemplatePath(templateFile);
    if (!titleBlockTemplateFound(path, templateFile))
        return output;
    TTitleBlockText text = ReadTitleBlockText(ReadBinaryFile(path), format);
    const TTitleBlockValue value = [&documents](const QString &name) { return TitleBlockFieldValue(documents, name); };
    if (format == TTitleBlockFormat::Dxf) {
        for (QString &line : text.Lines)
            line = DxfTitleBlockLine(line, value);
    } else {
        for (QString &line : text.Lines) {
            const TCdlLine cdl = CdlTitleBlockLine(line, value);
            if (cdl.FormatError)
                ShowMessage(QStringLiteral("Fehler im CDL-Format [ValCode>0]"));
            line = cdl.Line;
        }
        const QString version = VersionString.isEmpty() ? QCoreApplication::applicationVersion() : VersionString;
        text.Lines.prepend(QStringLiteral("REM     ") + ProductTitle + u' ' + version);
        text.Lines.append(QStringLiteral("POS     0,0,0"));
    }
    WriteBinaryFile(output, WriteTitleBlockText(text, format));
    return output;
}

} // namespace

QString TitleBlockTemplatePath(const QString &templateFile)
{
    QString path = templateFile;
    path.replace(u'\\', u'/');
    if (QFileInfo(path).isRelative())
        path = CommonFilesPath() + path;
    return path;
}

QString TitleBlockOutputPath(const QString &templateFile)
{
    QString name = templateFile;
    name.replace(u'\\', u'/');
    QString folder = TempPath;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QFileInfo(name).fileName();
}

QString TitleBlockFieldValue(TDataSet &documents, const QString &fieldName)
{
    try {
        TField *field = documents.FindField(fieldName);
        if (!field)
            return QString();
        if (fieldName.compare(QStringLiteral("CreateDate"), Qt::CaseInsensitive) == 0
            || fieldName.compare(QStringLiteral("EditDate"), Qt::CaseInsensitive) == 0) {
            if (field->IsNull())
                return QString();
            return DateToStr(field->AsDateTime());
        }
        return field->AsString();
    } catch (const Exception &) {
        return QString();   // a text that is no date
    }
}

QString DxfCreateFrame(TDataSet &documents, const QString &templateFile)
{
    return createTitleBlock(documents, templateFile, TTitleBlockFormat::Dxf);
}

QString MegaCreateFrame(TDataSet &documents, const QString &templateFile)
{
    return createTitleBlock(documents, templateFile, TTitleBlockFormat::Cdl);
}
