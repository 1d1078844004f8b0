#pragma once
// TFormDBMatchConfirmFile ("Gültige Datei festlegen"): which of two differing
// files of a synchronised pair wins, asked per file for the file priority
// "Einzeln fragen". "Alle übernehmen" keeps the choice for the rest of a run.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFormDBMatchConfirmFile : public QDialog
{
public:
    explicit TFormDBMatchConfirmFile(QWidget *parent = nullptr);

    QRadioButton *RBOpenedDB, *RBSyncDB, *RBNewFile, *RBDontCopy;
    QLineEdit *EditOpenedDB, *EditSyncDB;
    QToolButton *BtnInfoOpenedDB, *BtnInfoSyncDB;
    QPushButton *BtnOk, *BtnAll, *BtnCancel;

    // 0 cancel the run, 1 the open database's file, 2 the copy's, 3 the newer
    // one, 4 do not synchronise it. With the apply-to-all flag set the last
    // choice comes back without a question.
    int Ask(const QString &openedFile, const QString &syncFile);
    void ClearApplyToAll() { m_applyToAll = false; }
    bool ApplyToAll() const { return m_applyToAll; }

private:
    int choice() const;
    bool m_applyToAll = false;
    int m_lastChoice = 4;
};
