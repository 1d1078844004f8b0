#include "bars/designcopy.h"
#include "bars/bar.h"
#include "bars/barformtext.h"
#include "bars/barmanager.h"
#include "bars/toolbar.h"
#include "bars/subitems.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QWidget>
#include <functional>

namespace {

// A form's design text, or the function that writes it on first use.
struct TFormDesign
{
    QString text;
    std::function<QString()> make;
};

QHash<QString, TFormDesign> &designs()
{
    static QHash<QString, TFormDesign> map;
    return map;
}

bool g_readingCopy = false;
bool g_resetting = false;

// An event binding: "On" and a capital letter ("OneOnRow" is a value).
bool isEventBinding(const QString &trimmed)
{
    return trimmed.size() > 2 && trimmed.startsWith(QStringLiteral("On")) && trimmed.at(2).isUpper();
}

// The hourglass while a design is read.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TDesignCopy::~TDesignCopy()
{
    manager.reset();
    form.reset();
}

void RegisterFormDesign(const QString &formClassName, const QString &designText)
{
    designs().insert(formClassName, TFormDesign{designText, nullptr});
}

void RegisterFormDesign(const QString &formClassName, std::function<QString()> makeDesignText)
{
    designs().insert(formClassName, TFormDesign{QString(), std::move(makeDesignText)});
}

QString FormClassName(const QWidget *form)
{
    if (!form)
        return QString();
    const QVariant v = form->property("formClassName");
    return v.isValid() ? v.toString() : QString::fromLatin1(form->metaObject()->className());
}

QString FormDesignText(const QWidget *form)
{
    const auto found = designs().find(FormClassName(form));
    if (found == designs().end())
        return QString();
    if (found->make) {
        const std::function<QString()> make = std::move(found->make);
        found->make = nullptr;
        found->text = make();
    }
    return found->text;
}

bool ReadingDesignCopy()
{
    return g_readingCopy;
}

bool TuxBarManager::Resetting()
{
    return g_resetting;
}

QString DesignCopyText(const QString &text, const QString &managerName)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    const QString head = QStringLiteral("object ") + managerName + QStringLiteral(": TuxBarManager");
    int start = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().compare(head, Qt::CaseInsensitive) == 0) {
            start = i;
            break;
        }
    if (start < 0)
        return QString();
    const QString indent = lines[start].left(lines[start].indexOf(QLatin1Char('o')));
    const QString endMarker = indent + QStringLiteral("end");
    QStringList out{QStringLiteral("object TempForm: TuxBarTempForm")};
    for (int i = start; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (!isEventBinding(line.trimmed()))
            out << line;
        if (i > start && line.trimmed() == QStringLiteral("end") && line.startsWith(endMarker) &&
            line.size() == endMarker.size())
            break;
    }
    out << QStringLiteral("end");
    return out.join(QLatin1Char('\n'));
}

std::unique_ptr<TDesignCopy> TuxBarManager::LoadDesignCopy() const
{
    const QString design = FormDesignText(m_owner);
    if (design.isEmpty())
        return nullptr;
    WaitCursor wait;
    const QString text = DesignCopyText(design, m_name);
    if (text.isEmpty())
        return nullptr;
    const TFormObject root = ParseFormText(text);
    auto copy = std::make_unique<TDesignCopy>();
    copy->form = std::make_unique<QWidget>();
    copy->form->setObjectName(QStringLiteral("TempForm"));
    for (const TFormObject &child : root.Children) {
        if (child.ClassName != QStringLiteral("TuxBarManager"))
            continue;
        QScopedValueRollback<bool> reading(g_readingCopy, true);
        copy->manager = std::make_unique<TuxBarManager>(copy->form.get(), child.Name);
        ReadBarManagerForm(*copy->manager, child);
        copy->manager->StoreInIniFile = false;
        copy->manager->StoreInRegistry = false;
        break;
    }
    if (!copy->manager)
        return nullptr;
    return copy;
}

