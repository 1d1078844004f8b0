// The commands of the document-type dialog (formappl.h).
#include "capture/dialogs/exchange/gridexport.h"
#include "documents/dialogs/setup/setuphost.h"
#include "documents/dialogs/setup/fieldlink.h"
#include "documents/dialogs/setup/fileextedit.h"
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/templateedit.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrofile.h"
#include "documents/dialogs/views/textint.h"
#include "foundation/base/apitools.h"
#include "foundation/base/regtool.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/infoform.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHash>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWhatsThis>

namespace {

bool editing(const TDataSet &t) { return t.Active() && (t.State() == dsEdit || t.State() == dsInsert); }

// The file dialog's filters of "Name|*.ext|Alle Dateien|*.*".
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    return filters;
}

// A new detail row of the current type: the table's link does not fill the key.
void appendDetail(TDataSet &detail, const TDataSet &appl)
{
    detail.Append();
    detail.FieldByName(QStringLiteral("APPLNAME"))->setAsString(appl.fieldText(QStringLiteral("APPLNAME")));
}

bool confirmed(const QString &question)
{
    return MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes;
}

} // namespace

void TFormAppl::RunAction(const QString &name)
{
    using Handler = void (TFormAppl::*)();
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("ActDoctypeNewCopy"), &TFormAppl::NewCopy},
        {QStringLiteral("ActDoctypeAssist"), &TFormAppl::DoctypeAssist},
        {QStringLiteral("ActDoctypeNewOutlook"), &TFormAppl::OutlookSetup},
        {QStringLiteral("ActDoctypeDelete"), &TFormAppl::DeleteType},
        {QStringLiteral("ActDoctypeExtNew"), &TFormAppl::ExtNew},
        {QStringLiteral("ActDoctypeExtEdit"), &TFormAppl::ExtEdit},
        {QStringLiteral("ActDoctypeExtDelete"), &TFormAppl::ExtDelete},
        {QStringLiteral("ActTemplateNew"), &TFormAppl::TemplateNew},
        {QStringLiteral("ActTemplateEdit"), &TFormAppl::TemplateEdit},
        {QStringLiteral("ActTemplateDelete"), &TFormAppl::TemplateDelete},
        {QStringLiteral("ActDoctypeShellnewNo"), &TFormAppl::ShellNewNone},
        {QStringLiteral("ActDoctypeShellnewNullfile"), &TFormAppl::ShellNewNullFile},
        {QStringLiteral("ActDoctypeShellnewWindows"), &TFormAppl::ShellNewWindows},
        {QStringLiteral("ActDoctypeShellnewUserdefined"), &TFormAppl::ShellNewUserDefined},
        {QStringLiteral("ActDoctypeSelectExe"), &TFormAppl::SelectApplExe},
        {QStringLiteral("ActDoctypeSelectDefaultExe"), &TFormAppl::SelectDefaultExe},
        {QStringLiteral("ActDoctypeCmdNew"), &TFormAppl::CmdNew},
        {QStringLiteral("ActDoctypeCmdNewAssist"), &TFormAppl::CmdNewAssist},
        {QStringLiteral("ActDoctypeCmdDelete"), &TFormAppl::CmdDelete},
        {QStringLiteral("ActGridEgoEditing"), &TFormAppl::GridEgoEditing},
        {QStringLiteral("ActDBLogin"), &TFormAppl::DBLogin},
    };
    if (!actionEnabled(name))
        return;
    TDataSet &appl = m_dm.ApplTable;
    const auto help = [](int context) { ShowHelpContext(context); };
    guarded([&] {
        if (auto it = handlers.find(name); it != handlers.end())
            (this->*it.value())();
        else if (name == QLatin1String("ActDataSetInsert"))
            appl.Insert();
        else if (name == QLatin1String("ActDataSetFirst"))
            appl.First();
        else if (name == QLatin1String("ActDataSetPrior"))
            appl.Prior();
        else if (name == QLatin1String("ActDataSetNext"))
            appl.Next();
        else if (name == QLatin1String("ActDataSetLast"))
            appl.Last();
        else if (name == QLatin1String("ActDataSetPost"))
            appl.Post();
        else if (name == QLatin1String("ActDataSetCancel"))
            appl.Cancel();
        else if (name == QLatin1String("ActDoctypeNewAutoCAD"))
            runCad(QStringLiteral("AutoCAD"));
        else if (name == QLatin1String("ActDoctypeNewMegaCAD"))
            runCad(QStringLiteral("MegaCAD"));
        else if (name == QLatin1String("ActGridSaveTo"))
            ExportGridWithDialog(*ApplDBGrid, this);
        else if (name == QLatin1String("ActGridFullExpand"))
            expandGrid(true);
        else if (name == QLatin1String("ActGridFullCollapse"))
            expandGrid(false);
        else if (name == QLatin1String("ActFormClose"))
            close();
        else if (name == QLatin1String("ActHelpContents"))
            help(0);
        else if (name == QLatin1String("ActHelpContextHelp"))
            QWhatsThis::enterWhatsThisMode();
        else if (name == QLatin1String("ActHelpDocType"))
            help(1100);
        else if (name == QLatin1String("ActHelpUserCmd"))
            help(1113);
        else if (name == QLatin1String("ActDoctypeCmdHelp"))
            help(1124);
        else if (name == QLatin1String("ActHelpAbout") && TDocTypeSetupHostScope::Current())
            TDocTypeSetupHostScope::Current()->ShowAboutBox(this);
    });
}

