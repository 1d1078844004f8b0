#include "documents/dialogs/forms/todo.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/layoutdatalink.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>

TFormToDo *FormToDo = nullptr;
TFormToDoEdit *FormToDoEdit = nullptr;

namespace {

void setItems(QComboBox *combo, const QStringList &items)
{
    const QString text = combo->currentText();
    QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}

QString taskText(TDModul &dm, const char *field)
{
    TField *f = dm.QueryToDo.Active() ? dm.QueryToDo.FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

// Typing into a date or a time as into a text: a click selects the part
// under it (day, month, hour ...), so that typed digits replace that part as
// they do after Tab (with the cursor merely placed in a full part they would
// be refused), and a separator typed right after a part that was completed
// (the cursor then is at the next one already) is taken as done, so that
// "17.12.2026" gives that day.
class TTypedDateTime : public QObject
{
public:
    explicit TTypedDateTime(QDateTimeEdit *edit) : QObject(edit), m_edit(edit), m_line(edit->findChild<QLineEdit *>())
    {
        edit->installEventFilter(this);
        if (m_line)
            m_line->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_line)
            return false;
        // The press has placed the cursor; the release leaves it.
        if (watched == m_line && event->type() == QEvent::MouseButtonRelease)
            m_edit->setSelectedSection(m_edit->currentSection());
        if (watched != m_edit || event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.size() != 1 || typed.at(0).isLetterOrNumber() || typed.at(0).isSpace())
            return false;
        const int at = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
        return at > 0 && m_line->text().at(at - 1) == typed.at(0);
    }

private:
    QDateTimeEdit *m_edit;
    QLineEdit *m_line;
};

} // namespace

