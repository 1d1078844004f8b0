// Forms: which control a tag makes, the sizes of the controls, the pairs a
// form submits, and controls as boxes in the line.
#include "htmlview/htmlforms.h"
#include "htmlview/htmlsection.h"
#include "htmlview/tests/fixedmetrics.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

struct Form {
    TLaidOut doc;
    QStringList submitted;
    int submits = 0;
    explicit Form(const QByteArray &html) : doc(html)
    {
        doc.List.SubmitForm = [this](ThtmlForm *, const QStringList &r) {
            submitted = r;
            ++submits;
        };
    }
    TFormControlObj *Control(int i) const { return doc.List.FormControlList.at(size_t(i)); }
    ThtmlForm *First() const { return doc.List.HtmlFormList[0]; }
};

int FixedA()
{
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(13);
    f.setStyleHint(QFont::Monospace);
    return QFontMetrics(f).horizontalAdvance(QLatin1Char('A'));
}

} // namespace

TEST(FormControls, KindByTagAndType)
{
    struct Case {
        const char *html;
        TFormControlKind kind;
        bool placeholder;
    } cases[] = {
        {"<input name=a>", fcEdit, true},          {"<input type=foo>", fcEdit, true},
        {"<input type=PASSWORD>", fcPassword, true}, {"<input type=submit>", fcSubmit, true},
        {"<input type=reset>", fcReset, true},      {"<input type=button>", fcButton, true},
        {"<input type=checkbox>", fcCheckBox, true}, {"<input type=radio>", fcRadio, true},
        {"<input type=hidden>", fcHidden, false},   {"<input type=image src=x.gif>", fcImage, false},
        {"<textarea></textarea>", fcTextArea, true}, {"<select size=1><option>a</select>", fcCombo, true},
        {"<select size=2><option>a</select>", fcListBox, true}, {"<select multiple><option>a</select>", fcListBox, true},
    };
    for (const Case &c : cases) {
        Form f(c.html);
        ASSERT_EQ(f.doc.List.FormControlList.size(), 1u) << c.html;
        EXPECT_EQ(f.Control(0)->Kind(), c.kind) << c.html;
        TSection *s = dynamic_cast<TSection *>(f.doc.List.Block(0));
        ASSERT_TRUE(s) << c.html;
        EXPECT_EQ(s->Buff.contains(FormPlaceholder), c.placeholder) << c.html;
    }
    // Without a FORM the first control makes one for all that follow.
    Form implicit("<input name=a><input name=b>");
    EXPECT_EQ(implicit.doc.List.HtmlFormList.Count(), 1);
    EXPECT_EQ(implicit.First()->ControlList.size(), 2u);
}

TEST(FormControls, SizesFollowTheFixedFont)
{
    Form f("<input><input size=5><input size=\"7, 2\"><input size=\"3,\"><textarea rows=2 cols=10></textarea>");
    const int a = FixedA();
    EXPECT_EQ(f.Control(0)->Width(), a * 20 + 5);
    EXPECT_EQ(f.Control(1)->Width(), a * 5 + 5);
    EXPECT_EQ(f.Control(2)->Width(), a * 7 + 5);
    EXPECT_EQ(f.Control(3)->Width(), a * 20 + 5);
    EXPECT_EQ(f.Control(4)->Width(), a * 10 + 5 + 4);
}

TEST(FormSubmit, PairsInDocumentOrderAndTheButtonLast)
{
    Form f("<form action=go.htm method=post><input name=user value=\"A B\">"
           "<input type=checkbox name=cb checked><input type=checkbox name=off value=1>"
           "<input type=radio name=r value=1 checked><input type=radio name=R value=2>"
           "<input type=hidden name=h value=secret>"
           "<select name=s><option>first<option value=v2 selected>second<option>  </select>"
           "<select name=m multiple><option selected>x<option selected value=yv>y</select>"
           "<textarea name=t wrap=soft>line one\nline two</textarea>"
           "<input type=submit name=go value=Send></form>");
    ThtmlForm *form = f.First();
    EXPECT_EQ(form->Method, QStringLiteral("post"));
    EXPECT_EQ(form->Action, QStringLiteral("go.htm"));
    auto *radio2 = static_cast<TRadioButtonFormControlObj *>(f.Control(4));
    radio2->Click(); // unchecks the first, whose name differs only in case
    auto *submit = static_cast<TButtonFormControlObj *>(f.doc.List.FormControlList.back());
    submit->Press();
    EXPECT_EQ(f.submits, 1);
    EXPECT_EQ(f.submitted, (QStringList{QStringLiteral("user=A B"), QStringLiteral("cb=on"), QStringLiteral("R=2"),
                                        QStringLiteral("h=secret"), QStringLiteral("s=v2"), QStringLiteral("m=x"),
                                        QStringLiteral("m=yv"), QStringLiteral("t=line one\r\nline two"),
                                        QStringLiteral("go=Send")}));
    auto *options = static_cast<TOptionsFormControlObj *>(f.Control(6));
    EXPECT_EQ(options->Options.size(), 2u); // the empty caption is not added
}

TEST(FormSubmit, EnterResetAndImageClicks)
{
    Form f("<form><input name=q value=start></form><form><input type=image name=map src=none.gif>"
           "<input name=z></form>");
    auto *edit = static_cast<TEditFormControlObj *>(f.Control(0));
    edit->SetText(QStringLiteral("changed"));
    edit->PressEnter(); // a form without a submit button
    EXPECT_EQ(f.submitted, QStringList{QStringLiteral("q=changed")});
    edit->MyForm->RestoreAll();
    EXPECT_EQ(edit->Text(), QStringLiteral("start"));
    auto *image = static_cast<TImageFormControlObj *>(f.Control(1));
    image->ImageClick(3, 4);
    EXPECT_EQ(f.submitted, (QStringList{QStringLiteral("map.x=3"), QStringLiteral("map.y=4"), QStringLiteral("z=")}));
    EXPECT_EQ(image->XPos, -1);
}

TEST(FormLayout, ControlsAreBoxesOnTheLine)
{
    // A text area of two rows raises its line; a check box stands on the baseline.
    Form f("<p>text <textarea rows=2></textarea> after<p>box <input type=checkbox> end");
    auto *area = f.Control(0);
    auto *box = f.Control(1);
    TSection *first = nullptr, *second = nullptr;
    for (const auto &b : f.doc.List.Blocks)
        if (auto *s = dynamic_cast<TSection *>(b.get()); s && !s->Buff.isEmpty())
            (first ? second : first) = s;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Lines[0].SpaceBefore, area->Height() - first->Lines[0].LineHt);
    EXPECT_EQ(second->Lines[0].SpaceBefore, box->Height() + second->Lines[0].Descent - second->Lines[0].LineHt);
    EXPECT_EQ(f.doc.List.FormControlList.size(), 2u);
}
