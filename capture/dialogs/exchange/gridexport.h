#pragma once
// Saving a grid as a file: HTML, XML, Excel 4.0 or text, by the formats of
// the export dialog, and the grid export with a file dialog of its own.
#include <QString>

class QWidget;
class TuxDBGrid;

// Saves the grid in a file format of TFormExportGrid (efHtml .. efTextCommas);
// saveAll false: only the selected rows. Raises EInOutError when the file
// cannot be written (it then stays as it was).
void SaveGridInFormat(TuxDBGrid &grid, int format, const QString &fileName, bool saveAll);

// Asks for a file ("Tabelle exportieren"; its type chooses the format) and
// saves all rows of the grid there. The chosen file ("" when cancelled).
QString ExportGridWithDialog(TuxDBGrid &grid, QWidget *parent = nullptr);
