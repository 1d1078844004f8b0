// The date combo's modal dialog: an edit field with the date text above a
// month calendar, OK and Cancel, and Today and Clear when the combo shows them.
#include "bars/barchooserdialog.h"
#include "bars/bardatecombo.h"
#include "bars/datenavigator.h"

#include "bars/bartypes.h"
#include "platform/dialogs/dialoghook.h"

#include <QLineEdit>
#include <QPushButton>

using namespace uxbar;

void TuxBarDateCombo::DoClick()
{
    if (OnClick || ReadOnly) {
        TCustomuxBarCombo::DoClick();
        return;
    }
    TuxBarChooserDialog dialog(BarManager(), uxBarResString(39452), false, 39453, 39454);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("edtDate"));
    auto *nav = new TuxBarDateNavigator(false);
    nav->setParent(&dialog);
    nav->setObjectName(QStringLiteral("navDate"));
    nav->Font().Assign(TFont::fromQFont(dialog.font()));
    nav->CalcMetrics();
    bool moving = false;
    nav->OnDateTimeChanged = [&](TObject *) {
        if (moving)
            return;
        moving = true;
        edit->setText(FormatDate(nav->GetSelStart()));
        moving = false;
    };
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, [&](const QString &text) {
        if (moving)
            return;
        const TDateTime d = DateOfText(text);
        if (d == NullDate && !text.trimmed().isEmpty())
            return;   // no date (yet): the calendar stays
        moving = true;
        nav->SetSelStart(d);
        if (d != NullDate)
            nav->SetFirstDate(d);
        moving = false;
    });
    // A double-click on a day takes it.
    nav->OnMouseDown = [&](TObject *, TMouseButton button, TShiftState shift, int x, int y) {
        if (button == mbLeft && shift.Contains(ssDouble) && nav->PosToDateTime(TPoint(x, y)) != NullDate) {
            edit->setText(FormatDate(nav->PosToDateTime(TPoint(x, y))));
            dialog.accept();
        }
    };
    QPushButton *today = nullptr, *clear = nullptr;
    auto setTo = [&](TDateTime d) {
        nav->SetSelStart(d);
        if (d != NullDate)
            nav->SetFirstDate(d);
        edit->setText(FormatDate(d));
    };
    if (ShowTodayButton) {
        today = new QPushButton(uxBarResString(39450), &dialog);
        QObject::connect(today, &QPushButton::clicked, &dialog, [&] { setTo(DatePart(Date())); });
    }
    if (ShowClearButton) {
        clear = new QPushButton(uxBarResString(39451), &dialog);
        QObject::connect(clear, &QPushButton::clicked, &dialog, [&] { setTo(NullDate); });
    }

    const TDateTime start = GetDate();
    edit->setText(FormatDate(start));
    nav->SetFirstDate(start == NullDate ? DatePart(Date()) : start);
    nav->SetSelStart(start);

    // Layout in units of a quarter of the calendar's button height.
    const int u = nav->ButtonHeight() / 4;
    const int bw = nav->TodayButtonWidth() * 3 / 2, bh = nav->ButtonHeight() * 7 / 6;
    const int eh = edit->sizeHint().height();
    const int cw = nav->width() + bw + 3 * u, ch = 3 * u + eh + nav->height();
    edit->setGeometry(u, u, nav->width(), eh);
    nav->move(u, u + eh + u);
    const int bx = u + nav->width() + u;
    dialog.OkButton->setGeometry(bx, u, bw, bh);
    dialog.CancelButton->setGeometry(bx, u + bh + u, bw, bh);
    if (today)
        today->setGeometry(bx, ch - 2 * u - 2 * bh, bw, bh);
    if (clear)
        clear->setGeometry(bx, ch - u - bh, bw, bh);
    dialog.SetClientSize(cw, ch);
    if (ShowModal(dialog) == mrOk)
        SetDate(DateOfText(edit->text()));
}
