#pragma once
// The column kinds that hold numbers and points in time, shared by both
// families (see tlcolumnkinds.h): spin, currency, date and time. The plain
// family keeps text in the node and converts it into and out of the editor;
// the data-aware family (dbgrid/dbcolumnkinds.h) reads and writes the field.
#include "treelist/editors/currencyedit.h"
#include "treelist/editors/dateedit.h"
#include "treelist/editors/spinedit.h"
#include "treelist/editors/timeedit.h"
#include "treelist/tree/tlcolumnkinds.h"

// ---- spin kind ---------------------------------------------------------------------------

template <class Base>
class TuxSpinColumnKind : public TuxButtonStyleColumnKind<Base>
{
public:
    bool EditorEnabled = true;
    double Increment = 1.0;
    bool UseCtrlIncrement = false;

    virtual double MinValue() const { return m_minValue; }
    virtual void SetMinValue(double value) { m_minValue = value; }
    virtual double MaxValue() const { return m_maxValue; }
    virtual void SetMaxValue(double value) { m_maxValue = value; }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceSpinEdit::ClassType(); }
    // The value type the editor gets.
    virtual TuxValueType EditorValueType() const = 0;

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        auto *spin = dynamic_cast<TuxInplaceSpinEdit *>(editor);
        if (!spin)
            return;
        spin->SetEditorEnabled(EditorEnabled);
        spin->SetIncrement(Increment);
        spin->SetMinMax(MinValue(), MaxValue());
        spin->SetUseCtrlIncrement(UseCtrlIncrement);
        spin->SetValueType(EditorValueType());
    }

    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override
    {
        Base::PrepareViewData(viewData, cell);
        if (auto *vd = dynamic_cast<TuxSpinEditViewData *>(&viewData))
            vd->ButtonsShown = this->IsButtonVisible(cell.Node);
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        EditorEnabled = true;
        Increment = 1.0;
        m_minValue = 0;
        m_maxValue = 0;
        this->m_showButtonStyle = sbDefault;
        UseCtrlIncrement = false;
    }

protected:
    void assignSpin(const TuxSpinColumnKind &src)
    {
        EditorEnabled = src.EditorEnabled;
        Increment = src.Increment;
        SetMinValue(src.MinValue());
        SetMaxValue(src.MaxValue());
        this->SetShowButtonStyle(src.m_showButtonStyle);
        UseCtrlIncrement = src.UseCtrlIncrement;
    }

    double m_minValue = 0;
    double m_maxValue = 0;
};

// ---- currency kind -------------------------------------------------------------------------

template <class Base>
class TuxCurrencyColumnKind : public Base
{
public:
    TuxCurrencyColumnKind() : m_displayFormat(GetCurrencyDisplayFormat()) {}

    unsigned DecimalPlaces = 2;
    double MinValue = 0;
    double MaxValue = 0;
    bool UseThousandSeparator = false;

    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &value)
    {
        if (m_displayFormat == value)
            return;
        m_displayFormat = value;
        m_displayFormatAssigned = true;
        this->Changed(true);
    }
    bool IsDisplayFormatAssigned() const { return m_displayFormatAssigned; }
    // The locale's settings changed: an unassigned format follows them.
    void LocaleChanged()
    {
        if (!m_displayFormatAssigned)
            m_displayFormat = GetCurrencyDisplayFormat();
    }

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceCurrencyEdit::ClassType(); }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        auto *currency = dynamic_cast<TuxInplaceCurrencyEdit *>(editor);
        if (!currency)
            return;
        currency->SetDecimalPlaces(DecimalPlaces);
        currency->SetDisplayFormat(QString());
        currency->SetMinMax(MinValue, MaxValue);
        currency->SetUseThousandSeparator(UseThousandSeparator);
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        Base::Assign(source);
        if (const auto *src = dynamic_cast<const TuxCurrencyColumnKind *>(&source)) {
            DecimalPlaces = src->DecimalPlaces;
            if (src->m_displayFormatAssigned)
                SetDisplayFormat(src->m_displayFormat);
            MinValue = src->MinValue;
            MaxValue = src->MaxValue;
            UseThousandSeparator = src->UseThousandSeparator;
        }
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        DecimalPlaces = 2;
        m_displayFormat = GetCurrencyDisplayFormat();
        m_displayFormatAssigned = false;
        MinValue = 0;
        MaxValue = 0;
    }

