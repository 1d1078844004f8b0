// The field dialog's form, its list of columns and what it shows of one
// column (see dbfields.h).
#include "foundation/dialogs/admin/dbfields.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/db/fieldtypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char *const kDataTypes[] = {"Zeichenkette", "Text (Memo)", "Formatierter Text", "Ganzzahl",  "Fließkommazahl",
                                  "Logisch (Ja, Nein)", "Grafik", "Datum und Zeit", "OLE", "Blob (binär)"};
const QStringList kListStyles{QStringLiteral("Eingabefeld"), QStringLiteral("Eingabefeld mit Liste"),
                              QStringLiteral("Nur Auswahl aus Liste"), QStringLiteral("Eingabefeld mit strukturierter Liste"),
                              QStringLiteral("Nur Auswahl aus strukturierter Liste")};

} // namespace

int DataTypeIndexOf(int fieldType)
{
    switch (TFieldType(fieldType)) {
    case ftString: return 0;
    case ftMemo: return 1;
    case ftFmtMemo: return 2;
    case ftInteger: return 3;
    case ftFloat: return 4;
    case ftBoolean: return 5;
    case ftGraphic: return 6;
    case ftDate:
    case ftTime:
    case ftDateTime: return 7;
    case ftParadoxOle: return 8;
    case ftBlob: return 9;
    default: return -1;
    }
}

TFormDBFields::TFormDBFields(TDModul &dm, const QStringList &pageCaptions, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDBFields"));
    buildForm(pageCaptions);
    BtnDbLogin->setVisible(m_dm.DatabaseDoc.driverKind() != TDriverKind::Standard);
    setChangeButtons(false);
    m_fldPath = m_dm.FieldDescriptionFilePath();
    m_querySql = m_dm.DokSQL.SQL;
    setWindowTitle(QStringLiteral("Datenbankfelder definieren: DOCUMENT"));
    fillList();
    if (ListBoxFields->count() > 0) {
        ListBoxFields->setCurrentRow(0);
        showColumn(0);
    }
    PageControl->setCurrentWidget(TabShView);
}

