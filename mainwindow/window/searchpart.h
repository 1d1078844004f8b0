#pragma once
// The search panel and the document query, a part of the main window: the
// panel with its own controls (search button, lock, full-text box) and the
// layout's search fields, the search value filled from them, the live search,
// the search commands, the saved queries and the one routine that runs SQL in
// the document query.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QWidget;
class TDModul;
class TFormMain;
class TQvDBField;
struct TDocumentSearch;
struct TWindowParts;

class TSearchPart
{
public:
    explicit TSearchPart(TFormMain &window);
    ~TSearchPart();
    TSearchPart(const TSearchPart &) = delete;
    TSearchPart &operator=(const TSearchPart &) = delete;

    // The search panel and its own controls as a child of parent, with the
    // live search's timer.
    QWidget *CreateSearchPanel(QWidget *parent);

    // The search the panel holds, and its WHERE line (the data module's).
    TDocumentSearch PanelSearch();
    QString BuildSearchWhere();
    QString ProjectFilter();
    QString GetSelectedProject();
    // Runs SQL lines in the document query: mode 1 opens, 2 executes, 0 decides
    // by the text. expand: the lines go through the placeholder expander first
    // (never for lines built from what the user typed). Gives the rows an
    // executed statement changed, -1 when the rows were opened.
    int RunDocQuery(const QStringList &lines, int mode, bool expand = true);
    void QueryDocuments(const QString &where, const QString &order = QString());
    void ShowAllDocuments();
    void SearchAllDocuments();
    // How many searches ran, and whether one runs now.
    int SearchCount() const { return m_searchCount; }
    bool IsRunningQuery() const { return m_runningQuery; }

    // The search commands.
    void ActSearchExecute(bool fromNavigator = false);
    void ActSearchLockExecute();
    void ActSearchCurrentExecute();
    void ActSearchResetExecute();
    void ActSearchFulltextIndexExecute();
    void ActSearchLastSearchExecute();
    // "&Abfrage ausführen...": the lines of an SQL file the user chooses.
    void ActSearchSQLExecuteExecute();
    // Runs a saved query: the lines of the SQL file path (an item of "Ab&fragen").
    void GespAbfrageClick(const QString &caption, const QString &path);
    // A search in one field through an input box (the list "Suche nach Feldern").
    void SearchOtherFields(const QString &fieldName);
    // The fields of "Suche nach Feldern": caption + "..." and field name, in
    // the order of the document query.
    const QList<QPair<QString, QString>> &SearchMenuFields() const { return m_searchFields; }
    void AddSearchMenuField(const TQvDBField &description);
    void ClearSearchMenuFields() { m_searchFields.clear(); }

    void ClearSearchPanel();
    void LoadLayoutFile(const QString &path);
    // Frees the layout components of the search panel (the project search
    // control is forgotten first).
    void DestroySearchPanelLayout();
    // The designer takes the panel: the project search control is forgotten.
    void ForgetProjectSearchControl() { m_projectSearchControl = nullptr; }
    void SaveSearchFieldValues();
    void SearchFieldChange(QWidget *sender);
    void SearchFieldExit(QWidget *sender);
    void SuchTimerOnTimer();
    // The full-text box shown or hidden (with the index's setting).
    void ShowFullTextBox(bool shown);
    QLineEdit *EditFTI() const { return m_editFti; }
    QWidget *PanelSearchFields() const { return m_panelSearchFields; }
    QTimer *SuchTimer() const { return m_suchTimer; }
    // The search button, held down while the search is locked.
    QToolButton *SearchButton() const { return m_btnSearch; }
    // The search-panel control of a field (nullptr when the layout has none).
    QWidget *SearchControl(const QString &fieldName) const;

private:
    void walkSearchPanel(const std::function<void(QWidget *)> &visit) const;
    void orderSearchPanelTabs();
    void runSqlFile(const QString &path, const QString &title);
    // "Aktuelle Suche" checked, "Alle suchen" not (or neither).
    void checkSearchKind(bool all, bool current);

    TFormMain &m_window;
    TDModul &m_dm;
    QWidget *m_panelSearchFields = nullptr;   // children of the window's widgets
    QToolButton *m_btnLockSearch = nullptr;
    QToolButton *m_btnSearch = nullptr;
    QLabel *m_labelFti = nullptr;
    QLineEdit *m_editFti = nullptr;
    QTimer *m_suchTimer = nullptr;
    QPointer<QWidget> m_projectSearchControl;
    QList<QPair<QString, QString>> m_searchFields;
    int m_searchCount = 0;
    bool m_runningQuery = false;
};
