#include "treelist/editors/pickedit.h"
#include "treelist/editors/popuplistbox.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/textbox.h"

#include <gtest/gtest.h>

namespace {

const QStringList fruit{QStringLiteral("Apple"), QStringLiteral("Apricot"), QStringLiteral("Banana")};

struct PickFixture
{
    explicit PickFixture(bool immediate = true)
    {
        edit = new TuxInplacePickEdit(w.host);
        edit->SetItems(fruit);
        edit->SetImmediateDropDown(immediate);
        edit->ShowAt(TRect(10, 10, 110, 30));
        QApplication::processEvents();
    }
    QString selected() const
    {
        QString s;
        edit->GetSelText(s);
        return s;
    }
    TestEditWindow w;
    TuxInplacePickEdit *edit = nullptr;
};

class StandAlonePickClass : public TuxInplacePickEditClass
{
public:
    bool IsInplace() const override { return false; }
};

class StandAlonePick : public TuxInplacePickEdit
{
public:
    explicit StandAlonePick(QWidget *parent) : TuxInplacePickEdit(cls(), nullptr, parent) {}
    static const StandAlonePickClass &cls()
    {
        static const StandAlonePickClass c;
        return c;
    }
};

} // namespace

TEST(PickEdit, TypingCompletesFromTheList)
{
    for (bool immediate : {false, true}) {
        PickFixture f(immediate);
        typeText(QStringLiteral("a"));
        EXPECT_EQ(f.edit->GetText(), QStringLiteral("Apple")) << immediate;
        EXPECT_EQ(f.selected(), QStringLiteral("pple")) << immediate;
        EXPECT_EQ(f.edit->DroppedDown(), immediate);
        typeText(QStringLiteral("pr"));
        EXPECT_EQ(f.edit->GetText(), QStringLiteral("Apricot")) << immediate;
        EXPECT_EQ(f.selected(), QStringLiteral("icot"));
        if (immediate) {
            EXPECT_EQ(f.edit->PopupList()->ItemIndex(), 1) << "the open list follows";
        }
        typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
        EXPECT_EQ(f.edit->GetText(), QStringLiteral("Apr")) << immediate;
        EXPECT_TRUE(f.edit->Modified());
    }
}

TEST(PickEdit, UnmatchedCharacterGoesIntoTheText)
{
    PickFixture f(false);
    typeText(QStringLiteral("x"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("x"));
    EXPECT_TRUE(f.edit->SearchActive());
    EXPECT_EQ(f.edit->SearchText(), QStringLiteral("x"));
    typeText(QStringLiteral("y"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("xy"));
    EXPECT_EQ(f.edit->SearchText(), QStringLiteral("xy"));
}

TEST(PickEdit, ListStyleBackspaceWithoutDeleteShortensTheSearchOnly)
{
    PickFixture f(false);
    f.edit->SetDropDownListStyle(true);
    f.edit->SetEditValue(Variant(QStringLiteral("Apple")));
    f.edit->SelectAll();
    EXPECT_FALSE(f.edit->CanEdit());
    typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("Apple"));
    EXPECT_EQ(f.edit->SearchText(), QStringLiteral("Appl"));
    EXPECT_EQ(f.selected(), QStringLiteral("e"));
    typeText(QStringLiteral("q"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("Apple")) << "a character outside the list is dropped";

    f.edit->SetCanDeleteText(true);
    f.edit->SelectAll();
    typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(f.edit->GetText(), QString()) << "with CanDeleteText the whole text goes";
}

TEST(PickEdit, OpenListAcceptsWithEnterAndMouseOutsideTakesNothing)
{
    PickFixture f(false);
    typeKey(Qt::Key_F4);
    ASSERT_TRUE(f.edit->DroppedDown());
    TuxPopupPickListBox *list = f.edit->PopupList();
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->ClientHeight(), 3 * list->ItemHeight()) << "three items, seven rows: three rows";
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("Apricot"));
    EXPECT_TRUE(f.w.host->keys.empty());

    typeKey(Qt::Key_F4);
    EXPECT_EQ(list->ItemIndex(), 1) << "the list opens on the current text";
    const QPoint inside(5, list->ItemHeight() * 2 + 2);
    pressAt(list, list->ClientToWidget(TPoint::fromQPoint(inside)).toQPoint());
    EXPECT_EQ(list->ItemIndex(), 2);
    releaseAt(list, QPoint(-30, -30));
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("Apricot")) << "released outside: nothing taken";

    typeKey(Qt::Key_F4);
    clickAt(list, list->ClientToWidget(TPoint::fromQPoint(inside)).toQPoint());
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("Banana"));
}

