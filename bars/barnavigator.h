#pragma once
// TuxBarDBNavigator: bar buttons as a record navigator of a data source. It
// makes one TuxBarDBNavButton per wanted type (first .. refresh) in a category
// of its manager, enables them by the dataset's state and runs the dataset's
// operation on a click. Check links enable further items by dataset
// conditions. One navigator per manager.
#include "bars/barbutton.h"
#include "bars/extitemsformtext.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TuxBarDBNavigator;

enum TuxBarDBNavButtonType {
    uxbnFirst, uxbnPrior, uxbnNext, uxbnLast, uxbnInsert, uxbnDelete, uxbnEdit, uxbnPost, uxbnCancel, uxbnRefresh
};
constexpr int uxbnCount = 10;
// A set of button types (bit 1 << type).
using TuxBarDBNavButtonTypes = quint16;
// The set of enumeration values as bits (bit 1 << value).
template <typename Set, typename Enum>
constexpr Set EnumBits(std::initializer_list<Enum> values)
{
    Set s = 0;
    for (Enum v : values)
        s |= Set(1u << v);
    return s;
}
constexpr TuxBarDBNavButtonTypes NavButtons(std::initializer_list<TuxBarDBNavButtonType> types)
{
    return EnumBits<TuxBarDBNavButtonTypes>(types);
}

enum TuxBarDBEnableType {
    uxdbtCanModify, uxdbtNotEOF, uxdbtNotBOF, uxdbtHasRecords, uxdbtIsModified, uxdbtIsNotModified
};
using TuxBarDBEnableTypes = quint8;
constexpr TuxBarDBEnableTypes EnableTypes(std::initializer_list<TuxBarDBEnableType> types)
{
    return EnumBits<TuxBarDBEnableTypes>(types);
}

class TuxBarDBNavButton : public TuxBarButton, public TFormKeptProperties
{
public:
    explicit TuxBarDBNavButton(TuxBarManager *manager);
    ~TuxBarDBNavButton() override;
    QString ClassName() const override { return QStringLiteral("TuxBarDBNavButton"); }

    TuxBarDBNavButtonType NavButton() const { return m_navButton; }
    // Gives the button its type: name "uxBarBDBNav<type>", caption, hint and
    // glyph; the navigator takes it into its slot. A second button of a type
    // raises EuxBarError.
    void SetNavButton(TuxBarDBNavButtonType value);
    // After reading a stored design: the manager's navigator takes the button.
    void Loaded();
    void DoClick() override;

    TuxBarDBNavigator *Navigator() const;

private:
    TuxBarDBNavButtonType m_navButton = uxbnFirst;
};

// One further item enabled by dataset conditions.
class TuxBarDBCheckLink
{
public:
    TuxBarItem *Item = nullptr;
    TuxBarDBEnableTypes EnableTypes() const { return m_enableTypes; }
    void SetEnableTypes(TuxBarDBEnableTypes value);
    void Assign(const TuxBarDBCheckLink &other);

private:
    friend class TuxBarDBCheckLinks;
    TuxBarDBNavigator *m_navigator = nullptr;
    TuxBarDBEnableTypes m_enableTypes = 0;
};

class TuxBarDBCheckLinks
{
public:
    explicit TuxBarDBCheckLinks(TuxBarDBNavigator *navigator) : m_navigator(navigator) {}
    TuxBarDBCheckLink *Add();
    int Count() const { return int(m_links.size()); }
    TuxBarDBCheckLink *Items(int index) const { return m_links.at(size_t(index)).get(); }
    void Delete(int index);
    void Clear() { m_links.clear(); }
    void Assign(const TuxBarDBCheckLinks &other);

private:
    TuxBarDBNavigator *m_navigator;
    std::vector<std::unique_ptr<TuxBarDBCheckLink>> m_links;
};

class TuxBarDBNavigator : public TObject
{
public:
    // Takes the manager of owner when it has no navigator yet, else the first
    // manager without one (none when every manager has one).
    explicit TuxBarDBNavigator(QWidget *owner);
    ~TuxBarDBNavigator() override;

    QWidget *Owner() const { return m_owner; }
    TuxBarManager *BarManager() const;
    // Refused when value already has a navigator; the buttons move to value.
    void SetBarManager(TuxBarManager *value);
    const QString &CategoryName() const { return m_categoryName; }
    void SetCategoryName(const QString &value);
    bool ConfirmDelete = false;
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *value);
    TuxBarDBCheckLinks &DBCheckLinks() { return m_checkLinks; }
    void SetDBCheckLinks(const TuxBarDBCheckLinks &value);
    TuxBarDBNavButtonTypes VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TuxBarDBNavButtonTypes value);
    TuxBarDBNavButton *Button(TuxBarDBNavButtonType type) const { return m_buttons[size_t(type)]; }
    // Reading a stored design: values are only stored until Loaded.
    bool Loading = false;
    void Loaded();

    void UpdateAll();
    void UpdateNavigation();
    void UpdateEditing();
    // The dataset operation of a button.
    void DoAction(TuxBarDBNavButtonType type);

    // The navigator of a manager (nullptr when none).
    static TuxBarDBNavigator *NavigatorOf(const TuxBarManager *manager);

private:
    friend class TuxBarDBNavButton;
    class DataLink;
    TDataSet *dataSet() const;
    bool linkActive() const;
    bool updating() const { return m_updating; }
    void setButtonEnabled(TuxBarDBNavButtonType type, bool on);
    void updateCheckLinks();
    void deleteCategoryWhenUnused();
    int ensureCategory();
    void buttonGone(TuxBarDBNavButton *button);

    QWidget *m_owner;
    TuxBarManager *m_manager = nullptr;
    QString m_categoryName;
    std::unique_ptr<DataLink> m_link;
    TuxBarDBCheckLinks m_checkLinks;
    bool m_updating = false;
    bool m_destroying = false;
    TuxBarDBNavButtonTypes m_visibleButtons = 0;
    std::array<TuxBarDBNavButton *, uxbnCount> m_buttons{};
};
