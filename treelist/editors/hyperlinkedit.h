#pragma once
// The hyperlink editor: a text editor whose text is shown as a link (underlined,
// in the link colour, with the hand cursor) and can be started, by the owner's
// start event or else through the desktop's opener. Only internet addresses
// (http, https, ftp), mail addresses (mailto), file URLs and existing files
// that are not programs are opened: a cell value must not run anything.
#include "treelist/editors/buttonedit.h"
#include "treelist/editors/textedit.h"

#include <QUrl>

// Checks what a link text may open. True with the URL to hand to the desktop;
// false with a German message.
bool CheckHyperLinkTarget(const QString &text, QUrl &url, QString &error);

// The function that hands a checked URL to the desktop (QDesktopServices by
// default; tests install their own). Returns the previous one.
using THyperLinkOpener = std::function<bool(const QUrl &url)>;
THyperLinkOpener SetHyperLinkOpener(THyperLinkOpener opener);

class TuxHyperLinkEditViewData : public TuxTextEditViewData
{
public:
    bool Link = false;
};

class TuxInplaceHyperLinkEditClass : public TuxInplaceTextEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceHyperLinkEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    TCursor GetCursor(int x, int y, const TuxEditViewData &viewData) const override;
};

class TuxInplaceHyperLinkEdit : public TuxInplaceTextEdit
{
public:
    TuxInplaceHyperLinkEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();

    TColor EditFontColor() const { return m_editFontColor; }
    void SetEditFontColor(TColor value);
    const TFont &GetLinkFont();
    bool SingleClick() const { return m_singleClick; }
    void SetSingleClick(bool value) { m_singleClick = value; }
    TShortCut StartKey() const { return m_startKey; }
    void SetStartKey(TShortCut value) { m_startKey = value; }

    virtual void Start();

    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    void MouseUpFromContainer() override;
    void SelectAll() override;

    TNotifyEvent OnStartClick;

protected:
    void KeyDown(Word &key, TShiftState shift) override;
    void DblClick() override;
    void FontChanged() override;
    void TextWindowMouseUp(int x) override;

private:
    void updateLinkFont();
    bool startsOnClick();

    TColor m_editFontColor = clBlue;
    TFont m_linkFont;
    bool m_singleClick = false;
    TShortCut m_startKey;
};
