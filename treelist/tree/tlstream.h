#pragma once
// Streaming of a tree list's bands and columns as form text: the control's
// band and header properties, its band collection and its columns as child
// objects, each with the properties that differ from their defaults:
//
//   object TreeList1: TCustomuxTreeListControl
//     BandRowCount = 2
//     Bands = <
//       item
//         Caption = 'Adresse'
//       end>
//     object TreeList1Column1: TuxTreeListColumn
//       Caption = 'Name'
//       BandIndex = 0
//       RowIndex = 0
//     end
//   end
//
// Column classes are found by their registered names; a class registers the
// properties it adds to its base class.
#include "platform/runtime/exception.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <typeindex>
#include <utility>
#include <vector>

class TuxTreeListColumn;

// A form text that cannot be read: bad syntax, an unknown class or property,
// or a value of the wrong kind.
class EReadError : public Exception
{
public:
    using Exception::Exception;
};

// One property value of a form text.
struct TuxFormValue
{
    enum Kind { vkIdent, vkInteger, vkString, vkSet, vkCollection };
    Kind ValueKind = vkIdent;
    QString Text;                 // identifier or string
    long long Number = 0;
    QStringList Items;            // set elements
    // Collection items: each a list of (name, value).
    std::vector<std::vector<std::pair<QString, TuxFormValue>>> CollectionItems;

    // Readers that raise EReadError ("Ungültiger Eigenschaftswert") on the
    // wrong kind or an out-of-range number.
    QString AsString() const;
    int AsInteger() const;
    bool AsBoolean() const;
    QString AsIdent() const;

    static TuxFormValue Ident(const QString &s);
    static TuxFormValue Integer(long long n);
    static TuxFormValue String(const QString &s);
    static TuxFormValue Set(const QStringList &items);
};

// The properties of one object as written, in order.
using TuxFormProperties = std::vector<std::pair<QString, TuxFormValue>>;

// A column class that form texts can name.
struct TuxColumnClassInfo
{
    QString Name;
    std::type_index Type = typeid(void);
    std::function<TuxTreeListColumn *()> Create;
    // Adds the properties the class adds to its base (only stored ones).
    std::function<void(const TuxTreeListColumn &, TuxFormProperties &)> WriteOwn;
    // Reads one of those properties; false when the name is not the class's.
    std::function<bool(TuxTreeListColumn &, const QString &, const TuxFormValue &)> ReadOwn;
};

// Registers a column class (replacing one of the same name). TuxTreeListColumn
// and TuxTreeListMaskColumn are known from the start.
void RegisterTreeListColumnClass(const TuxColumnClassInfo &info);
template <typename C>
void RegisterTreeListColumnClass(const QString &name,
                                 std::function<void(const TuxTreeListColumn &, TuxFormProperties &)> writeOwn = {},
                                 std::function<bool(TuxTreeListColumn &, const QString &, const TuxFormValue &)> readOwn = {})
{
    RegisterTreeListColumnClass(TuxColumnClassInfo{name, typeid(C), [] { return new C(); }, std::move(writeOwn), std::move(readOwn)});
}
// The registered class of a column (its exact class), nullptr when unknown.
const TuxColumnClassInfo *FindTreeListColumnClass(const TuxTreeListColumn &column);
const TuxColumnClassInfo *FindTreeListColumnClass(const QString &name);

// One object of a form text with its properties and child objects.
struct TuxFormObject
{
    QString Name;
    QString ClassName;
    TuxFormProperties Properties;
    std::vector<TuxFormObject> Children;
};

// Reads the text of one object (raises EReadError) and writes it back.
TuxFormObject ParseFormText(const QString &text);
QString FormatFormText(const TuxFormObject &object);