void TFormAppl::buildPopups()
{
    const auto entry = [this](QMenu *menu, const char *action) {
        QAction *a = menu->addAction(actionCaption(QLatin1String(action)));
        a->setObjectName(QLatin1String(action));
        const QString name = QLatin1String(action);
        connect(a, &QAction::triggered, this, [this, name] { RunAction(name); });
        return a;
    };
    PopupShellNew = new QMenu(this);
    PopupShellNew->setObjectName(QStringLiteral("PopupShellNew"));
    for (const char *a : {"ActDoctypeShellnewNo", "ActDoctypeShellnewNullfile", "ActDoctypeShellnewWindows",
                          "ActDoctypeShellnewUserdefined"})
        entry(PopupShellNew, a);
    PopupDocPath = new QMenu(this);
    PopupDocPath->setObjectName(QStringLiteral("PopupDocPath"));
    PopupDocPath->addAction(QStringLiteral("Automatisch"), this, [this] { guarded([this] { DocPathAutomatic(); }); });
    PopupDocPath->addAction(QStringLiteral("Durchsuchen..."), this, [this] { guarded([this] { DocPathBrowse(); }); });
    PopupDocPath->addAction(QStringLiteral("Eingabe testen"))->setVisible(false);
    PopupApplExe = new QMenu(this);
    PopupApplExe->setObjectName(QStringLiteral("PopupApplExe"));
    entry(PopupApplExe, "ActDoctypeSelectExe");
    entry(PopupApplExe, "ActDoctypeSelectDefaultExe");
    PopupMacro = new QMenu(this);
    PopupMacro->setObjectName(QStringLiteral("PopupMacro"));
    PopupMacro->addAction(QStringLiteral("Makro &testen"), this, [this] { guarded([this] { CheckMacro(); }); });
    PopupMacro->addSeparator();
    for (const char *caption : {"Hilfe Variablen", "Hilfe Funktionen", "Hilfe Datenbankfelder"})
        PopupMacro->addAction(QString::fromUtf8(caption), this, [] { ShowHelpContext(1124); });

    // The buttons' menus open 9 pixels right of and below the button's corner.
    const auto popupAt = [](QPushButton *button, QMenu *menu) { menu->popup(button->mapToGlobal(QPoint(9, 9))); };
    connect(BtnShellnewPopup, &QPushButton::clicked, this, [=, this] {
        guarded([this] { editAppl(); });
        popupAt(BtnShellnewPopup, PopupShellNew);
    });
    connect(BtnDocPath, &QPushButton::clicked, this, [=, this] {
        guarded([this] { editAppl(); });
        popupAt(BtnDocPath, PopupDocPath);
    });
    connect(DBCBExecMacro, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMacro->popup(DBCBExecMacro->mapToGlobal(p)); });
    DBMemoMakro->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBMemoMakro, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMacro->popup(DBMemoMakro->mapToGlobal(p)); });
}

