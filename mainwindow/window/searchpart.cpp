// TSearchPart (searchpart.h): the search panel of the main window, the search
// value filled from its controls (the data module makes its WHERE line), the
// live search, the search commands, and the one routine that runs SQL in the
// document query.
#include "mainwindow/window/searchpart.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/windowprompts.h"
#include "documents/dialogs/forms/optitems.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/window/searchsql.h"
#include "foundation/dmodul/docsearch.h"
#include "mainwindow/common/treecomb.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "dbgrid/dbgrid.h"
#include "lookupedit/lookupedit.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

namespace {

QString controlText(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *lookup = dynamic_cast<TCeLookupEdit *>(w))
        return lookup->Text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return QString();
}

void setControlText(QWidget *w, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *lookup = dynamic_cast<TCeLookupEdit *>(w))
        lookup->SetText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    }
}

bool isDatePicker(QWidget *w) { return w->findChild<QDateTimeEdit *>(QStringLiteral("Picker")) != nullptr; }

} // namespace

TSearchPart::TSearchPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TSearchPart::~TSearchPart() = default;

QWidget *TSearchPart::CreateSearchPanel(QWidget *parent)
{
    m_panelSearchFields = new QWidget(parent);
    m_panelSearchFields->setObjectName(QStringLiteral("PanelSearchFields"));
    m_panelSearchFields->setMinimumHeight(1);
    m_btnLockSearch = new QToolButton(m_panelSearchFields);
    m_btnLockSearch->setObjectName(QStringLiteral("BtnLockSearch"));
    m_btnLockSearch->setText(QStringLiteral("Permanent"));
    m_btnLockSearch->setGeometry(8, 6, 70, 24);
    m_btnSearch = new QToolButton(m_panelSearchFields);
    m_btnSearch->setObjectName(QStringLiteral("BtnSearch"));
    // No accelerator: Alt+S opens the menu "&Suchen".
    m_btnSearch->setText(QStringLiteral("Suchen"));
    m_btnSearch->setCheckable(true);
    m_btnSearch->setGeometry(8, 34, 70, 24);
    m_labelFti = new QLabel(QStringLiteral("Volltext:"), m_panelSearchFields);
    m_labelFti->setObjectName(QStringLiteral("LabelFTI"));
    m_labelFti->setGeometry(90, 8, 60, 20);
    m_editFti = new QLineEdit(m_panelSearchFields);
    m_editFti->setObjectName(QStringLiteral("EditFTI"));
    m_editFti->setGeometry(150, 6, 250, 22);
    m_editFti->setStatusTip(QStringLiteral("Suche im Volltextindex"));
    QObject::connect(m_editFti, &QLineEdit::textChanged, m_editFti, [this] { SearchFieldChange(m_editFti); });
    QObject::connect(m_editFti, &QLineEdit::editingFinished, m_editFti, [this] { SearchFieldExit(m_editFti); });
    QObject::connect(m_btnLockSearch, &QToolButton::clicked, m_btnLockSearch,
                     [this] { m_window.ExecuteAction(QStringLiteral("ActSearchLock")); });
    QObject::connect(m_btnSearch, &QToolButton::clicked, m_btnSearch, [this](bool down) {
        // A click on the search button searches once; held down by the lock it searches while typing.
        const bool locked = m_window.Action(QStringLiteral("ActSearchLock"))->Checked();
        if (!locked)
            m_btnSearch->setChecked(false);
        if (down || !locked)
            ActSearchExecute(true);
    });
    // Enter in a search field or the full-text box searches, as the button does.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), m_panelSearchFields);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(enter, &QShortcut::activated, m_panelSearchFields, [this] {
            if (!m_window.IsLayoutDesignerVisible())
                ActSearchExecute();
        });
    }
    m_suchTimer = new QTimer(m_panelSearchFields);
    m_suchTimer->setSingleShot(true);
    m_suchTimer->setInterval(700);
    QObject::connect(m_suchTimer, &QTimer::timeout, m_panelSearchFields, [this] { SuchTimerOnTimer(); });
    return m_panelSearchFields;
}

