#include "mainwindow/common/openwithform.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"
#include "platform/shell/process.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// A program named by its file or found on the PATH; "" when neither.
QString existingProgram(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QFileInfo info(text);
    if (info.isFile())
        return info.absoluteFilePath();
    if (!text.contains(u'/'))
        return QStandardPaths::findExecutable(text);
    return QString();
}

} // namespace

TOeffnenMitForm::TOeffnenMitForm(TDModul &dm, bool openWith, const QString &documentFile, const QString &documentName,
                                 QWidget *parent)
    : QDialog(parent), m_dm(dm), m_openWith(openWith), m_documentFile(documentFile)
{
    setObjectName(QStringLiteral("OeffnenMitForm"));
    auto *layout = new QGridLayout(this);
    IconImage = new QLabel(this);
    IconImage->setFixedSize(50, 50);
    IconImage->setAlignment(Qt::AlignCenter);
    HinweisLabel = new QLabel(this);
    HinweisLabel->setWordWrap(true);
    auto *programLabel = new QLabel(QStringLiteral("&Anwendung"), this);
    ProgrammEdit = new QComboBox(this);
    ProgrammEdit->setEditable(true);
    ProgrammEdit->setInsertPolicy(QComboBox::NoInsert);
    ProgrammEdit->setMinimumWidth(320);
    ProgrammEdit->setMaxVisibleItems(qMax(1, int(AdminCfg.DropDownCount)));
    programLabel->setBuddy(ProgrammEdit);
    BrowseBtn = new QToolButton(this);
    BrowseBtn->setText(QStringLiteral("..."));
    BrowseBtn->setToolTip(QStringLiteral("Durchsuchen"));
    OeffneBtn = new QPushButton(this);
    OeffneBtn->setDefault(true);
    AbbruchBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    AbbruchBtn->setToolTip(QStringLiteral("Abbrechen, Anwendung nicht ausführen"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(OeffneBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(AbbruchBtn, QDialogButtonBox::RejectRole);
    layout->addWidget(IconImage, 0, 0, 2, 1);
    layout->addWidget(HinweisLabel, 0, 1, 1, 2);
    layout->addWidget(programLabel, 1, 1, 1, 2);
    layout->addWidget(ProgrammEdit, 2, 1);
    layout->addWidget(BrowseBtn, 2, 2);
    layout->addWidget(buttons, 3, 0, 1, 3);

    // The programs of the document types, then the desktop's for the file's type.
    QStringList programs;
    if (m_dm.ApplTable.Active()) {
        TControlsDisabled quiet(m_dm.ApplTable);
        const TBookmark here = m_dm.ApplTable.GetBookmark();
        for (m_dm.ApplTable.First(); !m_dm.ApplTable.Eof(); m_dm.ApplTable.Next()) {
            const TField *exe = m_dm.ApplTable.FindField(QStringLiteral("APPLEXE"));
            const QString program = exe ? exe->AsString().trimmed() : QString();
            if (!program.isEmpty() && !programs.contains(program))
                programs << program;
        }
        if (m_dm.ApplTable.BookmarkValid(here))
            m_dm.ApplTable.GotoBookmark(here);
    }
    if (m_openWith && !m_documentFile.isEmpty())
        for (const shell::DesktopApplication &app : shell::applicationsFor(shell::mimeTypeOf(m_documentFile)))
            if (!programs.contains(app.Program))
                programs << app.Program;
    ProgrammEdit->addItems(programs);
    ProgrammEdit->setCurrentIndex(-1);
    ProgrammEdit->setEditText(QString());

    BrowseMenu = new QMenu(this);
    QAction *browse = BrowseMenu->addAction(QStringLiteral("Durchsuchen..."), this, [this] { Browse(); });
    browse->setStatusTip(QStringLiteral("Datenträger durchsuchen"));
    QAction *choose = BrowseMenu->addAction(QStringLiteral("Anwendung wählen..."), this, [this] { ChooseApplication(); });
    BrowseMenu->addSeparator();
    QAction *standard = BrowseMenu->addAction(QStringLiteral("Standardanwendung"), this, [this] { InsertDefaultProgram(); });
    standard->setStatusTip(QStringLiteral("Standardanwendung einfügen"));
    connect(BrowseMenu, &QMenu::aboutToShow, this, [this, choose, standard] {
        m_defaultProgram = FileExists(m_documentFile) ? shell::associatedProgram(m_documentFile) : QString();
        choose->setEnabled(FileExists(m_documentFile));
        standard->setEnabled(!m_defaultProgram.isEmpty());
    });
    connect(BrowseBtn, &QToolButton::clicked, this, [this] {
        if (m_openWith)
            BrowseMenu->popup(BrowseBtn->mapToGlobal(QPoint(9, 9)));
        else
            Browse();
    });
    connect(OeffneBtn, &QPushButton::clicked, this, [this] { OeffneBtnClick(); });
    connect(AbbruchBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ProgrammEdit, &QComboBox::editTextChanged, this, [this] { programChanged(); });

    if (m_openWith) {
        setWindowTitle(QStringLiteral("Öffnen mit"));
        OeffneBtn->setText(QStringLiteral("&Öffnen"));
        OeffneBtn->setToolTip(QStringLiteral("Dokument öffnen"));
        const QString name = documentName.isEmpty() ? ExtractFileName(m_documentFile) : documentName;
        HinweisLabel->setText(QStringLiteral("Geben Sie den Dateinamen des Anwendungs- Programmes an, mit dem ") + name
                              + QStringLiteral(" geöffnet werden soll."));
    } else {
        setWindowTitle(QStringLiteral("Anwendung ausführen"));
        OeffneBtn->setText(QStringLiteral("&Ausführen"));
        OeffneBtn->setToolTip(QStringLiteral("Ausführen"));
        HinweisLabel->setText(QStringLiteral("Geben Sie den Dateinamen des Anwendungs- Programmes an, das ausgeführt werden soll."));
    }
    programChanged();
}

QString TOeffnenMitForm::Program() const { return ProgrammEdit->currentText(); }

void TOeffnenMitForm::Browse()
{
    QFileDialog dialog(this, QStringLiteral("Anwendung wählen"), ProgramPath);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Anwendungen (*)"));
    if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ProgrammEdit->setEditText(dialog.selectedFiles().constFirst());
}

void TOeffnenMitForm::ChooseApplication()
{
    const QList<shell::DesktopApplication> apps = shell::applicationsFor(shell::mimeTypeOf(m_documentFile));
    if (apps.isEmpty()) {
        MessageDlg(QStringLiteral("Für Dateien dieses Typs sind keine Anwendungen bekannt."), mtInformation,
                   TMsgDlgButtons{mbOK}, 0);
        return;
    }
    QStringList names;
    for (const shell::DesktopApplication &app : apps)
        names << app.Name;
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Anwendung wählen"));
    dialog.setLabelText(QStringLiteral("Anwendungen für ") + ExtractFileName(m_documentFile) + u':');
    dialog.setComboBoxItems(names);
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    const qsizetype chosen = names.indexOf(dialog.textValue());
    if (chosen >= 0)
        ProgrammEdit->setEditText(apps.at(chosen).Program);
}

void TOeffnenMitForm::InsertDefaultProgram()
{
    if (m_defaultProgram.isEmpty())
        return;
    ProgrammEdit->setEditText(m_defaultProgram);
    if (!FileExists(m_defaultProgram))
        MessageDlg(QStringLiteral("Die Programmdatei ist nicht (mehr) vorhanden."), mtInformation, TMsgDlgButtons{mbOK}, 0);
}

void TOeffnenMitForm::OeffneBtnClick()
{
    const QString typed = ProgrammEdit->currentText().trimmed();
    const bool placeholder = typed.startsWith(u'{');
    const QString expanded = ExpandMacroString(typed);
    ProgrammEdit->setEditText(expanded);
    if (placeholder) {
        accept();
        return;
    }
    if (expanded.isEmpty())
        return;
    const QString program = existingProgram(expanded);
    if (!program.isEmpty()) {
        ProgrammEdit->setEditText(program);
        accept();
        return;
    }
    // To run, a command line: the program and its arguments ("xmessage Hallo").
    const QStringList words = m_openWith ? QStringList() : shell::splitCommandArguments(expanded);
    if (words.size() > 1 && !existingProgram(words.first()).isEmpty()) {
        accept();
        return;
    }
    const QString name = words.isEmpty() ? expanded : words.first();
    MessageDlg((QStringLiteral("Programmdatei nicht gefunden.\n\"") + name + QStringLiteral("\"\n") + AdminCfg.ErrorMessage)
                   .left(180),
               mtError, TMsgDlgButtons{mbOK}, 0);
}

void TOeffnenMitForm::programChanged()
{
    const QString program = existingProgram(ProgrammEdit->currentText().trimmed());
    if (program.isEmpty()) {
        IconImage->clear();
        return;
    }
    IconImage->setPixmap(QFileIconProvider().icon(QFileInfo(program)).pixmap(32, 32));
}
