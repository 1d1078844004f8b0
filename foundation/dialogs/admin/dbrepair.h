#pragma once
// TFormDbRepair ("Datenbankpflege"): compacts the table files of the two
// databases (each with the program's own datasets on it closed meanwhile and
// exclusive use of the database), refreshes the full-text index of changed
// document files, and moves old entries of the temporary folder to the
// trash: never the folder of a running instance (locked, see
// TDModul::PrivateFolderLockName) and never through a link.
#include <QDateTime>
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TDataSet;
class TDatabase;
class TDModul;

class TFormDbRepair : public QDialog
{
public:
    explicit TFormDbRepair(TDModul &dm, QWidget *parent = nullptr);

    QCheckBox *CBRepair, *CBFtiUpdate, *CBDelTempFiles;
    QLabel *LabelHinweis, *LabelTableName;
    QProgressBar *ProgressBar;
    QPushButton *BtnExecute, *BtnStop, *BtnClose;

    // The moment entries of the temporary folder are dated against (tests set it).
    QDateTime Now;

    void CBOptionsClick();
    void BtnExecuteClick();
    void BtnStopClick();
    // Moves one entry of the temporary folder to the trash when it is older
    // than two days; true when it went.
    bool DeleteTempEntry(const QString &name);

private:
    // Compacts the file of table (skipped when the folder has no file of that
    // name) with the datasets on it closed; false when the run was stopped.
    void repairTable(TDatabase &db, const QString &folder, const QString &table, const QList<TDataSet *> &dataSets);
    bool packTable(TDatabase &db, const QString &name);
    bool stopRequested();
    void setRunning(bool running);

    TDModul &m_dm;
    bool m_docStandard = false;
    bool m_applStandard = false;
    bool m_stop = false;
};
