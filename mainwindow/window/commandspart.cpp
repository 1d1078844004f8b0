// The commands of the main window: one action per row of the command table,
// the handlers the rows carry, the keys and the enabled state of every command.
#include "mainwindow/window/commandspart.h"
#include "mainwindow/window/commandtable.h"
#include "mainwindow/window/commandimages.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/docgridpart.h"
#include "mainwindow/window/webcapture.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "mainwindow/window/sendingpart.h"
#include "mainwindow/window/fileexchangepart.h"
#include "mainwindow/window/cadscanpart.h"
#include "mainwindow/window/editpart.h"
#include "mainwindow/window/layoutpart.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/window/foldertakeover.h"
#include "mainwindow/common/optionen.h"
#include "mainwindow/window/searchsql.h"
#include "mainwindow/common/treecomb.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "documents/handling/docexec.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"
#include "platform/widgets/control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The keys a text field uses for its own editing: there they select, copy,
// cut, paste, undo and redo instead of running the command of the same key.
bool isTextEditingKey(const QWidget *widget, const QKeyEvent *key)
{
    // An editable combo box keeps the focus itself and hands the keys to its edit line.
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    const bool textField = qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
                           || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
                           || (combo && combo->isEditable());
    if (!textField)
        return false;
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                        QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (key->matches(k))
            return true;
    return false;
}

// The window's command keys, handled before the control that has the focus
// sees them (Ctrl+A searches all documents), except the editing keys of a
// text field; and the keys of commands on the document grid while it has the
// focus (Delete deletes the selected documents there).
class TCommandKeys : public QObject
{
public:
    using TKeys = QHash<QKeyCombination, QString>;
    TCommandKeys(QWidget *window, TKeys keys, TKeys gridKeys, std::function<bool()> gridActive,
                 std::function<void(const QString &)> run)
        : QObject(window), m_window(window), m_keys(std::move(keys)), m_gridKeys(std::move(gridKeys)),
          m_gridActive(std::move(gridActive)), m_run(std::move(run)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto found = m_keys.constFind(key->keyCombination());
        if (found == m_keys.cend()) {
            found = m_gridKeys.constFind(key->keyCombination());
            if (found == m_gridKeys.cend() || !m_gridActive())
                return false;
        } else if (isTextEditingKey(widget, key)) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();   // the key press comes through as such
            return true;
        }
        m_run(found.value());
        return true;
    }

private:
    QWidget *m_window;
    TKeys m_keys, m_gridKeys;
    std::function<bool()> m_gridActive;
    std::function<void(const QString &)> m_run;
};

} // namespace

TCommandsPart::TCommandsPart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

void TCommandsPart::CreateActions()
{
    TCommandKeys::TKeys keys;
    for (const TCommandDef &def : MainCommandTable()) {
        auto *action = new TAction();
        const QString name = QString::fromLatin1(def.Name);
        action->SetCaption(QString::fromUtf8(def.Caption));
        action->SetHelpContext(def.HelpContext);
        const QString shortHint = QString::fromUtf8(def.ShortHint), longHint = QString::fromUtf8(def.LongHint);
        action->SetHint(shortHint == longHint ? shortHint : shortHint + QLatin1Char('|') + longHint);
        action->SetChecked(def.Checked);
        m_actions.insert(name, action);
        m_actionOrder << name;
        if (def.ShortCut && *def.ShortCut) {
            const QKeyCombination key = QKeySequence(QString::fromUtf8(def.ShortCut))[0];
            keys.insert(key, name);
            // Its menu items and buttons show the key; the window runs it (TCommandKeys).
            const Qt::KeyboardModifiers mods = key.keyboardModifiers();
            action->SetShortCut(MakeShortCut(TCustomControl::VirtualKeyOf(key.key(), mods), mods & Qt::ShiftModifier,
                                             mods & Qt::ControlModifier, mods & Qt::AltModifier));
        }
    }
    // The edit menu's delete, which deletes the selected documents in the grid.
    const TCommandKeys::TKeys gridKeys{{QKeyCombination(Qt::Key_Delete), QStringLiteral("ActEditDelete")}};
    qApp->installEventFilter(new TCommandKeys(&m_window, keys, gridKeys, [this] { return m_window.Edit().IsGridActive(); },
                                              [this](const QString &name) { ExecuteAction(name); }));
    m_commandImages = BuildCommandImages(m_actionOrder);
    for (auto it = m_commandImages->Index.cbegin(); it != m_commandImages->Index.cend(); ++it)
        m_actions.value(it.key())->SetImageIndex(it.value());
}

