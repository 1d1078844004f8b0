#pragma once
// Layout files: the ini files that describe the search panel (section
// "FormMain.PanelSearchFields") and the pages of the record editor; one
// section per container holds one key per component (layoutvalue.h). Here:
// building the search panel's controls from a section.
#include "mainwindow/common/layoutvalue.h"
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TDataSource;
class TRegistry;

void ReadLayoutOptions(const TCustomIniFile &ini, const QString &section);   // at this screen's resolution
// LabelAutoSize and the section's designed resolution: screenPixelsPerInch,
// or the primary screen's when 0.
void WriteLayoutOptions(TCustomIniFile &ini, const QString &section, int screenPixelsPerInch = 0);

bool IsQvLayCompo(const QObject *component);
bool IsQvLayCompoName(const QString &name);   // a layout component's name: "QvLayCompo_..."
// The component of that name on the form itself (not in a window it owns), or nullptr.
QWidget *FindLayoutComponent(const QWidget *owner, const QString &name);
// "QvLayCompo_" + type + "_" + the smallest number from 1 the owner has no such name for.
QString NewLayoutComponentName(int type, const QWidget *owner);

// What the search panel's controls are tied to.
struct TLayoutHooks
{
    std::function<void(QWidget *)> OnChange;                   // a search input changed
    std::function<void(QWidget *)> OnExit;                     // a search input lost the focus
    std::function<QStringList(const QString &field)> ChoiceList;   // items of a field's choice list
    std::function<QStringList()> UserList;                     // what a USERNAME combo box (30, 31) offers
    int DropDownCount = 8;
    bool SearchPanel = true;
    // The data source of a table name ("Doc" and the others of the layout
    // format): outside the search panel the data-aware types (101 to 199) are
    // bound to it, and the lookup edits (40, on the search panel also 41)
    // list the lookup table's. Unset, they stay unbound.
    std::function<TDataSource *(const QString &table)> DataSourceFor;
    // The values a lookup combo box (140, 141, and 41 outside the search
    // panel) lists: key field of table.
    std::function<QStringList(const QString &table, const QString &field)> LookupList;
};

// The short hint of a layout control: its field name in capitals.
QString LayoutFieldName(const QWidget *control);
int LayoutType(const QWidget *control);
// The whole hint (a picture's: its file) and the transparency of a layout control.
QString LayoutHint(const QWidget *control);
bool LayoutTransparent(const QWidget *control);
// What a layout control carries besides its geometry: its type, its hint
// and, for a label or picture, whether the container shows through it.
void SetLayoutControlProperties(QWidget &control, int type, const QString &hint, bool transparent);

// Sets the form's size from the section named like it; false when there is none.
bool LoadLayoutFormSize(const QString &fileName, QWidget &form);
// Builds the container's section (form name + "." + container name): existing
// components by the key's name are moved, new ones created. registry, when
// given, holds the saved search values ("Edit.Text\Main\SearchFields" is
// opened). False when a component could not be bound to its field.
bool LoadLayoutControls(const QString &fileName, TRegistry *registry, QWidget &container, const TLayoutHooks &hooks);
// Creates one layout component (nullptr for an empty value or a type that
// shows nothing, and for a data-aware one whose field its open dataset lacks:
// LayoutBindFailed() tells that).
QWidget *CreateLayoutControl(TQvLayCompo &entry, const QString &name, const QString &value, QWidget &container,
                             TRegistry *registry, const TLayoutHooks &hooks);
// Moves and sizes an existing component; a label or picture also takes the
// value's transparency.
void ApplyLayoutValue(QWidget &component, const QString &value);
// Set when a component could not be bound to its field since the last LoadLayoutControls.
bool LayoutBindFailed();
