#pragma once
// TSQLMoniForm ("System-Testmodus"): while the hidden test mode is on, a
// window in front of the others shows the main window's count of searches,
// the document query's SQL and whether it can be edited directly, and on
// "Aktualisieren" the current document, application and record count.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDModul;

class TSQLMoniForm : public QDialog
{
public:
    explicit TSQLMoniForm(TDModul &dm, QWidget *parent = nullptr);

    QCheckBox *VorneCheckBox;
    QPushButton *AktBtn;
    QLineEdit *SucheAnzEdit;
    QLabel *RecordCountLabel;
    QPlainTextEdit *SQLStrMemo;
    QLabel *ModifyLabel;
    QLabel *DatenLabel;
    QLabel *DoktypLabel;

    // After each search of the main window.
    void ShowSearch(int searchCount, const QStringList &sql, bool requestLive);
    // "Aktualisieren": current DOCID, APPLNAME and the document query's record count.
    void Refresh();
    void SetInFront(bool inFront);

private:
    TDModul &m_dm;
};
