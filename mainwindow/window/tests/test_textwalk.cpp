// Every text a user meets is German and names what the program does on this
// system: the walk runs every command of the window on a database with a few
// documents, reads the texts of every window and dialog that comes up (its
// labels, buttons, tabs, menus, hints, the captions of its grids and tree
// lists and the message it shows), presses the buttons of that window that
// open a window of their own and reads those too, and closes each again;
// texts that are English, internal names or words of another system are
// listed.
#include "mainwindowtest.h"
#include "mainwindow/window/commandtable.h"
#include "bars/baritem.h"
#include "bars/barmanager.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/language.h"
#include "treelist/tree/treelist.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Words of another system, internal names and misspellings a user must not read.
const char *const Forbidden[] = {
    "Windows-Standardanwendung", "Windows-Schnellansicht", "COM-Objekt", "Diskette", "Eigene Dateien",
    "NT-Systemen", "Windowsanmeldung", "MAPI", "Acrobat Reader", "Outlook Express, Netscape", "NullFile",
    "FileName", "(open)", "ShellNew", "CLSID", "Neu:DDE", "DokDBGrid", "NEWFIELD1", "HTML- undText",
    "versuchen,die", "Info über den Quarvo Pro", "in den Quarvo Pro", "Paßwort", "Windows-Benutzername",
    "Explorer", "Windows-Eigenschaften",
};

// Mechanisms of another operating system this program does not have, and
// its drive letters ("C:\" and the like).
const QRegularExpression &otherSystemWord()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(DDE|OLE|COM|ActiveX|Registry|Registrierdatenbank|Explorer|Windows|Win32)\\b|\\b[A-Z]:\\\\"));
    return re;
}

// English words that are not also German ones.
const QRegularExpression &englishWord()
{
    static const QRegularExpression re(QStringLiteral(
        "\\b(the|and|of|is|are|not|with|from|this|that|to|be|please|could|cannot|failed|unknown|weird|"
        "Cancel|Open|Save|File|Edit|View|Help|Error|Warning|Close|Settings|Delete|Yes|Apply|Browse|Search|"
        "Print|Preview|Properties|Insert|Paste|Select|Add|Remove|Rename|Folder|Directory|Template|Reply|Topic)\\b"));
    return re;
}

// Texts that stand as they are: names of fields, files, programs and
// keys, and the command lines a developer types.
bool allowed(const QString &text)
{
    static const QSet<QString> names = {
        QStringLiteral("Template"),   // the folder of desktop templates is named so
    };
    return names.contains(text) || text.startsWith(u'/') || text.contains(QLatin1String("://"))
        || text.startsWith(u'[') || text.contains(u'=');
}

// Buttons of a window the walk does not press, by a word of their text: they
// end the window, write or delete data for good, start another program or a
// run, print or send, or only turn the pages of an assistant. A button whose
// text ends in "..." asks first in a window of its own (the walk reads it and
// cancels), unless it starts something.
struct SkippedButton
{
    const char *word;
    const char *reason;
    bool alsoWithDots;
};
constexpr SkippedButton SkippedButtons[] = {
    {"ok", "schließt das Fenster und übernimmt", false},
    {"abbrechen", "schließt das Fenster", false},
    {"schließen", "schließt das Fenster", false},
    {"beenden", "schließt das Fenster", false},
    {"fertigstellen", "schließt den Assistenten und richtet ein", false},
    {"ja", "beantwortet die Frage", false},
    {"nein", "beantwortet die Frage", false},
    {"weiter", "blättert im Assistenten", false},
    {"zurück", "blättert im Assistenten", false},
    {"speichern", "schreibt die Daten", false},
    {"übernehmen", "schreibt die Daten", false},
    {"löschen", "löscht", false},
    {"entfernen", "löscht", false},
    {"leeren", "löscht", false},
    {"zurücksetzen", "löscht die Einstellungen", false},
    {"drucken", "druckt", false},
    {"senden", "verschickt", false},
    {"starten", "startet ein Programm oder einen Lauf", true},
    {"start", "startet ein Programm oder einen Lauf", true},
    {"ausführen", "startet ein Programm oder einen Lauf", true},
    {"testen", "startet ein Programm oder verbindet sich", true},
    {"hilfe", "öffnet die Hilfe im Browser", true},
};

