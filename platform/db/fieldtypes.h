#pragma once
// Field types of the data-access layer and the definition of one column, as the
// table scripts, table creation, batch moves and datasets describe columns.
#include <QList>
#include <QString>

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
    ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo,
    ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar,
    ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob,
    ftVariant
};

// Horizontal alignment of a field's text (same order as the widgets' TAlignment).
enum TFieldAlignment { faLeftJustify, faRightJustify, faCenter };

struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;          // characters for strings, bytes for byte fields, 0 otherwise
    bool Required = false;
};

using TFieldDefs = QList<TFieldDef>;
