// A document whose file name holds quotation marks: every command takes its
// own file, never the file of the same name without them.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/deletefiledlg.h"
#include "documents/dialogs/forms/docversdlg.h"
#include "foundation/base/config.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

class QuotedFileNames : public MainWindowTest
{
protected:
    QString folder() const { return m_dir.filePath(QStringLiteral("akten/")); }
    QString makeDocFile(int id, const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(folder());
        QFile f(folder() + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        TSqlResult type = dm().DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'D'"));
        EXPECT_TRUE(type.next());
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + folder() + name
                                 + QStringLiteral("', DOCTYPE = 'D', APPLNAME = '") + type.value(0).toString().trimmed()
                                 + QStringLiteral("' WHERE DOCID = ") + QString::number(id));
        return folder() + name;
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(QuotedFileNames, EveryCommandTakesTheDocumentsOwnFile)
{
    start();
    m_dialogs->setFallback(mrOk);
    const QString quoted = makeDocFile(2, QStringLiteral("Angebot \"Meier\".txt"), "Angebot mit Anführungszeichen");
    const QString plain = makeDocFile(3, QStringLiteral("Angebot Meier.txt"), "ein anderes Angebot");
    window().ExecuteAction(QStringLiteral("ActSearchAll"));

    // Opening, mailing and the preview take the name the data module gives.
    selectDocs({2});
    EXPECT_EQ(dm().GetDocFileName(), quoted);

    // A version is a copy of the document's own file.
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dlg = dynamic_cast<TFormDocVers *>(r.dialog);
        if (!dlg)
            return int(mrCancel);
        dlg->BtnOk->click();
        return dlg->result();
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocVersNew")));
    TSqlResult version = dm().DatabaseDoc.execute(QStringLiteral("SELECT FILENAME FROM DOCVERS WHERE DOCID = 2"));
    ASSERT_TRUE(version.next());
    EXPECT_EQ(read(version.value(0).toString().trimmed()), QByteArray("Angebot mit Anführungszeichen"));

    // Deleting with its file moves that file into the trash, no other.
    window().ExecuteAction(QStringLiteral("ActSearchAll"));
    selectDocs({2});
    bool offered = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *dlg = dynamic_cast<TFormDeleteFileDlg *>(r.dialog);
        if (!dlg)
            return int(mrOk);
        offered = dlg->CBDelFiles->isEnabled();
        dlg->CBDelFiles->setChecked(true);
        dlg->CBDelConfirm->setChecked(false);
        dlg->BtnYes->click();
        return dlg->result();
    });
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocDelete")));
    EXPECT_TRUE(offered);
    EXPECT_FALSE(FileExists(quoted));
    EXPECT_EQ(read(plain), QByteArray("ein anderes Angebot"));
    QStringList trashed;
    QDirIterator it(m_dir.filePath(QStringLiteral("data/Trash/files")), QDir::Files);
    while (it.hasNext())
        trashed << QFileInfo(it.next()).fileName();
    EXPECT_TRUE(trashed.contains(QStringLiteral("Angebot \"Meier\".txt"))) << trashed.join(u'|').toStdString();
}
