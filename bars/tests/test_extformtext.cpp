// The extended and data-aware items in the manager's form text: every class
// written with what differs from a new item, read back and written again
// unchanged; references to other components kept as they came while the
// rest is read; bad values refused.
#include "bartestutil.h"
#include "tests/qstringprinter.h"
#include "bars/barcolorcombos.h"
#include "bars/bardatecombo.h"
#include "bars/barformtext.h"
#include "bars/barimagecombo.h"
#include "bars/barlookupcombo.h"
#include "bars/barnavigator.h"
#include "bars/barspinedit.h"
#include "bars/bartreeviewcombo.h"
#include "bars/itemlinks.h"
#include "bars/toolbarslistitem.h"

#include <QTreeWidget>

namespace {

class ExtFormTextTest : public BarTest
{
protected:
    template <class C> C *add(const char *name)
    {
        auto *item = new C(manager.get());
        item->SetName(QString::fromLatin1(name));
        item->SetCategory(0);
        items << item;
        return item;
    }
    // Every extended class with properties away from their defaults, on a bar.
    void build()
    {
        auto *status = add<TuxBarCombo>("cmbStatus");
        status->SetItems({QStringLiteral("neu"), QStringLiteral("in Arbeit"), QStringLiteral("erledigt")});
        status->SetItemIndex(1);
        status->DropDownCount = 5;
        status->SetSorted(false);
        status->SetShowEditor(false);
        auto *color = add<TuxBarColorCombo>("cmbFarbe");
        color->SetShowAutoColor(true);
        color->SetColor(TColor(0x808000));
        color->SetShowCustomColorButton(true);
        add<TuxBarFontNameCombo>("cmbSchrift")->SetText(QStringLiteral("Liberation Sans"));
        auto *date = add<TuxBarDateCombo>("cmbDatum");
        date->ShowClearButton = false;
        date->SetText(QStringLiteral("Di 03.09.2024"));
        auto *tree = add<TuxBarTreeViewCombo>("cmbOrdner");
        tree->SetDropDownHeight(80);
        tree->SetShowLines(false);
        tree->SetSortType(stData);
        tree->FullExpand = true;
        tree->ChooseByDblClick = false;
        auto *image = add<TuxBarImageCombo>("cmbBild");
        image->SetItems({QStringLiteral("Brief"), QStringLiteral("Fax"), QStringLiteral("Mail")});
        image->SetImageIndexes({2, -1, 0});
        image->SetShowText(false);
        auto *lookup = add<TuxBarLookupCombo>("cmbTyp");
        lookup->SetKeyField(QStringLiteral("ID"));
        lookup->SetListField(QStringLiteral("NAME;SORTKEY"));
        lookup->SetListFieldIndex(1);
        lookup->SetRowCount(12);
        lookup->ImmediateDropDown = true;
        auto *spin = add<TuxBarSpinEdit>("spnMenge");
        spin->SetValueType(svtFloat);   // an integer spin has whole steps
        spin->SetMinValue(-5);
        spin->SetMaxValue(5);
        spin->SetIncrement(0.5);
        spin->SetPrefix(QStringLiteral("€ "));
        spin->SetPrefixPlace(ppStart);
        spin->SetValue(2.5);
        add<TuxBarToolbarsListItem>("mnuSymbolleisten")->SetCaption(QStringLiteral("&Symbolleisten"));
        add<TuxBarDBNavButton>("uxBarBDBNavNext")->SetNavButton(uxbnNext);
        TuxBar *bar = manager->Bars()->Add();
        bar->SetCaption(QStringLiteral("Filter"));
        for (TuxBarItem *item : items)
            bar->ItemLinks()->Add()->SetItem(item);
    }
    std::unique_ptr<TuxBarManager> readInto(QWidget &form, const QString &text)
    {
        form.setObjectName(QStringLiteral("FormZwei"));
        auto m = std::make_unique<TuxBarManager>(&form, QStringLiteral("uxBarManMain"));
        ReadBarManagerForm(*m, ParseFormText(text));
        return m;
    }
    QList<TuxBarItem *> items;
};

} // namespace

