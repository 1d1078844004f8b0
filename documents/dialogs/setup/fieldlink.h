#pragma once
// The data-aware controls of the document-type dialog and its editors: a
// control bound to a field of a data source shows the current row's value and
// writes what the user changes into the field, putting the dataset into edit
// state first. Unlike the record layouts' controls they can be bound to
// another field later (the command page switches between the verbs) and leave
// enabling to their dialog.
#include "platform/db/datalink.h"

#include <QObject>
#include <QStringList>
#include <functional>

class TDataSource;
class TField;

class TFieldLink : public QObject, public TDataLink
{
public:
    // control: a QLineEdit or QPlainTextEdit (the text), a QCheckBox (values:
    // the ticked and the unticked value, default "T" and "F"), a QButtonGroup
    // of radio buttons (values: the stored value of the button with id i) or
    // a QLabel (a picture field, shown only). The link lives with the control.
    TFieldLink(QObject &control, TDataSource *source, const QString &fieldName, QStringList values = {});
    ~TFieldLink() override;

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &fieldName);
    // After the user changed the field through the control.
    std::function<void()> OnUserChange;

protected:
    void ActiveChanged() override { load(); }
    void DataSetChanged() override { load(); }
    void RecordChanged(TField *field) override;
    void EditingChanged() override { load(); }
    void FieldsDestroying() override { m_field = nullptr; }

private:
    TField *field();
    void load();
    void store(const QString &value);
    int indexOfValue(const QString &text) const;

    QObject &m_control;
    QString m_fieldName;
    QStringList m_values;
    TField *m_field = nullptr;
    bool m_loading = false;
    bool m_storing = false;
};

// Tells its owner about every change of the dataset behind a data source:
// another current row, a changed field (the field; null for the whole row),
// opening and closing, edit state.
class TDataChangeLink : public TDataLink
{
public:
    explicit TDataChangeLink(TDataSource *source, std::function<void(TField *)> onChange);
    ~TDataChangeLink() override;

protected:
    void ActiveChanged() override { notify(nullptr); }
    void DataSetChanged() override { notify(nullptr); }
    void RecordChanged(TField *field) override { notify(field); }
    void EditingChanged() override { notify(nullptr); }

private:
    void notify(TField *field);
    std::function<void(TField *)> m_onChange;
};