TAction *TCommandsPart::Action(const QString &name) const { return m_actions.value(name); }

bool TCommandsPart::ExecuteAction(const QString &name)
{
    TAction *action = Action(name);
    if (!action || !HandlerOf(name))
        return false;
    UpdateActions();
    if (!action->Enabled() || !action->Visible())
        return false;
    HandlerOf(name)();
    UpdateActions();
    return true;
}

void TCommandsPart::MarkMissingCommands()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (!HandlerOf(it.key())) {
            it.value()->SetEnabled(false);
            it.value()->SetHint(NotYetAvailableHint(it.value()->Hint()));
        }
}

void TCommandsPart::BindActions()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        it.value()->OnExecute = [this, n = it.key()](TObject *) {
            if (const auto handler = HandlerOf(n))
                handler();
        };
    }
    // The handlers the table's rows carry.
    for (const TCommandDef &row : MainCommandTable())
        if (row.Run)
            m_handlers.insert(QLatin1String(row.Name), [this, run = row.Run] { run(*m_window.m_parts); });
    OwnEnabling.insert(QStringLiteral("ActAdminCorvane"), [] { return CurrCfg.FtiUseIndexer || FtiCfg.UseCorvane; });
    m_window.WebCapture().PrepareBrowserButton();
}

void TCommandsPart::UpdateActions()
{
    if (m_actions.isEmpty())
        return;
    const bool connected = m_dm.DatabaseDoc.Connected();
    const bool open = m_dm.DokSQL.Active();
    const bool browsing = open && m_dm.DokSQL.State() == dsBrowse;
    const TuxDBGrid *grid = m_window.DokDBGrid();
    const int selected = open && grid ? grid->GetSelectedCount() : 0;
    const bool editingAllowed = (IsAdmin || AdminCfg.AllowEditAll) && open;
    for (const TCommandDef &def : MainCommandTable()) {
        const QString name = QString::fromLatin1(def.Name);
        TAction *a = Action(name);
        if (!a || !HandlerOf(name))
            continue;
        switch (def.Enabling) {
        case erDocDBConnected:
        case erSearchExecute: a->SetEnabled(connected); break;
        case erDocQueryActive: a->SetEnabled(open); break;
        case erDocQueryBrowseMode: a->SetEnabled(browsing); break;
        case erDocDbSelected: a->SetEnabled(open && selected > 0); break;
        case erDocDbSelectedOne: a->SetEnabled(open && selected == 1); break;
        case erEditingAllowed: a->SetEnabled(editingAllowed); break;
        case erDocPrint: a->SetEnabled(open && selected > 0 && !IsInternalMailViewable(m_dm)); break;
        case erFileDbProperties: a->SetEnabled(IsQvpFile(CurrCfg.DocDbFile) || IsQvpFile(CurrCfg.ApplDbFile)); break;
        case erFtiUpdateDocFiles: a->SetEnabled(CurrCfg.FtiCreateMode == 2); break;
        case erOwnHandler: {
            const auto rule = OwnEnabling.constFind(name);
            a->SetEnabled(rule == OwnEnabling.cend() || rule.value()());
            break;
        }
        case erDocDelete: a->SetEnabled(open && selected > 0 && (selected > 1 || m_dm.CanEditDocument())); break;
        case erMenuOpening:
            if (name == QLatin1String("ActAdminShowErrorLog"))
                a->SetEnabled(FileExists(CommonFilesPath() + QStringLiteral("Error.log")));
            break;
        default: break;   // always, or set by the document type and menus
        }
    }
    m_window.Edit().UpdateEditActions();
    m_window.CadScan().UpdateCadActions();
    // Grouping has no place in the large view.
    if (m_window.DocGrid().GridStyle() == 3)
        Action(QStringLiteral("ActViewShowGroupPanel"))->SetEnabled(false);
    UpdateMenuItemStates();
}
