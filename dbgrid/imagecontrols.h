#pragma once
// The image list box and the image combo box: list controls that show an image
// of an image list beside each item's text and attach a stored value to each
// item. Image index and value live in a list parallel to the items (the
// "SaveStrings" entries "<image index>,<value>", e.g. "0," or "-1,Load"),
// kept in step by the controls' own add, insert, delete and replace, so
// re-creating the window never changes it.
#include "platform/widgets/imagelist.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

enum TVertAlignment { tvaTop, tvaCenter, tvaBottom };
enum TuxImageAlign { uxliLeft, uxliRight };

// The entries of the items: one per item position; the list may hold more
// entries than there are items (they stay and are never shown).
class TuxImageItemData
{
public:
    const QStringList &Entries() const { return m_entries; }
    void SetEntries(const QStringList &entries) { m_entries = entries; }

    // An entry without a comma, or a text before the comma that is no
    // decimal integer, reads -1.
    int GetImageIndex(int index) const;
    // The text after the first comma (at most 1000 characters).
    QString GetItemValue(int index) const;
    // False when nothing changed (index out of range or the same image).
    bool SetImageIndex(int index, int imageIndex);

    // The item list changed: a new item gets an empty entry (at the end for
    // a position out of range), a deleted item's entry goes with it.
    void Added() { m_entries.append(QString()); }
    void Inserted(int index);
    void Deleted(int index);

private:
    QStringList m_entries;
};

// The behaviour both controls share: image list, alignment, item height.
class TuxImageControlSettings
{
public:
    virtual ~TuxImageControlSettings() = default;

    TImageList *ImageList() const { return m_imageList; }
    void SetImageList(TImageList *list);
    TAlignment Alignment = taLeftJustify;
    TVertAlignment VertAlignment = tvaCenter;
    TuxImageAlign ImageAlign = uxliLeft;
    bool MultiLines = false;
    // Item height in pixels; values below 10 read 0, which means automatic.
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);

    int GetImageIndex(int index) const { return m_data.GetImageIndex(index); }
    QString GetItemValue(int index) const { return m_data.GetItemValue(index); }
    void SetImageIndex(int index, int imageIndex);
    // The stored "SaveStrings" entries; setting them replaces every entry.
    QStringList SaveStrings() const { return m_data.Entries(); }
    void SetSaveStrings(const QStringList &entries);

    // The image rectangle of an item's rectangle (left, top, right, bottom).
    TRect ImageRect(const TRect &item, bool listBox) const;
    // Whether the item has an image to paint.
    bool HasImage(int index) const;

protected:
    TuxImageControlSettings();
    // The item height to use now, from ItemHeight, the font and the images.
    int computeItemHeight(int fontHeight) const;
    virtual void itemsChanged() = 0;
    void assignSettings(const TuxImageControlSettings &source);

    TuxImageItemData m_data;

private:
    TImageList *m_imageList = nullptr;
    TChangeLink m_link;
    int m_itemHeight = 0;
};

class TuxCustomImageComboBox : public QComboBox, public TuxImageControlSettings
{
public:
    explicit TuxCustomImageComboBox(QWidget *parent = nullptr);

    // The items: each change keeps the entries in step.
    int AddItem(const QString &text);
    // A position of -1 (or beyond the end) appends.
    void InsertItem(int index, const QString &text);
    void DeleteItem(int index);
    // Replacing a text keeps the item's image and value.
    void SetItemText(int index, const QString &text);
    QStringList Items() const { return m_items; }
    // Replaces every item; the entries follow as for single additions.
    void SetItems(const QStringList &items);
    void ClearItems();
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }

    // Builds the window's items anew from the item list (as when the window is
    // re-created); the entries are not touched.
    void RecreateWnd();
    // The item height in use.
    int CurrentItemHeight() const { return m_currentHeight; }
    void Assign(const TuxCustomImageComboBox &source);

protected:
    void itemsChanged() override;
    void changeEvent(QEvent *e) override;

private:
    QStringList m_items;
    int m_currentHeight = 0;
};

// The published combo box.
class TuxImageComboBox : public TuxCustomImageComboBox
{
public:
    using TuxCustomImageComboBox::TuxCustomImageComboBox;
};

class TuxCustomImageListBox : public QListWidget, public TuxImageControlSettings
{
public:
    explicit TuxCustomImageListBox(QWidget *parent = nullptr);

    int AddItem(const QString &text);
    void InsertItem(int index, const QString &text);
    void DeleteItem(int index);
    void SetItemText(int index, const QString &text);
    QStringList Items() const;
    void ClearItems();
    void RecreateWnd();
    int CurrentItemHeight() const { return m_currentHeight; }

protected:
    void itemsChanged() override;
    void changeEvent(QEvent *e) override;

private:
    int m_currentHeight = 0;
};