void TSearchPart::ShowFullTextBox(bool shown)
{
    m_labelFti->setVisible(shown);
    m_editFti->setVisible(shown);
}

void TSearchPart::AddSearchMenuField(const TQvDBField &description)
{
    if (description.ShowInSearchMenu)
        m_searchFields.append({description.Caption + QStringLiteral("..."), description.FieldName});
}

void TSearchPart::checkSearchKind(bool all, bool current)
{
    if (TAction *a = m_window.Action(QStringLiteral("ActSearchAll")))
        a->SetChecked(all);
    if (TAction *a = m_window.Action(QStringLiteral("ActSearchCurrent")))
        a->SetChecked(current);
}

void TSearchPart::walkSearchPanel(const std::function<void(QWidget *)> &visit) const
{
    for (QObject *child : m_panelSearchFields->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && IsQvLayCompo(w))
            visit(w);
}

void TSearchPart::orderSearchPanelTabs()
{
    // The layout's controls are made after the window's other parts: without
    // an order of their own, Tab would leave the full-text box for the grid
    // and never reach them. Tab runs from the full-text box through the
    // search fields in the layout's order to the result grid.
    QWidget *previous = m_editFti;
    walkSearchPanel([&](QWidget *w) {
        if (w->focusPolicy() == Qt::NoFocus && !w->focusProxy() && !w->findChild<QWidget *>())
            return;   // a label
        QWidget::setTabOrder(previous, w);
        previous = w;
    });
    QWidget::setTabOrder(previous, m_window.DokDBGrid());
}

QWidget *TSearchPart::SearchControl(const QString &fieldName) const
{
    QWidget *found = nullptr;
    walkSearchPanel([&](QWidget *w) {
        if (!found && LayoutType(w) != 1 && LayoutType(w) != 501 && LayoutFieldName(w) == fieldName)
            found = w;
    });
    return found;
}

QString TSearchPart::GetSelectedProject()
{
    QString path;
    const bool navigatorShown = !m_window.Navigator().NavigatorPanel()->isHidden();
    if (!navigatorShown && !AdminCfg.PrjPreselect)
        return QString();
    if (!m_window.ProjectNavigator()->GetSelectedOriItem(path))
        return QString();
    return path;
}

QString TSearchPart::ProjectFilter()
{
    return ProjectCondition(GetSelectedProject(), OnlyWithoutProject(AdminCfg.PrjPreselect, AdminCfg.AllowAllProjects));
}

TDocumentSearch TSearchPart::PanelSearch()
{
    TDocumentSearch search;
    if ((m_editFti->isVisible() || !m_editFti->isHidden()) && CurrCfg.FtiCreateMode != 0)
        search.FullTextWords = m_editFti->text().trimmed();
    walkSearchPanel([&](QWidget *w) {
        const int type = LayoutType(w);
        const QString field = LayoutFieldName(w);
        if (type == 1 || type >= 500 || field.isEmpty())
            return;
        TSearchCondition condition(field);
        if (auto *box = qobject_cast<QCheckBox *>(w)) {
            if (!box->isChecked())
                return;
            condition.Operator = field == QLatin1String("USERNAME") ? TSearchOperator::CurrentUser : TSearchOperator::Ticked;
            condition.Text = CurrentUserName;
        } else if (isDatePicker(w)) {
            auto *tick = w->findChild<QCheckBox *>(QStringLiteral("Checked"));
            if (!tick || !tick->isChecked())
                return;
            condition.Operator = TSearchOperator::FromDate;
            condition.Date = w->findChild<QDateTimeEdit *>(QStringLiteral("Picker"))->date();
        } else {
            condition.Text = controlText(w);
        }
        search.Conditions << condition;
    });
    if (!m_projectSearchControl) {
        search.Project = GetSelectedProject();
        search.OnlyWithoutProject = OnlyWithoutProject(AdminCfg.PrjPreselect, AdminCfg.AllowAllProjects);
    }
    return search;
}

