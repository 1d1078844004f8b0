#include "platform/db/field.h"
#include "platform/db/fieldtext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberrors.h"
#include "platform/runtime/utf16.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);

// A write stream that hands its bytes to the field when it is closed.
class TBlobStream : public QBuffer
{
public:
    TBlobStream(TField *field, TBlobStreamMode mode) : m_field(field), m_write(mode != bmRead)
    {
        if (mode != bmWrite)
            setData(field->Value().isEmptyOrNull() ? QByteArray() : field->Value().toBytes());
        open(mode == bmRead ? QIODevice::ReadOnly : (mode == bmWrite ? QIODevice::WriteOnly | QIODevice::Truncate
                                                                      : QIODevice::ReadWrite));
    }
    ~TBlobStream() override
    {
        if (isOpen())
            close();
    }
    void close() override
    {
        if (m_write && isOpen()) {
            m_write = false;
            QBuffer::close();
            store();
            return;
        }
        QBuffer::close();
    }

private:
    void store()
    {
        const QByteArray &bytes = buffer();
        if (IsTextBlobType(m_field->DataType()))
            m_field->setValue(bytes.isEmpty() ? Variant::Null() : Variant(QString::fromUtf8(bytes)));
        else
            m_field->setValue(bytes.isEmpty() ? Variant::Null() : Variant(bytes));
    }
    TField *m_field;
    bool m_write;
};

QString trimRight(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

double dayCount(const QDate &d, const QTime &t)
{
    const qint64 days = kEpoch.daysTo(d);
    const double frac = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return days >= 0 ? days + frac : days - frac;
}

// German date text "dd.mm.yyyy[ hh:nn[:ss]]" or ISO text to a day count. Date
// and time are parsed apart: no time zone is involved.
// The stored form "yyyy-MM-dd[Thh:mm:ss[.zzz]]" (or a blank for the T)
// without the general parser, which costs more than the rest of reading a row.
template <class Text>
bool parseIsoDateText(const Text &s, double &out)
{
    const qsizetype n = s.size();
    const auto at = [&s](qsizetype i) { return char16_t(s[i].unicode()); };
    if (n != 10 && n != 19 && !(n >= 21 && n <= 23 && at(19) == u'.'))
        return false;
    auto digits = [&](int from, int count, int &value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = at(i);
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    if (at(4) != u'-' || at(7) != u'-' || !digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d))
        return false;
    if (n >= 19 && ((at(10) != u'T' && at(10) != u' ') || at(13) != u':' || at(16) != u':' || !digits(11, 2, h)
                    || !digits(14, 2, mi) || !digits(17, 2, sec)))
        return false;
    int ms = 0;
    if (n > 19) {
        // ".z", ".zz" or ".zzz": tenths, hundredths or thousandths
        if (!digits(20, int(n - 20), ms))
            return false;
        for (qsizetype k = n; k < 23; ++k)
            ms *= 10;
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        return false;
    out = dayCount(date, time);
    return true;
}

bool parseDateText(const QString &text, double &out)
{
    if (parseIsoDateText(text, out))
        return true;
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    int split = int(s.indexOf(QLatin1Char(' ')));
    if (split < 0 && s.size() > 10 && s[10] == QLatin1Char('T'))
        split = 10;
    const QString datePart = split < 0 ? s : s.left(split);
    const QString timePart = split < 0 ? QString() : s.mid(split + 1).trimmed();
    QDate d;
    if (datePart.contains(QLatin1Char('-')))
        d = QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    else if (datePart.contains(QLatin1Char('.')))
        d = QDate::fromString(datePart, QStringLiteral("d.M.yyyy"));
    QTime t(0, 0);
    if (!d.isValid()) {
        // A time of day alone.
        if (split >= 0 || !s.contains(QLatin1Char(':')))
            return false;
        d = kEpoch;
        t = QTime();
        for (const char *f : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm", "h:mm:ss", "h:mm"})
            if (!t.isValid())
                t = QTime::fromString(s, QString::fromLatin1(f));
        if (!t.isValid())
            return false;
        out = dayCount(d, t);
        return true;
    }
    if (!timePart.isEmpty()) {
        t = QTime();
        for (const char *f : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm", "h:mm:ss", "h:mm"})
            if (!t.isValid())
                t = QTime::fromString(timePart, QString::fromLatin1(f));
        if (!t.isValid())
            return false;
    }
    out = dayCount(d, t);
    return true;
}

void splitDayCount(double dayCount, QDate &d, QTime &t)
{
    const double days = std::trunc(dayCount);
    qint64 ms = std::llround(std::fabs(dayCount - days) * 86400000.0);
    if (ms >= 86400000)
        ms = 86399999;
    d = kEpoch.addDays(qint64(days));
    t = QTime::fromMSecsSinceStartOfDay(int(ms));
}

} // namespace

bool IsoDateTextToDayCount(QLatin1StringView text, double &dayCount) { return parseIsoDateText(text, dayCount); }

double DateTimeToDayCount(const QDateTime &dt) { return dayCount(dt.date(), dt.time()); }

QDateTime DayCountToDateTime(double dayCount)
{
    QDate d;
    QTime t;
    splitDayCount(dayCount, d, t);
    return QDateTime(d, t);
}

QString DayCountToIsoText(double dayCount)
{
    QDate d;
    QTime t;
    splitDayCount(dayCount, d, t);
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1 || year > 9999 || !t.isValid())
        return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
               + t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    // Every post writes its dates as text: written by hand, as the format
    // above gives them, without the locale's formatter.
    char16_t text[23];
    int n = 0;
    const auto digits = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[n + i] = char16_t(u'0' + value % 10);
        n += width;
    };
    const auto put = [&](char16_t c) { text[n++] = c; };
    digits(year, 4), put(u'-'), digits(month, 2), put(u'-'), digits(day, 2), put(u'T');
    digits(t.hour(), 2), put(u':'), digits(t.minute(), 2), put(u':'), digits(t.second(), 2);
    if (t.msec())
        put(u'.'), digits(t.msec(), 3);
    return QString(reinterpret_cast<const QChar *>(text), n);
}

bool IsBlobType(TFieldType t)
{
    switch (t) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob:
        return true;
    default:
        return false;
    }
}

