#include "htmlview/htmlforms.h"

#include "htmlview/htmldocument.h"
#include "htmlview/htmlimage.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/textbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>

namespace {

QString AttrText(const TAttributeList &A, int Sym)
{
    TAttribute *a = nullptr;
    return A.FindSymbol(Sym, a) ? QString::fromUtf8(a->Name) : QString();
}

bool Has(const TAttributeList &A, int Sym)
{
    TAttribute *a = nullptr;
    return A.FindSymbol(Sym, a);
}

int Number(const TAttributeList &A, int Sym, int Default)
{
    TAttribute *a = nullptr;
    return A.FindSymbol(Sym, a) ? a->Value : Default;
}

QFont FixedFont(const TSectionList *List)
{
    QFont f(List ? List->PreFontName : QStringLiteral("Courier New"));
    f.setPixelSize(13); // 10 points at 96 dots per inch
    f.setStyleHint(QFont::Monospace);
    return f;
}

TFont PlatformFont(const QFont &f)
{
    TFont t = TFont::fromQFont(f);
    t.SetHeight(-f.pixelSize());
    return t;
}

} // namespace

// ---------------------------------------------------------------------------

ThtmlForm::ThtmlForm(TSectionList *List, const TAttributeList &Attributes) : MasterList(List)
{
    const QString method = AttrText(Attributes, MethodSy).left(4);
    if (!method.isEmpty())
        Method = method;
    Action = AttrText(Attributes, ActionSy);
    Target = AttrText(Attributes, TargetSy);
    EncType = AttrText(Attributes, EncTypeSy);
}

ThtmlForm::~ThtmlForm()
{
    if (!MasterList)
        return;
    auto &all = MasterList->FormControlList;
    for (const auto &c : ControlList)
        all.erase(std::remove(all.begin(), all.end(), c.get()), all.end());
}

TFormControlObj *ThtmlForm::RegisterControl(std::unique_ptr<TFormControlObj> Control)
{
    if (!Control->Hidden())
        ++NonHiddenCount;
    ControlList.push_back(std::move(Control));
    TFormControlObj *c = ControlList.back().get();
    if (MasterList)
        MasterList->FormControlList.push_back(c);
    return c;
}

void ThtmlForm::RestoreAll()
{
    for (const auto &c : ControlList)
        c->RestoreInitial();
}

QStringList ThtmlForm::Results(const QString &ButtonPair) const
{
    QStringList out;
    for (const auto &c : ControlList) {
        QString pair;
        for (int i = 0; c->SubmissionPair(i, pair); ++i)
            if (!pair.isEmpty())
                out << pair;
    }
    if (!ButtonPair.isEmpty())
        out << ButtonPair;
    return out;
}

void ThtmlForm::Submit(const QString &ButtonPair)
{
    if (MasterList && MasterList->SubmitForm)
        MasterList->SubmitForm(this, Results(ButtonPair));
}

void ThtmlForm::UncheckSiblings(TFormControlObj *Control)
{
    for (const auto &c : ControlList)
        if (c.get() != Control && c->Kind() == fcRadio && c->Name.compare(Control->Name, Qt::CaseInsensitive) == 0)
            static_cast<TRadioButtonFormControlObj *>(c.get())->SetChecked(false);
}

// ---------------------------------------------------------------------------

TFormControlObj::TFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes, int TextIndex)
    : Pos(TextIndex), MasterList(List), MyForm(Form)
{
    Value = AttrText(Attributes, ValueSy);
    Name = AttrText(Attributes, NameSy);
    OnClickMessage = AttrText(Attributes, OnClickSy);
}

TFormControlObj::~TFormControlObj() { delete TheControl; }

void TFormControlObj::SetControl(QWidget *w)
{
    TheControl = w;
    w->hide();
    w->move(0, -400);
}

int TFormControlObj::Width() const { return TheControl ? TheControl->width() : 0; }
int TFormControlObj::Height() const { return TheControl ? TheControl->height() : 0; }

