#pragma once
// Small field helpers of the data-aware blob, picture and lookup columns: the
// blob kind of a field, pictures written into blob fields, Variant comparison
// and whether the key fields of a lookup field can be written, and the one
// value that stands for the key of a lookup field over several key fields.
#include "platform/db/fieldtypes.h"
#include "platform/runtime/variant.h"
#include "treelist/editors/blobedit.h"

#include <QList>

class TDataSet;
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

// A lookup key as one value: a single key field's value as it is; for several
// key fields a text of the parts in a fixed form (numbers with a point, dates
// as day counts, "\\" and ";" escaped), joined by ";". No value (Null) when
// every part is empty; an empty part stands for an empty key field.
Variant EncodeLookupKey(const QList<Variant> &parts);
// The parts of such a value, each converted to the type of the dataset's key
// field of its place (names separated by ";"); a part that does not convert
// stays text. An empty or Null value gives Null parts.
QList<Variant> LookupKeyParts(const Variant &key, const TDataSet *dataSet, const QString &keyFields);
// The value of one key field converted to the field's type (as text when it
// does not convert); empty text and Null give Null.
Variant LookupKeyPartOfType(const Variant &part, TFieldType type);
