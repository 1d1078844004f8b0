#pragma once
// Fields of a dataset: one object per column, reading and writing the value of
// the dataset's active record. Values are Variants that keep Empty (never
// assigned, e.g. a new record's untouched column) apart from Null.
#include "platform/db/fieldtypes.h"
#include "platform/db/lookupfield.h"
#include "platform/runtime/variant.h"

#include <QIODevice>
#include <functional>
#include <memory>

class TDataSet;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

class TField
{
public:
    TField(TDataSet *dataSet, const TFieldDef &def);
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int Index() const { return m_position; }       // position in the dataset's field list
    void setIndex(int index);                      // moves the field in that list (fieldmeta.cpp)
    int FieldNo() const { return m_index + 1; }    // column of the field in the dataset's rows, 1-based
    const TFieldDef &FieldDef() const { return m_def; }
    bool IsBlob() const;
    bool CanModify() const;

    bool Required = false;
    bool ReadOnly = false;
    // Text fields: a value longer than Size raises EConvertError instead of
    // being cut to Size (a cut file name would name another file). Set from
    // the start for the fields named by SetFieldsRefusingLongerValues.
    bool RefuseLongerValues = false;
    bool Visible = true;
    QString DisplayLabel;                          // empty: the field name
    QString EditMask;
    QString Origin;                                // "TABLE.FIELD" where the value comes from; may be empty
    // Numeric fields: the allowed range of assigned values; both 0 means none.
    double MinValue = 0;
    double MaxValue = 0;

    // Presentation defaults by type (fieldmeta.cpp).
    QString DisplayName() const;                   // DisplayLabel, else the field name
    TFieldAlignment Alignment() const;             // numbers right-justified unless set
    void setAlignment(TFieldAlignment value);
    int DisplayWidth() const;                      // characters; by type unless set
    void setDisplayWidth(int value);
    // Whether a typed character can belong to the field's text.
    virtual bool IsValidChar(QChar c) const;

    // The value of the active record.
    Variant Value() const;
    void setValue(const Variant &v);
    Variant OldValue() const;                      // as read from the database
    // The value of the active record where it is a text kept one byte a
    // character in the rows read (valid until the dataset moves): its
    // characters without a copy. False for any other value (Value() gives it).
    bool Latin1Value(QLatin1StringView &text) const;
    bool IsNull() const { return Value().isEmptyOrNull(); }
    void Clear() { setValue(Variant::Null()); }

    virtual QString AsString() const;
    virtual void setAsString(const QString &s);
    int AsInteger() const { return static_cast<int>(AsLargeInt()); }
    void setAsInteger(int v) { setAsLargeInt(v); }
    virtual qint64 AsLargeInt() const;
    virtual void setAsLargeInt(qint64 v);
    virtual double AsFloat() const;
    virtual void setAsFloat(double v);
    virtual double AsDateTime() const;             // day count from 30 Dec 1899
    virtual void setAsDateTime(double v);
    virtual bool AsBoolean() const;
    virtual void setAsBoolean(bool v);
    QString DisplayText() const;                   // through OnGetText when set
    QString Text() const;                          // edit text, through OnGetText

    // Blob contents as a stream; a write stream stores into the field when it
    // is closed or destroyed.
    std::unique_ptr<QIODevice> CreateBlobStream(TBlobStreamMode mode);
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

    void FocusControl();                           // asks the data links to focus this field's control

    // Lookup fields (lookupfield.h): their value comes from the lookup dataset;
    // they are read-only, their key fields are what is written.
    TFieldKind FieldKind() const { return m_lookup ? fkLookup : fkData; }
    QString KeyFields() const;
    TDataSet *LookupDataSet() const;
    QString LookupKeyFields() const;
    QString LookupResultField() const;
    TLookupFieldState *lookupState() const { return m_lookup.get(); }

