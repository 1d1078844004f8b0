#pragma once
// TuxBarDateCombo: the date field of the bars. Its text is a formatted date
// ("Di 03.09.2024"), its drop-down a one-month calendar with Today and Clear.
#include "bars/barcombo.h"
#include "bars/bardates.h"
#include <memory>

class TuxBarDateNavigator;

class TuxBarDateCombo : public TCustomuxBarCombo
{
public:
    explicit TuxBarDateCombo(TuxBarManager *manager);
    ~TuxBarDateCombo() override;
    QString ClassName() const override { return QStringLiteral("TuxBarDateCombo"); }

    bool ShowTodayButton = true;
    bool ShowClearButton = true;

    TDateTime GetDate() const { return DateOfText(Text()); }
    void SetDate(TDateTime date) { SetText(FormatDate(date)); }
    static QString FormatDate(TDateTime date) { return uxbar::FormatBarDate(date); }
    static TDateTime DateOfText(const QString &text) { return uxbar::DateOfBarText(text); }
    // Every text is normalised; a text that is no date empties the field.
    void SetText(const QString &value) override;

    bool CheckKeyForDropDown(Word key, TShiftState shift) override;
    QWidget *GetDropDownWindow() override;
    void DropDown(int x, int y) override;
    void CloseUp() override;
    // Without OnClick handler (and not ReadOnly): the modal date dialog.
    void DoClick() override;
    // The calendar of the drop-down, made when it is first needed: a window
    // holds date fields whose calendar is never opened.
    TuxBarDateNavigator *PopupNavigator() const;

private:
    void dateChosen();
    mutable std::unique_ptr<TuxBarDateNavigator> m_navigator;
};