void TFormControlObj::Place(int X, int Y)
{
    ShowIt = true;
    if (!TheControl || !TheControl->parentWidget())
        return;
    if (TheControl->pos() != QPoint(X, Y))
        TheControl->move(X, Y);
    if (TheControl->isHidden())
        TheControl->show();
}

void TFormControlObj::Hide()
{
    if (!TheControl)
        return;
    if (TheControl->hasFocus() || (TheControl->focusWidget() && TheControl->focusWidget()->hasFocus())) {
        // keeps the keyboard focus, out of sight
        TheControl->move(-4000, TheControl->y());
        return;
    }
    TheControl->hide();
}

void TFormControlObj::Clicked()
{
    if (MasterList && MasterList->ObjectClick)
        MasterList->ObjectClick(this, OnClickMessage);
}

int TFormControlObj::FixedCharWidth() const { return QFontMetrics(FixedFont(MasterList)).horizontalAdvance(QLatin1Char('A')); }
int TFormControlObj::FixedCharHeight() const { return QFontMetrics(FixedFont(MasterList)).height(); }

// ---- edit ----

struct TEditFormControlObj::Box {
    std::unique_ptr<TTextBox> box;
};

TEditFormControlObj::TEditFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes,
                                         int TextIndex, bool Password)
    : TFormControlObj(List, Form, Attributes, TextIndex), m_box(std::make_unique<Box>()), m_password(Password)
{
    m_box->box = std::make_unique<TTextBox>(List ? List->ControlParent : nullptr, false);
    TTextBox &b = *m_box->box;
    b.SetFont(PlatformFont(FixedFont(List)));
    if (Password)
        b.SetPasswordChar(QLatin1Char('*'));
    const int maxLength = Number(Attributes, MaxLengthSy, 0);
    if (maxLength > 0)
        b.SetMaxLength(maxLength);
    // SIZE: a number above 0; "w, h" keeps the number before the comma.
    const QString size = AttrText(Attributes, SizeSy).trimmed();
    bool ok = false;
    int n = size.toInt(&ok);
    if (!ok && size.contains(QLatin1Char(',')) && size.contains(QLatin1Char(' ')))
        n = size.section(QRegularExpression(QStringLiteral("[, ]")), 0, 0).toInt(&ok);
    if (ok && n > 0)
        EditSize = n;
    b.OnKeyDown = [this](TObject *, Word &key, TShiftState) {
        if (key == 13)
            PressEnter();
    };
    b.OnEnter = [this](TObject *) {
        if (MasterList && MasterList->ControlEnter)
            MasterList->ControlEnter(this);
    };
    TheControl = b.Widget();
    TheControl->resize(120, 20);
    TheControl->hide();
    TheControl->move(0, -400);
    b.SetText(Value);
}

TEditFormControlObj::~TEditFormControlObj()
{
    TheControl = nullptr; // the text box owns its widget
}

QString TEditFormControlObj::Text() const { return m_box->box->Text(); }
void TEditFormControlObj::SetText(const QString &T) { m_box->box->SetText(T); }
void TEditFormControlObj::RestoreInitial() { SetText(Value); }

bool TEditFormControlObj::SubmissionPair(int Index, QString &T)
{
    if (Index != 0)
        return false;
    T = Name + QLatin1Char('=') + Text();
    return true;
}

void TEditFormControlObj::FitToFont() { TheControl->resize(FixedCharWidth() * EditSize + 5, TheControl->height()); }

void TEditFormControlObj::PressEnter()
{
    if (MyForm)
        MyForm->Submit(QString());
}

// ---- buttons ----

TButtonFormControlObj::TButtonFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes,
                                             int TextIndex, TFormControlKind Which)
    : TFormControlObj(List, Form, Attributes, TextIndex), m_kind(Which)
{
    QString caption = Value;
    if (caption.isEmpty())
        caption = Which == fcSubmit ? QStringLiteral("Submit") : Which == fcReset ? QStringLiteral("Reset")
                                                                                   : QStringLiteral("Button");
    auto *b = new QPushButton(caption, List ? List->ControlParent : nullptr);
    QObject::connect(b, &QPushButton::clicked, b, [this]() { Press(); });
    SetControl(b);
    FitToFont();
}