QString TSearchPart::BuildSearchWhere()
{
    const TSearchWhere built = m_dm.SearchWhere(PanelSearch());
    for (const QString &error : built.Errors)
        MessageDlg(error, mtError, TMsgDlgButtons{mbOK}, 0);
    checkSearchKind(false, true);
    return built.Where;
}

int TSearchPart::RunDocQuery(const QStringList &lines, int mode, bool expand)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList sql;
    for (const QString &line : lines)
        sql << (expand ? ExpandMacroString(line) : line);
    ++m_searchCount;
    ++MyInfoRec.CountDocDBSearch;
    m_window.Status().SetSearchFieldsChanged(false);
    TQuery &q = m_dm.DokSQL;
    if (mode == 0)
        mode = IsRowReturningSql(sql.join(QLatin1Char('\n'))) ? 1 : 2;
    // A grid that reads only the rows in view keeps its columns: the new
    // statement runs on the open query, which keeps its fields where the
    // columns stay.
    const bool rerun = mode == 1 && q.Active() && q.State() == dsBrowse && m_window.DokDBGrid() && m_window.DokDBGrid()->IsBufferMode();
    if (q.Active() && !rerun)
        q.Close();
    // The last search is the text the query had before; the current search is
    // what widens when a document outside it is asked for.
    m_dm.PrevDocSql.Assign(q.SQL);
    q.SQL = sql;
    m_dm.SearchSql.Assign(sql);
    // The grid's handler of record changes hears nothing while the query runs.
    const QScopedValueRollback quietRecords(m_dm.DokDataSource.OnDataChange, {});
    const QScopedValueRollback running(m_runningQuery, true);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        m_window.SetStatusText(QString());
    });
    m_window.SetStatusText(QStringLiteral("Datenbank wird durchsucht..."));
    int rowsChanged = -1;
    if (rerun) {
        m_window.DokDBGrid()->ClearSelection();
        q.Rerun();
    } else if (mode == 1) {
        q.Open();
    } else {
        q.ExecSQL();
        rowsChanged = q.RowsAffected();
        q.SQL = m_dm.PrevDocSql.toQStringList();
        m_dm.SearchSql.Assign(m_dm.PrevDocSql.toQStringList());
        q.Open();
    }
    if (q.Active() && m_window.DokDBGrid()) {
        if (m_window.DokDBGrid()->GetSelectedCount() == 0 && m_window.DokDBGrid()->FocusedNode())
            m_window.DokDBGrid()->FocusedNode()->SetSelected(true);
        m_window.Status().UpdateDocumentCount();
        m_window.Documents().DokDBGridSelectedCountChange();
        m_window.Documents().UpdateCurrentDocInfo();
    }
    if (m_window.m_updateTimer)
        m_window.m_updateTimer->start();
    m_window.DatabaseTools().UpdateSqlMonitor();
    return rowsChanged;
}

