#pragma once
// HTML forms: a form groups the controls of one FORM element and hands their
// name=value pairs to the host; each control wraps one platform control, made a
// child of the viewer and moved into place by the text section that holds it.
#include "htmlview/htmlsupport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TSectionList;
class TFormControlObj;
class TImageObj;

class ThtmlForm
{
public:
    ThtmlForm(TSectionList *List, const TAttributeList &Attributes);
    ~ThtmlForm();

    TSectionList *MasterList;
    QString Method = QStringLiteral("Get");
    QString Action, Target, EncType;
    std::vector<std::unique_ptr<TFormControlObj>> ControlList;
    int NonHiddenCount = 0;

    TFormControlObj *RegisterControl(std::unique_ptr<TFormControlObj> Control);
    void RestoreAll();
    // The pairs of every control in document order, then the pressed button's.
    QStringList Results(const QString &ButtonPair) const;
    void Submit(const QString &ButtonPair);
    void UncheckSiblings(TFormControlObj *Control);
};

enum TFormControlKind { fcEdit, fcPassword, fcSubmit, fcReset, fcButton, fcRadio, fcCheckBox, fcHidden, fcImage,
                        fcTextArea, fcListBox, fcCombo };

class TFormControlObj
{
public:
    TFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex);
    virtual ~TFormControlObj();

    int Pos;
    TSectionList *MasterList;
    ThtmlForm *MyForm;
    QString Value, Name;
    bool BaseLine = false;       // sits on the baseline (check boxes, radio buttons)
    bool ShowIt = false;         // placed by the last paint
    QString OnClickMessage;
    int YValue = 0;              // document Y of its line
    QWidget *TheControl = nullptr;

    virtual TFormControlKind Kind() const = 0;
    virtual QWidget *FocusWindow() const { return TheControl; }
    virtual void RestoreInitial() {}
    virtual bool SubmissionPair(int Index, QString &Text) { (void)Index, (void)Text; return false; }
    virtual void FitToFont() {}
    int Width() const;
    int Height() const;
    bool Hidden() const { return Kind() == fcHidden; }
    // Shows the control at (X, Y) of its parent.
    void Place(int X, int Y);
    void Hide();

protected:
    void Clicked();
    void SetControl(QWidget *w);
    int FixedCharWidth() const;
    int FixedCharHeight() const;
};

class TEditFormControlObj : public TFormControlObj
{
public:
    TEditFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex,
                        bool Password);
    ~TEditFormControlObj() override;
    TFormControlKind Kind() const override { return m_password ? fcPassword : fcEdit; }
    void RestoreInitial() override;
    bool SubmissionPair(int Index, QString &Text) override;
    void FitToFont() override;
    QString Text() const;
    void SetText(const QString &T);
    int EditSize = 20;
    // Enter in the edit submits its form.
    void PressEnter();

private:
    struct Box;
    std::unique_ptr<Box> m_box;
    bool m_password;
};

class TButtonFormControlObj : public TFormControlObj
{
public:
    TButtonFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex,
                          TFormControlKind Which);
    TFormControlKind Kind() const override { return m_kind; }
    void FitToFont() override;
    void Press();

private:
    TFormControlKind m_kind;
};

class TCheckBoxFormControlObj : public TFormControlObj
{
public:
    TCheckBoxFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex);
    TFormControlKind Kind() const override { return fcCheckBox; }
    void RestoreInitial() override;
    bool SubmissionPair(int Index, QString &Text) override;
    bool Checked() const;
    void SetChecked(bool on);
    bool IsChecked;
};

class TRadioButtonFormControlObj : public TFormControlObj
{
public:
    TRadioButtonFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex);
    TFormControlKind Kind() const override { return fcRadio; }
    QWidget *FocusWindow() const override;
    void RestoreInitial() override;
    bool SubmissionPair(int Index, QString &Text) override;
    bool Checked() const;
    void SetChecked(bool on);
    void Click();
    bool IsChecked;
};

class THiddenFormControlObj : public TFormControlObj
{
public:
    using TFormControlObj::TFormControlObj;
    TFormControlKind Kind() const override { return fcHidden; }
    bool SubmissionPair(int Index, QString &Text) override;
};

class TImageFormControlObj : public TFormControlObj
{
public:
    using TFormControlObj::TFormControlObj;
    TFormControlKind Kind() const override { return fcImage; }
    bool SubmissionPair(int Index, QString &Text) override;
    void ImageClick(int X, int Y);
    TImageObj *Image = nullptr;
    int XPos = -1, YPos = -1;
};

struct TOptionObj {
    QString Caption;
    QString Value;
    bool Selected = false;
};

// List boxes and drop-down lists.
class TOptionsFormControlObj : public TFormControlObj
{
public:
    TOptionsFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex);
    TFormControlKind Kind() const override { return m_list ? fcListBox : fcCombo; }
    void AppendOption(const QString &Caption, const QString &Value, bool Selected);
    void RestoreInitial() override;
    bool SubmissionPair(int Index, QString &Text) override;
    void FitToFont() override;
    std::vector<TOptionObj> Options;
    int LBSize = 0;
    bool Multiple = false;
    int LongestCaption = 0;
    // The indices of the selected items.
    std::vector<int> SelectedItems() const;
    void SelectItem(int Index, bool On = true);

private:
    bool m_list;
};

class TTextAreaFormControlObj : public TFormControlObj
{
public:
    TTextAreaFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex);
    ~TTextAreaFormControlObj() override;
    TFormControlKind Kind() const override { return fcTextArea; }
    void AppendLine(const QString &Line);
    void RestoreInitial() override;
    bool SubmissionPair(int Index, QString &Text) override;
    void FitToFont() override;
    QString Text() const;
    void SetText(const QString &T);
    QStringList TheText;
    int Rows = 5, Cols = 30;
    bool Wrap = false;

private:
    struct Box;
    std::unique_ptr<Box> m_box;
};

// The control for a tag: INPUT by TYPE, TEXTAREA, SELECT.
std::unique_ptr<TFormControlObj> MakeFormControl(Symb Sy, TSectionList *List, ThtmlForm *Form,
                                                 const TAttributeList &Attributes, int TextIndex);
