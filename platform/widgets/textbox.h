#pragma once
// TTextBox: the text window of our editors, over QLineEdit (one line) or
// QPlainTextEdit (several lines), with the classic edit operations. Keys typed
// into it are split like those of TCustomControl: OnKeyDown (virtual key) may
// zero the key to stop its editing action, OnKeyPress (character) may zero the
// character or replace it by another. Setting Text from code leaves Modified as
// it is and fires no OnChange; every change by the user (typing, cut, paste,
// undo, SetSelText) sets Modified and fires OnChange. Qt's input masks are not
// used. In the several-lines form a line break counts as one character.
#include "platform/widgets/control.h"
#include <QObject>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;

class TTextBox : public QObject, public TObject
{
public:
    TTextBox(QWidget *parent, bool multiLine);
    ~TTextBox() override;

    QWidget *Widget() const;
    bool MultiLine() const { return m_plain != nullptr; }

    QString Text() const;
    void SetText(const QString &text);
    int SelStart() const;
    void SetSelStart(int pos);                 // collapses the selection there
    int SelLength() const;
    void SetSelLength(int len);                // selects from SelStart
    QString SelText() const;
    void SetSelText(const QString &text);      // replaces the selection as typing would
    void SelectAll();
    void ClearSelection();                     // deletes the selected text
    int CaretPos() const;
    void SetCaretPos(int pos);
    bool Modified() const { return m_modified; }
    void SetModified(bool on) { m_modified = on; }
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int len);                // 0: no limit
    QChar PasswordChar() const { return m_password; }
    void SetPasswordChar(QChar ch);            // null: shown as typed
    void Undo();
    bool CanUndo() const;
    void Redo();
    bool CanRedo() const;
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a);
    void SetFont(const TFont &font);
    void SetColors(TColor text, TColor back);
    void SetBounds(const TRect &r);
    void SetFocus();
    bool Focused() const;

    // Which keys the text box takes before focus navigation: DLGC_WANTTAB lets Tab in.
    std::function<unsigned()> OnGetDlgCode;
    // Keys the owner keeps from the window's shortcuts for now (Enter and
    // Esc while its drop-down list is open).
    std::function<bool(int key)> OnKeepFromShortcuts;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnChange, OnEnter, OnExit;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void userChanged();
    void insertTyped(const QString &s);
    void enforceMaxLength();

    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QPointer<QWidget> m_widget;   // the one of the two; goes with the text box unless its parent took it first
    bool m_modified = false;
    int m_settingText = 0;
    int m_maxLength = 0;
    QChar m_password;
    TAlignment m_alignment = taLeftJustify;
};