void TFormAppl::editAppl()
{
    TDataSet &t = m_dm.ApplTable;
    if (t.Active() && t.State() == dsBrowse)
        t.Edit();
}

bool TFormAppl::postApplForDetail()
{
    TDataSet &t = m_dm.ApplTable;
    if (!t.Active() || t.IsEmpty())
        return false;
    if (editing(t))
        t.Post();   // a refusal raises and keeps the row as typed
    return true;
}

void TFormAppl::NewCopy()
{
    TDataSet &t = m_dm.ApplTable;
    t.CheckBrowseMode();
    if (t.IsEmpty())
        return;
    QList<Variant> values;
    for (int i = 0; i < t.FieldCount(); ++i)
        values << t.Fields(i)->Value();
    const QString oldName = t.fieldText(QStringLiteral("APPLNAME"));
    t.Append();
    for (int i = 0; i < t.FieldCount(); ++i) {
        TField *f = t.Fields(i);
        if (f->DataType() != ftAutoInc && !f->ReadOnly)
            f->setValue(values[i]);
    }
    t.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Kopie von ") + oldName);
}

void TFormAppl::DeleteType()
{
    TDataSet &t = m_dm.ApplTable;
    if (!t.Active() || t.IsEmpty())
        return;
    if (confirmed(QStringLiteral("Soll der markierte Dokumenttyp \"") + t.fieldText(QStringLiteral("APPLNAME"))
                  + QStringLiteral("\" gelöscht werden ?")))
        t.Delete();
}

void TFormAppl::editDetail(TDataSet &table, QDialog &editor, bool append)
{
    if (!postApplForDetail())
        return;
    if (append) {
        appendDetail(table, m_dm.ApplTable);
    } else {
        if (table.IsEmpty())
            return;
        table.Edit();
    }
    const auto cancel = onScopeFailure([&table] {
        if (editing(table))
            table.Cancel();
    });
    // A refused post (the message was shown) shows the editor again with the row as typed.
    for (;;) {
        if (ShowModal(editor) != QDialog::Accepted) {
            table.Cancel();
            return;
        }
        try {
            table.Post();
            return;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        }
        if (!editing(table))
            return;
    }
}

void TFormAppl::ExtNew() { editDetail(m_dm.FileExtTable, *m_fileExtEdit, true); }
void TFormAppl::ExtEdit() { editDetail(m_dm.FileExtTable, *m_fileExtEdit, false); }
void TFormAppl::TemplateNew() { editDetail(m_dm.TemplateTable, *m_templateEdit, true); }
void TFormAppl::TemplateEdit() { editDetail(m_dm.TemplateTable, *m_templateEdit, false); }

void TFormAppl::ExtDelete()
{
    TDataSet &t = m_dm.FileExtTable;
    if (!t.Active() || t.IsEmpty())
        return;
    if (confirmed(QStringLiteral("Soll der Dateitype \"") + t.fieldText(QStringLiteral("FILEEXT")) + QStringLiteral("\" gelöscht werden ?")))
        t.Delete();
}

void TFormAppl::TemplateDelete()
{
    TDataSet &t = m_dm.TemplateTable;
    if (!t.Active() || t.IsEmpty())
        return;
    if (confirmed(QStringLiteral("Soll die Vorlage \"") + t.fieldText(QStringLiteral("TEMPLATENAME")) + QStringLiteral("\" gelöscht werden ?")))
        t.Delete();
}

void TFormAppl::ShellNewNone()
{
    editAppl();
    m_dm.ApplTable.FieldByName(QStringLiteral("SHELLNEWVALUE"))->setAsString(QString());
    m_dm.ApplTable.FieldByName(QStringLiteral("SHELLNEWDATA"))->setAsString(QString());
}

void TFormAppl::ShellNewNullFile()
{
    editAppl();
    m_dm.ApplTable.FieldByName(QStringLiteral("SHELLNEWVALUE"))->setAsString(QStringLiteral("NullFile"));
    m_dm.ApplTable.FieldByName(QStringLiteral("SHELLNEWDATA"))->setAsString(QString());
}

