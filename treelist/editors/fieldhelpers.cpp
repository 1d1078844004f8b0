#include "treelist/editors/fieldhelpers.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

#include <QIODevice>
#include <QLocale>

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

namespace {

QString keyPartText(const Variant &v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return QString();
    case VarType::Boolean:
    case VarType::Integer: return QString::number(v.toInt64());
    case VarType::Float:
    case VarType::Date: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: {
        QString text = v.toString();
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char(';'), QLatin1String("\\;"));
        return text;
    }
    }
}

QStringList splitKeyText(const QString &text)
{
    QStringList parts{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size())
            parts.last() += text.at(++i);
        else if (c == u';')
            parts << QString();
        else
            parts.last() += c;
    }
    return parts;
}

} // namespace

Variant EncodeLookupKey(const QList<Variant> &parts)
{
    if (parts.size() == 1)
        return parts.first().isEmptyOrNull() ? Variant::Null() : parts.first();
    bool empty = true;
    QStringList texts;
    for (const Variant &part : parts) {
        empty = empty && part.isEmptyOrNull();
        texts << keyPartText(part);
    }
    return empty ? Variant::Null() : Variant(texts.join(u';'));
}

Variant LookupKeyPartOfType(const Variant &part, TFieldType type)
{
    if (part.isEmptyOrNull() || (part.type() == VarType::String && part.toString().isEmpty()))
        return Variant::Null();
    try {
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint: return Variant(part.toInt64());
        case ftBoolean: return Variant(part.type() == VarType::String ? part.toString().toLongLong() != 0 : part.toBool());
        case ftFloat:
        case ftCurrency:
        case ftBCD: return Variant(part.toDouble());
        case ftDate:
        case ftTime:
        case ftDateTime: return Variant::fromDate(part.type() == VarType::String ? part.toDouble() : part.toDate());
        default: return part.type() == VarType::String ? part : Variant(part.toString());
        }
    } catch (const Exception &) {
        return Variant(part.toString());
    }
}

QList<Variant> LookupKeyParts(const Variant &key, const TDataSet *dataSet, const QString &keyFields)
{
    QStringList names;
    for (const QString &name : keyFields.split(u';', Qt::SkipEmptyParts))
        names << name.trimmed();
    const qsizetype count = names.isEmpty() ? 1 : names.size();
    QList<Variant> parts;
    if (key.isEmptyOrNull())
        parts.fill(Variant::Null(), count);
    else if (count == 1)
        parts << key;
    else
        for (const QString &text : splitKeyText(key.toString()).mid(0, count))
            parts << Variant(text);
    while (parts.size() < count)
        parts << Variant::Null();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TField *field = dataSet ? dataSet->FindField(names.at(i)) : nullptr;
        parts[i] = field ? LookupKeyPartOfType(parts.at(i), field->DataType())
                         : (parts.at(i).type() == VarType::String && parts.at(i).toString().isEmpty()
                                ? Variant::Null() : parts.at(i));
    }
    return parts;
}
