// The grid's export commands: each hands the grid to the writer of its format.
#include "dbgrid/dbgrid.h"

#include "dbgrid/gridexport.h"
#include "dbgrid/gridexporthtml.h"
#include "dbgrid/gridexportxls.h"
#include "dbgrid/gridexportxml.h"
#include "platform/dialogs/msgdlg.h"

// Every export writes every record: one still to be loaded is loaded first.
void TuxDBGrid::SaveToHTML(const QString &fileName, bool saveAll)
{
    FinishLoadingSlices();
    ExportGridToHTML(this, fileName, saveAll);
}

void TuxDBGrid::SaveToXLS(const QString &fileName, bool saveAll)
{
    FinishLoadingSlices();
    // Said once for the whole file, not per cell.
    if (const int replaced = ExportGridToXLS(this, fileName, saveAll); replaced > 0)
        ShowMessage(ReplacedCellsMessage(replaced));
}

void TuxDBGrid::SaveToText(const QString &fileName, bool saveAll, const QString &separator, const QString &beginStr,
                           const QString &endStr)
{
    FinishLoadingSlices();
    ExportGridToText(this, fileName, saveAll, separator, beginStr, endStr);
}

void TuxDBGrid::SaveToXML(const QString &fileName, bool saveAll)
{
    FinishLoadingSlices();
    ExportGridToXML(this, fileName, saveAll);
}