void TFormDBFields::buildForm(const QStringList &pageCaptions)
{
    auto *listLabel = new QLabel(QStringLiteral("&Datenbankfelder:"), this);
    listLabel->setToolTip(QStringLiteral("Datenbankfelder: ") + m_dm.DatabaseDoc.paramValue(QStringLiteral("PATH")));
    ListBoxFields = new QListWidget(this);
    ListBoxFields->setObjectName(QStringLiteral("ListBoxFields"));
    listLabel->setBuddy(ListBoxFields);
    // A click and the arrow keys both change the current row: one question about unsaved changes.
    connect(ListBoxFields, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_suppress && row >= 0 && (row != m_selected || m_newField))
            ListBoxFieldsClick();
    });

    PageControl = new QTabWidget(this);
    TabShView = new QWidget;
    TabShView->setObjectName(QStringLiteral("TabShView"));
    auto *view = new QFormLayout(TabShView);
    EditFieldCaption = new QLineEdit;
    EditFieldCaption->setObjectName(QStringLiteral("EditFieldCaption"));
    ComboBoxStyle = new QComboBox;
    ComboBoxStyle->setObjectName(QStringLiteral("ComboBoxStyle"));
    CBSearchMenu = new QCheckBox(QStringLiteral("Im &Suchmenü anzeigen"));
    ComboBoxEditFormSite = new QComboBox;
    ComboBoxEditFormSite->setObjectName(QStringLiteral("ComboBoxEditFormSite"));
    CBUnVisible = new QCheckBox(QStringLiteral("Feld &verbergen"));
    view->addRow(QStringLiteral("&Bezeichnung:"), EditFieldCaption);
    view->addRow(QStringLiteral("&Eingabeart:"), ComboBoxStyle);
    view->addRow(QString(), CBSearchMenu);
    view->addRow(QStringLiteral("&Position in der Eingabemaske:"), ComboBoxEditFormSite);
    view->addRow(QString(), CBUnVisible);
    PageControl->addTab(TabShView, QStringLiteral("&Ansicht"));

    TabShField = new QWidget;
    TabShField->setObjectName(QStringLiteral("TabShField"));
    auto *field = new QVBoxLayout(TabShField);
    auto *fieldForm = new QFormLayout;
    EditFieldName = new QLineEdit;
    EditFieldName->setObjectName(QStringLiteral("EditFieldName"));
    connect(EditFieldName, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != text.toUpper()) {
            const int pos = EditFieldName->cursorPosition();
            EditFieldName->setText(text.toUpper());
            EditFieldName->setCursorPosition(pos);
        }
    });
    ComboboxFieldType = new QComboBox;
    ComboboxFieldType->setObjectName(QStringLiteral("ComboboxFieldType"));
    for (const char *type : kDataTypes)
        ComboboxFieldType->addItem(QString::fromUtf8(type));
    EditFieldSize = new QLineEdit;
    EditFieldSize->setObjectName(QStringLiteral("EditFieldSize"));
    EditFieldSize->setMaxLength(3);
    fieldForm->addRow(QStringLiteral("&Name:"), EditFieldName);
    fieldForm->addRow(QStringLiteral("&Datentyp:"), ComboboxFieldType);
    fieldForm->addRow(QStringLiteral("&Größe:"), EditFieldSize);
    field->addLayout(fieldForm);
    LabelInfoDefaultField = new QLabel(QStringLiteral("Hinweis: Die internen Feldeigenschaften der geschützten Datenfelder "
                                                      "(Namen in eckigen Klammern) können nicht geändert werden."));
    LabelInfoDefaultField->setWordWrap(true);
    LabelInfoDefaultField->hide();
    field->addWidget(LabelInfoDefaultField);
    field->addStretch();
    PageControl->addTab(TabShField, QStringLiteral("&Feldeigenschaften"));

    ComboBoxEditFormSite->addItem(QStringLiteral("Hauptfenster"));
    ComboBoxEditFormSite->addItems(pageCaptions);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BtnNew = button("BtnNew", QStringLiteral("&Neu..."));
    BtnDelete = button("BtnDelete", QStringLiteral("&Löschen..."));
    BtnDoChanges = button("BtnDoChanges", QStringLiteral("&Übernehmen"));
    BtnAbortChanges = button("BtnAbortChanges", QStringLiteral("&Zurücksetzen"));
    BtnDbLogin = button("BtnDbLogin", QStringLiteral("DB-L&ogin"));
    BtnHelp = button("BtnHelp", QStringLiteral("&Überblick"));
    AbbruchBtn = button("AbbruchBtn", QStringLiteral("&Schließen"));
    connect(BtnNew, &QPushButton::clicked, this, [this] { BtnNewClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(BtnDoChanges, &QPushButton::clicked, this, [this] { BtnDoChangesClick(); });
    connect(BtnAbortChanges, &QPushButton::clicked, this, [this] { BtnAbortChangesClick(); });
    connect(BtnDbLogin, &QPushButton::clicked, this, [this] { BtnDbLoginClick(); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(8000); });
    connect(AbbruchBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Every control of the view page, the name and the size mark a change.
    connect(EditFieldCaption, &QLineEdit::textEdited, this, [this] { fieldPropChange(); });
    connect(ComboBoxStyle, &QComboBox::activated, this, [this] { fieldPropChange(); });
    connect(CBSearchMenu, &QCheckBox::toggled, this, [this] { fieldPropChange(); });
    connect(ComboBoxEditFormSite, &QComboBox::activated, this, [this] { fieldPropChange(); });
    connect(CBUnVisible, &QCheckBox::toggled, this, [this] { fieldPropChange(); });
    connect(EditFieldName, &QLineEdit::textEdited, this, [this] { fieldPropChange(); });
    connect(EditFieldSize, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_suppress)
            return;
        if (text == QLatin1String("1"))
            fillStyleList();
        fieldPropChange();
    });
    connect(ComboboxFieldType, &QComboBox::activated, this, [this] {
        if (m_suppress)
            return;
        applyDataType(false);
        setChangeButtons(true);
    });

    auto *left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(ListBoxFields);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BtnNew, BtnDelete, BtnDoChanges, BtnAbortChanges, BtnDbLogin})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {BtnHelp, AbbruchBtn})
        buttons->addWidget(b);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 2);
    main->addWidget(PageControl, 5);
    main->addLayout(buttons);
    resize(720, 360);
}

QString TFormDBFields::columnName(int row) const
{
    TField *f = row >= 0 && row < m_dm.DokSQL.FieldCount() ? m_dm.DokSQL.Fields(row) : nullptr;
    return f ? f->FieldName() : QString();
}

bool TFormDBFields::isProtected(int row) const { return IsDocumentBaseField(columnName(row)); }

int TFormDBFields::dataTypeOfColumn(int row) const
{
    TField *f = row >= 0 && row < m_dm.DokSQL.FieldCount() ? m_dm.DokSQL.Fields(row) : nullptr;
    return f ? DataTypeIndexOf(f->DataType()) : -1;
}

void TFormDBFields::fillList()
{
    const bool was = m_suppress;
    m_suppress = true;
    ListBoxFields->clear();
    for (int i = 0; i < m_dm.DokSQL.FieldCount(); ++i) {
        const QString name = columnName(i);
        ListBoxFields->addItem(IsDocumentBaseField(name) ? u'[' + name + u']' : name);
    }
    m_suppress = was;
}

