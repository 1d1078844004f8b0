#include "capture/dialogs/exchange/gridexport.h"
#include "capture/dialogs/exchange/exportgridform.h"
#include "dbgrid/dbgrid.h"
#include "platform/dialogs/dialoghook.h"

#include <QFileDialog>
#include <QFileInfo>

void SaveGridInFormat(TuxDBGrid &grid, int format, const QString &fileName, bool saveAll)
{
    switch (format) {
    case TFormExportGrid::efHtml:
        grid.SaveToHTML(fileName, saveAll);
        break;
    case TFormExportGrid::efXml:
        grid.SaveToXML(fileName, saveAll);
        break;
    case TFormExportGrid::efExcel:
        grid.SaveToXLS(fileName, saveAll);
        break;
    case TFormExportGrid::efTextTabs:
        grid.SaveToText(fileName, saveAll, QStringLiteral("\t"), QString(), QString());
        break;
    case TFormExportGrid::efTextCommas:
        grid.SaveToText(fileName, saveAll, QStringLiteral(","), QString(), QString());
        break;
    default:
        break;
    }
}

QString ExportGridWithDialog(TuxDBGrid &grid, QWidget *parent)
{
    // The filter entries in the order of the grid formats.
    const QStringList filters{QStringLiteral("HTML Datei (*.htm; *.html) (*.htm *.html)"), QStringLiteral("XML Datei (*.xml)"),
                              QStringLiteral("Microsoft Excel 4.0 (*.xls)"), QStringLiteral("Text (Tabs getrennt) (*.txt)"),
                              QStringLiteral("Text (Komma getrennt) (*.txt)")};
    QFileDialog dialog(parent, QStringLiteral("Tabelle exportieren"), QString(), filters.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("SaveDialogGridExport"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString fileName = dialog.selectedFiles().constFirst();
    const int entry = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    const int format = TFormExportGrid::efHtml + entry;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += TFormExportGrid::FormatExtension(format);
    SaveGridInFormat(grid, format, fileName, true);
    return fileName;
}
