#include "documents/dialogs/setup/fileextedit.h"
#include "documents/dialogs/setup/fieldlink.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "documents/dialogs/setup/okcancelrow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TFormFileExtEdit::TFormFileExtEdit(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormFileExtEdit"));
    setWindowTitle(QStringLiteral("Weitere Dateitypen"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout();
    DBEditFileExt = new QLineEdit(this);
    DBEditFileExt->setObjectName(QStringLiteral("DBEditFileExt"));
    DBEditFilterName = new QLineEdit(this);
    DBEditFilterName->setObjectName(QStringLiteral("DBEditFilterName"));
    top->addWidget(new QLabel(QStringLiteral("Dateityp"), this), 0, 0);
    top->addWidget(DBEditFileExt, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Bezeichnung"), this), 1, 0);
    top->addWidget(DBEditFilterName, 1, 1);
    top->setColumnMinimumWidth(1, 260);
    layout->addLayout(top);

    PanelCmd = new QWidget(this);
    PanelCmd->setObjectName(QStringLiteral("PanelCmd"));
    auto *cmd = new QGridLayout(PanelCmd);
    cmd->setContentsMargins(0, 0, 0, 0);
    DBCBImportCmd = new QCheckBox(QStringLiteral("Anweisung beim Importieren"), PanelCmd);
    DBCBImportCmd->setObjectName(QStringLiteral("DBCBImportCmd"));
    LookupImportCmd = new QComboBox(PanelCmd);
    LookupImportCmd->setObjectName(QStringLiteral("LookupImportCmd"));
    DBCBExportCmd = new QCheckBox(QStringLiteral("Anweisung beim Exportieren"), PanelCmd);
    DBCBExportCmd->setObjectName(QStringLiteral("DBCBExportCmd"));
    LookupExportCmd = new QComboBox(PanelCmd);
    LookupExportCmd->setObjectName(QStringLiteral("LookupExportCmd"));
    cmd->addWidget(DBCBImportCmd, 0, 0);
    cmd->addWidget(LookupImportCmd, 0, 1);
    cmd->addWidget(DBCBExportCmd, 1, 0);
    cmd->addWidget(LookupExportCmd, 1, 1);
    layout->addWidget(PanelCmd);

    AddOkCancelRow(this, layout, BtnOk, BtnCancel);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TDataSource *source = &m_dm.FileExtDataSource;
    new TFieldLink(*DBEditFileExt, source, QStringLiteral("FILEEXT"));
    new TFieldLink(*DBEditFilterName, source, QStringLiteral("DLGFILTERNAME"));
    auto *importLink = new TFieldLink(*DBCBImportCmd, source, QStringLiteral("CMDIMPORTACTIVE"));
    auto *exportLink = new TFieldLink(*DBCBExportCmd, source, QStringLiteral("CMDEXPORTACTIVE"));
    importLink->OnUserChange = exportLink->OnUserChange = [this] { CheckOk(); };
    connect(DBCBImportCmd, &QCheckBox::toggled, this, [this] { CheckOk(); });
    connect(DBCBExportCmd, &QCheckBox::toggled, this, [this] { CheckOk(); });
    connect(DBEditFileExt, &QLineEdit::textChanged, this, [this] { CheckOk(); });
    connect(LookupImportCmd, &QComboBox::currentIndexChanged, this,
            [this] { storeLookup(LookupImportCmd, QStringLiteral("CMDIMPORT")); });
    connect(LookupExportCmd, &QComboBox::currentIndexChanged, this,
            [this] { storeLookup(LookupExportCmd, QStringLiteral("CMDEXPORT")); });
    DBEditFileExt->installEventFilter(this);
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        ProposeFilterName();
        if (BtnOk->isEnabled())
            accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFileExtEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const bool commands = m_dm.ApplTable.FieldByName(QStringLiteral("EXECUTEMODE"))
                              ->AsString()
                              .compare(QLatin1String("CreateProcess"), Qt::CaseInsensitive)
                          == 0;
    PanelCmd->setVisible(commands);
    TDataSet &t = m_dm.FileExtTable;
    if (!commands && (t.State() == dsEdit || t.State() == dsInsert)) {
        t.FieldByName(QStringLiteral("CMDIMPORTACTIVE"))->setAsString(QStringLiteral("F"));
        t.FieldByName(QStringLiteral("CMDEXPORTACTIVE"))->setAsString(QStringLiteral("F"));
    }
    fillLookups();
    CheckOk();
}

void TFormFileExtEdit::fillLookups()
{
    QStringList commands;
    TDataSet &cmd = m_dm.ApplCmdTable;
    if (cmd.Active()) {
        const TBookmark mark = cmd.GetBookmark();
        cmd.DisableControls();
        for (cmd.First(); !cmd.Eof(); cmd.Next())
            commands << cmd.FieldByName(QStringLiteral("COMMANDNAME"))->AsString();
        if (cmd.BookmarkValid(mark))
            cmd.GotoBookmark(mark);
        cmd.EnableControls();
    }
    QScopedValueRollback<bool> filling(m_filling, true);
    const auto fill = [&](QComboBox *lookup, const QString &field) {
        lookup->clear();
        lookup->addItems(commands);
        lookup->setCurrentIndex(lookup->findText(m_dm.FileExtTable.FieldByName(field)->AsString()));
    };
    fill(LookupImportCmd, QStringLiteral("CMDIMPORT"));
    fill(LookupExportCmd, QStringLiteral("CMDEXPORT"));
}

void TFormFileExtEdit::storeLookup(QComboBox *lookup, const QString &field)
{
    if (m_filling)
        return;
    TDataSet &t = m_dm.FileExtTable;
    if (t.State() != dsEdit && t.State() != dsInsert)
        t.Edit();
    t.FieldByName(field)->setAsString(lookup->currentText());
    CheckOk();
}

void TFormFileExtEdit::CheckOk()
{
    LookupImportCmd->setEnabled(DBCBImportCmd->isChecked());
    LookupExportCmd->setEnabled(DBCBExportCmd->isChecked());
    bool ok = !DBEditFileExt->text().trimmed().isEmpty();
    if (DBCBImportCmd->isChecked() && LookupImportCmd->currentText().isEmpty())
        ok = false;
    if (DBCBExportCmd->isChecked() && LookupExportCmd->currentText().isEmpty())
        ok = false;
    BtnOk->setEnabled(ok);
}

void TFormFileExtEdit::ProposeFilterName()
{
    TDataSet &t = m_dm.FileExtTable;
    if (t.State() != dsEdit && t.State() != dsInsert)
        return;
    const QString ext = t.FieldByName(QStringLiteral("FILEEXT"))->AsString();
    TField *filter = t.FieldByName(QStringLiteral("DLGFILTERNAME"));
    if (filter->AsString().isEmpty() && !ext.isEmpty())
        filter->setAsString(ext.toUpper() + QStringLiteral("-Datei"));
}

bool TFormFileExtEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEditFileExt && event->type() == QEvent::FocusOut)
        ProposeFilterName();
    return QDialog::eventFilter(watched, event);
}
