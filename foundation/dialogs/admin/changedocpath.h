#pragma once
// TFormChangeDocPath ("Verzeichnisse ändern"): replaces the leading folder
// of FILENAME in every document of the current search, record by record,
// and copies or moves each document file along. Administrators only.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TDModul;

// The new FILENAME when fileName begins with oldPath, else an empty text. An
// old path written with "\" (a name from a Windows installation) compares
// ignoring case, and the rest of the name then gets "/" between its folders
// unless the new path is written with "\" as well; any other old path
// compares with case.
QString ChangedDocPath(const QString &fileName, const QString &oldPath, const QString &newPath);

struct TChangeDocPathCounts
{
    int Visited = 0;
    int Changed = 0;
    int Copied = 0;
    int Failed = 0;
};

class TFormChangeDocPath : public QDialog
{
public:
    explicit TFormChangeDocPath(TDModul &dm, QWidget *parent = nullptr);

    QLabel *LabelHinweis;
    QLineEdit *EditOldPath, *EditNewPath;
    QToolButton *BtnSearchOldPath, *BtnSearchNewPath;
    QComboBox *ComboBoxFileOperation;
    QPushButton *BtnExecute, *BtnClose, *HilfeBtn;
    QProgressBar *ProgressBar;
    QLabel *LabelRecNo;

    // "Starten"; the counts of the run (all 0 when it did not start).
    TChangeDocPathCounts BtnExecuteClick();
    void EditPathChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool mayStart();
    void setRunning(bool running);
    void fileOperation(const QString &oldName, const QString &newName, TChangeDocPathCounts &counts);

    TDModul &m_dm;
};
