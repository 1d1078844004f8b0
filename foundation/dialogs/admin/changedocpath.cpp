// The change of document paths (see changedocpath.h).
#include "foundation/dialogs/admin/changedocpath.h"
#include "foundation/dialogs/admin/admintoolshost.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool endsWithSeparator(const QString &path)
{
    return path.endsWith(u'/') || path.endsWith(u'\\');
}

QString docPathFolderOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

} // namespace

QString ChangedDocPath(const QString &fileName, const QString &oldPath, const QString &newPath)
{
    if (oldPath.isEmpty())
        return QString();
    const bool windowsPath = oldPath.contains(u'\\');
    const Qt::CaseSensitivity cs = windowsPath ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (!fileName.startsWith(oldPath, cs))
        return QString();
    QString rest = fileName.mid(oldPath.size());
    if (windowsPath && !newPath.contains(u'\\'))
        rest.replace(u'\\', u'/');
    return newPath + rest;
}

TFormChangeDocPath::TFormChangeDocPath(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormChangeDocPath"));
    setWindowTitle(QStringLiteral("Verzeichnisse ändern"));
    LabelHinweis = new QLabel(QStringLiteral(
        "Mit dieser Funktion können Sie die Verzeichnisse der Dokumentdateien ändern. Die Funktion ändert nur die Einträge "
        "innerhalb der aktuellen Suche.\nKlicken Sie für weitere Informationen auf Überblick. Sie benötigen "
        "Administratorrechte."));
    LabelHinweis->setObjectName(QStringLiteral("LabelHinweis"));
    LabelHinweis->setWordWrap(true);
    auto pathRow = [this](const char *editName, const char *buttonName, QLineEdit *&edit, QToolButton *&button) {
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(editName));
        button = new QToolButton;
        button->setObjectName(QLatin1String(buttonName));
        button->setText(QStringLiteral("..."));
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(button);
        connect(edit, &QLineEdit::textChanged, this, [this] { EditPathChange(); });
        connect(button, &QToolButton::clicked, this, [edit] {
            QString folder;
            BrowseForFolder(0, edit->text(), QStringLiteral("Verzeichnis wählen"), folder);
            if (!folder.isEmpty())
                edit->setText(IncludeTrailingPathDelimiter(folder));
        });
        return row;
    };
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Bestehender Pfadeintrag:"), pathRow("EditOldPath", "BtnSearchOldPath", EditOldPath, BtnSearchOldPath));
    form->addRow(QStringLiteral("Ändern in:"), pathRow("EditNewPath", "BtnSearchNewPath", EditNewPath, BtnSearchNewPath));
    ComboBoxFileOperation = new QComboBox;
    ComboBoxFileOperation->setObjectName(QStringLiteral("ComboBoxFileOperation"));
    ComboBoxFileOperation->addItems({QStringLiteral("nicht kopieren"), QStringLiteral("in das neue Verzeichnis kopieren"),
                                     QStringLiteral("in das neue Verzeichnis verschieben")});
    form->addRow(QStringLiteral("Dateien kopieren"), ComboBoxFileOperation);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    LabelRecNo = new QLabel;
    LabelRecNo->setObjectName(QStringLiteral("LabelRecNo"));
    LabelRecNo->hide();
    auto button = [](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BtnExecute = button("BtnExecute", QStringLiteral("Starten"));
    BtnExecute->setDefault(true);
    BtnClose = button("BtnClose", QStringLiteral("&Schließen"));
    HilfeBtn = button("HilfeBtn", QStringLiteral("&Überblick"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HilfeBtn);
    buttons->addStretch();
    buttons->addWidget(BtnExecute);
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelHinweis);
    layout->addLayout(form);
    layout->addWidget(ProgressBar);
    layout->addWidget(LabelRecNo);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());
    connect(BtnExecute, &QPushButton::clicked, this, [this] { BtnExecuteClick(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(HilfeBtn, &QPushButton::clicked, this, [] { ShowHelpContext(5400); });
    EditPathChange();
}

void TFormChangeDocPath::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ComboBoxFileOperation->setCurrentIndex(0);
    EditPathChange();
}

void TFormChangeDocPath::EditPathChange()
{
    BtnExecute->setEnabled(EditOldPath->text() != EditNewPath->text());
}

bool TFormChangeDocPath::mayStart()
{
    if (!IsAdmin) {
        if (MessageDlg(QStringLiteral("Administrator-Rechte erforderlich.\nFür diese Funktion benötigen Sie Administrator-Rechte. "
                                      "Möchten Sie sich als Administrator anmelden?\n")
                           + AdminCfg.ErrorMessage,
                       mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
                == mrYes
            && TAdminToolsHostScope::Current())
            TAdminToolsHostScope::Current()->AdminLogin();
        if (!IsAdmin)
            return false;
    }
    const QString oldPath = EditOldPath->text();
    const QString newPath = EditNewPath->text();
    QStringList warnings;
    if (endsWithSeparator(oldPath) != endsWithSeparator(newPath))
        warnings << QStringLiteral("- Eine Pfadangabe endet mit \"\\\", die andere nicht");
    if (oldPath.isEmpty())
        warnings << QStringLiteral("- \"Bestehender Pfadeintrag\" ist leer");
    if (newPath.isEmpty())
        warnings << QStringLiteral("- \"Ändern in\" ist leer");
    if (!oldPath.isEmpty() && !IsValidFileName(oldPath))
        warnings << QStringLiteral("- Ungültiges Zeichen in \"Bestehender Pfadeintrag\"");
    if (!newPath.isEmpty() && !IsValidFileName(newPath))
        warnings << QStringLiteral("- Ungültiges Zeichen in \"Ändern in\"");
    if (warnings.isEmpty())
        return true;
    return MessageDlg(QStringLiteral("Warnungen:\n") + warnings.join(u'\n') + QStringLiteral("\n")
                          + QStringLiteral("Möchten Sie die Änderung trozdem durchführen?"),
                      mtWarning, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 5400)
           == mrYes;
}

void TFormChangeDocPath::setRunning(bool running)
{
    for (QWidget *w : std::initializer_list<QWidget *>{EditOldPath, EditNewPath, ComboBoxFileOperation, BtnSearchOldPath,
                                                       BtnSearchNewPath, BtnClose, BtnExecute})
        w->setEnabled(!running);
    LabelRecNo->setVisible(running);
    if (!running)
        EditPathChange();
}

void TFormChangeDocPath::fileOperation(const QString &oldName, const QString &newName, TChangeDocPathCounts &counts)
{
    const int operation = ComboBoxFileOperation->currentIndex();
    if (operation == 0)
        return;
    if (!FileExists(oldName)) {
        ++counts.Failed;
        writeErrorLogQuietly(u'"' + oldName + QStringLiteral("\" konnte nicht nach \"") + newName
                             + QStringLiteral("\" kopiert werden"));
        return;
    }
    const QString folder = docPathFolderOf(newName);
    const bool ok = ForceDirectories(folder)
                    && (operation == 1 ? CopyFilesToFolderShell({oldName}, folder) : MoveFilesToFolderShell({oldName}, folder));
    ++(ok ? counts.Copied : counts.Failed);
}

TChangeDocPathCounts TFormChangeDocPath::BtnExecuteClick()
{
    TChangeDocPathCounts counts;
    if (!mayStart())
        return counts;
    const QString oldPath = EditOldPath->text();
    const QString newPath = EditNewPath->text();
    WriteErrorLog(QStringLiteral("Dateipfade geändert von \"") + oldPath + QStringLiteral("\" nach \"") + newPath + u'"');
    TQuery &docs = m_dm.DokSQL;
    const int total = docs.Active() ? docs.RecordCount() : 0;
    ProgressBar->setRange(0, total);
    ProgressBar->setValue(0);
    setRunning(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = onScopeExit([this] {
        QApplication::restoreOverrideCursor();
        setRunning(false);
    });
    try {
        bool all = false;
        if (docs.Active())
            docs.First();
        while (docs.Active() && !docs.Eof()) {
            TField &field = *docs.FieldByName(QStringLiteral("FILENAME"));
            const QString oldName = field.AsString();
            const QString newName = ChangedDocPath(oldName, oldPath, newPath);
            if (!newName.isEmpty()) {
                int answer = mrYes;
                if (!all)
                    answer = MessageDlg(QStringLiteral("Dateiname \"") + oldName + QStringLiteral("\" nach \"") + newName
                                            + QStringLiteral("\" ändern ?"),
                                        mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbAll, mbHelp}, 5401);
                if (answer == mrCancel)
                    break;
                if (answer == mrAll)
                    all = true;
                if (answer == mrYes || answer == mrAll) {
                    docs.Edit();
                    field.setAsString(newName);
                    docs.Post();
                    ++counts.Changed;
                    fileOperation(oldName, field.AsString(), counts);
                }
            }
            ++counts.Visited;
            docs.Next();
            LabelRecNo->setText(QString::number(counts.Visited) + QStringLiteral(" von ") + QString::number(total));
            ProgressBar->setValue(counts.Visited);
            repaint();
            QCoreApplication::processEvents();
        }
    } catch (const Exception &e) {
        if (docs.State() == dsEdit)
            docs.Cancel();
        ShowErrorMessage(e.message());
    }
    ShowMessage(QStringLiteral("Änderung der Verzeichnisse abgeschlossen. ") + QString::number(counts.Visited)
                + QStringLiteral(" Dokumenteinträge durchlaufen, davon wurden:\r  ") + QString::number(counts.Changed)
                + QStringLiteral(" Datensätze geändert und\r  ") + QString::number(counts.Copied)
                + QStringLiteral(" Dateien kopiert.\r  ") + QString::number(counts.Failed)
                + QStringLiteral(" Dateien konnten nicht kopiert werden.\r") + AdminCfg.ErrorMessage);
    return counts;
}