void TButtonFormControlObj::FitToFont()
{
    auto *b = static_cast<QPushButton *>(TheControl);
    const QFontMetrics fm(b->font());
    b->resize(fm.horizontalAdvance(b->text()) + 20, fm.height() + 8);
}

void TButtonFormControlObj::Press()
{
    Clicked();
    if (!MyForm)
        return;
    if (m_kind == fcSubmit)
        MyForm->Submit(Name.isEmpty() ? QString() : Name + QLatin1Char('=') + Value);
    else if (m_kind == fcReset)
        MyForm->RestoreAll();
}

// ---- check box and radio button ----

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes,
                                                 int TextIndex)
    : TFormControlObj(List, Form, Attributes, TextIndex), IsChecked(Has(Attributes, CheckedSy))
{
    if (Value.isEmpty())
        Value = QStringLiteral("on");
    BaseLine = true;
    auto *c = new QCheckBox(List ? List->ControlParent : nullptr);
    c->setChecked(IsChecked);
    c->resize(13, 13);
    QObject::connect(c, &QCheckBox::clicked, c, [this]() { Clicked(); });
    SetControl(c);
}

bool TCheckBoxFormControlObj::Checked() const { return static_cast<QCheckBox *>(TheControl)->isChecked(); }
void TCheckBoxFormControlObj::SetChecked(bool on) { static_cast<QCheckBox *>(TheControl)->setChecked(on); }
void TCheckBoxFormControlObj::RestoreInitial() { SetChecked(IsChecked); }

bool TCheckBoxFormControlObj::SubmissionPair(int Index, QString &T)
{
    if (Index != 0 || !Checked())
        return false;
    T = Name + QLatin1Char('=') + Value;
    return true;
}

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList *List, ThtmlForm *Form,
                                                       const TAttributeList &Attributes, int TextIndex)
    : TFormControlObj(List, Form, Attributes, TextIndex), IsChecked(Has(Attributes, CheckedSy))
{
    BaseLine = true;
    auto *r = new QRadioButton(List ? List->ControlParent : nullptr);
    r->setAutoExclusive(false); // siblings are unchecked by name, across the form
    r->setChecked(IsChecked);
    r->resize(13, 14);
    QObject::connect(r, &QRadioButton::clicked, r, [this]() { Click(); });
    SetControl(r);
}

QWidget *TRadioButtonFormControlObj::FocusWindow() const { return TheControl; }
bool TRadioButtonFormControlObj::Checked() const { return static_cast<QRadioButton *>(TheControl)->isChecked(); }
void TRadioButtonFormControlObj::SetChecked(bool on) { static_cast<QRadioButton *>(TheControl)->setChecked(on); }
void TRadioButtonFormControlObj::RestoreInitial() { SetChecked(IsChecked); }

void TRadioButtonFormControlObj::Click()
{
    SetChecked(true);
    if (MyForm)
        MyForm->UncheckSiblings(this);
    Clicked();
}

bool TRadioButtonFormControlObj::SubmissionPair(int Index, QString &T)
{
    if (Index != 0 || !Checked())
        return false;
    T = Name + QLatin1Char('=') + Value;
    return true;
}

// ---- hidden and image inputs ----

bool THiddenFormControlObj::SubmissionPair(int Index, QString &T)
{
    if (Index != 0)
        return false;
    T = Name + QLatin1Char('=') + Value;
    return true;
}

void TImageFormControlObj::ImageClick(int X, int Y)
{
    Clicked();
    XPos = X;
    YPos = Y;
    if (MyForm)
        MyForm->Submit(QString());
}

bool TImageFormControlObj::SubmissionPair(int Index, QString &T)
{
    if (XPos < 0 || Index > 1)
        return false;
    const QString prefix = Name.isEmpty() ? QString() : Name + QLatin1Char('.');
    if (Index == 0)
        T = prefix + QStringLiteral("x=") + QString::number(XPos);
    else {
        T = prefix + QStringLiteral("y=") + QString::number(YPos);
        XPos = -1;
    }
    return true;
}

