#include "platform/shell/accessibility.h"

#ifdef QV_HAVE_ATSPI
// GLib's headers name members "signals", which Qt defines as a keyword.
#undef signals
#include <atspi/atspi.h>
#endif

namespace shell {

#ifdef QV_HAVE_ATSPI

namespace {

// Owns one reference of an accessible object.
class Ref
{
public:
    explicit Ref(AtspiAccessible *a = nullptr) : m_a(a) {}
    ~Ref()
    {
        if (m_a)
            g_object_unref(m_a);
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    AtspiAccessible *get() const { return m_a; }
    explicit operator bool() const { return m_a != nullptr; }

private:
    AtspiAccessible *m_a;
};

// Frees a GError when it is set (the calls report errors through it).
struct ErrorSlot
{
    GError *error = nullptr;
    ~ErrorSlot() { clear(); }
    void clear()
    {
        if (error)
            g_error_free(error);
        error = nullptr;
    }
    GError **operator&() { clear(); return &error; }
};

QString takeString(gchar *text)
{
    if (!text)
        return QString();
    const QString s = QString::fromUtf8(text);
    g_free(text);
    return s;
}

bool connected()
{
    static const bool ok = [] {
        const int result = atspi_init();   // 0 first time, 1 already, <0 failure
        return result >= 0;
    }();
    return ok;
}

bool roleMatches(AtspiAccessible *a, const QString &fieldClass)
{
    ErrorSlot err;
    if (fieldClass == QLatin1String("Edit")) {
        const AtspiRole role = atspi_accessible_get_role(a, &err);
        return role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT;
    }
    return takeString(atspi_accessible_get_role_name(a, &err)) == fieldClass;
}

QString fieldText(AtspiAccessible *a)
{
    AtspiText *text = atspi_accessible_get_text_iface(a);
    if (!text)
        return QString();
    ErrorSlot err;
    const gint count = atspi_text_get_character_count(text, &err);
    QString result;
    if (count > 0)
        result = takeString(atspi_text_get_text(text, 0, count, &err));
    g_object_unref(text);
    return result;
}

// Depth first over the window's tree, the pages shown left out; a bound on
// the visited objects keeps a program with a huge tree from holding the
// caller up.
void collect(AtspiAccessible *a, const QString &fieldClass, QStringList &texts, int depth, int &budget)
{
    if (depth > 64 || --budget < 0)
        return;
    if (roleMatches(a, fieldClass)) {
        const QString t = fieldText(a);
        if (!t.isEmpty())
            texts << t;
    }
    ErrorSlot err;
    // The page a browser shows holds no address line of the browser's own.
    const AtspiRole role = atspi_accessible_get_role(a, &err);
    if (role == ATSPI_ROLE_DOCUMENT_WEB || role == ATSPI_ROLE_DOCUMENT_FRAME)
        return;
    const gint children = atspi_accessible_get_child_count(a, &err);
    for (gint i = 0; i < children && budget >= 0; ++i) {
        ErrorSlot childErr;
        Ref child(atspi_accessible_get_child_at_index(a, i, &childErr));
        if (child)
            collect(child.get(), fieldClass, texts, depth + 1, budget);
    }
}

} // namespace

QStringList accessibleFieldTexts(qint64 processId, const QString &windowTitle, const QString &fieldClass, int timeoutMs)
{
    QStringList texts;
    if (processId <= 0 || !connected())
        return texts;
    atspi_set_timeout(timeoutMs, timeoutMs);
    Ref desktop(atspi_get_desktop(0));
    if (!desktop)
        return texts;
    ErrorSlot err;
    const gint apps = atspi_accessible_get_child_count(desktop.get(), &err);
    for (gint i = 0; i < apps; ++i) {
        ErrorSlot appErr;
        Ref app(atspi_accessible_get_child_at_index(desktop.get(), i, &appErr));
        if (!app || qint64(atspi_accessible_get_process_id(app.get(), &appErr)) != processId)
            continue;
        const gint windows = atspi_accessible_get_child_count(app.get(), &appErr);
        for (gint w = 0; w < windows; ++w) {
            ErrorSlot winErr;
            Ref window(atspi_accessible_get_child_at_index(app.get(), w, &winErr));
            if (!window || takeString(atspi_accessible_get_name(window.get(), &winErr)) != windowTitle)
                continue;
            int budget = 5000;
            collect(window.get(), fieldClass, texts, 0, budget);
        }
    }
    return texts;
}

#else

QStringList accessibleFieldTexts(qint64, const QString &, const QString &, int) { return QStringList(); }

#endif

} // namespace shell
