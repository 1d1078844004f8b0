#pragma once
// The extended and data-aware items in the manager's form text: combos
// (string, colour, font name, date, tree view, image, lookup), spin edits,
// the toolbars list item and the navigator buttons. Each writes what differs
// from a new item of its class. Properties the reader does not know for
// these items (references to other components of the form, handlers) are
// kept on the item and written back as they came; the rest is read.
#include "platform/runtime/formtext.h"

#include <memory>

class TuxBarItem;
class TuxBarManager;

// Kept on the extended items: the properties of their form text that the
// reader does not know, in their order.
class TFormKeptProperties
{
public:
    virtual ~TFormKeptProperties() = default;
    TFormProperties KeptFormProperties;
};

// A new extended item of the class on the manager (nullptr for another class).
TuxBarItem *CreateExtendedBarItem(const QString &className, TuxBarManager *manager);

// Writes the item's own properties that differ from a new item's of its
// class, then the kept ones (nothing for the other items). defaults: a
// manager to make the new items on, made by the caller for one writing.
class TExtendedItemDefaults;
void WriteExtendedItemProperties(const TuxBarItem *item, TFormProperties &props, TExtendedItemDefaults &defaults);

// Before the other properties: those the rest depends on (the rows of a
// string combo before its index and text, the rows' images after them).
void ReadExtendedItemFirst(TuxBarItem *item, const TFormProperties &props);
// One property of an extended item: false when the item is no extended one
// (the caller raises its unknown-property error). Unknown names are kept.
bool ReadExtendedItemProperty(TuxBarItem *item, const QString &name, const TFormValue &value);
// After every item and property was read: the after-loading steps (the
// tree-view combo's text, the navigator buttons joining the navigator).
void ExtendedItemsLoaded(TuxBarManager &manager);

// New items of each class to compare with, on a scratch form of their own.
class TExtendedItemDefaults
{
public:
    TExtendedItemDefaults();
    ~TExtendedItemDefaults();
    const TuxBarItem *Of(const QString &className);

private:
    struct Scratch;
    std::unique_ptr<Scratch> m_scratch;
};
