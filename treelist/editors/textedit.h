#pragma once
// TuxInplaceTextEdit: the single-line text editor and the base of the mask,
// memo, drop-down, hyperlink, spin and currency editors. While it edits, its
// client area holds a text window (a TextBox in plain-text mode); its class
// paints the text of every cell that is not being edited.
#include "treelist/editors/inplaceedit.h"

class TTextBox;
class QMenu;

enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

class TuxTextEditViewData : public TuxEditViewData
{
public:
    TEditCharCase CharCase = ecNormal;
    bool EndEllipsis = false;
    QChar PasswordChar;
    bool SelectionBar = false;
};

class TuxInplaceTextEditClass : public TuxInplaceEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceTextEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    std::unique_ptr<TuxEditViewData> CreateViewDataObject() const override;
    bool DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow, TuxEditViewData &viewData) const override;
    // Whether the editors of the class edit several lines (the memo).
    virtual bool MultiLineText() const { return false; }
};

class TuxInplaceTextEdit : public TuxInplaceEdit
{
public:
    TuxInplaceTextEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    ~TuxInplaceTextEdit() override;
    static const TuxInplaceEditClass &ClassType();

    // ---- text window ----
    QString WindowText() const override;
    void SetWindowText(const QString &text) override;
    // The text window, created on first need (none for kinds without a text cursor).
    TTextBox *TextWindow();
    bool HasTextWindow() const { return m_textBox != nullptr; }

    // ---- operations ----
    virtual void ApplyCharCase();
    virtual void SetWindowMaxLength(int length);
    virtual int GetSelLength();
    virtual int GetSelStart();
    virtual void GetSelText(QString &text);
    virtual bool HasDataDefinition() { return DataDefinition() != nullptr; }
    virtual void DoSelectionChange();
    virtual void SetMaxLengthValue(int length);
    virtual void SetSelLength(int length);
    virtual void SetSelStart(int position);
    virtual int GetDefaultMaxLength();
    virtual int GetSelTextBuf(QChar *buffer, int size);

    void SetEditValue(const Variant &value) override;
    void RefreshDefaults() override;
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    bool GetModified() const override;
    void SetModified(bool value) override;
    void SetReadOnlyValue(bool value) override;
    void SetAlignmentValue(TAlignment value) override;
    void CaretToEnd() override;
    bool IsTextEditable() override { return true; }
    void RestoreDefaults() override;
    void SelectAll() override;

    // ---- edit commands ----
    void Clear();
    // The clipboard commands of the keys and the edit menu; editors with their
    // own rules (spin, currency) override them.
    virtual void ClearSelection();
    void ClearUndo();
    void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    void Undo();
    void Redo();
    bool CanUndo() override;
    bool CanRedo();
    bool CanPaste();
    int GetTextLength();
    // Selection as start and end offsets.
    void GetSel(int &start, int &end);
    void SetSel(int start, int end);
    // Replaces the selection (as typing would, with undo).
    void ReplaceSel(const QString &text);

    // ---- properties ----
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool value) { m_autoSelect = value; }
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase value);
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool value);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int value);
    bool OEMConvert() const { return m_oemConvert; }
    void SetOEMConvert(bool value) { m_oemConvert = value; }
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar value);
    bool SelectionBar() const { return m_selectionBar; }
    void SetSelectionBar(bool value);

    TNotifyEvent OnSelectionChange;

    // The edit menu (built on first use); refreshed before it is shown.
    QMenu *ContextMenu();
    void UpdateContextMenu();
    // Opens the edit menu at a client point; (-1, -1) asks for the caret.
    bool ShowContextMenu(const TPoint &clientPoint);
    // The window kind the editor stands for: "RichEdit20A" with a text
    // window, else the class name followed by "NoEdit".
    QString WindowClassName() const;

protected:
    TuxInplaceTextEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

    // Creates the text window (CreateWnd) and applies every property to it.
    virtual void CreateTextWindow();
    // Applies properties that need a new window (alignment, selection bar, ...).
    virtual void RecreateTextWindow();
    // Creates or drops the text window as IsTextEditable answers, keeping the
    // text and Modified. A kind without text cursor has no text window and
    // paints its text itself: call this from the most derived constructor of
    // such a kind and whenever its answer changes.
    void UpdateTextWindow();
    // The text rectangle inside the client area.
    void UpdateTextRect();
    // A user change of the text window's text.
    virtual void TextWindowChanged();
    // Mouse presses and releases in the text window (client x).
    virtual void TextWindowMouseDown(int x) {}
    virtual void TextWindowMouseUp(int x) {}
    // Set while the editor writes its own text (no change notification).
    bool m_settingText = false;
    bool m_convertingCase = false;
    bool m_creatingWindow = false;

    void Resize() override;
    void FontChanged() override;
    void DoEnter() override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(QChar &key) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    void applyColors();

    TTextBox *m_textBox = nullptr;  // owned by the editor (Qt parent)
    bool m_autoSelect = true;
    TEditCharCase m_charCase = ecNormal;
    QMenu *m_menu = nullptr;
    bool m_hideSelection = true;
    int m_maxLength = 0;
    bool m_savedModified = false;
    bool m_oemConvert = false;
    QChar m_passwordChar;
    bool m_selectionBar = false;
};