bool leftAlone(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString plain = QString(text).remove(u'&').trimmed();
    const bool asksFirst = plain.endsWith(QLatin1String("...")) || plain.endsWith(u'…');
    const QStringList words = plain.toLower().split(separators, Qt::SkipEmptyParts);
    for (const SkippedButton &s : SkippedButtons)
        if ((s.alsoWithDots || !asksFirst) && words.contains(QString::fromUtf8(s.word)))
            return true;
    return false;
}

// Qt's own dialogs: read, but their buttons are Qt's.
bool isQtDialog(const QWidget *w)
{
    for (const char *name : {"QFileDialog", "QAbstractPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog", "QColorDialog",
                             "QFontDialog", "QInputDialog", "QMessageBox", "QProgressDialog"})
        if (w->inherits(name))
            return true;
    return false;
}

// A column caption that is a field's name ("APPLNAME", "CMD_DDE").
bool isFieldName(const QString &caption)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9]*_[A-Z0-9_]+$|^[A-Z][A-Z0-9]{5,}$"));
    return re.match(caption).hasMatch();
}

class TextWalk : public MainWindowTest
{
protected:
    // Windows opened from a window a command opened are read, and those
    // opened from them.
    static constexpr int MaxDepth = 2;
    // Where each text was met (the first place).
    std::map<QString, QString> m_texts;
    // The captions of grid columns, tree-list headers and bands among them.
    QSet<QString> m_captions;
    // The place of the dialogs and messages that come up now.
    QString m_current;
    // How many windows deep the walk now is (0: one a command opened).
    int m_depth = 0;
    // Buttons that opened a window of their own and the windows read.
    int m_opened = 0;
    int m_read = 0;

