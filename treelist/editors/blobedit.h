#pragma once
// The blob editor: stands for a large value in a cell (memo text, picture, OLE
// object or other binary data). The cell shows an icon for the kind (an empty
// variant without value) or the beginning of the text. For memos and pictures
// the button opens the blob popup, which edits a copy and hands it back when
// accepted; for OLE objects and other data the button only fires the owner's
// button event.
#include "treelist/editors/blobpopup.h"
#include "treelist/editors/dropdownedit.h"

enum TuxBlobEditKind : uint8_t { bekMemo, bekPict, bekOle, bekBlob };
enum TuxBlobPaintStyle : uint8_t { bpsDefault, bpsIcon, bpsText };

class TuxBlobEditViewData : public TuxDropDownEditViewData
{
public:
    TuxBlobEditKind Kind = bekMemo;
    TuxBlobPaintStyle PaintStyle = bpsIcon;
    bool Empty = true;
};

class TuxInplaceBlobEditClass : public TuxInplaceDropDownEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceBlobEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    void CalcButtons(TuxDropDownEditViewData &viewData) const override;
    bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &viewData) const override;
    // The icon of the blob icon list for a kind, empty or not.
    static int IconIndex(TuxBlobEditKind kind, bool empty);
};

class TuxInplaceBlobEdit : public TuxInplaceDropDownEdit
{
public:
    TuxInplaceBlobEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceBlobEdit() override;
    static const TuxInplaceEditClass &ClassType();

    QByteArray BlobValue() const { return m_data; }
    void SetBlobValue(const QByteArray &data);
    TuxBlobEditKind BlobEditKind() const { return m_kind; }
    void SetBlobEditKind(TuxBlobEditKind kind);
    TuxBlobPaintStyle BlobPaintStyle() const { return m_paintStyle; }
    void SetBlobPaintStyle(TuxBlobPaintStyle style);
    int PopupWidth() const { return m_popupWidth; }
    int PopupHeight() const { return m_popupHeight; }
    bool SizeablePopup() const { return m_sizeablePopup; }
    void SetSizeablePopup(bool value) { m_sizeablePopup = value; }
    bool AlwaysSaveText() const { return m_alwaysSaveText; }
    void SetAlwaysSaveText(bool value) { m_alwaysSaveText = value; }
    TEditCharCase MemoCharCase() const { return m_memoCharCase; }
    void SetMemoCharCase(TEditCharCase value) { m_memoCharCase = value; }
    int MemoMaxLength() const { return m_memoMaxLength; }
    void SetMemoMaxLength(int value) { m_memoMaxLength = value; }
    bool MemoWantReturns() const { return m_memoWantReturns; }
    void SetMemoWantReturns(bool value) { m_memoWantReturns = value; }
    bool MemoWantTabs() const { return m_memoWantTabs; }
    void SetMemoWantTabs(bool value) { m_memoWantTabs = value; }
    bool PictureAutoSize() const { return m_pictureAutoSize; }
    void SetPictureAutoSize(bool value) { m_pictureAutoSize = value; }
    TuxGraphicEditTransparency PictureTransparency() const { return m_pictureTransparency; }
    void SetPictureTransparency(TuxGraphicEditTransparency value) { m_pictureTransparency = value; }
    bool ShowExPopupItems() const { return m_showExPopupItems; }
    void SetShowExPopupItems(bool value) { m_showExPopupItems = value; }
    bool ShowPicturePopup() const { return m_showPicturePopup; }
    void SetShowPicturePopup(bool value) { m_showPicturePopup = value; }
    TCustomuxBlobPopup *BlobPopup() const { return m_popup; }

    virtual bool IsValueEmpty(const Variant &value) const;
    virtual void SetPopupSize(int width, int height);
    virtual void AcceptPopupValue();

    void SetEditValue(const Variant &value) override;
    void GetEditValue(Variant &value) override;
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    bool IsTextEditable() override { return false; }
    void DropDown() override;
    void CloseUp(bool accept) override {}

    std::function<void(TObject *Sender, int Width, int Height)> OnPopupSize;
    // The class that reads the picture data of the picture popup (none: the
    // data tells its format).
    std::function<void(TObject *Sender, TuxGraphicClass &GraphicClass)> OnGetGraphicClass;

protected:
    void PrepareButtonViewData(TuxDropDownEditViewData &viewData) override;
    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    unsigned GetDlgCode() override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    TCustomuxBlobPopup *m_popup = nullptr;
    QByteArray m_data;
    TuxBlobEditKind m_kind = bekMemo;
    TuxBlobPaintStyle m_paintStyle = bpsIcon;
    int m_popupWidth = 200;
    int m_popupHeight = 140;
    bool m_sizeablePopup = true;
    bool m_alwaysSaveText = true;
    TEditCharCase m_memoCharCase = ecNormal;
    int m_memoMaxLength = 0;
    bool m_memoWantReturns = true;
    bool m_memoWantTabs = true;
    bool m_pictureAutoSize = true;
    TuxGraphicEditTransparency m_pictureTransparency = gtDefault;
    bool m_showExPopupItems = true;
    bool m_showPicturePopup = true;
};