TEST(PickEdit, StandAloneStepsAndRevertableWraps)
{
    QWidget window;
    window.resize(200, 100);
    auto *edit = new StandAlonePick(&window);
    edit->SetItems(fruit);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->SetFocus();
    QApplication::processEvents();
    edit->SendKey(VK_NEXT, TShiftState());
    EXPECT_EQ(edit->GetText(), QStringLiteral("Apple")) << "no text: the first item";
    edit->SendKey(VK_NEXT, TShiftState());
    EXPECT_EQ(edit->GetText(), QStringLiteral("Banana")) << "Page Down stops at the last item";
    edit->SendKey(VK_DOWN, TShiftState());
    EXPECT_EQ(edit->GetText(), QStringLiteral("Banana"));
    edit->SetRevertable(true);
    QWidget *text = edit->TextWindow()->Widget();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(text->mapToGlobal(QPoint(3, 3))),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text, &dbl);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Apple")) << "a double click wraps to the first";
    edit->SendKey(VK_UP, TShiftState());
    EXPECT_EQ(edit->GetText(), QStringLiteral("Apple"));
}

TEST(MRUEdit, AcceptedValuesMoveToTheTop)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceMRUEdit(w.host);
    edit->SetMaxItemCount(3);
    edit->SetItems({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
    struct Case { const char *accepted; QStringList list; };
    const Case cases[] = {
        {"d", {"d", "c", "b"}},
        {"B", {"b", "d", "c"}},
        {"", {"b", "d", "c"}},
        {"e", {"e", "b", "d"}},
    };
    edit->ShowAt(TRect(10, 10, 110, 30));
    for (const Case &k : cases) {
        edit->SetTextModified(QString::fromLatin1(k.accepted));
        edit->ValidateEdit();
        EXPECT_EQ(edit->Items(), k.list) << k.accepted;
    }
    edit->SetMaxItemCount(-5);
    EXPECT_EQ(edit->MaxItemCount(), 0);
    for (const char *s : {"f", "g", "h", "i", "j"})
        edit->AddItem(QString::fromLatin1(s));
    EXPECT_EQ(edit->Items().size(), 8) << "0 never trims";
}

TEST(MRUEdit, SortedListKeepsMostRecentFirst)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceMRUEdit(w.host);
    edit->SetItems({QStringLiteral("z"), QStringLiteral("a")});
    edit->SetItemsSorted(true);
    edit->ShowAt(TRect(10, 10, 110, 30));
    edit->SetTextModified(QStringLiteral("m"));
    EXPECT_NO_THROW(edit->ValidateEdit());
    EXPECT_EQ(edit->Items(), (QStringList{"m", "z", "a"}));
}

TEST(MRUEdit, EllipsisButtonFiresWithoutOpeningTheList)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceMRUEdit(w.host);
    edit->SetItems({QStringLiteral("a")});
    int clicks = 0;
    edit->OnButtonClick = [&](TObject *) { ++clicks; };
    edit->ShowAt(TRect(10, 10, 130, 30));
    QApplication::processEvents();
    auto vd = edit->CreateViewData(false);
    auto &d = static_cast<TuxDropDownEditViewData &>(*vd);
    ASSERT_EQ(d.ButtonCount, 2);
    EXPECT_EQ(d.Buttons[0].Kind, bkDown);
    EXPECT_EQ(d.Buttons[1].Kind, bkEllipsis);
    TuxEditViewInfo vi;
    edit->EditClass().CalcViewInfo(*vd, false, vi);
    const TRect r = TuxInplaceDropDownEditClass::ButtonRects(vi, d)[1];
    const QPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pressAt(edit, c);
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    releaseAt(edit, c);
    EXPECT_EQ(clicks, 1);
    typeKey(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(w.host->keys.empty());

    QImage glyph(8, 8, QImage::Format_RGB32);
    edit->SetButtonGlyph(glyph);
    vd = edit->CreateViewData(false);
    auto &g = static_cast<TuxDropDownEditViewData &>(*vd);
    EXPECT_EQ(g.Buttons[0].Kind, bkDown);
    EXPECT_EQ(g.Buttons[1].Kind, bkGlyph);
}
