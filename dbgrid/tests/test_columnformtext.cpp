// The column kinds' own settings in form texts: a grid with one column of
// every kind, each with settings that differ from a new column's, is written,
// read into another grid and written again unchanged; the settings arrive;
// bad values of the kinds' settings refuse the whole text.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "platform/runtime/formtext.h"

#include <QImage>

namespace {

QImage glyph(QColor colour)
{
    QImage image(6, 5, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// One column of a kind: its class, its settings and lines its text must hold.
struct KindCase
{
    const char *name;
    // A column of the kind, with the settings or as new.
    std::function<TuxDBTreeListColumn *(TuxDBGrid &, bool)> make;
    std::vector<const char *> lines;
};

template <class C>
std::function<TuxDBTreeListColumn *(TuxDBGrid &, bool)> kind(std::function<void(C &)> setUp)
{
    return [setUp](TuxDBGrid &grid, bool configure) {
        C *c = grid.CreateColumn<C>();
        if (configure)
            setUp(*c);
        return c;
    };
}

std::vector<KindCase> everyKind()
{
    return {
        {"colButton", kind<TuxDBGridButtonColumn>([](auto &c) {
             c.SetEditButtonStyle(ebsGlyph);
             c.Buttons().Add()->SetKind(bkDown);
             c.Buttons().GetItem(1)->SetWidth(14);
             c.SetButtonOnly(true);
             c.ClickKey = 4147;
             c.DropDownRows = 3;
         }),
         {"EditButtonStyle = ebsGlyph", "Kind = bkGlyph", "Kind = bkDown", "Width = 14", "ButtonOnly = True",
          "ClickKey = 4147", "DropDownRows = 3"}},
        {"colDate", kind<TuxDBGridDateColumn>([](auto &c) {
             c.DateButtons = btnClear;
             c.DateOnError = deNull;
             c.SaveTime = false;
             c.UseEditMask = true;
             c.PopupBorder = pbFlat;
         }),
         {"DateButtons = [btnClear]", "DateOnError = deNull", "SaveTime = False", "UseEditMask = True",
          "PopupBorder = pbFlat"}},
        {"colCheck", kind<TuxDBGridCheckColumn>([](auto &c) {
             c.SetValueChecked("T");
             c.SetValueUnchecked("F");
             c.SetValueGrayed("?");
             c.AllowGrayed = true;
             c.SetBorder3D(true);
             c.SetShowNullFieldStyle(nsGrayedChecked);
             c.SetGlyph(glyph(Qt::red));
             c.SetGlyphCount(3);
             c.SetDisplayChecked("erledigt");
             c.SetDisplayNull("offen");
         }),
         {"ValueChecked = 'T'", "ValueUnchecked = 'F'", "ValueGrayed = '?'", "AllowGrayed = True",
          "Border3D = True", "ShowNullFieldStyle = nsGrayedChecked", "Glyph.Data = '", "GlyphCount = 3",
          "DisplayChecked = 'erledigt'", "DisplayNull = 'offen'"}},
        {"colImage", kind<TuxDBGridImageColumn>([](auto &c) {
             c.SetValues({"1", "2"});
             c.SetDescriptions({"Brief", "Fax"});
             c.SetImageIndexes({"4", "x"});
             c.SetDefaultImages(false);
             c.SetShowDescription(true);
             c.SetMultiLineText(true);
             c.Incremental = true;
             c.SetListWidth(120);
         }),
         {"Values.Strings = (", "'Fax')", "ImageIndexes.Strings = (", "DefaultImages = False",
          "ShowDescription = True", "MultiLineText = True", "Incremental = True", "DropDownWidth = 120"}},
        {"colSpin", kind<TuxDBGridSpinColumn>([](auto &c) {
             c.SetMinValue(-2.5);
             c.SetMaxValue(99);
             c.Increment = 0.5;
             c.EditorEnabled = false;
             c.SetShowButtonStyle(sbAlways);
             c.UseCtrlIncrement = true;
         }),
         {"MinValue = -2.5", "MaxValue = 99.0", "Increment = 0.5", "EditorEnabled = False",
          "ShowButtonStyle = sbAlways", "UseCtrlIncrement = True"}},
        {"colLookup", kind<TuxDBGridLookupColumn>([](auto &c) {
             c.ListFieldName = "BEZ";
             c.ListFieldIndex = 2;
             c.ClearKey = 46;
             c.CanDeleteText = true;
             c.ImmediateDropDown = true;
         }),
         {"ListFieldName = 'BEZ'", "ListFieldIndex = 2", "ClearKey = 46", "CanDeleteText = True",
          "ImmediateDropDown = True"}},
        {"colPick", kind<TuxDBGridPickColumn>([](auto &c) {
             c.SetItems({"Meier", "O'Neill", "Müller"});
             c.DropDownListStyle = true;
             c.ItemsSorted = true;
             c.Revertable = true;
             c.ImmediateDropDown = false;
             c.SetButtonGlyph(glyph(Qt::blue));
         }),
         {"Items.Strings = (", "'O''Neill'", "DropDownListStyle = True", "ItemsSorted = True",
          "Revertable = True", "ImmediateDropDown = False", "ButtonGlyph.Data = '"}},
        {"colCalc", kind<TuxDBGridCalcColumn>([](auto &c) {
             c.BeepOnError = false;
             c.ButtonStyle = bsExtraFlat;
             c.Precision = 8;
             c.QuickClose = true;
             c.ShowButtonFrame = true;
         }),
         {"BeepOnError = False", "ButtonStyle = bsExtraFlat", "Precision = 8", "QuickClose = True",
          "ShowButtonFrame = True"}},
        {"colBlob", kind<TuxDBGridBlobColumn>([](auto &c) {
             c.BlobKind = bkMemo;
             c.SetBlobPaintStyle(bpsText);
             c.MaxDisplayLength = 40;
             c.MemoScrollBars = ssVertical;
             c.MemoCharCase = ecUpperCase;
             c.PictureFilter = "*.png";
             c.PictureTransparency = gtOpaque;
             c.PopupWidth = 320;
             c.PopupHeight = 210;
             c.SizeablePopup = false;
             c.ShowPicturePopup = true;
             c.SetDisableFilter(false);
         }),
         {"BlobKind = bkMemo", "BlobPaintStyle = bpsText", "MaxDisplayLength = 40", "MemoScrollBars = ssVertical",
          "MemoCharCase = ecUpperCase", "PictureFilter = '*.png'", "PictureTransparency = gtOpaque",
          "PopupWidth = 320", "PopupHeight = 210", "SizeablePopup = False", "ShowPicturePopup = True",
          "DisableFilter = False"}},
        {"colLink", kind<TuxDBGridHyperLinkColumn>([](auto &c) {
             c.SetEditFontColor(TColor(0x0000C0));
             c.SetEditBackgroundColor(TColor(0xE0E0E0));
             c.SetSingleClick(true);
             c.StartKey = 13;
         }),
         {"EditFontColor = 192", "EditBackgroundColor = 14737632", "SingleClick = True", "StartKey = 13"}},
        {"colTime", kind<TuxDBGridTimeColumn>([](auto &c) {
             c.TimeEditFormat = tfHourMin;
             c.UseCtrlIncrement = true;
         }),
         {"TimeEditFormat = tfHourMin", "UseCtrlIncrement = True"}},
        {"colCurrency", kind<TuxDBGridCurrencyColumn>([](auto &c) {
             c.DecimalPlaces = 4;
             c.SetDisplayFormat("#,##0.00 EUR");
             c.MinValue = -10;
             c.MaxValue = 5000;
             c.UseThousandSeparator = true;
             c.SetNullable(true);
             c.SetNullString("(leer)");
         }),
         {"DecimalPlaces = 4", "DisplayFormat = '#,##0.00 EUR'", "MinValue = -10.0", "MaxValue = 5000.0",
          "UseThousandSeparator = True", "Nullable = True", "NullString = '(leer)'"}},
        {"colMemo", kind<TuxDBGridMemoColumn>([](auto &c) {
             c.ScrollBars = ssBoth;
             c.WordWrap = false;
             c.WantTabs = true;
             c.HideScrollBars = false;
             c.MaxDisplayLength = -1;
         }),
         {"ScrollBars = ssBoth", "WordWrap = False", "WantTabs = True", "HideScrollBars = False",
          "MaxDisplayLength = -1"}},
        {"colGraphic", kind<TuxDBGridGraphicColumn>([](auto &c) {
             TuxPopupToolBarWindow bar;
             bar.Alignment = ptaRight;
             bar.Buttons = (1u << ptbCopy) | (1u << ptbPaste) | (1u << ptbCustom);
             bar.CustomButtonCaption = "Scannen";
             bar.CustomButtonGlyph = glyph(Qt::green);
             bar.IsPopupMenu = false;
             bar.ShowCaptions = false;
             c.SetPopupToolBar(bar);
             c.SetPopupToolbarPosStored(false);
             c.SetCustomGraphic(true);
             c.SetStretch(false);
             c.SetCenter(false);
             c.SetShadowSelection(false);
             c.SetQuickDraw(true);
             c.SetGraphicTransparency(gtTransparent);
             c.DblClickActivate = false;
             c.CustomFilter = "Bilder (*.png)";
         }),
         {"PopupToolBar.Alignment = ptaRight", "PopupToolBar.Buttons = [ptbCopy, ptbPaste, ptbCustom]",
          "PopupToolBar.CustomButtonCaption = 'Scannen'", "PopupToolBar.CustomButtonGlyph.Data = '",
          "PopupToolBar.IsPopupMenu = False", "PopupToolBar.ShowCaptions = False", "PopupToolbarPosStored = False",
          "CustomGraphic = True", "Stretch = False", "Center = False", "ShadowSelection = False", "QuickDraw = True",
          "GraphicTransparency = gtTransparent", "DblClickActivate = False", "CustomFilter = 'Bilder (*.png)'"}},
        {"colRecent", kind<TuxDBGridMRUColumn>([](auto &c) {
             c.MaxItemCount = 3;
             c.SetShowEllipsis(false);
             c.SetItems({"a", "b"});
             c.ImmediateDropDown = true;
         }),
         {"MaxItemCount = 3", "ShowEllipsis = False", "Items.Strings = (", "ImmediateDropDown = True"}},
        {"colWrapper", kind<TuxDBGridWrapperColumn>([](auto &c) { c.SetDisableFilter(false); }),
         {"DisableFilter = False"}},
        {"colPlain", kind<TuxDBGridColumn>([](auto &c) { c.SetDisableFilter(true); }), {"DisableFilter = True"}},
    };
}

// The lines of one column's object in a form text.
QString objectOf(const QString &text, const QString &name)
{
    const qsizetype from = text.indexOf(QStringLiteral("object ") + name + QLatin1Char(':'));
    const qsizetype to = text.indexOf(QStringLiteral("\n  end"), from);
    return from < 0 || to < 0 ? QString() : text.mid(from, to - from);
}

} // namespace

TEST(ColumnFormText, EveryKindsSettingsGoThroughATextUnchanged)
{
    TuxDBGrid grid;
    grid.ControlName = QStringLiteral("Grid1");
    const std::vector<KindCase> cases = everyKind();
    for (const KindCase &c : cases)
        c.make(grid, true)->SetName(QString::fromLatin1(c.name));
    const QString text = grid.WriteFormText();
    for (const KindCase &c : cases) {
        const QString object = objectOf(text, QString::fromLatin1(c.name));
        ASSERT_FALSE(object.isEmpty()) << c.name;
        for (const char *line : c.lines)
            EXPECT_TRUE(object.contains(QString::fromUtf8(line))) << c.name << ": " << line << "\n" << object.toStdString();
    }

    TuxDBGrid read;
    read.ReadFormText(text);
    ASSERT_EQ(read.GetColumnCount(), int(cases.size()));
    EXPECT_EQ(read.WriteFormText().toStdString(), text.toStdString());

    // Some settings as the columns have them, not only as texts.
    auto *button = dynamic_cast<TuxDBGridButtonColumn *>(read.ColumnByName("colButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->Buttons().Count(), 2);
    EXPECT_EQ(button->Buttons().GetItem(0)->Kind(), bkGlyph);
    EXPECT_EQ(button->Buttons().GetItem(1)->Width(), 14);
    auto *check = dynamic_cast<TuxDBGridCheckColumn *>(read.ColumnByName("colCheck"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Glyph().pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(check->ConvertCellText("t"), "erledigt");
    auto *pick = dynamic_cast<TuxDBGridPickColumn *>(read.ColumnByName("colPick"));
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->Items(), (QStringList{"Meier", "O'Neill", "Müller"}));
    auto *graphic = dynamic_cast<TuxDBGridGraphicColumn *>(read.ColumnByName("colGraphic"));
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->PopupToolBar().Buttons, (1u << ptbCopy) | (1u << ptbPaste) | (1u << ptbCustom));
    EXPECT_EQ(graphic->PopupToolBar().CustomButtonGlyph.pixelColor(1, 1), QColor(Qt::green));
    auto *spin = dynamic_cast<TuxDBGridSpinColumn *>(read.ColumnByName("colSpin"));
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->IsMinValueAssigned());
    EXPECT_DOUBLE_EQ(spin->MinValue(), -2.5);

    // New columns write none of their kind's settings, except the check texts.
    TuxDBGrid fresh;
    fresh.ControlName = QStringLiteral("Grid2");
    for (const KindCase &c : cases)
        c.make(fresh, false)->SetName(QString::fromLatin1(c.name));
    const QString plain = fresh.WriteFormText();
    for (const KindCase &c : cases) {
        QStringList own;
        for (const QString &line : objectOf(plain, QString::fromLatin1(c.name)).split(u'\n').mid(1)) {
            const QString property = line.trimmed().section(u' ', 0, 0);
            if (!QStringList{"BandIndex", "RowIndex", "MinWidth", "HeaderMaxLineCount", "ValueChecked", "ValueUnchecked",
                             "Nullable", "Alignment"}
                     .contains(property))
                own << line.trimmed();
        }
        EXPECT_TRUE(own.isEmpty()) << c.name << ": " << own.join(u'|').toStdString();
    }
}

TEST(ColumnFormText, BadKindSettingsRefuseTheText)
{
    TuxDBGrid grid;
    grid.ControlName = QStringLiteral("Grid1");
    grid.CreateColumn<TuxDBGridPickColumn>()->SetName("colKeep");
    const QString before = grid.WriteFormText();
    struct Case
    {
        const char *className;
        const char *property;
    } cases[] = {
        {"TuxDBGridDateColumn", "DateButtons = [btnMorgen]"},
        {"TuxDBGridDateColumn", "DateButtons = btnToday"},
        {"TuxDBGridPickColumn", "Items.Strings = 'Meier'"},
        {"TuxDBGridPickColumn", "Items.Strings = (\n      1)"},
        {"TuxDBGridPickColumn", "DropDownRows = -1"},
        {"TuxDBGridCheckColumn", "Glyph.Data = 'kein Bild'"},
        {"TuxDBGridCheckColumn", "ShowNullFieldStyle = nsSometimes"},
        {"TuxDBGridButtonColumn",
         "Buttons = <\n      item\n      end\n      item\n      end\n      item\n      end\n      item\n      end\n"
         "      item\n      end\n      item\n      end\n      item\n      end\n      item\n      end\n      item\n      end>"},
        {"TuxDBGridButtonColumn", "Buttons = <\n      item\n        Farbe = 3\n      end>"},
        {"TuxDBGridHyperLinkColumn", "EditFontColor = -5"},
        {"TuxDBGridGraphicColumn", "PopupToolBar.Buttons = [ptbScan]"},
        {"TuxDBGridGraphicColumn", "PopupToolBar.Farbe = 1"},
        {"TuxDBGridSpinColumn", "Increment = 'eins'"},
        {"TuxDBGridMemoColumn", "Items.Strings = (\n      'a')"},
    };
    for (const Case &c : cases) {
        const QString text = QStringLiteral("object Grid1: TCustomuxTreeListControl\n"
                                            "  object colNeu: %1\n"
                                            "    %2\n"
                                            "  end\n"
                                            "end\n")
                                 .arg(QString::fromLatin1(c.className), QString::fromUtf8(c.property));
        EXPECT_THROW(grid.ReadFormText(text), EReadError) << c.property;
        EXPECT_EQ(grid.WriteFormText(), before) << c.property;
    }
}