void TSearchPart::QueryDocuments(const QString &where, const QString &order)
{
    // What the user typed is in the lines as quoted text: they are not expanded.
    try {
        RunDocQuery(DocumentQueryLines(where, order), 1, false);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}

void TSearchPart::ShowAllDocuments()
{
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Alle Dokumente"));
    QueryDocuments(QString());
}

void TSearchPart::SearchAllDocuments()
{
    if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    QString where;
    if (AdminCfg.PrjPreselect) {
        m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Alle Dokumente des Projektes"));
        const QString condition = ProjectFilter();
        if (!condition.isEmpty())
            where = QStringLiteral("WHERE ") + condition;
    } else {
        m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Alle Dokumente"));
    }
    QueryDocuments(where);
    checkSearchKind(true, false);
}

void TSearchPart::ActSearchExecute(bool fromNavigator)
{
    if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Suchergebnis"));
    QString where;
    try {
        where = BuildSearchWhere();
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return;
    }
    QueryDocuments(where);
    if (!fromNavigator && !m_window.Action(QStringLiteral("ActSearchLock"))->Checked())
        m_btnSearch->setChecked(false);
    m_suchTimer->stop();
}

void TSearchPart::ActSearchLockExecute()
{
    const bool down = !m_btnSearch->isChecked();
    m_btnSearch->setChecked(down);
    m_window.Action(QStringLiteral("ActSearchLock"))->SetChecked(down);
    if (down)
        ActSearchCurrentExecute();
}

void TSearchPart::ActSearchCurrentExecute()
{
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Suchergebnis"));
    QueryDocuments(BuildSearchWhere());
}

void TSearchPart::ActSearchResetExecute()
{
    m_btnSearch->setChecked(false);
    ClearSearchPanel();
    m_suchTimer->stop();
    SearchAllDocuments();
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Alle Dokumente"));
    m_window.Status().UpdateTableCaption();
    m_btnSearch->setChecked(m_window.Action(QStringLiteral("ActSearchLock"))->Checked());
}

void TSearchPart::ActSearchFulltextIndexExecute()
{
    QString words;
    if (!m_window.inputQuery(QStringLiteral("Suche im Gesamtindex"), QStringLiteral("Geben Sie die gesuchten Wörter ein"), words)
        || words.trimmed().isEmpty())
        return;
    checkSearchKind(false, false);
    QString title = QStringLiteral("Tabelle: Suche im Volltextindex");
    if (words.size() < 20)
        title += QStringLiteral(" nach: \"") + words + QLatin1Char('"');
    m_window.Status().SetTableTitle(title);
    const QString condition = m_dm.BuildFullTextCondition(WildcardsToSql(words), QStringLiteral("AND"));
    QueryDocuments(QStringLiteral("WHERE ") + condition);
}

void TSearchPart::ActSearchLastSearchExecute()
{
    const QStringList last = m_dm.PrevDocSql.toQStringList();
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Letze Suche"));
    RunDocQuery(last, 1, false);
}

void TSearchPart::ClearSearchPanel()
{
    QSignalBlocker block(m_editFti);
    m_editFti->clear();
    walkSearchPanel([this](QWidget *w) {
        if (w == m_projectSearchControl && AdminCfg.PrjPreselect)
            return;
        if (auto *box = qobject_cast<QCheckBox *>(w)) {
            box->setChecked(false);
        } else if (isDatePicker(w)) {
            w->findChild<QCheckBox *>(QStringLiteral("Checked"))->setChecked(false);
            w->findChild<QDateTimeEdit *>(QStringLiteral("Picker"))->setDate(QDate::currentDate());
        } else {
            setControlText(w, QString());
        }
    });
    if (!AdminCfg.PrjPreselect && m_window.ProjectNavigator()->topLevelItemCount() > 0)
        m_window.ProjectNavigator()->setCurrentItem(m_window.ProjectNavigator()->topLevelItem(0));
}

void TSearchPart::SearchFieldChange(QWidget *sender)
{
    // While the search panel is being designed nothing searches.
    if (m_window.IsLayoutDesignerVisible())
        return;
    if (sender == m_window.ProjectNavigator() && m_projectSearchControl) {
        QString path = GetSelectedProject();
        if (path.isEmpty() && !AdminCfg.AllowAllProjects)
            path = QStringLiteral("<<LEER>>");
        setControlText(m_projectSearchControl, path);
    }
    if (!m_btnSearch->isChecked()) {
        // Live search is off: the hits shown belong to the last search.
        if (m_dm.DokSQL.Active())
            m_window.Status().SetSearchFieldsChanged(true);
        return;
    }
    if (sender == m_editFti && m_editFti->text().trimmed().size() < FtiCfg.IgnoreLength)
        return;
    m_suchTimer->stop();
    m_suchTimer->start();
}

void TSearchPart::SearchFieldExit(QWidget *)
{
    if (m_window.IsLayoutDesignerVisible())
        return;
    if (m_suchTimer->isActive())
        SuchTimerOnTimer();
    m_suchTimer->stop();
}

void TSearchPart::SuchTimerOnTimer()
{
    m_suchTimer->stop();
    if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Suchergebnis"));
    try {
        QueryDocuments(BuildSearchWhere());
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}

void TSearchPart::LoadLayoutFile(const QString &path)
{
    const bool fti = CurrCfg.FtiCreateMode != 0;
    m_labelFti->setVisible(fti);
    m_editFti->setVisible(fti);
    m_window.Commands().EnableLayoutSubMenu();
    if (!FileExists(path)) {
        writeErrorLogQuietly(QStringLiteral("Layoutdatei ") + path + QStringLiteral(" nicht gefunden."));
        return;
    }
    LoadLayoutFormSize(path, m_window);
    TLayoutHooks hooks;
    hooks.OnChange = [this](QWidget *w) { SearchFieldChange(w); };
    hooks.OnExit = [this](QWidget *w) { SearchFieldExit(w); };
    hooks.DropDownCount = AdminCfg.DropDownCount;
    hooks.DataSourceFor = [this](const QString &table) { return m_dm.DataSourceByTableName(table); };
    hooks.ChoiceList = [this](const QString &field) { return FieldChoiceList(m_dm, field); };
    hooks.UserList = [this] {
        TStringList users;
        users.SetText(DecodeText(m_dm.UserList));
        return users.toQStringList();
    };
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    LoadLayoutControls(path, &registry, *m_panelSearchFields, hooks);
    orderSearchPanelTabs();
    m_projectSearchControl = SearchControl(QStringLiteral("PROJECT"));
    try {
        TRegistry main(KEY_READ);
        main.SetRootKey(HKEY_CURRENT_USER);
        if (main.OpenKeyReadOnly(QLatin1Char('\\') + RegistryRoot + QStringLiteral("Edit.Text\\Main"))) {
            Cfg.ProjectIndex = main.GetDataType(QStringLiteral("ProjectIndex")) == rdInteger
                                   ? main.ReadInteger(QStringLiteral("ProjectIndex")) : 0;
            if (fti) {
                QSignalBlocker block(m_editFti);
                m_editFti->setText(main.ReadString(QStringLiteral("EditFTI")));
            }
        } else {
            Cfg.ProjectIndex = 0;
        }
    } catch (const Exception &) {
        Cfg.ProjectIndex = 0;
    }
}

void TSearchPart::DestroySearchPanelLayout()
{
    m_projectSearchControl = nullptr;
    // From the last component to the first; one that cannot be freed is
    // named and the others still go.
    qsizetype i = -1, count = 0;
    const auto where = [&i, &count](int position) {
        return QStringLiteral("Exception in TFormMain.DestroyLayout (Pos. %1), i=%2, ComponentCount=%3")
            .arg(position)
            .arg(i)
            .arg(count);
    };
    try {
        const QList<QWidget *> children = m_panelSearchFields->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        count = children.size();
        for (i = count - 1; i >= 0; --i) {
            try {
                if (IsQvLayCompo(children.at(i)))
                    delete children.at(i);
            } catch (const std::exception &) {
                ShowMessage(where(1));
            }
        }
    } catch (const std::exception &) {
        ShowMessage(where(2));
    }
}

void TSearchPart::SaveSearchFieldValues()
{
    try {
        TRegistryBatch batch(HKEY_CURRENT_USER);
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (reg.OpenKey(QLatin1Char('\\') + RegistryRoot + QStringLiteral("Edit.Text\\Main\\SearchFields"), true)) {
            walkSearchPanel([&](QWidget *w) {
                const QString field = LayoutFieldName(w);
                const int type = LayoutType(w);
                if (type == 1 || type >= 500 || field.isEmpty())
                    return;
                if (auto *box = qobject_cast<QCheckBox *>(w)) {
                    reg.WriteBool(field, box->isChecked());
                } else if (isDatePicker(w)) {
                    reg.WriteDateTime(field, DateFromQt(w->findChild<QDateTimeEdit *>(QStringLiteral("Picker"))->date()));
                    reg.WriteBool(field + QStringLiteral(".Checked"),
                                  w->findChild<QCheckBox *>(QStringLiteral("Checked"))->isChecked());
                } else {
                    reg.WriteString(field, controlText(w));
                }
            });
        }
        reg.CloseKey();
        if (reg.OpenKey(QLatin1Char('\\') + RegistryRoot + QStringLiteral("Edit.Text\\Main"), true)) {
            if (!m_editFti->isHidden())
                reg.WriteString(QStringLiteral("EditFTI"), m_editFti->text());
            int index = 0;
            if (QTreeWidgetItem *node = m_window.ProjectNavigator()->currentItem())
                index = TreeNodeIndex(*m_window.ProjectNavigator(), node);
            Cfg.ProjectIndex = qMax(0, index);
            reg.WriteInteger(QStringLiteral("ProjectIndex"), Cfg.ProjectIndex);
        }
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Suchwerte konnten nicht gespeichert werden: ") + e.message());
    }
}

void TSearchPart::SearchOtherFields(const QString &fieldName)
{
    if (m_dm.DokSQL.Active() && !PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    const TQvDBField *description = m_dm.QvDBFields ? m_dm.QvDBFields->GetDBField(fieldName) : nullptr;
    const QString caption = description ? description->Caption : fieldName;
    QString input;
    if (!m_window.inputQuery(QStringLiteral("Suche: ") + caption,
                    QStringLiteral("Geben Sie den gesuchten Wert für ") + caption + QStringLiteral(" ein"), input)
        || input.trimmed().isEmpty())
        return;
    input = WildcardsToSql(input);
    TDocumentSearch search;
    search.Conditions << TSearchCondition(fieldName, TSearchOperator::Typed, input);
    const TSearchWhere built = m_dm.SearchWhere(search);
    // A number field with no number shows its message: nothing is searched.
    for (const QString &error : built.Errors)
        MessageDlg(error, mtError, TMsgDlgButtons{mbOK}, 0);
    if (built.Where.isEmpty())
        return;
    checkSearchKind(false, false);
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Suche nach ") + caption);
    if (input.size() < 20)
        m_window.Status().SetTableTitle(m_window.Status().TableTitle() + QStringLiteral("=\"") + input + QLatin1Char('"'));
    QueryDocuments(built.Where);
}

namespace {

// The lines of an SQL file (without a line end at the end).
QStringList sqlFileLines(const QString &path)
{
    QStringList lines = ReadTextFile(path).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void TSearchPart::runSqlFile(const QString &path, const QString &title)
{
    checkSearchKind(false, false);
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: ") + title);
    try {
        RunDocQuery(sqlFileLines(path), 1);
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        // A statement the database refuses leaves the documents shown before.
        if (!m_dm.DokSQL.Active() && !m_dm.PrevDocSql.toQStringList().isEmpty()) {
            try {
                RunDocQuery(m_dm.PrevDocSql.toQStringList(), 1, false);
            } catch (const Exception &again) {
                writeErrorLogQuietly(again.message());
            }
        }
    }
}

void TSearchPart::GespAbfrageClick(const QString &caption, const QString &path)
{
    if (!FileExists(path)) {
        ShowErrorMessage(QStringLiteral("Die SQL-Datei \"") + path + QStringLiteral("\" ist nicht vorhanden."));
        return;
    }
    runSqlFile(path, caption);
}

void TSearchPart::ActSearchSQLExecuteExecute()
{
    QString folder = CommonFilesPath() + QStringLiteral("sql");
    if (!QFileInfo(folder).isDir())
        folder = CommonFilesPath();
    const QString file = m_window.chooseFileToOpen(QStringLiteral("Abfrage ausführen"), folder,
                                          QStringLiteral("SQL-Abfragen (*.sql *.SQL);;Alle Dateien (*)"));
    if (!file.isEmpty())
        runSqlFile(file, file);
}
