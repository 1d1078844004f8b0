#pragma once
// TDateiSuchenForm ("Dokumentdateien übernehmen"): every file of the document
// type named in "SearchHD.fvl" below a start folder becomes a document whose
// fields come from that file's [Default] values, file-name patterns
// (capture/tools/filepattern.h) filled in for each file. Each new document
// can be confirmed, skipped or edited in the record editor, or all remaining
// files taken over at once.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TDModul;

class TDateiSuchenForm : public QDialog
{
public:
    explicit TDateiSuchenForm(TDModul &dm, QWidget *parent = nullptr);

    QLineEdit *PfadEdit = nullptr;
    QToolButton *BtnBrowse = nullptr;
    QCheckBox *UnterverzCB = nullptr;
    QPushButton *FeldwerteBtn = nullptr;
    QPushButton *SucheStartenBtn = nullptr;
    QPushButton *HilfeBtn = nullptr;
    QPushButton *CloseBtn = nullptr;
    QProgressBar *ProgressBar = nullptr;

    // The search and the take-over, after the user's "Yes".
    void SucheStartenBtnClick();
    // Takes the files over with the values of the field-value file; the
    // record editor is shown for each while showEditor and until All. Gives
    // the number of documents stored.
    int TakeOverFiles(const QStringList &files, const QString &applName, bool showEditor);

private:
    void updateStartButton();
    TDModul &m_dm;
};
