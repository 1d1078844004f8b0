// The import pages of the options dialog: the property dialog and sound of
// imported files, and the field values imported documents receive (a grid
// of document fields whose value cells offer the source file's placeholders).
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/dialogs/options/optionspages.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "treelist/tree/tlcolumnkindstext.h"
#include "treelist/tree/tltreelist.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace options_detail;

namespace {

// The labels the value cells offer and the placeholders they stand for.
const std::pair<const char *, const char *> importValueChoices[] = {
    {"Dateiname", "{Source:Name}"},
    {"Dateierweiterung", "{Source:FileExt}"},
    {"Verzeichnis", "{Source:Dir}"},
    {"Laufwerk", "{Source:Drive}"},
    {"Laufwerk und Verzeichnis", "{Source:FileDir}"},
    {"Kompletter Name mit Pfad", "{Source}"},
    {"1. Verzeichnisebene", "{Source:DirPart,1,1}"},
    {"2. Verzeichnisebene", "{Source:DirPart,2,2}"},
    {"3. Verzeichnisebene", "{Source:DirPart,3,3}"},
    {"4. Verzeichnisebene", "{Source:DirPart,4,4}"},
    {"letzte Verzeichnisebene", "{Source:DirPart,-1,-1}"},
    {"vorletzte Verzeichnisebene", "{Source:DirPart,-2,-2}"},
    {"letzte und vorletzte Ebene", "{Source:DirPart,-1,-2}"},
};

// Fields whose values an import always sets itself.
bool isImportSetField(const QString &name)
{
    for (const char *own : {"DOCID", "FileName", "Number", "CreateDate", "EditDate"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const QString gridFileFilter = QStringLiteral("Tabelleninhalt (*.grd);;Alle Dateien (*)");

} // namespace

QString ImportValuePlaceholder(const QString &label)
{
    for (const auto &[caption, placeholder] : importValueChoices)
        if (label == QString::fromUtf8(caption))
            return QLatin1String(placeholder);
    return label;
}

void TFormOptions::createImportPages()
{
    // ---- FileImport
    QWidget *imp = newOptionsPage(this, "FileImport");
    CBImpShowPropDlg =
        newCheckBox(imp, "CBImpShowPropDlg", QStringLiteral("&Eigenschaftendialog für neue Dokumente öffnen"));
    LabelSoundText = newText(imp, QStringLiteral("Wenn Dokumente aus dem überwachten Verzeichnis übernommen wurden, "
                                                 "folgende Sounddatei abspielen:"));
    LabelSoundFile = new QLabel(QStringLiteral("Sounddatei"), imp);
    EditImpSoundFile = newEdit(imp, "EditImpSoundFile");
    BtnSoundFile = newButton(imp, "BtnSoundFile", QStringLiteral("..."));
    BtnSoundFile->setFixedWidth(32);
    BtnImpHelp = newButton(imp, "BtnImpHelp", QStringLiteral("&Überblick"));
    {
        auto *layout = new QVBoxLayout(imp);
        layout->addWidget(newText(imp, QStringLiteral("Möchten Sie beim Import von Dokumenten per Drag&Drop oder aus "
                                                      "der Verzeichnisüberwachung die Attribute im "
                                                      "Eigenschaftendialog bearbeiten?")));
        layout->addWidget(CBImpShowPropDlg);
        layout->addSpacing(12);
        layout->addWidget(LabelSoundText);
        auto *row = new QHBoxLayout;
        row->addWidget(LabelSoundFile);
        row->addWidget(EditImpSoundFile, 1);
        row->addWidget(BtnSoundFile);
        layout->addLayout(row);
        layout->addStretch();
        layout->addWidget(BtnImpHelp, 0, Qt::AlignRight);
    }
    connect(CBImpShowPropDlg, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : {static_cast<QWidget *>(LabelSoundText), static_cast<QWidget *>(LabelSoundFile),
                           static_cast<QWidget *>(EditImpSoundFile), static_cast<QWidget *>(BtnSoundFile)})
            w->setVisible(!on);
    });
    connect(BtnSoundFile, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("Sounddatei öffnen"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Wavesound (*.wav)"));
        dialog.setDefaultSuffix(QStringLiteral("wav"));
        if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            EditImpSoundFile->setText(dialog.selectedFiles().constFirst());
    });
    connect(BtnImpHelp, &QPushButton::clicked, this, [] { ShowHelpContext(4600); });

    // ---- DefaultFields
    QWidget *fields = newOptionsPage(this, "DefaultFields");
    GridFieldDefaults = named(new TuxTreeList(fields), "GridFieldDefaults");
    auto *name = GridFieldDefaults->CreateColumn();
    name->SetCaption(QStringLiteral("Feldname"));
    name->SetReadOnly(true);
    name->SetWidth(160);
    auto *value = GridFieldDefaults->CreateColumnOf<TuxTreeListPickColumn>();
    value->SetCaption(QStringLiteral("Feldwert"));
    value->SetWidth(240);
    value->DropDownRows = AdminCfg.DropDownCount > 0 ? AdminCfg.DropDownCount : 8;
    QStringList labels{QString()};
    for (const auto &choice : importValueChoices)
        labels << QString::fromUtf8(choice.first);
    value->SetItems(labels);
    value->OnCloseUp = [](TuxTreeListColumn &, Variant &chosen, bool &) {
        chosen = Variant(ImportValuePlaceholder(chosen.isEmptyOrNull() ? QString() : chosen.toString()));
    };
    GridFieldDefaults->SetOptions(TuxTreeListOptions{aoColumnSizing, aoColumnMoving, aoEditing, aoTabThrough,
                                                     aoImmediateEditor, aoAutoWidth, aoAutoSort});
    BtnGridDefaultFields = newButton(fields, "BtnGridDefaultFields", QStringLiteral("&Tabelle"));
    BtnImpMakroHelp = newButton(fields, "BtnImpMakroHelp", QStringLiteral("&Variablen"));
    BtnImpDefFieldsHelp = newButton(fields, "BtnImpDefFieldsHelp", QStringLiteral("&Überblick"));
    PopupGridDefaultFields = new QMenu(this);
    PopupGridDefaultFields->addAction(QStringLiteral("Laden..."), this, [this] { loadFieldDefaultsFile(); });
    PopupGridDefaultFields->addAction(QStringLiteral("Speichern..."), this, [this] { saveFieldDefaultsFile(); });
    {
        auto *layout = new QVBoxLayout(fields);
        layout->addWidget(newText(fields, QStringLiteral("Feldstandardwerte für Dokumente, die per Drag&Drop oder aus "
                                                         "der Verzeichnisüberwachung importiert werden:")));
        layout->addWidget(GridFieldDefaults, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(BtnGridDefaultFields);
        row->addStretch();
        row->addWidget(BtnImpMakroHelp);
        row->addWidget(BtnImpDefFieldsHelp);
        layout->addLayout(row);
    }
    connect(BtnGridDefaultFields, &QPushButton::clicked, this, [this] {
        PopupGridDefaultFields->popup(BtnGridDefaultFields->mapToGlobal(QPoint(0, BtnGridDefaultFields->height())));
    });
    connect(BtnImpDefFieldsHelp, &QPushButton::clicked, this, [] { ShowHelpContext(4620); });
    connect(BtnImpMakroHelp, &QPushButton::clicked, this, [] { ShowHelpContext(4621); });
}

void TFormOptions::fillFieldDefaultRows()
{
    GridFieldDefaults->ClearNodes();
    TQuery &q = m_dm.DokSQL;
    if (!q.Active())
        return;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const QString name = q.Fields(i)->FieldName();
        if (!isImportSetField(name))
            GridFieldDefaults->Add()->SetString(0, name);
    }
}

void TFormOptions::loadImportPages()
{
    CBImpShowPropDlg->setChecked(AdminCfg.ShowPropDlg);
    EditImpSoundFile->setText(AdminCfg.SoundFile);
    for (TuxTreeListNode *node : GridFieldDefaults->RootNodes())
        node->SetString(1, AdminCfg.ImportDefaultFields.Values(node->GetString(0)));
}

void TFormOptions::storeImportPages()
{
    AdminCfg.ShowPropDlg = CBImpShowPropDlg->isChecked();
    AdminCfg.SoundFile = EditImpSoundFile->text();
    // Without a document database the grid has no rows: the values stay.
    if (GridFieldDefaults->RootNodes().empty())
        return;
    AdminCfg.ImportDefaultFields.Clear();
    for (const TuxTreeListNode *node : GridFieldDefaults->RootNodes())
        AdminCfg.ImportDefaultFields.SetValue(node->GetString(0), node->GetString(1));
}

void TFormOptions::loadFieldDefaultsFile()
{
    QFileDialog dialog(this, QStringLiteral("Feldstandardwerte laden"));
    dialog.setObjectName(QStringLiteral("OpenDialogGrid"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(gridFileFilter);
    dialog.setDefaultSuffix(QStringLiteral("grd"));
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Sollen die Feldstandardwerte mit den Einträgen aus der Datei überschrieben werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    try {
        GridFieldDefaults->LoadFromFile(dialog.selectedFiles().constFirst());
    } catch (const Exception &e) {
        // The grid keeps its rows.
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}

void TFormOptions::saveFieldDefaultsFile()
{
    QFileDialog dialog(this, QStringLiteral("Feldstandardwerte speichern"));
    dialog.setObjectName(QStringLiteral("SaveDialogGrid"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(gridFileFilter);
    dialog.setDefaultSuffix(QStringLiteral("grd"));
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        GridFieldDefaults->SaveToFile(dialog.selectedFiles().constFirst());
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
}
