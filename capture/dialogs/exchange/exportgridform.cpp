#include "capture/dialogs/exchange/exportgridform.h"
#include "platform/runtime/paths.h"
#include "platform/dialogs/dialoghook.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TExportFormatRow
{
    const char *text;
    const char *extension;
    const char *filter;
};

const TExportFormatRow exportFormats[] = {
    {"Quarvo Datenbank", ".db", "Dokumentdatenbank (document.db)"},
    {"DBase, Paradox", ".db", "DBase (*.dbf), Paradox (*.db) (*.db *.dbf)"},
    {"HTML", ".htm", "HTML Datei (*.htm, *.html) (*.htm *.html)"},
    {"XML", ".xml", "XML Datei (*.xml)"},
    {"Microsoft Excel 4.0", ".xls", "Microsoft Excel 4.0 (*.xls)"},
    {"Text (Tabulator getrennt)", ".txt", "Textdatei (*.txt)"},
    {"Text (Komma getrennt)", ".txt", "Textdatei (*.txt)"},
};
constexpr int exportFormatCount = int(std::size(exportFormats));

} // namespace

TFormExportGrid::TFormExportGrid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormExportGrid"));
    setWindowTitle(QStringLiteral("Datensätze exportieren"));
    auto *layout = new QGridLayout(this);
    auto *fileLabel = new QLabel(QStringLiteral("&Datei"), this);
    EditFileName = new QLineEdit(this);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setToolTip(QStringLiteral("Name der Exportdatei"));
    EditFileName->setMinimumWidth(320);
    fileLabel->setBuddy(EditFileName);
    BtnSearchFile = new QToolButton(this);
    BtnSearchFile->setObjectName(QStringLiteral("BtnSearchFile"));
    BtnSearchFile->setText(QStringLiteral("..."));
    layout->addWidget(fileLabel, 0, 0, 1, 2);
    layout->addWidget(EditFileName, 1, 0);
    layout->addWidget(BtnSearchFile, 1, 1);

    auto *formatLabel = new QLabel(QStringLiteral("&Exportformat"), this);
    ListBoxExpFormat = new QListWidget(this);
    ListBoxExpFormat->setObjectName(QStringLiteral("ListBoxExpFormat"));
    for (const TExportFormatRow &f : exportFormats)
        ListBoxExpFormat->addItem(QString::fromUtf8(f.text));
    ListBoxExpFormat->setMinimumHeight(ListBoxExpFormat->sizeHintForRow(0) * exportFormatCount + 6);
    formatLabel->setBuddy(ListBoxExpFormat);
    layout->addWidget(formatLabel, 2, 0, 1, 2);
    layout->addWidget(ListBoxExpFormat, 3, 0, 1, 2);

    RGExportClient = new QGroupBox(QStringLiteral("Exportbereich"), this);
    RGExportClient->setObjectName(QStringLiteral("RGExportClient"));
    auto *range = new QVBoxLayout(RGExportClient);
    RangeSelected = new QRadioButton(QStringLiteral("Nur die markierten Datensätze exportieren"), RGExportClient);
    RangeAll = new QRadioButton(QStringLiteral("Alle Datensätze der aktuellen Suche exportieren"), RGExportClient);
    range->addWidget(RangeSelected);
    range->addWidget(RangeAll);
    RangeAll->setChecked(true);
    layout->addWidget(RGExportClient, 4, 0, 1, 2);

    CBOpenFile = new QCheckBox(QStringLiteral("Datei an&zeigen"), this);
    CBOpenFile->setObjectName(QStringLiteral("CBOpenFile"));
    CBOpenFile->setToolTip(QStringLiteral("Öffnet die Exportdatei in der zugeordneten Anwendung"));
    layout->addWidget(CBOpenFile, 5, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(this);
    OkBitBtn = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons, 6, 0, 1, 2);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(EditFileName, &QLineEdit::textChanged, this, [this] { EnableOkBtn(); });
    connect(ListBoxExpFormat, &QListWidget::currentRowChanged, this, [this] { ListBoxExpFormatClick(); });
    connect(BtnSearchFile, &QToolButton::clicked, this, [this] { BtnSearchFileClick(); });

    ListBoxExpFormat->setCurrentRow(0);
    CBOpenFile->setEnabled(false);
    ListBoxExpFormatClick();
    EnableOkBtn();
}

QString TFormExportGrid::FormatExtension(int format)
{
    return format >= 0 && format < exportFormatCount ? QString::fromLatin1(exportFormats[format].extension) : QString();
}

QString TFormExportGrid::FormatFilter(int format)
{
    return format >= 0 && format < exportFormatCount ? QString::fromUtf8(exportFormats[format].filter) : QString();
}

int TFormExportGrid::Format() const { return ListBoxExpFormat->currentRow(); }

void TFormExportGrid::SetFormat(int format)
{
    ListBoxExpFormat->setCurrentRow(format);
}

QString TFormExportGrid::FileName() const { return EditFileName->text(); }

void TFormExportGrid::SetFileName(const QString &name) { EditFileName->setText(name); }

int TFormExportGrid::ExportRange() const { return RangeSelected->isChecked() ? 0 : 1; }

void TFormExportGrid::SetExportRange(int index) { (index == 0 ? RangeSelected : RangeAll)->setChecked(true); }

void TFormExportGrid::SetExportRangeEnabled(bool enabled) { RGExportClient->setEnabled(enabled); }

bool TFormExportGrid::ExportRangeEnabled() const { return RGExportClient->isEnabled(); }

bool TFormExportGrid::OpenFile() const { return CBOpenFile->isEnabled() && CBOpenFile->isChecked(); }

void TFormExportGrid::EnableOkBtn()
{
    OkBitBtn->setEnabled(!EditFileName->text().trimmed().isEmpty());
}

void TFormExportGrid::ListBoxExpFormatClick()
{
    const int format = Format();
    if (!EditFileName->text().isEmpty())
        EditFileName->setText(ChangeFileExt(EditFileName->text(), FormatExtension(format)));
    CBOpenFile->setEnabled(format != efQuarvoDatabase);
    if (!CBOpenFile->isEnabled())
        CBOpenFile->setChecked(false);
    const bool gridFormat = format >= efHtml;
    RGExportClient->setEnabled(gridFormat);
    if (!gridFormat)
        RangeAll->setChecked(true);
}

void TFormExportGrid::TakeChosenFile(const QString &chosen)
{
    if (chosen.isEmpty())
        return;
    if (Format() == efQuarvoDatabase) {
        EditFileName->setText(ExtractFilePath(QFileInfo(chosen).absoluteFilePath()));
        return;
    }
    EditFileName->setText(ExtractFileExt(chosen).isEmpty() ? chosen + FormatExtension(Format()) : chosen);
}

void TFormExportGrid::BtnSearchFileClick()
{
    const int format = Format();
    const QFileInfo current(EditFileName->text().trimmed());
    QFileDialog dialog(this, QStringLiteral("Exportdatei wählen"), current.absolutePath(), FormatFilter(format));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (format == efQuarvoDatabase) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(QStringLiteral("document.db"));
    } else if (!EditFileName->text().trimmed().isEmpty()) {
        dialog.selectFile(current.fileName());
    }
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    TakeChosenFile(dialog.selectedFiles().constFirst());
}
