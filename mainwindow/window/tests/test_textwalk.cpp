// Every text a user meets is German and names what the program does on this
// system: the walk runs every command of the window on a database with a few
// documents, reads the texts of every window and dialog that comes up (its
// labels, buttons, tabs, menus, hints and the message it shows) and closes
// it again; texts that are English, internal names or words of another
// system are listed.
#include "mainwindowtest.h"
#include "mainwindow/window/commandtable.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/language.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

#include <map>

namespace {

// Words of another system, internal names and misspellings a user must not read.
const char *const Forbidden[] = {
    "Windows-Standardanwendung", "Windows-Schnellansicht", "COM-Objekt", "Diskette", "Eigene Dateien",
    "NT-Systemen", "Windowsanmeldung", "MAPI", "Acrobat Reader", "Outlook Express, Netscape", "NullFile",
    "FileName", "(open)", "ShellNew", "CLSID", "Neu:DDE", "DokDBGrid", "NEWFIELD1", "HTML- undText",
    "versuchen,die", "Info über den Quarvo Pro", "in den Quarvo Pro", "Paßwort", "Windows-Benutzername",
    "Explorer", "Windows-Eigenschaften",
};

// English words that are not also German ones.
const QRegularExpression &englishWord()
{
    static const QRegularExpression re(QStringLiteral(
        "\\b(the|and|of|is|are|not|with|from|this|that|to|be|please|could|cannot|failed|unknown|weird|"
        "Cancel|Open|Save|File|Edit|View|Help|Error|Warning|Close|Settings|Delete|Yes|Apply|Browse|Search|"
        "Print|Preview|Properties|Insert|Paste|Select|Add|Remove|Rename|Folder|Directory|Template|Reply)\\b"));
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

class TextWalk : public MainWindowTest
{
protected:
    // Where each text was met (the first place).
    std::map<QString, QString> m_texts;

    void add(const QString &where, QString text)
    {
        text.remove(u'&');
        text = text.trimmed();
        if (text.isEmpty())
            return;
        m_texts.emplace(text, where);
    }
    void collect(QWidget *top, const QString &where)
    {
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
            for (QAction *a : w->actions()) {
                add(where, a->text());
                add(where, a->toolTip() == QString(a->text()).remove(u'&') ? QString() : a->toolTip());
                add(where, a->statusTip());
            }
        }
    }
    // Reads and closes whatever window a command brought up.
    void sweep(const QString &where)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == &window() || !w->isVisible() || qobject_cast<QMenu *>(w))
                continue;
            collect(w, where + QStringLiteral(" › ") + w->metaObject()->className());
            w->close();
        }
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
        }
        return found;
    }
};

TEST_F(TextWalk, EveryWindowAndDialogSpeaksGermanAndNamesWhatThisSystemDoes)
{
    start();
    // As the program does at its start: Qt's own dialogs speak German too.
    ASSERT_EQ(UseGermanLanguage(*QCoreApplication::instance()), QString());
    // Modal forms and message boxes go through the dialog hook: read, then cancelled.
    QString current;
    const DialogHandler previous = SetDialogHandler([&](const DialogRequest &r) {
        add(current + QStringLiteral(" › Meldung"), r.caption);
        add(current + QStringLiteral(" › Meldung"), r.text);
        if (r.dialog)
            collect(r.dialog, current + QStringLiteral(" › ") + r.dialog->metaObject()->className());
        return int(mrCancel);
    });
    const auto restore = qScopeGuard([&] { SetDialogHandler(previous); });
    // A modal loop outside the hook (a file or printer choice) is read and left.
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            collect(w, current + QStringLiteral(" › ") + w->metaObject()->className());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
    });
    modal.start(100);

    collect(&window(), QStringLiteral("Hauptfenster"));
    // Commands that end the program or wait for another program are left out.
    const QSet<QString> leftOut = {QStringLiteral("ActFileExit"), QStringLiteral("ActFileClose")};
    for (const TCommandDef &c : MainCommandTable()) {
        const QString name = QLatin1String(c.Name);
        add(name, QString::fromUtf8(c.Caption));
        add(name, QString::fromUtf8(c.ShortHint));
        add(name, QString::fromUtf8(c.LongHint));
        if (leftOut.contains(name))
            continue;
        current = name;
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
}

} // namespace
