#pragma once
// Small field helpers of the data-aware blob, picture and lookup columns: the
// blob kind of a field, pictures written into blob fields, Variant comparison
// and whether the key fields of a lookup field can be written.
#include "platform/runtime/variant.h"
#include "treelist/editors/blobedit.h"

class TField;

// The blob kind by the field's type: memo and formatted memo give memo,
// graphic gives picture, Paradox and dBASE OLE give OLE, anything else (or no
// field) blob.
TuxBlobEditKind GetBlobEditKindOfField(const TField *field);
// The column's own kind when it has one, else the field's.
TuxBlobEditKind GetBlobEditKind(bool columnKindSet, TuxBlobEditKind columnKind, const TField *field);
// Writes the picture's data into a blob field through its blob stream.
void SaveBitmapToBlobField(TField *field, const TuxPicture &picture);
// None or an empty picture clears the field; otherwise the picture is written.
void SetBitmapFieldValue(TField *field, const TuxPicture *picture);
void SetGraphicFieldValue(TField *field, const TuxPicture *picture);
// False when the two cannot be compared (a conversion fails).
bool VariantsEqual(const Variant &a, const Variant &b);
// Every key field of a lookup field exists and can be modified.
bool CanModifyLookupKeyFields(const TField *field);