    std::function<void(TField &, QString &, bool displayText)> OnGetText;
    std::function<void(TField &, const QString &)> OnSetText;
    std::function<void(TField &)> OnChange;
    std::function<void(TField &)> OnValidate;

protected:
    // Turns an assigned value into the field's own kind; raises EConvertError.
    virtual Variant convert(const Variant &v) const { return v; }
    [[noreturn]] void raiseConvert(const QString &what) const;

private:
    friend class TDataSet;
    TDataSet *m_dataSet;
    TFieldDef m_def;
    int m_index = -1;                              // column in the rows
    int m_position = -1;                           // place in the field list
    int m_displayWidth = 0;                        // 0: the type's default
    TFieldAlignment m_alignment = faLeftJustify;
    bool m_alignmentSet = false;
    void checkRange(const Variant &v) const;
    std::unique_ptr<TLookupFieldState> m_lookup;
};

class TStringField : public TField
{
public:
    using TField::TField;
    bool AsBoolean() const override;
    void setAsBoolean(bool v) override;   // "T" / "F"
protected:
    Variant convert(const Variant &v) const override;
};

class TIntegerField : public TField
{
public:
    using TField::TField;
protected:
    Variant convert(const Variant &v) const override;
};
class TSmallintField : public TIntegerField { using TIntegerField::TIntegerField; };
class TWordField : public TIntegerField { using TIntegerField::TIntegerField; };
class TAutoIncField : public TIntegerField { using TIntegerField::TIntegerField; };
class TLargeintField : public TIntegerField { using TIntegerField::TIntegerField; };

class TFloatField : public TField
{
public:
    using TField::TField;
    QString AsString() const override;
protected:
    Variant convert(const Variant &v) const override;
};
class TCurrencyField : public TFloatField { using TFloatField::TFloatField; };
class TBCDField : public TFloatField { using TFloatField::TFloatField; };

class TBooleanField : public TField
{
public:
    using TField::TField;
    QString AsString() const override;
protected:
    Variant convert(const Variant &v) const override;
};

class TDateTimeField : public TField
{
public:
    using TField::TField;
    QString AsString() const override;
    void setAsString(const QString &s) override;
protected:
    Variant convert(const Variant &v) const override;
};
class TDateField : public TDateTimeField { using TDateTimeField::TDateTimeField; };
class TTimeField : public TDateTimeField { using TDateTimeField::TDateTimeField; };

class TBlobField : public TField
{
public:
    using TField::TField;
    QString AsString() const override;
protected:
    Variant convert(const Variant &v) const override;
};
class TMemoField : public TBlobField { using TBlobField::TBlobField; };
class TGraphicField : public TBlobField { using TBlobField::TBlobField; };
class TBytesField : public TBlobField { using TBlobField::TBlobField; };

// Creates the field class that fits the column's type.
// The names of text fields (in any dataset, in any case) whose values are
// never cut to the field's size: a longer one raises EConvertError. Set by
// the program at its start (file names: a cut one names another file).
void SetFieldsRefusingLongerValues(const QStringList &names);

std::unique_ptr<TField> CreateField(TDataSet *dataSet, const TFieldDef &def);

// Day counts (30 Dec 1899 = 0) and Qt dates, for reading and binding values.
double DateTimeToDayCount(const QDateTime &dt);
QDateTime DayCountToDateTime(double dayCount);
QString DayCountToIsoText(double dayCount);   // "yyyy-MM-ddThh:mm:ss[.zzz]"
// The stored form of a date, "yyyy-MM-dd[Thh:mm:ss[.zzz]]" (or a blank for
// the T), to a day count; false for any other text (which the general
// parser of FieldValueFromSql may still read).
bool IsoDateTextToDayCount(QLatin1StringView text, double &dayCount);
bool IsBlobType(TFieldType t);
bool IsTextBlobType(TFieldType t);

// A database value read into a field of type t, and a field value bound as a
// parameter.
Variant FieldValueFromSql(const QVariant &v, TFieldType t);
QVariant FieldValueToSql(const Variant &v, TFieldType t);
