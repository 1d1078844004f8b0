#pragma once
// TFormQvSysInfo, the window "System-Informationen": a category tree on the
// left selects one report about what the running program uses (its files
// and folders, the open databases, the full-text index, the counters, the
// choice lists, folder watching, the database engine, the system); the
// report is written as text lines into the memo on the right, which can be
// saved and printed. Ctrl+Q in the tree adds the node "ENTWICKLER".
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TDModul;
class TuxBarButton;
class TuxBarManager;

// What the reports need of the main window (folder watching).
struct TSysInfoWindowFacts
{
    bool DirMonitorRunning = false;
    QString DirMonitorFolder;
    bool DirWatchPaused = false;
};

// The lines of one report by the node's absolute index (0 "Allgemein" to
// 10 "ENTWICKLER"), each report starting with an empty line, its title and
// an empty line. Values of PASSWORD= and PWD= are shown as "****".
QStringList BuildSysInfoReport(TDModul &dm, int index, const TSysInfoWindowFacts &facts);
// A file line: the label padded with blanks to 24 characters, the path, and
// for a tested file that does not exist " ** NICHT VORHANDEN **" (missing is set).
QString SysInfoFileLine(const QString &label, const QString &path, bool test, bool *missing = nullptr);
// A database parameter line with the value of PASSWORD= or PWD= hidden.
QString HidePasswordValues(const QString &line);

class TFormQvSysInfo : public QDialog
{
public:
    TFormQvSysInfo(TDModul &dm, const TSysInfoWindowFacts &facts, QWidget *parent = nullptr);
    ~TFormQvSysInfo() override;

    QTreeWidget *TreeViewCategory = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    QLabel *PanelWait = nullptr;   // "bitte warten..." while a report is built
    TuxBarButton *uxBarBtnClose = nullptr;
    TuxBarButton *uxBarBtnSave = nullptr;
    TuxBarButton *uxBarBtnPrint = nullptr;
    // Builds the report of the node with this absolute index into the memo.
    void ShowReport(int index);
    // The save dialog, then the memo's lines into the chosen file.
    void Save();
    void Print();
    // The absolute index of a node (its place in the fully expanded tree).
    int AbsoluteIndex(const QTreeWidgetItem *node) const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutClient();
    TDModul &m_dm;
    TSysInfoWindowFacts m_facts;
    TuxBarManager *m_barManager = nullptr;
    QWidget *m_client = nullptr;
    bool m_shownOnce = false;
};