private:
    QString m_displayFormat;
    bool m_displayFormatAssigned = false;
};

// ---- date kind -------------------------------------------------------------------------------

// Parent is the family's drop-down column.
template <class Parent>
class TuxDateColumnKind : public Parent
{
public:
    TDateButtons DateButtons = TDateButtons(btnToday | btnClear);
    TDateOnError DateOnError = deToday;
    bool DateValidation = false;
    bool SaveTime = true;
    bool UseEditMask = false;
    std::function<void(TuxTreeListColumn &Sender, const QString &AText, TDateTime &ADate, QString &AMessage,
                       bool &AError)>
        OnDateValidateInput;

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceDateEdit::ClassType(); }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Parent::InitEditor(editor);
        auto *date = dynamic_cast<TuxInplaceDateEdit *>(editor);
        if (!date)
            return;
        date->SetDateButtons(DateButtons);
        date->SetDateOnError(DateOnError);
        date->SetDateValidation(DateValidation);
        date->SetSaveTime(SaveTime);
        date->SetUseEditMask(UseEditMask);
        date->OnDateValidateInput = [this](TObject *, const QString &text, TDateTime &d, QString &message,
                                           bool &error) {
            if (OnDateValidateInput)
                OnDateValidateInput(*this, text, d, message, error);
        };
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        const auto *src = dynamic_cast<const TuxDateColumnKind *>(&source);
        if (!src) {
            Parent::Assign(source);
            return;
        }
        TuxColumnUpdate update(*this);
        Parent::Assign(source);
        DateButtons = src->DateButtons;
        DateOnError = src->DateOnError;
        DateValidation = src->DateValidation;
        SaveTime = src->SaveTime;
        UseEditMask = src->UseEditMask;
    }

    void RestoreDefaults() override
    {
        Parent::RestoreDefaults();
        DateButtons = TDateButtons(btnToday | btnClear);
        DateOnError = deToday;
        DateValidation = false;
        SaveTime = true;
        UseEditMask = false;
    }
};

// ---- time kind --------------------------------------------------------------------------------

template <class Base>
class TuxTimeColumnKind : public Base
{
public:
    TuxTimeEditFormat TimeEditFormat = tfHourMinSec;
    bool UseCtrlIncrement = false;

    const TuxInplaceEditClass &GetEditorClass() const override { return TuxInplaceTimeEdit::ClassType(); }

    void InitEditor(TuxInplaceEdit *editor) override
    {
        Base::InitEditor(editor);
        if (auto *time = dynamic_cast<TuxInplaceTimeEdit *>(editor)) {
            time->SetTimeEditFormat(TimeEditFormat);
            time->SetUseCtrlIncrement(UseCtrlIncrement);
        }
    }

    void Assign(const TuxTreeListColumn &source) override
    {
        Base::Assign(source);
        if (const auto *src = dynamic_cast<const TuxTimeColumnKind *>(&source)) {
            TimeEditFormat = src->TimeEditFormat;
            UseCtrlIncrement = src->UseCtrlIncrement;
        }
    }

    void RestoreDefaults() override
    {
        Base::RestoreDefaults();
        TimeEditFormat = tfHourMinSec;
        UseCtrlIncrement = false;
    }
};

// ---- the plain family ------------------------------------------------------------------------

class TuxTreeListSpinColumn : public TuxSpinColumnKind<TuxTreeListColumn>
{
public:
    TuxValueType ValueType = vtInt;

    TuxValueType EditorValueType() const override { return ValueType; }
    void Assign(const TuxTreeListColumn &source) override;
    void RestoreDefaults() override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
};

class TuxTreeListCurrencyColumn : public TuxCurrencyColumnKind<TuxTreeListColumn>
{
public:
    void RestoreDefaults() override;
    void InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value) override;
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
    void PrepareViewData(TuxEditViewData &viewData, const TuxTreeListCellViewData &cell) override;
};

// The cell text goes into and out of the date editor as text.
class TuxTreeListDateColumn : public TuxDateColumnKind<TuxTreeListDropDownColumn>
{
};

class TuxTreeListTimeColumn : public TuxTimeColumnKind<TuxTreeListColumn>
{
public:
    void StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value) override;
};
