// The editors as they look: offscreen renders against reference PNGs.
#include "treelist/editors/blobedit.h"
#include "treelist/editors/buttonedit.h"
#include "treelist/editors/calcedit.h"
#include "treelist/editors/checkedit.h"
#include "treelist/editors/dateedit.h"
#include "treelist/editors/graphicedit.h"
#include "treelist/editors/spinedit.h"
#include "treelist/editors/tests/edit_reference.h"
#include "treelist/editors/tests/edit_test_host.h"

#include <gtest/gtest.h>

namespace {

// Paints a cell of an editor class from view data, without an editor window.
QImage cell(const TuxInplaceEditClass &cls, const std::function<void(TuxEditViewData &)> &fill, int w = 120,
            int h = 22)
{
    auto vd = cls.CreateViewDataObject();
    vd->ViewBounds = TRect(0, 0, w, h);
    vd->Brush.SetColor(clWindow);
    fill(*vd);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas c(&img);
    cls.ExcludeFromRegion(c, *vd, nullptr);
    return img;
}

} // namespace

TEST(EditorRenders, Cells)
{
    EXPECT_TRUE(matchesReference(cell(TuxInplaceDateEdit::ClassType(),
                                      [](TuxEditViewData &vd) { vd.Data = Variant(QStringLiteral("13.03.2024")); }),
                                 QStringLiteral("date_cell")));
    EXPECT_TRUE(matchesReference(cell(TuxInplaceSpinEdit::ClassType(),
                                      [](TuxEditViewData &vd) {
                                          vd.Data = Variant(QStringLiteral("42"));
                                          vd.Alignment = taRightJustify;
                                      }),
                                 QStringLiteral("spin_cell")));
    for (int state : {0, 1, 2})
        EXPECT_TRUE(matchesReference(cell(TuxInplaceCheckEdit::ClassType(),
                                          [&](TuxEditViewData &vd) {
                                              auto &c = static_cast<TuxCheckEditViewData &>(vd);
                                              c.Caption = QStringLiteral("Privat");
                                              c.BorderStyle = xbsNone;
                                              c.Data = Variant(state);
                                          }),
                                     QStringLiteral("check_cell_%1").arg(state)));
    EXPECT_TRUE(matchesReference(cell(TuxInplaceBlobEdit::ClassType(),
                                      [](TuxEditViewData &vd) {
                                          auto &b = static_cast<TuxBlobEditViewData &>(vd);
                                          b.Kind = bekMemo;
                                          b.Empty = false;
                                      }),
                                 QStringLiteral("blob_cell")));
}

TEST(EditorRenders, LiveEditorsAndPopups)
{
    TestEditWindow w;
    auto *buttons = new TuxInplaceButtonEdit(w.host);
    buttons->Buttons().Add()->SetKind(bkDown);
    buttons->Buttons().Add()->SetLeftAlignment(true);
    buttons->SetEditValue(Variant(QStringLiteral("Knopf")));
    buttons->ShowAt(TRect(10, 10, 150, 30));
    buttons->SelectAll();
    EXPECT_TRUE(matchesReference(buttons->PaintToImage(), QStringLiteral("button_editor")));

    auto *calc = new TuxInplaceCalcEdit(w.host);
    calc->SetEditValue(Variant(QStringLiteral("12")));
    calc->ShowAt(TRect(10, 70, 130, 90));
    calc->DropDown();
    EXPECT_TRUE(matchesReference(calc->Calculator()->PaintToImage(), QStringLiteral("calculator")));
    calc->CloseUp(false);

    auto *date = new TuxInplaceDateEdit(w.host);
    date->SetEditValue(Variant::fromDate(EncodeDate(2024, 3, 13)));
    date->ShowAt(TRect(10, 40, 130, 60));
    date->DropDown();
    TuxGridDatePopup *cal = date->Calendar();
    cal->SetSelStart(EncodeDate(2024, 3, 13));
    // Today's frame would move every day: the reference shows a month without today.
    if (cal->GetFirstDate() <= ::Date() && ::Date() <= cal->GetLastDate())
        GTEST_SKIP() << "today lies in the reference month";
    EXPECT_TRUE(matchesReference(cal->PaintToImage(), QStringLiteral("calendar")));
    date->CloseUp(false);

}