TEST_F(ExtFormTextTest, EveryClassWritesWhatDiffersAndReadsBackUnchanged)
{
    build();
    const QString text = FormatFormText(WriteBarManagerForm(*manager));
    // What a new item of the class has is not written; the rest is.
    struct Case
    {
        const char *item;
        const char *line;   // as written; empty: not written
        bool written;
    };
    const Case cases[] = {
        {"cmbStatus", "Items.Strings = (\n      'neu'\n      'in Arbeit'\n      'erledigt')", true},
        {"cmbStatus", "ItemIndex = 1", true},
        {"cmbStatus", "DropDownCount = 5", true},
        {"cmbStatus", "ShowEditor = False", true},
        {"cmbStatus", "Sorted = ", false},
        {"cmbFarbe", "ShowAutoColor = True", true},
        {"cmbFarbe", "Color = 8421376", true},
        {"cmbFarbe", "Items.Strings", false},   // the colours are the combo's own rows
        {"cmbSchrift", "Sorted = ", false},
        {"cmbDatum", "ShowClearButton = False", true},
        {"cmbDatum", "ShowTodayButton", false},
        {"cmbOrdner", "DropDownHeight = 100", true},   // 80 is stored as 100
        {"cmbOrdner", "ShowLines = False", true},
        {"cmbOrdner", "SortType = stData", true},
        {"cmbOrdner", "ChooseByDblClick = False", true},
        {"cmbOrdner", "DropDownWidth", false},
        {"cmbBild", "ImageIndexes = (\n      2\n      -1\n      0)", true},
        {"cmbBild", "ShowText = False", true},
        {"cmbTyp", "ListField = 'NAME;SORTKEY'", true},
        {"cmbTyp", "ListFieldIndex = 1", true},
        {"cmbTyp", "RowCount = 12", true},
        {"cmbTyp", "ImmediateDropDown = True", true},
        {"cmbTyp", "AllowResizing", false},
        {"spnMenge", "Increment = 0.5", true},
        {"spnMenge", "MinValue = -5.0", true},
        {"spnMenge", "MaxValue = 5.0", true},
        {"spnMenge", "PrefixPlace = ppStart", true},
        {"spnMenge", "ValueType = svtFloat", true},
        {"uxBarBDBNavNext", "NavButton = uxbnNext", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + ": " + c.line);
        const int start = int(text.indexOf(QStringLiteral("object %1: ").arg(QString::fromLatin1(c.item))));
        ASSERT_GE(start, 0);
        const int end = int(text.indexOf(QStringLiteral("\n  end\n"), start));
        const QString block = text.mid(start, end - start);
        EXPECT_EQ(block.contains(QString::fromUtf8(c.line)), c.written) << block.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("object mnuSymbolleisten: TuxBarToolbarsListItem")));

    QWidget other;
    auto copy = readInto(other, text);
    EXPECT_EQ(FormatFormText(WriteBarManagerForm(*copy)).toStdString(), text.toStdString());
    auto *status = dynamic_cast<TuxBarCombo *>(copy->FindItemByName(QStringLiteral("cmbStatus")));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Items().size(), 3);
    EXPECT_EQ(status->Text(), QStringLiteral("in Arbeit"));
    auto *image = dynamic_cast<TuxBarImageCombo *>(copy->FindItemByName(QStringLiteral("cmbBild")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRowImageIndex(0), 2);
    EXPECT_EQ(image->GetRowImageIndex(2), 0);
    auto *spin = dynamic_cast<TuxBarSpinEdit *>(copy->FindItemByName(QStringLiteral("spnMenge")));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Value(), 2.5);
    EXPECT_EQ(spin->MinValue(), -5);
    EXPECT_TRUE(spin->Text().startsWith(QStringLiteral("€ ")));
    EXPECT_EQ(dynamic_cast<TuxBarColorCombo *>(copy->FindItemByName(QStringLiteral("cmbFarbe")))->Color(),
              TColor(0x808000));
    EXPECT_EQ(dynamic_cast<TuxBarDateCombo *>(copy->FindItemByName(QStringLiteral("cmbDatum")))->Text(),
              QStringLiteral("Di 03.09.2024"));
}

