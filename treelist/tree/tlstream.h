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
#include "platform/runtime/formtext.h"

#include <QString>
#include <functional>
#include <typeindex>
#include <utility>

class TuxTreeListColumn;

// The tree list's names of the form-text types.
using TuxFormValue = TFormValue;
using TuxFormProperties = TFormProperties;
using TuxFormObject = TFormObject;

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
// For tests: how many registered classes were looked at by name or type
// (registering, finding); one per class found, none for an unknown one.
quint64 ColumnClassesExamined();
