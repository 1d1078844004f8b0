#include "documents/dialogs/setup/templateedit.h"
#include "documents/dialogs/setup/fieldlink.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "documents/dialogs/setup/okcancelrow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormTemplateEdit::TFormTemplateEdit(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormTemplateEdit"));
    setWindowTitle(QStringLiteral("Dokument-Vorlage"));
    auto *layout = new QVBoxLayout(this);
    LabelDoctype = new QLabel(this);
    LabelDoctype->setObjectName(QStringLiteral("LabelDoctype"));
    layout->addWidget(LabelDoctype);
    auto *grid = new QGridLayout();
    DBEditTemplateName = new QLineEdit(this);
    DBEditTemplateName->setObjectName(QStringLiteral("DBEditTemplateName"));
    DBEditFileName = new QLineEdit(this);
    DBEditFileName->setObjectName(QStringLiteral("DBEditFileName"));
    BtnSearchFile = new QPushButton(QStringLiteral("..."), this);
    BtnSearchFile->setObjectName(QStringLiteral("BtnSearchFile"));
    BtnSearchFile->setAutoDefault(false);
    grid->addWidget(new QLabel(QStringLiteral("Bezeichnung"), this), 0, 0);
    grid->addWidget(DBEditTemplateName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Vorlage-Datei"), this), 1, 0);
    grid->addWidget(DBEditFileName, 1, 1);
    grid->addWidget(BtnSearchFile, 1, 2);
    grid->setColumnMinimumWidth(1, 300);
    layout->addLayout(grid);
    layout->addStretch();
    AddOkCancelRow(this, layout, BtnOk, BtnCancel);

    new TFieldLink(*DBEditTemplateName, &m_dm.TemplateDataSource, QStringLiteral("TEMPLATENAME"));
    new TFieldLink(*DBEditFileName, &m_dm.TemplateDataSource, QStringLiteral("TEMPLATEFILE"));
    connect(DBEditTemplateName, &QLineEdit::textChanged, this, [this] { CheckOk(); });
    connect(DBEditFileName, &QLineEdit::textChanged, this, [this] { CheckOk(); });
    connect(BtnSearchFile, &QPushButton::clicked, this, [this] { SearchFile(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] {
        CheckOk();   // the file may have vanished since the last change
        if (BtnOk->isEnabled())
            accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormTemplateEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QString typeName = m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString();
    LabelDoctype->setText(QStringLiteral("Dokumenttyp: ") + typeName);
    m_dialogFileName = m_dm.TemplateTable.FieldByName(QStringLiteral("TEMPLATEFILE"))->AsString();
    m_dialogFilter = typeName + QStringLiteral("|*.") + m_dm.ApplTable.FieldByName(QStringLiteral("FILEEXT"))->AsString()
                     + QStringLiteral("|Alle Dateien|*.*");
    CheckOk();
}

void TFormTemplateEdit::CheckOk()
{
    const QString file = DBEditFileName->text();
    BtnOk->setEnabled(!DBEditTemplateName->text().trimmed().isEmpty() && !file.isEmpty() && QFileInfo(file).isFile());
}

void TFormTemplateEdit::SearchFile()
{
    // "Name|*.ext|Alle Dateien|*.*" as the file dialog's name filters.
    const QStringList parts = m_dialogFilter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    QFileDialog dialog(this, QStringLiteral("Vorlagedatei öffnen"), CommonFilesPath() + QStringLiteral("Template"));
    dialog.setObjectName(QStringLiteral("OpenDialogTemplate"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!m_dialogFileName.isEmpty())
        dialog.selectFile(m_dialogFileName);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    TDataSet &t = m_dm.TemplateTable;
    if (t.State() != dsEdit && t.State() != dsInsert)
        t.Edit();
    t.FieldByName(QStringLiteral("TEMPLATEFILE"))->setAsString(file);
    if (t.FieldByName(QStringLiteral("TEMPLATENAME"))->AsString().isEmpty())
        t.FieldByName(QStringLiteral("TEMPLATENAME"))->setAsString(QFileInfo(file).completeBaseName());
    m_dialogFileName = file;
    CheckOk();
}
