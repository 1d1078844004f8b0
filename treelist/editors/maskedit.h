#pragma once
// TuxInplaceMaskEdit: the text editor with an input mask (see editmask.h). It
// works in overwrite mode over a fixed-length text, moves its caret over
// literals, checks each typed character against its position and rejects an
// incomplete value when the editor is left. Without a mask it is the text editor.
#include "treelist/editors/editmask.h"
#include "treelist/editors/textedit.h"

// An incomplete masked value.
class EDBEditError : public Exception
{
public:
    using Exception::Exception;
};

QString SMaskEditErr();

class TuxInplaceMaskEditClass : public TuxInplaceTextEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceMaskEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
};

class TuxInplaceMaskEdit : public TuxInplaceTextEdit
{
public:
    TuxInplaceMaskEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();

    // Selection start and end (0, 0 without a text window).
    virtual void GetMaskSel(int &start, int &end);
    virtual void SetEditMaskValue(const QString &mask);
    virtual QString GetDefaultEditMask();

    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask);
    bool IsMasked() const { return m_flags & 0x01; }
    bool IgnoreMaskBlank() const { return m_ignoreMaskBlank; }
    void SetIgnoreMaskBlank(bool value) { m_ignoreMaskBlank = value; }
    int MaskLength() const { return m_maskLength; }

    // The value: the window text without literals and blanks (with literals
    // when the mask saves them); without a mask the window text.
    QString GetText() const override;
    void SetText(const QString &value) override;
    // The window text as shown.
    QString GetEditText() const { return WindowText(); }

    void SetEditValue(const Variant &value) override;
    void GetEditValue(Variant &value) override;
    void GetDisplayText(QString &text) override;
    void RefreshDefaults() override;
    void ValidateEdit() override;
    bool GetPendingFlag() override { return GetModified(); }
    bool HasDataDefinition() override { return TuxInplaceTextEdit::HasDataDefinition() || IsMasked(); }
    void SetMaxLengthValue(int length) override;
    int GetDefaultMaxLength() override;

    // The clipboard operations with the mask.
    void MaskCut();
    void MaskClear();
    void MaskPaste(const QString &clip);

    // The mask caret: a one-position selection with the caret on its left end.
    void SetCursorPos(int offset);
    void CheckCursor();

protected:
    // For kinds of their own (the editors of the tree list's columns).
    TuxInplaceMaskEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);

    void KeyDown(Word &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoEnter() override;
    void TextWindowMouseDown(int x) override;
    void TextWindowMouseUp(int x) override;
    void TextWindowChanged() override;

private:
    TuxMaskText currentMaskText();
    // Writes text and selection back after an edit and reports the change.
    void applyEdit(const TuxMaskText &t);
    bool maskKeyDown(Word &key, TShiftState shift);

    int m_mouseDownX = 0;
    int m_caretPos = 0;
    QString m_editMask;
    bool m_ignoreMaskBlank = false;
    QChar m_blank = u'_';
    bool m_saveLiterals = true;
    uint8_t m_flags = 0;
    int m_maskLength = 0;
    bool m_keyHandled = false;
};
