#include "mainwindow/common/layoutdatalink.h"
#include "mainwindow/common/treecomb.h"
#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace {

class TLayoutFieldLink : public QObject, public TDataLink
{
public:
    TLayoutFieldLink(QWidget &control, int type, TDataSource *source, const QString &fieldName)
        : QObject(&control), m_control(control), m_type(type), m_fieldName(fieldName)
    {
        VisualControl = true;
        connectEdits();
        setDataSource(source);
        load();
    }
    ~TLayoutFieldLink() override { setDataSource(nullptr); }

protected:
    // Another record (or none): what was typed and not taken is dropped.
    void ActiveChanged() override
    {
        m_pending = false;
        load();
    }
    void DataSetChanged() override
    {
        m_pending = false;
        load();
    }
    void RecordChanged(TField *field) override
    {
        if (!field || field == this->field())
            load();
    }
    void EditingChanged() override { load(); }
    // Before the record is posted or read: a date typed but not yet left.
    void UpdateData() override { flushPending(); }
    void FieldsDestroying() override { m_field = nullptr; }

private:
    TField *field()
    {
        if (!m_field && Active() && DataSet())
            m_field = DataSet()->FindField(m_fieldName);
        return m_field;
    }

    // The current record's value into the control.
    void load()
    {
        if (!Active())
            m_field = nullptr;
        TField *f = field();
        const QString text = f ? f->AsString() : QString();
        QScopedValueRollback<bool> loading(m_loading, true);
        if (auto *label = qobject_cast<QLabel *>(&m_control)) {
            if (m_type == 180) {
                QPixmap picture;
                if (f)
                    picture.loadFromData(f->Value().toBytes());
                label->setPixmap(picture);
            } else {
                label->setText(text);
            }
        } else if (auto *box = qobject_cast<QCheckBox *>(&m_control)) {
            box->setChecked(text == QLatin1String("T"));
        } else if (auto *combo = qobject_cast<QComboBox *>(&m_control)) {
            if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(combo->findText(text));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(&m_control)) {
            if (memo->toPlainText() != text)
                memo->setPlainText(text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(&m_control)) {
            if (edit->text() != text && !m_pending)
                edit->setText(text);
        }
        m_control.setEnabled(f != nullptr || !Active());
    }

    // What the user typed into the field; the dataset goes into edit state first.
    void store(const QString &value)
    {
        if (m_loading || m_storing)
            return;
        QScopedValueRollback<bool> storing(m_storing, true);
        TField *f = field();
        if (!f || f->ReadOnly || !Edit())
            return;
        f->setAsString(value);
    }

    void connectEdits()
    {
        if (auto *box = qobject_cast<QCheckBox *>(&m_control)) {
            connect(box, &QCheckBox::clicked, this,
                    [this](bool on) { store(on ? QStringLiteral("T") : QStringLiteral("F")); });
        } else if (auto *combo = qobject_cast<QComboBox *>(&m_control)) {
            connect(combo, &QComboBox::currentTextChanged, this, [this](const QString &text) { store(text); });
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(&m_control)) {
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { store(memo->toPlainText()); });
        } else if (auto *edit = qobject_cast<QLineEdit *>(&m_control)) {
            // A date or time is taken when the user leaves the field (or the
            // record is posted): "1", the first key of "17.12.2026", is no date.
            connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
                if (m_loading || m_storing)
                    return;
                if (TField *f = field(); f && isDateOrTime(*f)) {
                    m_pending = true;
                    // The record goes into edit state now, as with any key.
                    if (!f->ReadOnly)
                        Edit();
                    return;
                }
                store(text);
            });
            connect(edit, &QLineEdit::editingFinished, this, [this] { flushPending(); });
        }
    }

    static bool isDateOrTime(const TField &f)
    {
        return f.DataType() == ftDate || f.DataType() == ftTime || f.DataType() == ftDateTime;
    }

    void flushPending()
    {
        if (!m_pending)
            return;
        m_pending = false;
        if (auto *edit = qobject_cast<QLineEdit *>(&m_control))
            store(edit->text());
    }

    QWidget &m_control;
    int m_type;
    QString m_fieldName;
    TField *m_field = nullptr;
    bool m_loading = false;
    bool m_storing = false;
    bool m_pending = false;   // a date or time typed, not yet taken
};

} // namespace

bool BindLayoutControl(QWidget &control, int type, TDataSource *source, const QString &fieldName)
{
    if (!source)
        return true;   // nothing to bind to: the control stays unbound
    TDataSet *dataSet = source->DataSet();
    if (fieldName.isEmpty() || (dataSet && dataSet->Active() && !dataSet->FindField(fieldName)))
        return false;
    new TLayoutFieldLink(control, type, source, fieldName);
    return true;
}