bool IsTextBlobType(TFieldType t) { return t == ftMemo || t == ftFmtMemo || t == ftOraClob; }

Variant FieldValueFromSql(const QVariant &v, TFieldType t)
{
    if (!v.isValid() || v.isNull())
        return Variant::Null();
    switch (t) {
    case ftString: case ftFixedChar: case ftWideString:
        return Variant(trimRight(v.toString()));
    case ftMemo: case ftFmtMemo: case ftOraClob:
        return Variant(v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString());
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: {
        bool ok = false;
        const qint64 i = v.toLongLong(&ok);
        if (ok)
            return Variant(i);
        return Variant(qint64(std::llround(v.toDouble())));
    }
    case ftFloat: case ftCurrency: case ftBCD:
        return Variant(v.toDouble());
    case ftBoolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            return Variant(s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('Y')) || s == QLatin1String("1"));
        }
        return Variant(v.toBool());
    case ftDate: case ftTime: case ftDateTime: {
        if (v.typeId() == QMetaType::QString) {
            double d = 0;
            if (parseDateText(v.toString(), d))
                return Variant::fromDate(d);
            return Variant::Null();
        }
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return Variant::fromDate(v.toDouble());
        return Variant::fromQVariant(v);
    }
    case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
    case ftBytes: case ftVarBytes:
        return Variant(v.toByteArray());
    default:
        return Variant::fromQVariant(v);
    }
}

QVariant FieldValueToSql(const Variant &v, TFieldType t)
{
    if (v.isEmptyOrNull())
        return QVariant(QMetaType(QMetaType::QString));
    switch (t) {
    case ftDate: case ftTime: case ftDateTime:
        return DayCountToDateTime(v.toDouble());
    default:
        return v.toQVariant();
    }
}

// ---------------------------------------------------------------- TField

TField::TField(TDataSet *dataSet, const TFieldDef &def) : Required(def.Required), m_dataSet(dataSet), m_def(def) {}

TField::~TField() = default;