namespace {

// The sub-menus of a collection take the links and usage of the design's
// sub-items of the same names, down through their own sub-menus.
void resetSubMenus(TuxBarItemLinks *links, TuxBarManager *copy, int depth = 0)
{
    if (depth > 32)
        return;
    for (int i = 0; i < links->Count(); ++i) {
        auto *sub = dynamic_cast<TCustomuxBarSubItem *>(links->GetItem(i)->Item());
        if (!sub)
            continue;
        auto *design = dynamic_cast<TCustomuxBarSubItem *>(copy->FindItemByName(sub->Name()));
        if (!design)
            continue;
        sub->ItemLinks()->Assign(*design->ItemLinks());
        sub->ItemLinks()->CopyUsageFrom(*design->ItemLinks());
        resetSubMenus(sub->ItemLinks(), copy, depth + 1);
    }
}

// Links whose item the design names but this form lacks are dropped.
void dropItemless(TuxBarItemLinks *links)
{
    for (int i = links->Count() - 1; i >= 0; --i)
        if (!links->GetItem(i)->Item())
            links->Delete(i);
}

} // namespace

void TuxBar::ResetToDesignLayout()
{
    TuxBarManager *m = m_manager;
    std::unique_ptr<TDesignCopy> copy = m->LoadDesignCopy();
    if (!copy)
        return;
    const int index = m->Bars()->IndexOf(this);
    if (index < 0 || index >= copy->manager->Bars()->Count())
        return;
    TuxBar *design = copy->manager->Bars()->GetItem(index);
    if (m->OnBarBeforeReset)
        m->OnBarBeforeReset(m, this);
    if (m->UseFullReset) {
        const bool locked = m->LockUpdate();
        m->SetLockUpdate(true);
        const bool visible = Visible();
        SetVisible(false);
        {
            QScopedValueRollback<bool> resetting(g_resetting, true);
            Assign(*design);
            dropItemless(ItemLinks());
            ItemLinks()->CopyUsageFrom(*design->ItemLinks());
            resetSubMenus(ItemLinks(), copy->manager.get());
        }
        SetVisible(false);
        SetVisible(visible);
        m->SetLockUpdate(locked);
    } else {
        QScopedValueRollback<bool> resetting(g_resetting, true);
        ItemLinks()->Assign(*design->ItemLinks());
        dropItemless(ItemLinks());
        ItemLinks()->CopyUsageFrom(*design->ItemLinks());
        resetSubMenus(ItemLinks(), copy->manager.get());
        if (Control())
            Control()->RebuildBar();
    }
    m->AlignDockSites();
    if (m->OnBarAfterReset)
        m->OnBarAfterReset(m, this);
}

bool TuxBar::ConfirmReset()
{
    const QString text = QStringLiteral("Sind Sie sicher, daß Sie die Änderungen an der Symbolleiste '%1' "
                                        "zurücksetzen möchten?").arg(Caption());
    if (ApplicationMessageBox(text, ApplicationTitle(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return false;
    ResetToDesignLayout();
    return true;
}

void TuxBarManager::ResetUsageData()
{
    const bool locked = LockUpdate();
    SetLockUpdate(true);
    if (std::unique_ptr<TDesignCopy> copy = LoadDesignCopy()) {
        TuxBarManager *design = copy->manager.get();
        for (TuxBarItem *item : m_items)
            if (auto *sub = dynamic_cast<TCustomuxBarSubItem *>(item))
                if (auto *d = dynamic_cast<TCustomuxBarSubItem *>(design->FindItemByName(sub->Name())))
                    sub->ItemLinks()->CopyUsageFrom(*d->ItemLinks());
        for (int i = 0; i < m_bars->Count() && i < design->Bars()->Count(); ++i)
            m_bars->GetItem(i)->ItemLinks()->CopyUsageFrom(*design->Bars()->GetItem(i)->ItemLinks());
    }
    SetLockUpdate(locked);
}

bool TuxBarManager::ConfirmResetUsageData()
{
    const QString text = QStringLiteral(
        "Die Liste der Befehle, die Sie in dieser Anwendung verwendet haben, wird gelöscht und die Standardbefehle "
        "in Menüs und Symbolleisten wiederhergestellt. Ausgenommen sind explizite Anpassungen. Möchten Sie "
        "fortfahren?");
    if (ApplicationMessageBox(text, ApplicationTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    ResetUsageData();
    return true;
}
