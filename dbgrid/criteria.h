#pragma once
// Filter criteria: a tree of conditions. Leaves compare a row's value with a
// constant by one of six operators; lists join their children with AND or OR;
// any item may be negated. The tree evaluates rows, writes itself as a filter
// expression for the dataset and as a display text, and goes to and from a
// binary stream (the storage format of a grid filter).
#include "platform/runtime/exception.h"
#include "platform/runtime/variant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QIODevice;
class TuxCriteria;
class TuxCriteriaItemList;

// Raised when a criteria value cannot be written (a stream that cannot be
// read raises EReadError).
class EWriteError : public Exception
{
public:
    using Exception::Exception;
};

// ---------------------------------------------------------------- operators

class TuxAbstractOperator
{
public:
    virtual ~TuxAbstractOperator() = default;
    // Row value R against condition value C. Values of different kinds
    // (text against number, date against text, ...) never satisfy a
    // comparison; nothing here raises.
    virtual bool Evaluate(const Variant &r, const Variant &c) const = 0;
    virtual QString GetText() const = 0;
};

class TuxNullOperator : public TuxAbstractOperator
{
public:
    bool Evaluate(const Variant &r, const Variant &c) const override;
    QString GetText() const override { return QStringLiteral("Is Null"); }
};
class TuxEqualOperator : public TuxAbstractOperator
{
public:
    bool Evaluate(const Variant &r, const Variant &c) const override;
    QString GetText() const override { return QStringLiteral("="); }
};
class TuxGreaterOperator : public TuxAbstractOperator
{
public:
    bool Evaluate(const Variant &r, const Variant &c) const override;
    QString GetText() const override { return QStringLiteral(">"); }
};
class TuxLessOperator : public TuxAbstractOperator
{
public:
    bool Evaluate(const Variant &r, const Variant &c) const override;
    QString GetText() const override { return QStringLiteral("<"); }
};
class TuxGreaterEqualOperator : public TuxAbstractOperator
{
public:
    bool Evaluate(const Variant &r, const Variant &c) const override;
    QString GetText() const override { return QStringLiteral(">="); }
};
class TuxLessEqualOperator : public TuxAbstractOperator
{
public:
    bool Evaluate(const Variant &r, const Variant &c) const override;
    QString GetText() const override { return QStringLiteral("<="); }
};

enum TuxOperatorCode { ocNull = 0, ocEqual, ocGreater, ocLess, ocGreaterEqual, ocLessEqual };
constexpr int uxOperatorCount = 6;

// The shared operator of a code 0..5; null outside.
const TuxAbstractOperator *CriteriaOperator(int code);

enum TuxBoolOperator { boAnd = 0, boOr = 1 };

// What a leaf reads its value from: the grid passes its own kind of row.
class TuxCriteriaRow
{
public:
    virtual ~TuxCriteriaRow() = default;
};

// ---------------------------------------------------------------- items

class TuxCustomCriteriaItem
{
public:
    explicit TuxCustomCriteriaItem(TuxCriteriaItemList *parent) : m_parent(parent) {}
    // Leaves its parent's list unless the parent is clearing.
    virtual ~TuxCustomCriteriaItem();
    TuxCustomCriteriaItem(const TuxCustomCriteriaItem &) = delete;
    TuxCustomCriteriaItem &operator=(const TuxCustomCriteriaItem &) = delete;

    TuxCriteriaItemList *Parent() const { return m_parent; }
    bool IsNot = false;
    virtual bool IsList() const = 0;
    // Called after the item was read from a stream.
    virtual void AfterRead() {}

private:
    friend class TuxCriteriaItemList;
    friend class TuxCriteria;
    TuxCriteriaItemList *m_parent;
};

class TuxCriteriaItem : public TuxCustomCriteriaItem
{
public:
    using TuxCustomCriteriaItem::TuxCustomCriteriaItem;
    bool IsList() const override { return false; }

    QString DisplayValue;
    QString Name;
    int Operator = ocEqual;   // code into the operator table
    Variant Value;

    // Names the item in display texts.
    virtual QString GetCaption() const { return Name; }
    // The row's value for this leaf. The plain leaf knows no rows: Empty,
    // which satisfies no operator.
    virtual Variant GetValue(const TuxCriteriaRow &row) const;
    // The name in filter expressions; the plain leaf uses its name.
    virtual QString GetFilterName() const { return Name; }
    // The leaf in filter expressions, without its NOT: the filter name, the
    // operator and, unless it is Is Null, the value's literal.
    virtual QString GetFilterCondition() const;
};

class TuxCriteriaItemList : public TuxCustomCriteriaItem
{
public:
    using TuxCustomCriteriaItem::TuxCustomCriteriaItem;
    ~TuxCriteriaItemList() override;
    bool IsList() const override { return true; }

    int BoolOperator = boAnd;

    TuxCriteriaItem *AddItem(const QString &name, int op, const QString &displayValue, const Variant &value);
    TuxCriteriaItemList *AddList(int boolOperator);
    void Clear();
    int GetCount() const { return int(m_items.size()); }
    TuxCustomCriteriaItem *GetItem(int index) const;
    TuxCriteria *GetCriteria() const;

    bool Evaluate(const TuxCriteriaRow &row) const;

private:
    friend class TuxCustomCriteriaItem;
    friend class TuxCriteria;
    QList<TuxCustomCriteriaItem *> m_items;   // owned
    TuxCriteria *m_criteria = nullptr;        // set on the root only
    bool m_clearing = false;
};

// ---------------------------------------------------------------- criteria

class TuxCriteria
{
public:
    TuxCriteria();
    virtual ~TuxCriteria();
    TuxCriteria(const TuxCriteria &) = delete;
    TuxCriteria &operator=(const TuxCriteria &) = delete;

    TuxCriteriaItemList *Root() const { return m_root.get(); }

    void Clear();
    QString GetDisplayText() const;
    QString GetFilterText() const;
    TuxCriteriaItem *FindItemByName(const QString &name) const;
    void RemoveItemsByName(const QString &name);
    bool Evaluate(const TuxCriteriaRow &row) const;

    // Writes the root's items; raises EWriteError "Stream-Write-Fehler" for
    // values the stream cannot hold, before anything is written.
    void SaveToStream(QIODevice &stream) const;
    QByteArray SaveToBytes() const;
    // Reads a tree, taking only its bytes from the stream. A damaged stream
    // raises EReadError "Stream-Read-Fehler" and leaves the tree as it was.
    void LoadFromStream(QIODevice &stream);
    // As above from bytes that hold exactly one tree.
    void LoadFromBytes(const QByteArray &bytes);

    // A new leaf under parent (the plain TuxCriteriaItem here).
    virtual TuxCriteriaItem *CreateItem(TuxCriteriaItemList *parent) const;
    // Normalises a value before it is compared; the plain criteria copy it.
    virtual Variant PrepareValue(const Variant &value) const { return value; }
    // Runs after the owner filled the tree.
    virtual void BindItems() {}

private:
    std::unique_ptr<TuxCriteriaItemList> newRoot();
    qint64 loadTree(const QByteArray &bytes, bool whole);   // bytes used
    std::unique_ptr<TuxCriteriaItemList> m_root;
};

// The literal of a value in a filter expression: texts in single quotes with
// quotes doubled, numbers with a point, dates as quoted ISO text, Null as NULL.
QString CriteriaFilterLiteral(const Variant &value);