bool TField::IsBlob() const { return IsBlobType(m_def.DataType); }

bool TField::CanModify() const { return !ReadOnly && m_dataSet && m_dataSet->CanModify(); }

Variant TField::Value() const
{
    return m_lookup ? m_lookup->value(*m_dataSet) : m_dataSet->fieldValue(m_index);
}

void TField::setValue(const Variant &v)
{
    const Variant value = v.isEmptyOrNull() ? v : convert(v);
    checkRange(value);
    m_dataSet->setFieldValue(this, value);
}

bool TField::Latin1Value(QLatin1StringView &text) const
{
    return !m_lookup && m_dataSet->fieldLatin1(m_index, text);
}

Variant TField::OldValue() const { return m_lookup ? Value() : m_dataSet->oldFieldValue(m_index); }

void TField::raiseConvert(const QString &what) const
{
    throw EConvertError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'").arg(what, FieldName()));
}

QString TField::AsString() const
{
    const Variant v = Value();
    return v.isEmptyOrNull() ? QString() : v.toString();
}

void TField::setAsString(const QString &s) { setValue(s.isEmpty() ? Variant::Null() : Variant(s)); }

qint64 TField::AsLargeInt() const
{
    const Variant v = Value();
    if (v.isEmptyOrNull())
        return 0;
    try {
        return v.toInt64();
    } catch (const EVariantError &) {
        raiseConvert(v.toString());
    }
}

void TField::setAsLargeInt(qint64 v) { setValue(Variant(v)); }

double TField::AsFloat() const
{
    const Variant v = Value();
    if (v.isEmptyOrNull())
        return 0.0;
    try {
        return v.toDouble();
    } catch (const EVariantError &) {
        raiseConvert(v.toString());
    }
}

void TField::setAsFloat(double v) { setValue(Variant(v)); }

double TField::AsDateTime() const
{
    const Variant v = Value();
    if (v.isEmptyOrNull())
        return 0.0;
    if (v.type() == VarType::String) {
        double d = 0;
        if (!parseDateText(v.toString(), d))
            raiseConvert(v.toString());
        return d;
    }
    return AsFloat();
}

void TField::setAsDateTime(double v) { setValue(Variant::fromDate(v)); }

bool TField::AsBoolean() const
{
    const Variant v = Value();
    if (v.isEmptyOrNull())
        return false;
    try {
        return v.toBool();
    } catch (const EVariantError &) {
        raiseConvert(v.toString());
    }
}

void TField::setAsBoolean(bool v) { setValue(Variant(v)); }

QString TField::DisplayText() const
{
    QString text = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField &>(*this), text, true);
    return text;
}

QString TField::Text() const
{
    QString text = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField &>(*this), text, false);
    return text;
}

std::unique_ptr<QIODevice> TField::CreateBlobStream(TBlobStreamMode mode)
{
    return std::make_unique<TBlobStream>(this, mode);
}

void TField::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Datei '%1' kann nicht geöffnet werden").arg(fileName));
    auto s = CreateBlobStream(bmWrite);
    s->write(f.readAll());
    s->close();
}

void TField::SaveToFile(const QString &fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EDatabaseError(QStringLiteral("Datei '%1' kann nicht erstellt werden").arg(fileName));
    const Variant v = Value();
    f.write(v.isEmptyOrNull() ? QByteArray() : (v.type() == VarType::String ? v.toString().toUtf8() : v.toBytes()));
}

void TField::FocusControl()
{
    TField *self = this;
    m_dataSet->dataEvent(deFocusControl, reinterpret_cast<qintptr>(&self));
}

// ---------------------------------------------------------------- typed fields

