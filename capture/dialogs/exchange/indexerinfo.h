#pragma once
// The index server's window ("Corvane Benutzeroberfläche"): the state and
// control of its two services, its settings and "indexer.ini", the job table
// INDEXER with its statistics, and manual jobs.
#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TIndexerGridModel;
class QTimeEdit;
class QWidget;
class TDModul;

extern const char *const IndexerServiceName;    // "qvServiceIndexer"
extern const char *const DirWatchServiceName;   // "qvServiceDirwatch"

class TFormIndexerInfo : public QDialog
{
public:
    explicit TFormIndexerInfo(TDModul &dm, QWidget *parent = nullptr);
    ~TFormIndexerInfo() override;

    void RefreshIndexerQuery();
    void BtnRefreshDBClick();
    void BtnOptionsClick();
    // The actions by name ("ActSrvcInstall", "ActIdxSrvcGetInfos", ...); false for an unknown name.
    bool Execute(const QString &actionName);
    QAction *Action(const QString &name) const;

    // Asks for a value (caption, prompt, value in and out); tests answer it.
    std::function<bool(const QString &caption, const QString &prompt, QString &value)> InputQuery;

    QLabel *LabelInfo = nullptr;
    QPushButton *BtnOptions = nullptr, *BtnRefreshDB = nullptr;
    QTableView *GridIndexer = nullptr;   // the jobs of INDEXER as last read, the rows on screen read as shown
    QWidget *PanelOptions = nullptr, *PanelInfo = nullptr;
    QLineEdit *EditServer = nullptr, *EditServiceExe = nullptr, *EditServiceExeClient = nullptr, *EditPassword = nullptr;
    QComboBox *CoBoxUsername = nullptr;
    QTimeEdit *TimeStart = nullptr, *TimeStop = nullptr;
    QPlainTextEdit *MemoFtiDBs = nullptr;
    QMenu *PopupCorvane = nullptr;

private:
    void buildWindow();
    void buildActions();
    void loadSettings();
    void openQuery();
    void saveOptions();
    void addToIndexer();
    void createIndexerTable();
    void fillGrid();

    TDModul &m_dm;
    QHash<QString, QAction *> m_actions;
    TIndexerGridModel *m_gridModel = nullptr;
};