TEST_F(ExtFormTextTest, TheTreeComboTakesItsTextAfterLoading)
{
    auto *tree = add<TuxBarTreeViewCombo>("cmbOrdner");
    tree->SetText(QStringLiteral("Verträge"));
    const QString text = FormatFormText(WriteBarManagerForm(*manager));
    EXPECT_TRUE(text.contains(QStringLiteral("Text = 'Verträge'")));
    QWidget other;
    auto copy = readInto(other, text);
    auto *read = dynamic_cast<TuxBarTreeViewCombo *>(copy->FindItemByName(QStringLiteral("cmbOrdner")));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->Loading);
    EXPECT_EQ(read->Text(), QStringLiteral("Verträge"));
}

TEST_F(ExtFormTextTest, ReferencesToOtherComponentsAreKeptAndTheRestIsRead)
{
    build();
    QString text = FormatFormText(WriteBarManagerForm(*manager));
    // What this reader cannot resolve: the image list, the data source, a handler.
    struct Kept
    {
        const char *item, *line;
    };
    const Kept kept[] = {
        {"cmbBild", "Images = ImageList1"},
        {"cmbTyp", "ListSource = dsTypen"},
        {"cmbOrdner", "OnCanSelectNode = cmbOrdnerCanSelectNode"},
        {"spnMenge", "OnButtonClick = spnMengeButtonClick"},
        {"uxBarBDBNavNext", "Tag = 7"},
    };
    for (const Kept &k : kept) {
        const QString head = QStringLiteral("object %1: ").arg(QString::fromLatin1(k.item));
        const int at = int(text.indexOf(QLatin1Char('\n'), text.indexOf(head))) + 1;
        text.insert(at, QStringLiteral("      ") + QString::fromLatin1(k.line) + QLatin1Char('\n'));
    }
    QWidget other;
    auto copy = readInto(other, text);
    auto *image = dynamic_cast<TuxBarImageCombo *>(copy->FindItemByName(QStringLiteral("cmbBild")));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->ShowText());
    ASSERT_EQ(image->KeptFormProperties.size(), 1u);
    EXPECT_EQ(image->KeptFormProperties[0].first, QStringLiteral("Images"));
    auto *lookup = dynamic_cast<TuxBarLookupCombo *>(copy->FindItemByName(QStringLiteral("cmbTyp")));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->RowCount(), 12);
    // Written back: every kept line, each in its item.
    const QString again = FormatFormText(WriteBarManagerForm(*copy));
    for (const Kept &k : kept) {
        SCOPED_TRACE(k.line);
        const int start = int(again.indexOf(QStringLiteral("object %1: ").arg(QString::fromLatin1(k.item))));
        const int end = int(again.indexOf(QStringLiteral("\n  end\n"), start));
        EXPECT_TRUE(again.mid(start, end - start).contains(QString::fromLatin1(k.line)));
    }
    QWidget third;
    EXPECT_EQ(FormatFormText(WriteBarManagerForm(*readInto(third, again))), again);
}

TEST_F(ExtFormTextTest, BadValuesOfExtendedItemsAreRefusedAndOtherItemsKeepTheirRule)
{
    build();
    const QString text = FormatFormText(WriteBarManagerForm(*manager));
    struct Case
    {
        const char *from, *to;
    };
    const Case cases[] = {
        {"SortType = stData", "SortType = stGibtsNicht"},
        {"ImageIndexes = (\n      2", "ImageIndexes = (\n      'zwei'"},
        {"Increment = 0.5", "Increment = 'halb'"},
        {"NavButton = uxbnNext", "NavButton = 3"},
        {"RowCount = 12", "RowCount = True"},
        // A plain button knows no such property: its error as before.
        {"object cmbStatus: TuxBarCombo", "object cmbStatus: TuxBarButton"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        QString bad = text;
        ASSERT_TRUE(bad.contains(QString::fromLatin1(c.from)));
        bad.replace(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        QWidget other;
        other.setObjectName(QStringLiteral("FormZwei"));
        TuxBarManager copy(&other, QStringLiteral("uxBarManMain"));
        EXPECT_THROW(ReadBarManagerForm(copy, ParseFormText(bad)), EReadError);
        EXPECT_FALSE(copy.Loading());
    }
}
