// Dialogs and patterns that the data module offers to the dialogs of the
// program: the folder of new documents, a program file, the file filter of a
// document type and the automatic file-name patterns.
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"

#include "foundation/base/globals.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QFileInfo>
#include <QSqlQuery>

QString TDModul::BrowseDocumentFolder(const QString &start)
{
    QFileDialog dialog(nullptr, QStringLiteral("Wählen Sie bitte das Standard- Dokumentenverzeichnis aus."), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return start;
    return dialog.selectedFiles().first();
}

QString TDModul::GetDocFileNamePattern(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("{Doc:Number}");
    case 2: return QStringLiteral("{Doc:Number}_{Doc:DocID}");
    case 3: case 4: return QStringLiteral("{Doc:Name,Validate}");
    default: return QStringLiteral("{Doc:DocID}");
    }
}

bool IsApplicationFile(const QFileInfo &info)
{
    if (info.isDir())
        return true;
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return true;
    return info.isFile() && info.isExecutable();
}

namespace {

// Shows folders, programs and desktop entries only.
class ApplicationFilesProxy : public QSortFilterProxyModel
{
protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        return IsApplicationFile(files->fileInfo(files->index(row, 0, parent)));
    }
};

} // namespace

bool TDModul::SelectApplicationFile(QString &fileName)
{
    QString start = ExtractFilePath(fileName);
    if (start.isEmpty())
        start = QStringLiteral("/usr/bin/");
    QFileDialog dialog(nullptr, QStringLiteral("Anwendung öffnen"), start, QStringLiteral("Anwendungen (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new ApplicationFilesProxy);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (FileExists(fileName))
        dialog.selectFile(fileName);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    // A desktop entry stands for the program it starts.
    if (fileName.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        const QString program = shell::programOfDesktopFile(QFileInfo(fileName).fileName());
        if (!program.isEmpty())
            fileName = program;
    }
    return true;
}

QString TDModul::BuildTypeFileFilter(const QString &applName)
{
    const QString all = QStringLiteral("Alle Dateien (*.*)|*.*");
    try {
        if (!DatabaseAppl.Connected())
            return all;
        const TSqlParams key{{QStringLiteral("N"), applName.toUpper()}};
        QSqlQuery type = DatabaseAppl.execute(
            QStringLiteral("SELECT FILEEXT FROM APPL WHERE UPPER(APPLNAME) = :N"), key);
        if (!type.next())
            return all;
        const QString ext = type.value(0).toString().trimmed();
        QString filter = applName + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
        QSqlQuery more = DatabaseAppl.execute(
            QStringLiteral("SELECT FILEEXT, DLGFILTERNAME FROM APPLEXT WHERE UPPER(APPLNAME) = :N ORDER BY FILEEXT"), key);
        while (more.next()) {
            const QString e = more.value(0).toString().trimmed();
            filter += u'|' + more.value(1).toString().trimmed() + QStringLiteral(" (*.") + e + QStringLiteral(")|*.") + e;
        }
        return filter;
    } catch (const Exception &) {
        return all;
    }
}
