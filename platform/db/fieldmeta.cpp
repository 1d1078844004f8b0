// What a field tells the controls that show it: its name for people, its
// alignment and width by type, the characters it accepts, the range of its
// numbers, and its place in the dataset's field list.
#include "platform/db/dataset.h"
#include "platform/db/dberrors.h"
#include "platform/db/field.h"

#include <algorithm>

namespace {

bool isIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool isFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD; }

} // namespace

QString TField::DisplayName() const { return DisplayLabel.isEmpty() ? FieldName() : DisplayLabel; }

TFieldAlignment TField::Alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    return isIntegerType(DataType()) || isFloatType(DataType()) ? faRightJustify : faLeftJustify;
}

void TField::setAlignment(TFieldAlignment value)
{
    m_alignment = value;
    m_alignmentSet = true;
}

int TField::DisplayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (DataType()) {
    case ftString: case ftFixedChar: case ftWideString:
        return Size() > 0 ? Size() : 20;
    case ftSmallint: return 6;
    case ftWord: return 5;
    case ftInteger: case ftAutoInc: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: return 19;
    default: return 10;
    }
}

void TField::setDisplayWidth(int value) { m_displayWidth = std::max(0, value); }

bool TField::IsValidChar(QChar c) const
{
    if (c.unicode() < 0x20)
        return true;
    const TFieldType t = DataType();
    if (isIntegerType(t))
        return c.isDigit() || c == u'+' || c == u'-';
    if (isFloatType(t))
        return c.isDigit() || c == u'+' || c == u'-' || c == u'.' || c == u',' || c == u'e' || c == u'E';
    return true;
}

void TField::checkRange(const Variant &v) const
{
    if ((MinValue == 0 && MaxValue == 0) || v.isEmptyOrNull())
        return;
    const TFieldType t = DataType();
    if (!isIntegerType(t) && !isFloatType(t))
        return;
    const double d = v.toDouble();
    if (d < MinValue || d > MaxValue)
        throw EDatabaseError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'. Der erlaubte Bereich ist "
                                            "%3 bis %4.")
                                 .arg(v.toString(), DisplayName(), Variant(MinValue).toString(),
                                      Variant(MaxValue).toString()));
}

void TField::setIndex(int index)
{
    auto &fields = m_dataSet->m_fields;
    const int count = int(fields.size());
    if (count == 0 || m_position < 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == m_position)
        return;
    std::unique_ptr<TField> self = std::move(fields[size_t(m_position)]);
    fields.erase(fields.begin() + m_position);
    fields.insert(fields.begin() + index, std::move(self));
    m_dataSet->m_fieldIndex.clear();
    for (int i = 0; i < count; ++i) {
        fields[size_t(i)]->m_position = i;
        m_dataSet->m_fieldIndex.insert(fields[size_t(i)]->FieldName().toUpper(), i);
    }
    if (m_dataSet->Active())
        m_dataSet->dataEvent(deLayoutChange);
}