void TFormDBFields::selectColumn(const QString &name)
{
    int row = 0;
    for (int i = 0; i < ListBoxFields->count(); ++i) {
        QString text = ListBoxFields->item(i)->text();
        if (text.startsWith(u'['))
            text = text.mid(1, text.size() - 2);
        if (text.compare(name, Qt::CaseInsensitive) == 0)
            row = i;
    }
    const bool was = m_suppress;
    m_suppress = true;
    ListBoxFields->setCurrentRow(row);
    m_suppress = was;
    showColumn(row);
}

void TFormDBFields::setChangeButtons(bool enabled)
{
    BtnDoChanges->setEnabled(enabled);
    BtnAbortChanges->setEnabled(enabled);
}

void TFormDBFields::setFieldPropsEnabled(bool enabled)
{
    EditFieldName->setEnabled(enabled);
    ComboboxFieldType->setEnabled(enabled);
    EditFieldSize->setEnabled(enabled);
    for (QLabel *label : TabShField->findChildren<QLabel *>())
        if (label != LabelInfoDefaultField)
            label->setEnabled(enabled);
    LabelInfoDefaultField->setVisible(!enabled);
}

void TFormDBFields::ListBoxFieldsClick()
{
    const int row = ListBoxFields->currentRow();
    if (row < 0)
        return;
    if (BtnDoChanges->isEnabled()) {
        if (MessageDlg(QStringLiteral("Änderungen verwerfen ?"), mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) {
            const bool was = m_suppress;
            m_suppress = true;
            ListBoxFields->setCurrentRow(m_selected);
            m_suppress = was;
            return;
        }
    }
    showColumn(row);
}

void TFormDBFields::showColumn(int row)
{
    m_selected = row;
    setChangeButtons(false);
    m_suppress = true;
    m_newField = false;
    const bool editable = !isProtected(row);
    setFieldPropsEnabled(editable);
    BtnDelete->setEnabled(editable);
    const QString name = columnName(row);
    m_current = m_dm.QvDBFields ? m_dm.QvDBFields->GetDBField(name) : nullptr;
    const int type = dataTypeOfColumn(row);
    if (type < 0)
        ShowErrorMessage(QStringLiteral("Unbekannter Datentyp, führen Sie keine Änderungen an diesem Feld durch!"));
    else
        ComboboxFieldType->setCurrentIndex(type);
    TField *f = m_dm.DokSQL.Fields(row);
    EditFieldSize->setText(QString::number(f ? f->Size() : 0));
    EditFieldName->setText(name);
    applyDataType(true);
    EditFieldCaption->setText(m_current ? m_current->Caption : QString());
    CBSearchMenu->setChecked(m_current && m_current->ShowInSearchMenu && CBSearchMenu->isEnabled());
    ComboBoxEditFormSite->setCurrentIndex(qBound(0, (m_current ? m_current->DBEditTabSh : 6) + 1, ComboBoxEditFormSite->count() - 1));
    EditFieldName->setText(name);
    CBUnVisible->setChecked(m_current && !m_current->Visible);
    takeSnapshot();
    m_suppress = false;
}

void TFormDBFields::applyDataType(bool keepSelection)
{
    EditFieldSize->setEnabled(ComboboxFieldType->currentIndex() == 0 && ComboboxFieldType->isEnabled());
    fillStyleList();
    if (!keepSelection)
        ComboBoxStyle->setCurrentIndex(ComboboxFieldType->currentIndex() == 7 ? 2 : 0);
}

void TFormDBFields::fillStyleList()
{
    const int type = ComboboxFieldType->currentIndex();
    const QString name = EditFieldName->text().toUpper();
    QStringList entries;
    bool search = true;
    int help = 8220;
    switch (type) {
    case 0:
        help = 8221;
        if (name == QLatin1String("APPLNAME") || name == QLatin1String("TEMPLATE"))
            entries = QStringList{kListStyles[2]};
        else if (name == QLatin1String("FILENAME"))
            entries = QStringList{kListStyles[0]};
        else {
            entries = kListStyles;
            if (name == QLatin1String("USERNAME") || EditFieldSize->text() == QLatin1String("1"))
                entries << QStringLiteral("Optionsfeld");
        }
        break;
    case 3:
    case 4:
        help = 8223;
        entries = kListStyles;
        break;
    case 5:
        help = 8224;
        entries = QStringList{QStringLiteral("Optionsfeld")};
        search = false;
        break;
    case 6:
        entries = QStringList{QStringLiteral("Grafik")};
        search = false;
        break;
    case 7:
        help = 8226;
        entries = QStringList{QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Datum und Zeit")};
        break;
    case 8:
        entries = QStringList{QStringLiteral("OLE-Container")};
        search = false;
        break;
    case 9:
        help = 8225;
        entries = QStringList{QStringLiteral("Grafik"), QStringLiteral("Mehrzeiliges Eingabefeld"),
                              QStringLiteral("Formatiertes mehrzeiliges Eingabefeld"), QStringLiteral("OLE-Container")};
        search = false;
        break;
    default:   // memo and formatted text
        help = 8222;
        entries = QStringList{QStringLiteral("Mehrzeiliges Eingabefeld"), QStringLiteral("Formatiertes mehrzeiliges Eingabefeld")};
        search = false;
        break;
    }
    const int previous = ComboBoxStyle->currentIndex();
    ComboBoxStyle->clear();
    ComboBoxStyle->addItems(entries);
    ComboBoxStyle->setProperty("helpContext", m_newField ? 8220 : help);
    CBSearchMenu->setEnabled(search);
    if (!search)
        CBSearchMenu->setChecked(false);

    // The entry shown follows the stored code of the description.
    int index = previous;
    if (m_current && !m_newField) {
        const int code = m_current->EditStyle;
        switch (type) {
        case 7: index = code - 8; break;
        case 1:
        case 2: index = code - 6; break;
        case 9: index = code == 6 ? 1 : code == 7 ? 2 : code == 12 ? 3 : 0; break;
        case 5:
        case 6:
        case 8: index = 0; break;
        default: index = code; break;
        }
    } else if (!m_current && !m_newField) {
        index = type == 7 ? 2 : 0;
    }
    ComboBoxStyle->setCurrentIndex(index >= 0 && index < entries.size() ? index : 0);
}

int TFormDBFields::StyleCodeShown() const
{
    const int index = qMax(0, ComboBoxStyle->currentIndex());
    switch (ComboboxFieldType->currentIndex()) {
    case 5: return 5;
    case 6: return 11;
    case 7: return 8 + index;
    case 8: return 12;
    case 9: return index == 1 ? 6 : index == 2 ? 7 : index == 3 ? 12 : 11;
    case 1: return 6 + index;
    case 2: return 7;
    default: return index;
    }
}

void TFormDBFields::fieldPropChange()
{
    if (m_suppress)
        return;
    if (sender() == CBUnVisible && CBUnVisible->isChecked()
        && MessageDlg(QStringLiteral("Wenn Sie das Feld verbergen, wird es auch in der Layout-Datei gelöscht."), mtWarning,
                      TMsgDlgButtons{mbOK, mbCancel, mbHelp}, 5045)
               != mrOk) {
        m_suppress = true;
        CBUnVisible->setChecked(false);
        m_suppress = false;
        return;
    }
    setChangeButtons(true);
}

void TFormDBFields::takeSnapshot()
{
    m_snapshot.Name = EditFieldName->text();
    m_snapshot.Caption = EditFieldCaption->text();
    m_snapshot.TypeText = ComboboxFieldType->currentText();
    m_snapshot.SizeText = EditFieldSize->text();
    m_snapshot.Visible = !CBUnVisible->isChecked();
    m_snapshot.Style = StyleCodeShown();
}

void TFormDBFields::BtnNewClick()
{
    m_newField = true;
    m_suppress = true;
    PageControl->setCurrentWidget(TabShField);
    ListBoxFields->setCurrentRow(-1);
    ListBoxFields->clearSelection();
    m_current = nullptr;
    setFieldPropsEnabled(true);
    LabelInfoDefaultField->hide();
    ComboboxFieldType->setCurrentIndex(0);
    EditFieldSize->setText(QStringLiteral("30"));
    EditFieldName->clear();
    applyDataType(false);
    CBUnVisible->setChecked(false);
    ComboBoxEditFormSite->setCurrentIndex(qMax(0, ComboBoxEditFormSite->count() - 2));
    CBSearchMenu->setChecked(false);
    setChangeButtons(true);
    BtnDelete->setEnabled(false);
    EditFieldCaption->clear();
    QStringList columns;
    for (int i = 0; i < m_dm.DokSQL.FieldCount(); ++i)
        columns << columnName(i).toUpper();
    int n = 1;
    while (columns.contains(QStringLiteral("NEWFIELD%1").arg(n)))
        ++n;
    EditFieldName->setText(QStringLiteral("NEWFIELD%1").arg(n));
    m_suppress = false;
    EditFieldName->setFocus();
}

void TFormDBFields::BtnAbortChangesClick()
{
    const int row = m_newField ? m_selected : ListBoxFields->currentRow();
    setChangeButtons(false);
    const bool was = m_suppress;
    m_suppress = true;
    ListBoxFields->setCurrentRow(row);
    m_suppress = was;
    if (row >= 0)
        showColumn(row);
}
