// The document-type dialog's window: grid, bars, layout, opening and closing
// (formappl.h).
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/fieldlink.h"
#include "documents/dialogs/setup/fileextedit.h"
#include "documents/dialogs/setup/templateedit.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/appexception.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

TFormAppl::TFormAppl(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormAppl"));
    setWindowTitle(QStringLiteral("Registrierte Dokument-Typen"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(860, 600);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientPanel"));
    auto *split = new QSplitter(Qt::Vertical, m_client);
    auto *clientLayout = new QVBoxLayout(m_client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->addWidget(split);
    buildGrid();
    buildPages();
    split->addWidget(gridWidget());
    split->addWidget(PageControlDoctype);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    m_status = new QLabel(status);
    status->addWidget(m_status, 1);
    buildBars();
    buildPopups();

    m_fileExtEdit = std::make_unique<TFormFileExtEdit>(m_dm, this);
    m_templateEdit = std::make_unique<TFormTemplateEdit>(m_dm, this);
    // The pages follow the current type; the commands follow the tables' states.
    m_applLink = std::make_unique<TDataChangeLink>(&m_dm.ApplDataSource, [this](TField *field) {
        if (!field)
            currentTypeChanged();
        else if (const QString name = field->FieldName().toUpper();
                 name == QLatin1String("DOCTYPE") || name == QLatin1String("EXECUTEMODE")
                 || name == QLatin1String("DOCPREVIEW") || name == QLatin1String("APPLNAME"))
            UpdatePages();   // also when a command or the table's rules set them
        updateActions();
    });
    m_cmdLink = std::make_unique<TDataChangeLink>(&m_dm.ApplCmdDataSource, [this](TField *) { updateActions(); });

    loadLayouts();
    PageControlDoctype->setCurrentIndex(0);
    AnzeigenRadioGroupChange();
    currentTypeChanged();
    updateActions();
}

TFormAppl::~TFormAppl()
{
    // Nothing of the window may be told about the tables any more.
    m_applLink.reset();
    m_cmdLink.reset();
    try {
        writeChoiceLists();
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
    saveLayouts();
    m_fileExtEdit.reset();
    m_templateEdit.reset();
    releaseGrids();
    destroyBars();
}





void TFormAppl::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EAbort &) {
        // Refused quietly: whoever refused has told the user.
    } catch (const Exception &e) {
        HandleApplicationException(e.message());
    }
    updateActions();
}

void TFormAppl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layoutClient();
}

void TFormAppl::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutClient();
}

void TFormAppl::currentTypeChanged()
{
    // The image list shows no choice after every change of the current row.
    CoBoxApplImage->setCurrentIndex(-1);
    UpdatePages();
    UpdateCommandControls();
}


QString TFormAppl::StatusText() const { return m_status->text(); }

bool TFormAppl::CloseQuery()
{
    TDataSet &appl = m_dm.ApplTable;
    TDataSet &cmd = m_dm.ApplCmdTable;
    const auto pending = [](TDataSet &t) { return t.Active() && (t.State() == dsEdit || t.State() == dsInsert); };
    if (!pending(appl) && !pending(cmd))
        return true;
    const int answer =
        MessageDlg(QStringLiteral("Änderungen speichern ?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0);
    if (answer == mrCancel)
        return false;
    bool posted = true;
    guarded([&] {
        posted = false;
        if (answer == mrYes) {
            // The commands first: posting the type may rename it under them.
            if (pending(cmd))
                cmd.Post();
            if (pending(appl))
                appl.Post();
        } else {
            if (pending(cmd))
                cmd.Cancel();
            if (pending(appl))
                appl.Cancel();
        }
        posted = true;
    });
    // A refused post keeps the window open with the rows as typed.
    return posted;
}

void TFormAppl::done(int result)
{
    if (!m_closing && !CloseQuery())
        return;
    QDialog::done(result);
}

void TFormAppl::closeEvent(QCloseEvent *event)
{
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    QScopedValueRollback<bool> closing(m_closing, true);
    QDialog::closeEvent(event);
}

void TFormAppl::writeChoiceLists()
{
    const auto itemFile = [](const QStringList &lines) {
        QByteArray out;
        for (const QString &line : lines)
            out += line.toUtf8() + "\r\n";
        return out;
    };
    const auto writeList = [&](const QString &name, const QStringList &lines) {
        const QString file = m_dm.LocateDescriptionFile(name);
        if (FileExists(file))
            CreateBackupCopy(file);
        WriteBinaryFile(file, itemFile(lines));
    };
    const auto column = [](TDataSet &t, const QString &field) {
        QStringList values;
        if (!t.Active())
            return values;
        TControlsDisabled quiet(t);
        const TBookmark mark = t.GetBookmark();
        for (t.First(); !t.Eof(); t.Next())
            values << t.FieldByName(field)->AsString();
        if (!mark.isEmpty() && t.BookmarkValid(mark))
            t.GotoBookmark(mark);
        return values;
    };
    TDataSet &appl = m_dm.ApplTable;
    if (!appl.Active())
        return;
    if (appl.State() != dsBrowse)
        appl.Cancel();
    writeList(QStringLiteral("ApplName.itm"), column(appl, QStringLiteral("APPLNAME")));
    TTable &templates = m_dm.TemplateTable;
    if (templates.State() != dsBrowse && templates.Active())
        templates.Cancel();
    // Every type's templates: without the link to the current type for a moment.
    const bool wasOpen = templates.Active();
    const auto relink = onScopeExit([&templates, wasOpen, this] {
        templates.Close();
        templates.setMasterSource(&m_dm.ApplDataSource);
        if (wasOpen)
            templates.Open();
    });
    templates.Close();
    templates.setMasterSource(nullptr);
    templates.Open();
    writeList(QStringLiteral("Template.itm"), column(templates, QStringLiteral("TEMPLATENAME")));
}
