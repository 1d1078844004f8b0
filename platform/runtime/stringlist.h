#pragma once
// TStringList: the classic list of strings with optional sorting, duplicate
// rules, name=value access and text forms. Each string may carry an object
// (an untyped pointer the list does not own), and OnChange tells of every
// change once the outermost BeginUpdate/EndUpdate bracket closes. Comparison ignores case unless
// CaseSensitive is set. Files are read with the encoding rule of textcodec.h
// and written as UTF-8.
#include "platform/runtime/exception.h"
#include <QString>
#include <QStringList>
#include <functional>

class EStringListError : public Exception
{
public:
    using Exception::Exception;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList
{
public:
    TStringList() = default;
    TStringList(const QStringList &items) : m_items(items), m_objects(items.size(), nullptr) {}
    // A copy takes strings, objects and rules, not the change handler.
    TStringList(const TStringList &o);
    TStringList &operator=(const TStringList &o);

    int Count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QString &operator[](int index) const;
    const QString &Strings(int index) const { return (*this)[index]; }
    void SetString(int index, const QString &value);

    // Add keeps a sorted list sorted and applies the duplicate rule there;
    // returns the index of the string (-1 when an ignored duplicate was dropped).
    int Add(const QString &s);
    void Append(const QString &s) { Add(s); }
    void AddStrings(const QStringList &items);
    void Insert(int index, const QString &s);     // not allowed on a sorted list
    void Delete(int index);
    void Clear();
    void Assign(const QStringList &items);
    int IndexOf(const QString &s) const;
    // Binary search of a sorted list: true when found; index is the match or the insertion point.
    bool Find(const QString &s, int &index) const;
    void Sort();
    void Exchange(int a, int b);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool cs);

    // "name=value" lines.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString &name) const;
    void SetValue(const QString &name, const QString &value);   // an empty value removes the line
    int IndexOfName(const QString &name) const;

    QString Text() const;                       // every line followed by a line break
    void SetText(const QString &text);          // splits at CR LF, LF or CR
    QString CommaText() const;
    void SetCommaText(const QString &text);

    void LoadFromFile(const QString &fileName);   // raises EInOutError
    void SaveToFile(const QString &fileName) const;

    // Objects beside the strings (nullptr when none was given).
    int AddObject(const QString &s, void *object);
    void InsertObject(int index, const QString &s, void *object);
    void *Objects(int index) const;
    void SetObject(int index, void *object);
    int IndexOfObject(const void *object) const;

    // Changes are reported once the outermost bracket closes.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    std::function<void()> OnChange;

    const QStringList &toQStringList() const { return m_items; }
    bool operator==(const TStringList &o) const { return m_items == o.m_items; }

private:
    int compare(const QString &a, const QString &b) const;
    void checkIndex(int index) const;
    void changed();
    void clearAll();

    QStringList m_items;
    QList<void *> m_objects;   // parallel to m_items
    int m_updateCount = 0;
    bool m_changePending = false;
    bool m_sorted = false;
    TDuplicates m_duplicates = dupIgnore;
    bool m_caseSensitive = false;
};