// ---- list box and drop-down list ----

TOptionsFormControlObj::TOptionsFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes,
                                               int TextIndex)
    : TFormControlObj(List, Form, Attributes, TextIndex)
{
    Multiple = Has(Attributes, MultipleSy);
    LBSize = Number(Attributes, SizeSy, 0);
    m_list = Multiple || LBSize > 1;
    QWidget *parent = List ? List->ControlParent : nullptr;
    if (m_list) {
        auto *l = new QListWidget(parent);
        l->setFont(FixedFont(List));
        l->setSelectionMode(Multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        QObject::connect(l, &QListWidget::itemClicked, l, [this]() { Clicked(); });
        SetControl(l);
    } else {
        auto *c = new QComboBox(parent);
        c->setFont(FixedFont(List));
        QObject::connect(c, &QComboBox::activated, c, [this]() { Clicked(); });
        SetControl(c);
    }
}

void TOptionsFormControlObj::AppendOption(const QString &Caption, const QString &Value, bool Selected)
{
    Options.push_back({Caption, Value, Selected});
    LongestCaption = qMax(LongestCaption, int(Caption.size()));
}

void TOptionsFormControlObj::RestoreInitial()
{
    int last = -1;
    if (m_list) {
        auto *l = static_cast<QListWidget *>(TheControl);
        l->clear();
        for (const TOptionObj &o : Options)
            l->addItem(o.Caption);
        for (int i = 0; i < int(Options.size()); ++i)
            if (Options[size_t(i)].Selected) {
                if (Multiple)
                    l->item(i)->setSelected(true);
                last = i;
            }
        if (!Multiple && last >= 0)
            l->setCurrentRow(last);
        if (last < 0 && l->count() > 0)
            l->setCurrentRow(0);
        l->scrollToTop();
    } else {
        auto *c = static_cast<QComboBox *>(TheControl);
        c->clear();
        for (const TOptionObj &o : Options)
            c->addItem(o.Caption);
        for (int i = 0; i < int(Options.size()); ++i)
            if (Options[size_t(i)].Selected)
                last = i;
        c->setCurrentIndex(last >= 0 ? last : (c->count() ? 0 : -1));
    }
}

std::vector<int> TOptionsFormControlObj::SelectedItems() const
{
    std::vector<int> out;
    if (m_list) {
        auto *l = static_cast<QListWidget *>(TheControl);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected() || (!Multiple && l->currentRow() == i))
                out.push_back(i);
    } else {
        const int i = static_cast<QComboBox *>(TheControl)->currentIndex();
        if (i >= 0)
            out.push_back(i);
    }
    return out;
}

void TOptionsFormControlObj::SelectItem(int Index, bool On)
{
    if (m_list) {
        auto *l = static_cast<QListWidget *>(TheControl);
        if (!Multiple)
            l->setCurrentRow(Index);
        else if (QListWidgetItem *it = l->item(Index))
            it->setSelected(On);
    } else
        static_cast<QComboBox *>(TheControl)->setCurrentIndex(Index);
}

bool TOptionsFormControlObj::SubmissionPair(int Index, QString &T)
{
    const std::vector<int> selected = SelectedItems();
    if (Index < 0 || Index >= int(selected.size()))
        return false;
    const TOptionObj &o = Options[size_t(selected[size_t(Index)])];
    T = Name + QLatin1Char('=') + (o.Value.isEmpty() ? o.Caption : o.Value);
    return true;
}

void TOptionsFormControlObj::FitToFont()
{
    if (m_list) {
        const int rows = LBSize > 1 ? LBSize : qBound(1, int(Options.size()), 8);
        TheControl->resize(FixedCharWidth() * qMax(3, LongestCaption) + 15 + 4, FixedCharHeight() * rows + 4);
    } else {
        const QFontMetrics fm(QGuiApplication::font());
        TheControl->resize(fm.horizontalAdvance(QLatin1Char('A')) * LongestCaption + 30 + 4, TheControl->sizeHint().height());
    }
}