void TFormAppl::ShellNewWindows()
{
    const QString ext = u'.' + m_dm.ApplTable.fieldText(QStringLiteral("FILEEXT"));
    QString kind, value;
    if (!GetShellNewEntry(ext, kind, value)) {
        MessageDlg(QStringLiteral("Für den Dokumenttyp \"") + ext
                       + QStringLiteral("\" ist keine Vordruckdatei in der Registerdatenbank definiert"),
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    editAppl();
    m_dm.ApplTable.FieldByName(QStringLiteral("SHELLNEWVALUE"))->setAsString(kind);
    m_dm.ApplTable.FieldByName(QStringLiteral("SHELLNEWDATA"))->setAsString(value);
}

void TFormAppl::ShellNewUserDefined()
{
    TDataSet &t = m_dm.ApplTable;
    QString start = t.fieldText(QStringLiteral("SHELLNEWDATA"));
    if (start == QLatin1String("NullFile"))
        start.clear();
    QFileDialog dialog(this, QStringLiteral("Vordruckdatei öffnen"));
    dialog.setObjectName(QStringLiteral("OpenDialogShellNew"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters(t.fieldText(QStringLiteral("APPLNAME")) + QStringLiteral("|*.") + t.fieldText(QStringLiteral("FILEEXT"))
                                      + QStringLiteral("|Alle Dateien|*.*")));
    if (!start.isEmpty())
        dialog.selectFile(start);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    editAppl();
    t.FieldByName(QStringLiteral("SHELLNEWVALUE"))->setAsString(QStringLiteral("FileName"));
    t.FieldByName(QStringLiteral("SHELLNEWDATA"))->setAsString(dialog.selectedFiles().constFirst());
}

void TFormAppl::DocPathAutomatic()
{
    editAppl();
    m_dm.ApplTable.FieldByName(QStringLiteral("DOCPATH"))->setAsString(QStringLiteral("[automatisch]"));
}

void TFormAppl::DocPathBrowse()
{
    editAppl();
    TField *path = m_dm.ApplTable.FieldByName(QStringLiteral("DOCPATH"));
    const QString chosen = m_dm.BrowseDocumentFolder(path->AsString());
    if (chosen != path->AsString())
        path->setAsString(chosen);
}

void TFormAppl::selectProgramInto(TDataSet &table, const QString &field)
{
    QString file = m_dm.GetExistingFileField(table, field);
    if (!m_dm.SelectApplicationFile(file))
        return;
    if (!editing(table))
        table.Edit();
    table.FieldByName(field)->setAsString(file);
}

void TFormAppl::SearchApplExe()
{
    QString program;
    FindAssociatedProgram(m_dm.ApplTable.fieldText(QStringLiteral("SHELLNEWDATA")), program);
    if (program.isEmpty())
        SelectApplExe();
    else
        PopupApplExe->popup(BtnSearchApplExe->mapToGlobal(QPoint(9, 9)));
}

void TFormAppl::SelectApplExe() { selectProgramInto(m_dm.ApplTable, QStringLiteral("APPLEXE")); }
void TFormAppl::SelectPreviewExe() { selectProgramInto(m_dm.ApplTable, QStringLiteral("DOCPREVIEWEXE")); }
void TFormAppl::SelectCmdApplExe() { selectProgramInto(m_dm.ApplTable, m_verbPrefix + QStringLiteral("_ApplExe")); }

void TFormAppl::SelectApplCmdLine()
{
    if (m_dm.ApplCmdTable.Active() && !m_dm.ApplCmdTable.IsEmpty())
        selectProgramInto(m_dm.ApplCmdTable, QStringLiteral("CMD_APPLEXE"));
}

void TFormAppl::SelectDefaultExe()
{
    QString program;
    FindAssociatedProgram(m_dm.ApplTable.fieldText(QStringLiteral("SHELLNEWDATA")), program);
    if (program.isEmpty())
        return;
    editAppl();
    m_dm.ApplTable.FieldByName(QStringLiteral("APPLEXE"))->setAsString(program);
}

void TFormAppl::CmdNew()
{
    if (postApplForDetail())
        appendDetail(m_dm.ApplCmdTable, m_dm.ApplTable);
}

void TFormAppl::CmdNewAssist()
{
    if (!postApplForDetail())
        return;
    TDataSet &cmd = m_dm.ApplCmdTable;
    appendDetail(cmd, m_dm.ApplTable);
    for (int i = 0; i < cmd.FieldCount(); ++i) {
        TField *target = cmd.Fields(i);
        const QString name = target->FieldName().toUpper();
        if (!name.startsWith(QLatin1String("CMD_")))
            continue;
        if (TField *source = m_dm.ApplTable.FindField(QStringLiteral("OPEN_") + name.mid(4)))
            target->setValue(source->Value());
    }
}

void TFormAppl::CmdDelete()
{
    TDataSet &t = m_dm.ApplCmdTable;
    if (!t.Active() || t.IsEmpty())
        return;
    if (confirmed(QStringLiteral("Soll der markierte Befehl \"") + t.fieldText(QStringLiteral("COMMANDNAME"))
                  + QStringLiteral("\" gelöscht werden ?")))
        t.Delete();
}

void TFormAppl::GridEgoEditing()
{
    setGridCellEditing(toggleActionDown(QStringLiteral("ActGridEgoEditing")));
}

void TFormAppl::OutlookSetup()
{
    // No automation objects on this desktop: the set-up stops at its first step.
    MessageDlg(QStringLiteral("Outlook ist auf Ihrem System nicht installiert. Sie benötigen Outlook (nicht Outlook Express)."),
               mtError, TMsgDlgButtons{mbOK, mbHelp}, 14001);
}

void TFormAppl::runCad(const QString &cad)
{
    if (TDocTypeSetupHost *host = TDocTypeSetupHostScope::Current()) {
        host->SetupCad(this, cad);
        return;
    }
    MessageDlg(QStringLiteral("Die Einrichtung von ") + cad + QStringLiteral(" ist hier nicht verfügbar."), mtInformation,
               TMsgDlgButtons{mbOK}, 0);
}

void TFormAppl::DoctypeAssist()
{
    TDocTypeSetupHost *host = TDocTypeSetupHostScope::Current();
    if (!host)
        return;
    m_dm.ApplTable.CheckBrowseMode();
    host->ShowSetupAssistant(this);
    m_dm.ApplyToDoListsToForms();
}

void TFormAppl::DBLogin()
{
    TDatabase &db = m_dm.DatabaseAppl;
    const bool prompt = db.LoginPrompt;
    const auto restore = onScopeExit([&db, prompt] { db.LoginPrompt = prompt; });
    m_dm.CloseApplDB();
    db.LoginPrompt = true;
    m_dm.OpenApplDB();
}

void TFormAppl::ChooseImage(int index)
{
    if (index < 0)
        return;
    editAppl();
    // The picture file comes from this window's own open dialog.
    class TPictureChooser : public TDataModuleHostOverride
    {
    public:
        TPictureChooser(TDModul &dm, QWidget *parent) : TDataModuleHostOverride(dm), m_parent(parent) {}
        QString ChooseImageFile() override
        {
            QFileDialog dialog(m_parent, QStringLiteral("Grafik laden"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilters({QStringLiteral("Bilder (*.bmp *.png *.ico *.xpm)"), QStringLiteral("Alle Dateien (*)")});
            return ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().constFirst()
                       : QString();
        }

    private:
        QWidget *m_parent;
    } chooser(m_dm, this);
    m_dm.SetDocTypeImage(index, *m_dm.ApplTable.FieldByName(QStringLiteral("APPLIMAGE")));
}

void TFormAppl::CheckMacro()
{
    MacroStopped = false;
    QStringList lines = DBMemoMakro->toPlainText().split(u'\n');
    PrepareMacroLines(lines);
    TInfoForm info(this);
    info.setWindowTitle(QStringLiteral("Test der Makro-Variablen"));
    for (const QString &line : std::as_const(lines)) {
        QString result;
        if (!ExpandMacroString(line, result) || MacroStopped)
            return;   // stopped: the window goes without being shown
        if (!result.isEmpty())
            info.InfoMemo->appendPlainText(result);
    }
    ShowModal(info);
}

void TFormAppl::ZoomMacro()
{
    TFormQvText editor(this);
    editor.SetPlainTextMode(true);
    editor.BindField(m_dm.ApplTable, m_verbPrefix + QStringLiteral("_DdeCommand"));
    ShowModal(editor);
}