Variant TStringField::convert(const Variant &v) const
{
    if (v.type() == VarType::Boolean)
        return Variant(v.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
    if (v.type() == VarType::Date) {
        QDate d;
        QTime t;
        splitDayCount(v.toDouble(), d, t);
        return Variant(d.toString(QStringLiteral("dd.MM.yyyy ")) + t.toString(QStringLiteral("hh:mm:ss")));
    }
    // Whole characters only: a lone half of a surrogate pair would be stored
    // as another character, and the size counts characters, not UTF-16 units.
    QString s = ValidUtf16(v.toString());
    if (Size() > 0 && s.size() > Size()) {
        QString cut = LeftCodePoints(s, Size());
        if (RefuseLongerValues && cut.size() != s.size())
            throw EConvertError(QStringLiteral("Der Wert für das Feld '%1' ist länger als die %2 Zeichen, die es aufnehmen kann:\n%3")
                                    .arg(FieldName())
                                    .arg(Size())
                                    .arg(s));
        s = std::move(cut);
    }
    return Variant(s);
}

bool TStringField::AsBoolean() const
{
    const QString s = AsString().trimmed();
    if (s.isEmpty())
        return false;
    const QChar c = s[0].toUpper();
    return c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('J');
}

void TStringField::setAsBoolean(bool v) { setValue(Variant(v ? QStringLiteral("T") : QStringLiteral("F"))); }

Variant TIntegerField::convert(const Variant &v) const
{
    try {
        if (v.type() == VarType::String) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return Variant::Null();
            bool ok = false;
            const qint64 i = s.toLongLong(&ok);
            if (!ok)
                raiseConvert(s);
            return Variant(i);
        }
        if (v.type() == VarType::Float || v.type() == VarType::Date) {
            const double d = v.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                raiseConvert(v.toString());
            return Variant(qint64(std::nearbyint(d)));
        }
        return Variant(v.toInt64());
    } catch (const EVariantError &) {
        raiseConvert(v.toString());
    }
}

Variant TFloatField::convert(const Variant &v) const
{
    try {
        if (v.type() == VarType::String && v.toString().trimmed().isEmpty())
            return Variant::Null();
        return Variant(v.toDouble());
    } catch (const EVariantError &) {
        raiseConvert(v.toString());
    }
}

