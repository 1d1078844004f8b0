#include "bars/bardatecombo.h"
#include "bars/barcontrol.h"
#include "bars/datenavigator.h"
#include "bars/itemcontrols.h"
#include "bars/itemlinks.h"

using namespace uxbar;

TuxBarDateCombo::TuxBarDateCombo(TuxBarManager *manager)
    : TCustomuxBarCombo(manager)
{
    // The calendar is the way to choose: no text editor by default.
    EditorDisabled = true;
    SetDate(DatePart(Date()));
}

TuxBarDateCombo::~TuxBarDateCombo() = default;

TuxBarDateNavigator *TuxBarDateCombo::PopupNavigator() const
{
    if (!m_navigator)
        m_navigator = std::make_unique<TuxBarDateNavigator>(true);
    return m_navigator.get();
}

void TuxBarDateCombo::SetText(const QString &value)
{
    TCustomuxBarCombo::SetText(FormatDate(DateOfText(value)));
}

bool TuxBarDateCombo::CheckKeyForDropDown(Word key, TShiftState shift)
{
    if (key == VK_RETURN && shift == 0)
        return true;
    return TCustomuxBarCombo::CheckKeyForDropDown(key, shift);
}

QWidget *TuxBarDateCombo::GetDropDownWindow()
{
    if (QWidget *w = TCustomuxBarCombo::GetDropDownWindow())
        return w;
    return PopupNavigator();
}

void TuxBarDateCombo::DropDown(int x, int y)
{
    TDateTime date = GetDate();
    if (date == NullDate)
        date = DatePart(Date());
    TuxBarDateNavigator *nav = PopupNavigator();
    if (TuxBarItemLink *link = FindActiveLink(); link && link->Control())
        nav->Font().Assign(link->Control()->Parent()->Font());
    nav->ShowTodayButton = ShowTodayButton;
    nav->ShowClearButton = ShowClearButton;
    nav->CalcMetrics();
    nav->SetFirstDate(date);
    nav->SetSelStart(date);
    nav->OnDateTimeChanged = [this](TObject *) { dateChosen(); };
    TCustomuxBarCombo::DropDown(x, y);
}

void TuxBarDateCombo::CloseUp()
{
    if (m_navigator && m_navigator->isVisible())
        m_navigator->ResetState();
    TCustomuxBarCombo::CloseUp();
}

void TuxBarDateCombo::dateChosen()
{
    const TDateTime date = PopupNavigator()->GetSelStart();
    ValueChosen();
    SetDate(date);
}
