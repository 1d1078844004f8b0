#pragma once
// TuxInplaceMemoEdit: the multi-line text editor of memo columns. Enter and Tab
// may be text; inside the memo Up, Down, Page Up and Page Down move the caret
// unless the whole text is selected, and only then leave the cell.
#include "treelist/editors/textedit.h"

#include <QStringList>

class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

QString SMemoTooLarge();

class TuxInplaceMemoEdit;

// The lines of a memo editor, read from and written to its text window.
class TuxMemoStrings
{
public:
    explicit TuxMemoStrings(TuxInplaceMemoEdit *memo) : m_memo(memo) {}

    int Count() const;
    QString Get(int index) const;
    QString operator[](int index) const { return Get(index); }
    void Put(int index, const QString &text);
    void Insert(int index, const QString &text);
    void Add(const QString &text) { Insert(Count(), text); }
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    // The whole text; setting it normalises line breaks to CR LF.
    QString Text() const;
    void SetText(const QString &value);

private:
    TuxInplaceMemoEdit *m_memo;
    int m_updateCount = 0;
};

class TuxInplaceMemoEditClass : public TuxInplaceTextEditClass
{
public:
    QString ClassName() const override { return QStringLiteral("TuxInplaceMemoEdit"); }
    TuxInplaceEdit *Create(TCustomuxContainer *host, QWidget *parent = nullptr) const override;
    bool MultiLineText() const override { return true; }
};

class TuxInplaceMemoEdit : public TuxInplaceTextEdit
{
public:
    TuxInplaceMemoEdit(TCustomuxContainer *host, QWidget *parent = nullptr);
    static const TuxInplaceEditClass &ClassType();

    TuxMemoStrings &Lines() { return m_lines; }
    bool HideScrollBars() const { return m_hideScrollBars; }
    void SetHideScrollBars(bool value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool value) { m_wantReturns = value; }
    bool WantTabsValue() const { return m_wantTabs; }
    void SetWantTabs(bool value) { m_wantTabs = value; }

    bool RepaintOnActivate() override { return false; }
    void SelectAll() override;
    std::unique_ptr<TuxEditViewData> CreateViewData(bool forPaint) override;
    bool WantTabs() override { return m_wantTabs; }
    void GetDisplayValue(Variant &value, bool forPaint) override;
    void SetWindowText(const QString &text) override;
    // After loading from a stored form the memo counts as unmodified.
    void Loaded() { SetModified(false); }

    // Line access of the text window (used by the lines object).
    int LineCount();
    int LineIndex(int line);
    int LineLength(int line);
    bool WholeTextSelected();

protected:
    TuxInplaceMemoEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent);
    void KeyDown(Word &key, TShiftState shift) override;
    unsigned GetDlgCode() override;
    void RecreateTextWindow() override;

private:
    friend class TuxMemoStrings;
    TuxMemoStrings m_lines;
    bool m_hideScrollBars = true;
    bool m_settingMemoText = false;
    TScrollStyle m_scrollBars = ssNone;
    bool m_wordWrap = true;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
};
