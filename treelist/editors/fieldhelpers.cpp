#include "treelist/editors/fieldhelpers.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QIODevice>

TuxBlobEditKind GetBlobEditKindOfField(const TField *field)
{
    if (!field)
        return bekBlob;
    switch (field->DataType()) {
    case ftMemo:
    case ftFmtMemo: return bekMemo;
    case ftGraphic: return bekPict;
    case ftParadoxOle:
    case ftDBaseOle: return bekOle;
    default: return bekBlob;
    }
}

TuxBlobEditKind GetBlobEditKind(bool columnKindSet, TuxBlobEditKind columnKind, const TField *field)
{
    return columnKindSet ? columnKind : GetBlobEditKindOfField(field);
}

void SaveBitmapToBlobField(TField *field, const TuxPicture &picture)
{
    std::unique_ptr<QIODevice> stream = field->CreateBlobStream(bmWrite);
    stream->write(SavePictureToString(picture));
}

void SetBitmapFieldValue(TField *field, const TuxPicture *picture)
{
    if (!field)
        return;
    if (!picture || picture->IsEmpty()) {
        field->Clear();
        return;
    }
    SaveBitmapToBlobField(field, *picture);
}

void SetGraphicFieldValue(TField *field, const TuxPicture *picture)
{
    SetBitmapFieldValue(field, picture);
}

bool VariantsEqual(const Variant &a, const Variant &b)
{
    try {
        if (a.isEmptyOrNull() || b.isEmptyOrNull())
            return a.isEmptyOrNull() && b.isEmptyOrNull() && a.type() == b.type();
        return a == b;
    } catch (...) {
        return false;
    }
}

bool CanModifyLookupKeyFields(const TField *field)
{
    if (!field || field->FieldKind() != fkLookup || !field->DataSet())
        return false;
    const QStringList names = field->KeyFields().split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return false;
    for (const QString &name : names) {
        const TField *key = field->DataSet()->FindField(name.trimmed());
        if (!key || !key->CanModify())
            return false;
    }
    return true;
}