    void add(const QString &where, QString text)
    {
        text.remove(u'&');
        text = text.trimmed();
        if (text.isEmpty())
            return;
        m_texts.emplace(text, where);
    }
    void addCaption(const QString &where, const QString &caption)
    {
        add(where + QStringLiteral(" › Spalte"), caption);
        m_captions.insert(QString(caption).remove(u'&').trimmed());
    }
    void collect(QWidget *top, const QString &where)
    {
        ++m_read;
        if (!top)
            return;
        add(where, top->windowTitle());
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *w : widgets) {
            add(where, w->toolTip());
            add(where, w->statusTip());
            if (auto *l = qobject_cast<QLabel *>(w))
                add(where, l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                add(where, b->text());
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                add(where, g->title());
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                add(where, e->placeholderText());
            else if (auto *m = qobject_cast<QMenu *>(w))
                add(where, m->title());
            if (auto *t = qobject_cast<QTabWidget *>(w))
                for (int i = 0; i < t->count(); ++i)
                    add(where, t->tabText(i));
            // Our grids and tree lists draw their headers themselves.
            if (auto *tree = dynamic_cast<TCustomuxTreeList *>(w)) {
                for (int i = 0; i < tree->GetColumnCount(); ++i)
                    addCaption(where, tree->GetColumnCaption(i));
                for (int i = 0; i < tree->GetBandCount(); ++i)
                    addCaption(where, tree->GetBandCaption(i));
            } else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
                for (int i = 0; i < v->model()->columnCount(); ++i)
                    addCaption(where, v->model()->headerData(i, Qt::Horizontal).toString());
            }
            if (const TuxBarManager *bars = BarManagerOfForm(w))
                for (int i = 0; i < bars->GetItemCount(); ++i) {
                    const TuxBarItem *item = bars->GetItem(i);
                    add(where, item->Caption());
                    add(where, item->Hint());
                    add(where, item->Description());
                }
            for (QAction *a : w->actions()) {
                add(where, a->text());
                add(where, a->toolTip() == QString(a->text()).remove(u'&') ? QString() : a->toolTip());
                add(where, a->statusTip());
            }
        }
    }
    // Reads and closes whatever window came up besides those given.
    void sweep(const QString &where, const QSet<QWidget *> &before = {})
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == &window() || !w->isVisible() || qobject_cast<QMenu *>(w) || before.contains(w))
                continue;
            read(w, where + QStringLiteral(" › ") + w->metaObject()->className());
            if (w->isVisible())
                w->close();
        }
    }
    // Reads a window of the program and the windows its buttons open.
    void read(QWidget *top, const QString &where)
    {
        collect(top, where);
        if (m_depth < MaxDepth && !isQtDialog(top))
            pressButtons(top, where);
    }
    static QSet<QWidget *> shownWindows()
    {
        QSet<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown.insert(w);
        return shown;
    }
    // Presses each button and each command "..." of the window that may open
    // a window of its own, reads what comes up and closes it again.
    void pressButtons(QWidget *top, const QString &where)
    {
        QList<QPointer<QObject>> presses;
        QSet<QAction *> linked;
        for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
            auto *tool = qobject_cast<QToolButton *>(b);
            auto *push = qobject_cast<QPushButton *>(b);
            if ((!tool && !push) || b->isCheckable() || (push && push->menu()))
                continue;
            if (tool && (tool->menu() || (tool->defaultAction() && tool->defaultAction()->menu())))
                continue;
            if (auto *box = qobject_cast<QDialogButtonBox *>(b->parentWidget());
                box && box->buttonRole(b) != QDialogButtonBox::ActionRole)
                continue;
            if (tool && tool->defaultAction())
                linked.insert(tool->defaultAction());
            presses << QPointer<QObject>(b);
        }
        for (QAction *a : top->findChildren<QAction *>()) {
            const QString text = a->text().trimmed();
            if (!linked.contains(a) && !a->isSeparator() && !a->menu()
                && (text.endsWith(QLatin1String("...")) || text.endsWith(u'…')))
                presses << QPointer<QObject>(a);
        }
        std::vector<TuxBarItem *> items;
        if (const TuxBarManager *bars = BarManagerOfForm(top))
            for (int i = 0; i < bars->GetItemCount(); ++i)
                if (TuxBarItem *item = bars->GetItem(i);
                    !item->SubItemLinks() && (item->Caption().endsWith(QLatin1String("...")) || item->Caption().endsWith(u'…')))
                    items.push_back(item);
        const QPointer<QWidget> alive(top);
        ++m_depth;
        const auto up = qScopeGuard([&] { --m_depth; });
        for (const QPointer<QObject> &p : presses) {
            if (!alive)
                return;
            auto *b = qobject_cast<QAbstractButton *>(p.data());
            auto *a = qobject_cast<QAction *>(p.data());
            if ((!b && !a) || (b && (!b->isEnabled() || b->isHidden())) || (a && !a->isEnabled()))
                continue;
            const QString text = QString(b ? b->text() : a->text()).remove(u'&').trimmed();
            if (b && text.isEmpty() && b->toolTip().isEmpty())
                continue;
            press(where, text.isEmpty() ? b->toolTip() : text, [b, a] { b ? b->click() : a->trigger(); });
        }
        for (TuxBarItem *item : items) {
            if (!alive)
                return;
            if (item->GetEnabled())
                press(where, item->GetPlainCaption(), [item] { item->Click(); });
        }
    }
    // Presses one button (unless it is one to leave alone) and reads and
    // closes the windows it brought up.
    void press(const QString &where, const QString &text, const std::function<void()> &click)
    {
        if (leftAlone(text))
            return;
        const QString place = where + QStringLiteral(" › ") + QString(text).remove(u'&');
        const QSet<QWidget *> before = shownWindows();
        const int read = m_read;
        const QString outer = std::exchange(m_current, place);
        try {
            click();
        } catch (const std::exception &) {
            // The error is shown as a message: read by the hook.
        }
        QApplication::processEvents();
        sweep(place, before);
        m_current = outer;
        if (m_read > read)
            ++m_opened;
    }
    QStringList findings() const
    {
        QStringList found;
        for (const auto &[text, where] : m_texts) {
            if (allowed(text))
                continue;
            for (const char *word : Forbidden)
                if (text.contains(QString::fromUtf8(word)))
                    found << QStringLiteral("%1: \"%2\" (%3)").arg(where, text, QString::fromUtf8(word));
            // A file name ("Error.log") is no word of a sentence.
            static const QRegularExpression fileName(QStringLiteral("\\S+\\.[A-Za-z]{2,4}\\b"));
            if (const auto m = englishWord().match(QString(text).remove(fileName)); m.hasMatch())
                found << QStringLiteral("%1: \"%2\" (englisch: %3)").arg(where, text, m.captured(1));
            if (const auto m = otherSystemWord().match(text); m.hasMatch())
                found << QStringLiteral("%1: \"%2\" (anderes System: %3)").arg(where, text, m.captured(0));
            if (m_captions.contains(text) && isFieldName(text))
                found << QStringLiteral("%1: \"%2\" (Feldname)").arg(where, text);
        }
        return found;
    }
};

