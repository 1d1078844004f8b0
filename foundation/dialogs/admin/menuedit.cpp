// The editor of the saved-query list and its entry dialog (see menuedit.h).
#include "foundation/dialogs/admin/menuedit.h"
#include "foundation/base/globals.h"
#include "foundation/base/sqlguard.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton *menuEditButton(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TEingabeForm::TEingabeForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EingabeForm"));
    setWindowTitle(QStringLiteral("Eingabe"));
    auto *form = new QFormLayout;
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    DurchsuchenBtn = new QToolButton;
    DurchsuchenBtn->setObjectName(QStringLiteral("DurchsuchenBtn"));
    DurchsuchenBtn->setText(QStringLiteral("..."));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(Edit1);
    fileRow->addWidget(DurchsuchenBtn);
    form->addRow(QStringLiteral("Dateiname"), fileRow);
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(30);
    form->addRow(QStringLiteral("Menüeintrag"), Edit2);
    OkBtn = menuEditButton("OkBtn", QStringLiteral("&OK"));
    OkBtn->setDefault(true);
    AbbruchBtn = menuEditButton("AbbruchBtn", QStringLiteral("&Abbrechen"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(AbbruchBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AbbruchBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DurchsuchenBtn, &QToolButton::clicked, this, [this] { Browse(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { updateOk(); });
    updateOk();
}

void TEingabeForm::updateOk()
{
    OkBtn->setEnabled(!Edit1->text().trimmed().isEmpty() && !Edit2->text().trimmed().isEmpty());
}

void TEingabeForm::Browse()
{
    const QString preset = Edit1->text().isEmpty() ? Folder : Edit1->text();
    QString file;
    if (ChooseFile) {
        file = ChooseFile(preset);
    } else {
        const QFileInfo info(preset);
        QFileDialog dialog(this, QStringLiteral("Öffnen"), info.isDir() ? preset : info.absolutePath(),
                           QStringLiteral("SQL-Abfragen (*.sql *.SQL);;Alle Dateien (*)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!info.isDir())
            dialog.selectFile(preset);
        if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    if (file.isEmpty())
        return;
    Edit1->setText(file);
    if (Edit2->text().isEmpty())
        Edit2->setText(QFileInfo(file).completeBaseName().left(30));
}

void TEingabeForm::done(int result)
{
    // The bar separates caption and file in the list: neither may hold one.
    if (Edit1->text().contains(u'|')) {
        MessageDlg(QStringLiteral("Ungültiges Zeichen \"|\" im Dateinamen."), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (Edit2->text().contains(u'|')) {
        MessageDlg(QStringLiteral("Ungültiges Zeichen \"|\" im Menüeintrag."), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    QDialog::done(result);
}

TMenuEditForm::TMenuEditForm(const QString &listFile, QWidget *parent) : QDialog(parent), m_listFile(listFile)
{
    setObjectName(QStringLiteral("MenuEditForm"));
    setWindowTitle(QStringLiteral("Menüeditor"));
    MenuListBox = new QListWidget;
    MenuListBox->setObjectName(QStringLiteral("MenuListBox"));
    MenuListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    NeuBtn = menuEditButton("NeuBtn", QStringLiteral("&Neu"));
    EditBtn = menuEditButton("EditBtn", QStringLiteral("Änd&ern"));
    LoeschenBtn = menuEditButton("LoeschenBtn", QStringLiteral("&Löschen"));
    OkBitBtn = menuEditButton("OkBitBtn", QStringLiteral("&OK"));
    AbbruchBitBtn = menuEditButton("AbbruchBitBtn", QStringLiteral("&Abbrechen"));
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {NeuBtn, EditBtn, LoeschenBtn})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(OkBitBtn);
    side->addWidget(AbbruchBitBtn);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(MenuListBox, 1);
    layout->addLayout(side);
    resize(520, 320);

    EingabeForm = new TEingabeForm(this);
    EingabeForm->Folder = CommonFilesPath() + QStringLiteral("sql");
    if (!DirectoryExists(EingabeForm->Folder))
        EingabeForm->Folder = CommonFilesPath();

    // A list that cannot be read starts empty.
    try {
        if (FileExists(m_listFile))
            MenuListBox->addItems(SqlTextLines(ReadTextFile(m_listFile)));
    } catch (const Exception &) {
    }

    connect(NeuBtn, &QPushButton::clicked, this, [this] { New(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { Edit(); });
    connect(LoeschenBtn, &QPushButton::clicked, this, [this] { Delete(); });
    connect(MenuListBox, &QListWidget::itemDoubleClicked, this, [this] { Edit(); });
    connect(MenuListBox, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(OkBitBtn, &QPushButton::clicked, this, [this] {
        if (SaveList())
            accept();
    });
    connect(AbbruchBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

void TMenuEditForm::updateButtons()
{
    const int selected = static_cast<int>(MenuListBox->selectedItems().size());
    EditBtn->setEnabled(selected == 1);
    LoeschenBtn->setEnabled(selected >= 1);
}

QStringList TMenuEditForm::Lines() const
{
    QStringList lines;
    for (int i = 0; i < MenuListBox->count(); ++i)
        lines << MenuListBox->item(i)->text();
    return lines;
}

void TMenuEditForm::New()
{
    EingabeForm->Edit1->clear();
    EingabeForm->Edit2->clear();
    if (ShowModal(*EingabeForm) == QDialog::Accepted)
        MenuListBox->addItem(JoinSqlMenuLine(EingabeForm->Edit2->text(), EingabeForm->Edit1->text()));
}

void TMenuEditForm::Edit()
{
    const QList<QListWidgetItem *> selected = MenuListBox->selectedItems();
    if (selected.size() != 1)
        return;
    QListWidgetItem *item = selected.constFirst();
    const TSqlMenuLine line = SplitSqlMenuLine(item->text());
    EingabeForm->Edit1->setText(line.FileName);
    EingabeForm->Edit2->setText(line.Caption);
    if (ShowModal(*EingabeForm) == QDialog::Accepted)
        item->setText(JoinSqlMenuLine(EingabeForm->Edit2->text(), EingabeForm->Edit1->text()));
}

void TMenuEditForm::Delete()
{
    const QList<QListWidgetItem *> selected = MenuListBox->selectedItems();
    if (selected.isEmpty()
        || MessageDlg(QStringLiteral("Sollen die markierten Menüeinträge gelöscht werden?"), mtConfirmation,
                      TMsgDlgButtons{mbYes, mbNo}, 0)
               != mrYes)
        return;
    qDeleteAll(selected);
    updateButtons();
}

bool TMenuEditForm::SaveList()
{
    const QStringList lines = Lines();
    try {
        WriteTextFile(m_listFile, lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return false;
    }
    return true;
}
