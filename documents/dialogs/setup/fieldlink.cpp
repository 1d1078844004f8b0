#include "documents/dialogs/setup/fieldlink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

TFieldLink::TFieldLink(QObject &control, TDataSource *source, const QString &fieldName, QStringList values)
    : QObject(&control), m_control(control), m_fieldName(fieldName), m_values(std::move(values))
{
    VisualControl = true;
    if (auto *box = qobject_cast<QCheckBox *>(&m_control)) {
        if (m_values.size() < 2)
            m_values = {QStringLiteral("T"), QStringLiteral("F")};
        connect(box, &QCheckBox::clicked, this, [this](bool on) { store(m_values.value(on ? 0 : 1)); });
    } else if (auto *group = qobject_cast<QButtonGroup *>(&m_control)) {
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            if (id >= 0 && id < m_values.size())
                store(m_values[id]);
        });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(&m_control)) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { store(memo->toPlainText()); });
    } else if (auto *edit = qobject_cast<QLineEdit *>(&m_control)) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { store(text); });
    }
    setDataSource(source);
    load();
}

TFieldLink::~TFieldLink() { setDataSource(nullptr); }

void TFieldLink::SetFieldName(const QString &fieldName)
{
    m_fieldName = fieldName;
    m_field = nullptr;
    load();
}

void TFieldLink::RecordChanged(TField *changed)
{
    if (!changed || changed == field())
        load();
}

TField *TFieldLink::field()
{
    if (!m_field && Active() && DataSet())
        m_field = DataSet()->FindField(m_fieldName);
    return m_field;
}

int TFieldLink::indexOfValue(const QString &text) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (m_values[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    // A one-letter code stands for the value it begins with ("S" for ShellExecute).
    if (text.size() == 1)
        for (int i = 0; i < m_values.size(); ++i)
            if (m_values[i].startsWith(text, Qt::CaseInsensitive))
                return i;
    return -1;
}

void TFieldLink::load()
{
    if (m_storing)
        return;
    if (!Active())
        m_field = nullptr;
    TField *f = field();
    const QString text = f ? f->AsString() : QString();
    QScopedValueRollback<bool> loading(m_loading, true);
    if (auto *label = qobject_cast<QLabel *>(&m_control)) {
        QPixmap picture;
        if (f)
            picture.loadFromData(f->Value().toBytes());
        label->setPixmap(picture);
    } else if (auto *box = qobject_cast<QCheckBox *>(&m_control)) {
        // A boolean column reads "True" where a text column holds "T".
        const bool ticked = text.compare(m_values.value(0), Qt::CaseInsensitive) == 0
                            || (m_values.value(0) == QLatin1String("T") && text == QLatin1String("True"));
        box->setChecked(ticked);
    } else if (auto *group = qobject_cast<QButtonGroup *>(&m_control)) {
        const int index = indexOfValue(text);
        if (QAbstractButton *b = group->button(index)) {
            b->setChecked(true);
        } else if (QAbstractButton *checked = group->checkedButton()) {
            // No button for the value: none is shown as chosen.
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(&m_control)) {
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(&m_control)) {
        if (edit->text() != text)
            edit->setText(text);
    }
}

void TFieldLink::store(const QString &value)
{
    if (m_loading || m_storing)
        return;
    {
        QScopedValueRollback<bool> storing(m_storing, true);
        TField *f = field();
        if (!f || f->ReadOnly || !Edit())
            return;
        f->setAsString(value);
    }
    if (OnUserChange)
        OnUserChange();
}

TDataChangeLink::TDataChangeLink(TDataSource *source, std::function<void(TField *)> onChange)
    : m_onChange(std::move(onChange))
{
    setDataSource(source);
}

TDataChangeLink::~TDataChangeLink() { setDataSource(nullptr); }

void TDataChangeLink::notify(TField *field)
{
    if (m_onChange)
        m_onChange(field);
}