namespace {

QString floatFieldText(const Variant &v)
{
    if (v.isEmptyOrNull())
        return QString();
    // German decimal comma, as the program shows numbers.
    return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString TFloatField::AsString() const { return floatFieldText(Value()); }

Variant TBooleanField::convert(const Variant &v) const
{
    if (v.type() == VarType::String) {
        const QString s = v.toString().trimmed().toUpper();
        if (s.isEmpty())
            return Variant::Null();
        if (s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("J") || s == QLatin1String("Y")
            || s == QLatin1String("1"))
            return Variant(true);
        if (s == QLatin1String("F") || s == QLatin1String("FALSE") || s == QLatin1String("N") || s == QLatin1String("0"))
            return Variant(false);
        raiseConvert(v.toString());
    }
    try {
        return Variant(v.toBool());
    } catch (const EVariantError &) {
        raiseConvert(v.toString());
    }
}

namespace {

QString booleanFieldText(const Variant &v)
{
    if (v.isEmptyOrNull())
        return QString();
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString TBooleanField::AsString() const { return booleanFieldText(Value()); }

Variant TDateTimeField::convert(const Variant &v) const
{
    if (v.type() == VarType::String) {
        if (v.toString().trimmed().isEmpty())
            return Variant::Null();
        double d = 0;
        if (!parseDateText(v.toString(), d))
            raiseConvert(v.toString());
        return Variant::fromDate(d);
    }
    try {
        return Variant::fromDate(v.toDouble());
    } catch (const EVariantError &) {
        raiseConvert(v.toString());
    }
}

namespace {

QString dateTimeFieldText(const Variant &v, TFieldType type)
{
    if (v.isEmptyOrNull())
        return QString();
    QDate d;
    QTime t;
    splitDayCount(v.toDouble(), d, t);
    // Written by hand: the locale's formatter costs more than reading the row.
    const auto put = [](char16_t *p, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            p[i] = char16_t(u'0' + value % 10);
    };
    const auto putTime = [&](char16_t *p) {
        put(p, t.hour(), 2);
        p[2] = u':';
        put(p + 3, t.minute(), 2);
        p[5] = u':';
        put(p + 6, t.second(), 2);
    };
    if (type == ftTime) {
        QString out(8, Qt::Uninitialized);
        putTime(reinterpret_cast<char16_t *>(out.data()));
        return out;
    }
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1 || year > 9999) {
        if (type == ftDate || t.msecsSinceStartOfDay() == 0)
            return d.toString(QStringLiteral("dd.MM.yyyy"));
        return d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss"));
    }
    // One string for date and time.
    const bool withTime = type != ftDate && t.msecsSinceStartOfDay() != 0;
    QString out(withTime ? 19 : 10, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    put(p, day, 2);
    p[2] = u'.';
    put(p + 3, month, 2);
    p[5] = u'.';
    put(p + 6, year, 4);
    if (withTime) {
        p[10] = u' ';
        putTime(p + 11);
    }
    return out;
}

} // namespace

QString TDateTimeField::AsString() const { return dateTimeFieldText(Value(), DataType()); }

void TDateTimeField::setAsString(const QString &s) { setValue(s.trimmed().isEmpty() ? Variant::Null() : convert(Variant(s))); }

Variant TBlobField::convert(const Variant &v) const
{
    if (IsTextBlobType(DataType()))
        return v.type() == VarType::Bytes ? Variant(QString::fromUtf8(v.toBytes())) : Variant(ValidUtf16(v.toString()));
    return v.type() == VarType::String ? Variant(v.toString().toUtf8()) : Variant(v.toBytes());
}

namespace {

QString blobFieldText(const Variant &v)
{
    if (v.isEmptyOrNull())
        return QString();
    return v.type() == VarType::Bytes ? QString::fromUtf8(v.toBytes()) : v.toString();
}

} // namespace

QString TBlobField::AsString() const { return blobFieldText(Value()); }

namespace {
QStringList &fieldsRefusingLongerValues()
{
    static QStringList names;
    return names;
}
} // namespace

void SetFieldsRefusingLongerValues(const QStringList &names) { fieldsRefusingLongerValues() = names; }

std::unique_ptr<TField> CreateField(TDataSet *dataSet, const TFieldDef &def)
{
    switch (def.DataType) {
    case ftString: case ftFixedChar: case ftWideString: case ftUnknown: case ftVariant: {
        auto field = std::make_unique<TStringField>(dataSet, def);
        field->RefuseLongerValues = fieldsRefusingLongerValues().contains(def.Name, Qt::CaseInsensitive);
        return field;
    }
    case ftSmallint: return std::make_unique<TSmallintField>(dataSet, def);
    case ftWord: return std::make_unique<TWordField>(dataSet, def);
    case ftAutoInc: return std::make_unique<TAutoIncField>(dataSet, def);
    case ftLargeint: return std::make_unique<TLargeintField>(dataSet, def);
    case ftInteger: return std::make_unique<TIntegerField>(dataSet, def);
    case ftFloat: return std::make_unique<TFloatField>(dataSet, def);
    case ftCurrency: return std::make_unique<TCurrencyField>(dataSet, def);
    case ftBCD: return std::make_unique<TBCDField>(dataSet, def);
    case ftBoolean: return std::make_unique<TBooleanField>(dataSet, def);
    case ftDate: return std::make_unique<TDateField>(dataSet, def);
    case ftTime: return std::make_unique<TTimeField>(dataSet, def);
    case ftDateTime: return std::make_unique<TDateTimeField>(dataSet, def);
    case ftMemo: case ftFmtMemo: case ftOraClob: return std::make_unique<TMemoField>(dataSet, def);
    case ftGraphic: return std::make_unique<TGraphicField>(dataSet, def);
    case ftBytes: case ftVarBytes: return std::make_unique<TBytesField>(dataSet, def);
    default: return std::make_unique<TBlobField>(dataSet, def);
    }
}

QString FieldTextOf(const TField &field, const Variant &v)
{
    if (dynamic_cast<const TFloatField *>(&field))
        return floatFieldText(v);
    if (dynamic_cast<const TBooleanField *>(&field))
        return booleanFieldText(v);
    if (dynamic_cast<const TDateTimeField *>(&field))
        return dateTimeFieldText(v, field.DataType());
    if (dynamic_cast<const TBlobField *>(&field))
        return blobFieldText(v);
    return v.isEmptyOrNull() ? QString() : v.toString();
}