QStringList ToDoChoiceItems(const QByteArray &stream)
{
    return DecodeText(stream).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

// ---------------------------------------------------------------------------
// The task editor

TFormToDoEdit::TFormToDoEdit(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormToDoEdit"));
    setWindowTitle(QStringLiteral("Aufgabe planen"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    const auto combo = [&](QComboBox *&c, const char *field, const QString &caption, bool editable) {
        c = new QComboBox(this);
        c->setEditable(editable);
        c->setMaxVisibleItems(qMax(1, int(AdminCfg.DropDownCount)));
        BindLayoutControl(*c, editable ? 130 : 131, &m_dm.ToDoDataSource, QLatin1String(field));
        // The label's buddy makes its "&" a key (Alt+letter) instead of a character shown.
        auto *label = new QLabel(caption, this);
        label->setBuddy(c);
        grid->addWidget(label, row, 0);
        grid->addWidget(c, row++, 1, 1, 2);
    };
    combo(DBComboBoxType, "TODOTYPE", QStringLiteral("&Tätigkeitstyp"), false);
    combo(DBComboBoxPriority, "PRIORITY", QStringLiteral("&Priorität"), false);
    DatePicker = new QDateEdit(this);
    DatePicker->setCalendarPopup(true);
    DatePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    TimePicker = new QTimeEdit(this);
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm"));
    new TTypedDateTime(DatePicker);
    new TTypedDateTime(TimePicker);
    auto *dateLabel = new QLabel(QStringLiteral("&Datum / Uhr&zeit"), this);
    dateLabel->setBuddy(DatePicker);
    grid->addWidget(dateLabel, row, 0);
    grid->addWidget(DatePicker, row, 1);
    grid->addWidget(TimePicker, row++, 2);
    combo(DBComboBoxLength, "PERIOD", QStringLiteral("Da&uer"), true);
    DBComboBoxLength->addItems({QStringLiteral("5 Minuten"), QStringLiteral("30 Minuten"), QStringLiteral("1 Stunde"),
                                QStringLiteral("5 Stunden"), QStringLiteral("1 Tag"), QStringLiteral("1 Woche")});
    combo(DBCoboxName, "TODONAME", QStringLiteral("&Bezeichnung"), true);
    combo(DBCoboxUser, "USERNAME", QStringLiteral("Bea&rbeiter"), true);
    DBCheckBoxPublic = new QCheckBox(QStringLiteral("&Private Tätigkeit"), this);
    BindLayoutControl(*DBCheckBoxPublic, 170, &m_dm.ToDoDataSource, QStringLiteral("PRIVAT"));
    grid->addWidget(DBCheckBoxPublic, row++, 1, 1, 2);
    DBEditCreator = new QLineEdit(this);
    DBEditCreator->setReadOnly(true);
    BindLayoutControl(*DBEditCreator, 110, &m_dm.ToDoDataSource, QStringLiteral("CREATORNAME"));
    grid->addWidget(new QLabel(QStringLiteral("Geplant von"), this), row, 0);
    grid->addWidget(DBEditCreator, row++, 1, 1, 2);
    CBConnectTo = new QCheckBox(QStringLiteral("Do&kument"), this);
    DBEditConnectTo = new QLineEdit(this);
    DBEditConnectTo->setReadOnly(true);
    BindLayoutControl(*DBEditConnectTo, 110, &m_dm.ToDoDataSource, QStringLiteral("DOCID"));
    grid->addWidget(CBConnectTo, row, 0);
    grid->addWidget(DBEditConnectTo, row++, 1, 1, 2);
    connect(CBConnectTo, &QCheckBox::clicked, this, [this](bool on) { connectToClicked(on); });
    auto *buttons = new QHBoxLayout();
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setDefault(true);
    AbbruchBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    HilfeBtn = new QPushButton(QStringLiteral("&Überblick"), this);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(AbbruchBtn);
    buttons->addWidget(HilfeBtn);
    grid->addLayout(buttons, row, 0, 1, 3);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        TField *hint = m_dm.QueryToDo.FindField(QStringLiteral("HINTDATE"));
        if (hint)
            hint->setAsDateTime(DateTimeFromQt(QDateTime(DatePicker->date(), TimePicker->time())));
        done(mrOk);
    });
    connect(AbbruchBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(HilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(7200); });
    LoadChoiceLists();
}

void TFormToDoEdit::LoadChoiceLists()
{
    setItems(DBCoboxName, ToDoChoiceItems(m_dm.ToDoNameList));
    setItems(DBComboBoxPriority, ToDoChoiceItems(m_dm.ToDoPriorityList));
    setItems(DBComboBoxType, ToDoChoiceItems(m_dm.ToDoTypeList));
    setItems(DBCoboxUser, ToDoChoiceItems(m_dm.UserList));
}

void TFormToDoEdit::Prepare()
{
    TField *hint = m_dm.QueryToDo.FindField(QStringLiteral("HINTDATE"));
    if (hint && !hint->IsNull()) {
        const QDateTime when = DateTimeToQt(hint->AsDateTime());
        if (when.isValid()) {
            DatePicker->setDate(when.date());
            TimePicker->setTime(when.time());
        }
    }
    CBConnectTo->setChecked(taskText(m_dm, "DOCID").toInt() != 0);
    // The lists' texts again: the row may hold values the lists lack.
    for (QComboBox *c : {DBComboBoxType, DBComboBoxPriority})
        if (c->findText(taskText(m_dm, c == DBComboBoxType ? "TODOTYPE" : "PRIORITY")) < 0)
            c->addItem(taskText(m_dm, c == DBComboBoxType ? "TODOTYPE" : "PRIORITY"));
}

void TFormToDoEdit::connectToClicked(bool on)
{
    const QString name = m_dm.DokSQL.Active() ? m_dm.DokSQL.FieldByName(QStringLiteral("NAME"))->AsString() : QString();
    const int id = m_dm.GetCurrentDocId();
    TField *docId = m_dm.QueryToDo.FieldByName(QStringLiteral("DOCID"));
    if (on) {
        if (MessageDlg(QStringLiteral("Soll die Aufgabe dem aktuellen Dokument \"") + name + QStringLiteral("\" mit der Schlüsselnummer ")
                           + QString::number(id) + QStringLiteral(" zugeordnet werden?"),
                       mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
            == mrYes)
            docId->setAsInteger(id);
        return;
    }
    if (MessageDlg(QStringLiteral("Die Aufgabe ist dem Dokument \"") + name + QStringLiteral("\" mit der Schlüsselnummer ")
                       + QString::number(id) + QStringLiteral(" zugeordnet. Soll die Zuordnung aufgehoben werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        == mrYes)
        docId->setAsInteger(0);
    else
        CBConnectTo->setChecked(true);
}

bool EditToDo(TDModul &dm, bool isNew)
{
    if (!FormToDoEdit)
        return false;
    TQuery &q = dm.QueryToDo;
    if (!q.Active())
        dm.OpenToDoQuery(false, true);
    if (isNew || q.IsEmpty()) {
        const int docId = dm.GetCurrentDocId();
        q.Append();
        q.FieldByName(QStringLiteral("HINTDATE"))->setAsDateTime(Now());
        q.FieldByName(QStringLiteral("PERIOD"))->setAsString(QStringLiteral("5"));
        q.FieldByName(QStringLiteral("USERNAME"))->setAsString(CurrentUserName);
        q.FieldByName(QStringLiteral("CREATORNAME"))->setAsString(CurrentUserName);
        q.FieldByName(QStringLiteral("PRIVAT"))->setAsBoolean(false);
        if (FormToDoEdit->DBComboBoxType->count() > 0)
            q.FieldByName(QStringLiteral("TODOTYPE"))->setAsString(FormToDoEdit->DBComboBoxType->itemText(0));
        if (FormToDoEdit->DBComboBoxPriority->count() > 0)
            q.FieldByName(QStringLiteral("PRIORITY"))->setAsString(FormToDoEdit->DBComboBoxPriority->itemText(0));
        TField *doc = q.FieldByName(QStringLiteral("DOCID"));
        if (doc->AsInteger() < 1)
            doc->setAsInteger(docId);
    } else {
        q.Edit();
    }
    const auto cancel = onScopeFailure([&q] {
        if (q.State() == dsEdit || q.State() == dsInsert)
            q.Cancel();
    });
    FormToDoEdit->Prepare();
    if (ShowModal(*FormToDoEdit) != mrOk) {
        q.Cancel();
        return false;
    }
    if (!FormToDoEdit->CBConnectTo->isChecked())
        q.FieldByName(QStringLiteral("DOCID"))->setAsInteger(0);
    q.Post();
    return true;
}

void CreateToDoForms(TDModul &dm, QWidget *owner)
{
    // Top-level windows of their own, freed by DestroyToDoForms.
    Q_UNUSED(owner);
    if (!FormToDoEdit)
        FormToDoEdit = new TFormToDoEdit(dm);
    if (!FormToDo)
        FormToDo = new TFormToDo(dm);
}

void DestroyToDoForms()
{
    delete FormToDo;
    FormToDo = nullptr;
    delete FormToDoEdit;
    FormToDoEdit = nullptr;
}
