#pragma once
// The data-aware controls of record layouts (types 101 to 199): a layout
// control bound to a field of a data source shows the current record's value
// and writes what the user types into the field, putting the dataset into
// edit state first.
#include <QString>

class QWidget;
class TDataSource;

// Binds control (created for a data-aware layout type) to fieldName of
// source. False when the source's dataset is open and has no such field:
// nothing is bound then. The binding lives as long as the control.
bool BindLayoutControl(QWidget &control, int type, TDataSource *source, const QString &fieldName);
