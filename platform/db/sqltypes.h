#pragma once
// How the engine writes and reads column types:
//  - the SQL type text of a field type and size for a driver (the one map the
//    whole program uses to create columns);
//  - the field type and size of a declared column type ("CHAR(30)",
//    "BLOB(240,1)", "TIMESTAMP", "DECIMAL(13,2)", ...).
#include "fieldtypes.h"
#include <QString>

enum class TDriverKind;

// Size rule: below 255 written unchanged, 255 or more written as 254.
QString sqlTypeSize(int size);
// Empty for field types without a column type.
QString sqlFieldTypeFor(TFieldType type, int size, TDriverKind driver);

struct TDeclaredType
{
    TFieldType DataType = ftUnknown;
    int Size = 0;
};
TDeclaredType fieldTypeFromDeclared(const QString &declaredType);
