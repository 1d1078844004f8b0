#include "platform/runtime/stringlist.h"
#include "platform/runtime/textcodec.h"

#include <algorithm>

int TStringList::compare(const QString &a, const QString &b) const
{
    return QString::compare(a, b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}

const QString &TStringList::operator[](int index) const
{
    checkIndex(index);
    return m_items[index];
}

TStringList::TStringList(const TStringList &o)
    : m_items(o.m_items), m_objects(o.m_objects), m_sorted(o.m_sorted), m_duplicates(o.m_duplicates),
      m_caseSensitive(o.m_caseSensitive)
{
}

TStringList &TStringList::operator=(const TStringList &o)
{
    if (this == &o)
        return *this;
    m_items = o.m_items;
    m_objects = o.m_objects;
    m_sorted = o.m_sorted;
    m_duplicates = o.m_duplicates;
    m_caseSensitive = o.m_caseSensitive;
    changed();
    return *this;
}

void TStringList::changed()
{
    if (m_updateCount > 0) {
        m_changePending = true;
        return;
    }
    m_changePending = false;
    if (OnChange)
        OnChange();
}

void TStringList::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changePending)
        changed();
}

void TStringList::clearAll()
{
    m_items.clear();
    m_objects.clear();
}

void TStringList::Clear()
{
    if (m_items.isEmpty())
        return;
    clearAll();
    changed();
}

void TStringList::SetString(int index, const QString &value)
{
    checkIndex(index);
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation bei sortierten Listen nicht zulässig"));
    m_items[index] = value;
    changed();
}

int TStringList::AddObject(const QString &s, void *object)
{
    const int index = Add(s);
    if (index >= 0)
        m_objects[index] = object;
    return index;
}

void TStringList::InsertObject(int index, const QString &s, void *object)
{
    Insert(index, s);
    m_objects[index] = object;
}

void *TStringList::Objects(int index) const
{
    checkIndex(index);
    return m_objects[index];
}

void TStringList::SetObject(int index, void *object)
{
    checkIndex(index);
    m_objects[index] = object;
    changed();
}

int TStringList::IndexOfObject(const void *object) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_objects[i] == object)
            return i;
    return -1;
}

int TStringList::Add(const QString &s)
{
    if (!m_sorted) {
        m_items << s;
        m_objects << nullptr;
        changed();
        return Count() - 1;
    }
    int index;
    if (Find(s, index)) {
        switch (m_duplicates) {
        case dupIgnore: return -1;
        case dupError: throw EStringListError(QStringLiteral("Sortierte Liste gestattet keine Duplikate"));
        case dupAccept: break;
        }
    }
    m_items.insert(index, s);
    m_objects.insert(index, nullptr);
    changed();
    return index;
}

void TStringList::AddStrings(const QStringList &items)
{
    BeginUpdate();
    for (const QString &s : items)
        Add(s);
    EndUpdate();
}

void TStringList::Insert(int index, const QString &s)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation bei sortierten Listen nicht zulässig"));
    if (index < 0 || index > Count())
        throw EStringListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
    m_items.insert(index, s);
    m_objects.insert(index, nullptr);
    changed();
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    m_items.removeAt(index);
    m_objects.removeAt(index);
    changed();
}

void TStringList::Assign(const QStringList &items)
{
    BeginUpdate();
    clearAll();
    AddStrings(items);
    changed();
    EndUpdate();
}

int TStringList::IndexOf(const QString &s) const
{
    if (m_sorted) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (compare(m_items[i], s) == 0)
            return i;
    return -1;
}

bool TStringList::Find(const QString &s, int &index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(m_items[mid], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (m_duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    // The objects travel with their strings.
    std::vector<int> order(m_items.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return compare(m_items[a], m_items[b]) < 0; });
    QStringList items;
    QList<void *> objects;
    for (int i : order) {
        items << m_items[i];
        objects << m_objects[i];
    }
    m_items = items;
    m_objects = objects;
    changed();
}

void TStringList::Exchange(int a, int b)
{
    checkIndex(a);
    checkIndex(b);
    m_items.swapItemsAt(a, b);
    m_objects.swapItemsAt(a, b);
    changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool cs)
{
    m_caseSensitive = cs;
    if (m_sorted)
        Sort();
}

QString TStringList::Names(int index) const
{
    const QString &s = (*this)[index];
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.left(eq);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString &s = (*this)[index];
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.mid(eq + 1);
}

int TStringList::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const qsizetype eq = m_items[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && compare(m_items[i].left(eq), name) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValue(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    if (i < 0) {
        Add(name + QLatin1Char('=') + value);
    } else if (m_sorted) {
        Delete(i);
        Add(name + QLatin1Char('=') + value);
    } else {
        m_items[i] = name + QLatin1Char('=') + value;
        changed();
    }
}

QString TStringList::Text() const
{
    QString out;
    for (const QString &s : m_items)
        out += s + QLatin1Char('\n');
    return out;
}

void TStringList::SetText(const QString &text)
{
    BeginUpdate();
    struct End
    {
        TStringList *l;
        ~End() { l->EndUpdate(); }
    } end{this};
    clearAll();
    changed();
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            Add(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        Add(text.mid(start));
}

QString TStringList::CommaText() const
{
    QStringList parts;
    for (const QString &s : m_items) {
        bool quote = s.isEmpty();
        for (QChar c : s)
            if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"'))
                quote = true;
        if (quote) {
            QString q = s;
            q.replace(QLatin1Char('"'), QLatin1String("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << s;
        }
    }
    return parts.join(QLatin1Char(','));
}

void TStringList::SetCommaText(const QString &text)
{
    BeginUpdate();
    struct End
    {
        TStringList *l;
        ~End() { l->EndUpdate(); }
    } end{this};
    clearAll();
    changed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        // Taken in runs between the quotes and separators, not a character
        // at a time: a layout file's value holds a dozen items.
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                const qsizetype run = i;
                while (i < n && text[i] != QLatin1Char('"'))
                    ++i;
                if (i > run)
                    item += QStringView(text).mid(run, i - run);
                if (i == n)
                    break;
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    item += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
        } else {
            const qsizetype run = i;
            while (i < n && text[i].unicode() > ' ' && text[i] != QLatin1Char(','))
                ++i;
            if (i > run)
                item = text.mid(run, i - run);
        }
        Add(item);
        skipBlanks();
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            if (i >= n)
                Add(QString());
        }
    }
}

void TStringList::LoadFromFile(const QString &fileName)
{
    SetText(ReadTextFile(fileName));
}

void TStringList::SaveToFile(const QString &fileName) const
{
    WriteTextFile(fileName, Text());
}
