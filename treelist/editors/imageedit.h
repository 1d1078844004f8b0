#pragma once
// The image editor: the value is one of a fixed list of stored values, each
// with a description and an image. The cell shows the value's image and,
// optionally, its description; the drop-down list shows every choice with its
// (optionally larger) image. The text is never typed: the value changes by
// choosing from the list, by stepping and by typing a description's first letter.
#include "treelist/editors/dropdownedit.h"

#include <QStringList>

class TImageList;
class TuxPopupImageListBox;

// The description index and image index of a value text.
void FindImageEditItem(const QString &value, const QStringList &descriptions, const QStringList &imageIndexes,
                       bool defaultImages, const QStringList &values, int &descriptionIndex, int &imageIndex);

class TuxImageEditViewData : public TuxDropDownEditViewData
{
public:
    bool DefaultImages = true;
    QStringList Descriptions;
    QStringList ImageIndexes;
    const TImageList *Images = nullptr;
    bool ShowDescription = true;
    QStringList Values;
};

class TuxInplaceImageEditClass : public TuxInplaceDropDownEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceImageEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &viewData) const override;
    int GetMinHeight(const TuxEditViewData &viewData) const override;
};

class TuxInplaceImageEdit : public TuxInplaceDropDownEdit
{
public:
    TuxInplaceImageEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceImageEdit() override;
    static const TuxInplaceEditClass &ClassType();

    bool DefaultImages() const { return m_defaultImages; }
    void SetDefaultImages(bool value);
    QStringList Descriptions() const { return m_descriptions; }
    void SetDescriptions(const QStringList &value);
    QStringList ImageIndexes() const { return m_imageIndexes; }
    void SetImageIndexes(const QStringList &value);
    const TImageList *Images() const { return m_images; }
    void SetImages(const TImageList *value);
    const TImageList *LargeImages() const { return m_largeImages; }
    void SetLargeImages(const TImageList *value);
    bool Incremental() const { return m_incremental; }
    void SetIncremental(bool value) { m_incremental = value; }
    bool MultiLineText() const { return m_multiLineText; }
    void SetMultiLineText(bool value);
    bool ShowDescription() const { return m_showDescription; }
    void SetShowDescription(bool value);
    QStringList Values() const { return m_values; }
    void SetValues(const QStringList &value);
    TuxPopupImageListBox *PopupList() const { return m_list; }

    virtual void SetValueText(const QString &text);

    bool IsTextEditable() override { return false; }
    bool CanRestoreText() override { return true; }
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    void StepItem(int delta, bool firstAtEnd = false) override;
    void DropDown() override;
    void CloseUp(bool accept) override;

protected:
    // For kinds of image editors with their own class.
    TuxInplaceImageEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    unsigned GetDlgCode() override;

private:
    bool m_defaultImages = true;
    QStringList m_descriptions;
    QStringList m_imageIndexes;
    const TImageList *m_images = nullptr;
    bool m_incremental = false;
    const TImageList *m_largeImages = nullptr;
    bool m_multiLineText = false;
    TuxPopupImageListBox *m_list = nullptr;
    bool m_showDescription = true;
    QStringList m_values;
};