// ---- text area ----

struct TTextAreaFormControlObj::Box {
    std::unique_ptr<TTextBox> box;
};

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList *List, ThtmlForm *Form, const TAttributeList &Attributes,
                                                 int TextIndex)
    : TFormControlObj(List, Form, Attributes, TextIndex), m_box(std::make_unique<Box>())
{
    Rows = Number(Attributes, RowsSy, 5);
    Cols = Number(Attributes, ColsSy, 30);
    if (Rows <= 0)
        Rows = 5;
    if (Cols <= 0)
        Cols = 30;
    const QString wrap = AttrText(Attributes, WrapAttrSy).toLower();
    Wrap = wrap == QLatin1String("soft") || wrap == QLatin1String("hard");
    m_box->box = std::make_unique<TTextBox>(List ? List->ControlParent : nullptr, true);
    m_box->box->SetFont(PlatformFont(FixedFont(List)));
    TheControl = m_box->box->Widget();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(TheControl))
        edit->setLineWrapMode(Wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    TheControl->hide();
    TheControl->move(0, -400);
}

TTextAreaFormControlObj::~TTextAreaFormControlObj() { TheControl = nullptr; }

void TTextAreaFormControlObj::AppendLine(const QString &Line) { TheText << Line; }
QString TTextAreaFormControlObj::Text() const { return m_box->box->Text(); }
void TTextAreaFormControlObj::SetText(const QString &T) { m_box->box->SetText(T); }
void TTextAreaFormControlObj::RestoreInitial() { SetText(TheText.join(QLatin1Char('\n'))); }

bool TTextAreaFormControlObj::SubmissionPair(int Index, QString &T)
{
    if (Index != 0)
        return false;
    // Lines are joined with CR LF whether or not the box wraps them.
    QString text = Text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    T = Name + QLatin1Char('=') + text.split(QLatin1Char('\n')).join(QLatin1String("\r\n"));
    return true;
}

void TTextAreaFormControlObj::FitToFont()
{
    TheControl->resize(FixedCharWidth() * Cols + 5 + 4, FixedCharHeight() * Rows + 5 + 4);
}

// ---------------------------------------------------------------------------

std::unique_ptr<TFormControlObj> MakeFormControl(Symb Sy, TSectionList *List, ThtmlForm *Form,
                                                 const TAttributeList &Attributes, int TextIndex)
{
    if (Sy == TextAreaSy)
        return std::make_unique<TTextAreaFormControlObj>(List, Form, Attributes, TextIndex);
    if (Sy == SelectSy)
        return std::make_unique<TOptionsFormControlObj>(List, Form, Attributes, TextIndex);
    const QString type = AttrText(Attributes, TypeSy).trimmed().toLower();
    if (type == QLatin1String("submit"))
        return std::make_unique<TButtonFormControlObj>(List, Form, Attributes, TextIndex, fcSubmit);
    if (type == QLatin1String("reset"))
        return std::make_unique<TButtonFormControlObj>(List, Form, Attributes, TextIndex, fcReset);
    if (type == QLatin1String("button"))
        return std::make_unique<TButtonFormControlObj>(List, Form, Attributes, TextIndex, fcButton);
    if (type == QLatin1String("radio"))
        return std::make_unique<TRadioButtonFormControlObj>(List, Form, Attributes, TextIndex);
    if (type == QLatin1String("checkbox"))
        return std::make_unique<TCheckBoxFormControlObj>(List, Form, Attributes, TextIndex);
    if (type == QLatin1String("hidden"))
        return std::make_unique<THiddenFormControlObj>(List, Form, Attributes, TextIndex);
    if (type == QLatin1String("image"))
        return std::make_unique<TImageFormControlObj>(List, Form, Attributes, TextIndex);
    return std::make_unique<TEditFormControlObj>(List, Form, Attributes, TextIndex, type == QLatin1String("password"));
}