TEST_F(TextWalk, EveryWindowAndDialogSpeaksGermanAndNamesWhatThisSystemDoes)
{
    start();
    // Without a full-text update still running the database commands show their windows.
    waitForIndex();
    // As the program does at its start: Qt's own dialogs speak German too.
    ASSERT_EQ(UseGermanLanguage(*QCoreApplication::instance()), QString());
    // Modal forms and message boxes go through the dialog hook: read, then cancelled.
    const DialogHandler previous = SetDialogHandler([&](const DialogRequest &r) {
        add(m_current + QStringLiteral(" › Meldung"), r.caption);
        add(m_current + QStringLiteral(" › Meldung"), r.text);
        if (r.dialog)
            read(r.dialog, m_current + QStringLiteral(" › ") + r.dialog->metaObject()->className());
        return int(mrCancel);
    });
    const auto restore = qScopeGuard([&] { SetDialogHandler(previous); });
    // A modal loop outside the hook (a file or printer choice) is read and left.
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            collect(w, m_current + QStringLiteral(" › ") + w->metaObject()->className());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
        // A menu a button pops up waits in a loop of its own.
        if (QWidget *w = QApplication::activePopupWidget()) {
            collect(w, m_current + QStringLiteral(" › Menü"));
            w->close();
        }
    });
    modal.start(20);

    collect(&window(), QStringLiteral("Hauptfenster"));
    // Commands that end the program or wait for another program are left out;
    // the database is closed after the commands that work on it.
    const QSet<QString> leftOut = {QStringLiteral("ActFileExit"), QStringLiteral("ActFileClose")};
    const QLatin1String closing("ActFileDbClose");
    std::vector<const TCommandDef *> commands;
    for (const TCommandDef &c : MainCommandTable())
        commands.push_back(&c);
    std::stable_partition(commands.begin(), commands.end(),
                          [&](const TCommandDef *c) { return QLatin1String(c->Name) != closing; });
    for (const TCommandDef *command : commands) {
        const TCommandDef &c = *command;
        const QString name = QLatin1String(c.Name);
        add(name, QString::fromUtf8(c.Caption));
        add(name, QString::fromUtf8(c.ShortHint));
        add(name, QString::fromUtf8(c.LongHint));
        if (leftOut.contains(name))
            continue;
        m_current = name;
        window().UpdateActions();
        try {
            window().ExecuteAction(name);
        } catch (const std::exception &) {
            // The error a command raised is shown as a message: read below.
        }
        QApplication::processEvents();
        sweep(name);
    }
    const QStringList found = findings();
    EXPECT_TRUE(found.isEmpty()) << found.size() << " Texte:\n" << qPrintable(found.join(u'\n'));
    EXPECT_GT(m_texts.size(), 600u) << "the walk met too few texts to have seen the windows";
    EXPECT_GT(m_opened, 80) << "the buttons of too few windows opened one of their own";
}

} // namespace
