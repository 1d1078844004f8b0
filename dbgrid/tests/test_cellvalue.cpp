// The compact values of the grid's nodes: every kind of value comes back as
// it went in, copies do not share what their originals free, and a record
// node keeps only the cells that have a value, in their column's place also
// when columns go; its texts are kept in one compact block.
#include "gridtestutil.h"

#include "dbgrid/cellvalue.h"
#include "dbgrid/cellvaluelist.h"
#include "dbgrid/compacttexts.h"
#include "dbgrid/dbgrid.h"

TEST(CellValue, EveryKindComesBackAsItWent)
{
    const Variant values[] = {
        Variant(), Variant::Null(), Variant(true), Variant(false), Variant(qint64(-9007199254740993LL)),
        Variant(0), Variant(2.5), Variant::fromDate(37014.75), Variant(QStringLiteral("Grüße")),
        Variant(QString()), Variant(QByteArray("\x00\x01\xff", 3)),
    };
    for (const Variant &v : values) {
        TCellValue c(v);
        c.Tag = 7;
        c.Flags = 2;
        const Variant back = c.toVariant();
        EXPECT_EQ(back.type(), v.type()) << v.toQVariant().toString().toStdString();
        EXPECT_EQ(Variant::compare(back, v), 0) << int(v.type());
        // Copies and moves keep the value and the owner's bytes; the
        // original may go first.
        auto *original = new TCellValue(c);
        TCellValue copy(*original);
        delete original;
        TCellValue moved(std::move(copy));
        TCellValue assigned;
        assigned = moved;
        const TCellValue &self = assigned;
        assigned = self;
        for (const TCellValue *k : {&moved, &assigned}) {
            EXPECT_EQ(Variant::compare(k->toVariant(), v), 0) << int(v.type());
            EXPECT_EQ(k->Tag, 7);
            EXPECT_EQ(k->Flags, 2);
        }
        assigned = Variant(1);
        EXPECT_EQ(assigned.toVariant().toInt(), 1);
    }
}

TEST(CellValue, RecordNodeKeepsOnlyTheCellsWithValues)
{
    TuxDBGrid grid;
    auto *node = static_cast<TuxDBTreeListControlNode *>(grid.Add());
    auto data = [](uint8_t assigned, const Variant &value, const Variant &lookup) {
        TNodeVariantData d;
        d.AssignedValues = assigned;
        d.Value = value;
        d.LookupValue = lookup;
        return d;
    };
    node->SetVariantData(4, data(nvdValue, Variant(40), Variant::Null()));
    node->SetVariantData(1, data(nvdValue | nvdLookupValue, Variant(QStringLiteral("Bau")), Variant(7)));
    node->SetVariantData(2, data(0, Variant(2), Variant::Null()));   // nothing to keep
    node->SetVariantData(3, data(nvdLookupValue, Variant::Null(), Variant(QStringLiteral("k"))));
    node->SetVariantData(4, data(nvdValue, Variant(44), Variant::Null()));   // replaces
    // Index, assigned bits, value, lookup value after each step.
    struct Cell { int index; uint8_t assigned; Variant value, lookup; };
    auto check = [&](const char *step, std::initializer_list<Cell> cells) {
        for (const Cell &c : cells) {
            const TNodeVariantData d = node->GetVariantData(c.index);
            EXPECT_EQ(d.AssignedValues, c.assigned) << step << " " << c.index;
            EXPECT_EQ(Variant::compare(d.Value, c.value), 0) << step << " " << c.index;
            EXPECT_EQ(Variant::compare(d.LookupValue, c.lookup), 0) << step << " " << c.index;
            const TCellValue *stored = node->StoredValue(c.index);
            EXPECT_EQ(stored != nullptr, bool(c.assigned & nvdValue)) << step << " " << c.index;
            if (stored) {
                EXPECT_EQ(Variant::compare(stored->toVariant(), c.value), 0) << step << " " << c.index;
            }
        }
    };
    const Variant null = Variant::Null();
    check("set", {{0, 0, null, null}, {1, nvdValue | nvdLookupValue, Variant(QStringLiteral("Bau")), Variant(7)},
                  {2, 0, null, null}, {3, nvdLookupValue, null, Variant(QStringLiteral("k"))},
                  {4, nvdValue, Variant(44), null}, {9, 0, null, null}});
    // A column that goes takes its cells; the cells behind it move down one.
    node->DeleteVariantData(1);
    check("deleted", {{0, 0, null, null}, {1, 0, null, null}, {2, nvdLookupValue, null, Variant(QStringLiteral("k"))},
                      {3, nvdValue, Variant(44), null}, {4, 0, null, null}});
    node->SetVariantData(3, data(0, null, null));
    check("cleared", {{2, nvdLookupValue, null, Variant(QStringLiteral("k"))}, {3, 0, null, null}});
}

// The node's value list against a plain vector: values that own a text moved
// on every insert in front, erased by a condition, the room grown, kept and
// given back; every value where it belongs with its own text.
TEST(CellValue, ValueListMatchesAPlainListThroughInsertsAndErases)
{
    TCellValueList list;
    std::vector<QString> plain;
    const auto check = [&](const char *step) {
        ASSERT_EQ(list.size(), plain.size()) << step;
        ASSERT_GE(list.capacity(), list.size()) << step;
        size_t i = 0;
        for (const TCellValue &v : list)
            EXPECT_EQ(v.toString(), plain[i++]) << step << " at " << i - 1;
    };
    const auto insert = [&](size_t at, const QString &text) {
        TCellValue v{Variant(text)};
        TCellValue *placed = list.insert(list.begin() + at, std::move(v));
        EXPECT_EQ(placed, list.begin() + at);
        EXPECT_EQ(placed->toString(), text);
        plain.insert(plain.begin() + qsizetype(at), text);
    };
    for (int i = 0; i < 40; ++i)
        insert(size_t(i * 7) % (plain.size() + 1), QStringLiteral("Wert %1 mit Text über acht Zeichen").arg(i));
    check("inserted");
    list.eraseIf([](const TCellValue &v) { return v.toString().contains(QLatin1Char('3')); });
    std::erase_if(plain, [](const QString &t) { return t.contains(QLatin1Char('3')); });
    check("erased");
    list.shrink_to_fit();
    EXPECT_EQ(list.capacity(), list.size());
    check("shrunk");
    list.reserve(list.size() + 10);
    insert(0, QStringLiteral("vorn"));
    insert(list.size(), QStringLiteral("hinten"));
    check("reserved");
    list.eraseIf([](const TCellValue &) { return true; });
    plain.clear();
    check("all erased");
    list.shrink_to_fit();
    EXPECT_EQ(list.capacity(), 0u);
    EXPECT_EQ(list.begin(), nullptr);
}

// The texts of a record node live in one compact block: every text comes
// back as it was set, in one-byte and two-byte form, with lengths beyond one
// length byte, and columns that move or go take their texts along.
TEST(CellValue, RecordNodeTextsComeBackAsTheyWereSet)
{
    const QString longText = QString(200, QLatin1Char('x')) + QStringLiteral("ende");
    const struct
    {
        const char *name;
        QStringList texts;
    } cases[] = {
        {"none", {}},
        {"latin-1 with umlauts", {QStringLiteral("Grüße"), QString(), QStringLiteral("ß"), QStringLiteral("Ende")}},
        {"wider than latin-1", {QStringLiteral("€ 12"), QStringLiteral("Grüße"), QStringLiteral("日本")}},
        {"long and trailing empties", {longText, QString(), QString()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TCompactTexts texts;
        texts.assign(c.texts);
        for (int i = 0; i < c.texts.size() + 2; ++i)
            EXPECT_EQ(texts.at(i), c.texts.value(i)) << i;
        QStringList trimmed = c.texts;
        while (!trimmed.isEmpty() && trimmed.last().isEmpty())
            trimmed.removeLast();
        EXPECT_EQ(texts.toList(), trimmed);
        EXPECT_EQ(texts.isEmpty(), trimmed.isEmpty());
        texts.set(5, QStringLiteral("Ω"));
        EXPECT_EQ(texts.at(5), QStringLiteral("Ω"));
        EXPECT_EQ(texts.at(0), c.texts.value(0));
        EXPECT_EQ(texts.at(-1), QString());
    }

    // In a grid's nodes: set through the control, moved and deleted with the columns.
    TuxDBGrid grid;
    for (const char *caption : {"A", "B", "C"})
        grid.CreateColumn<TuxDBGridColumn>()->SetCaption(QString::fromLatin1(caption));
    auto *node = static_cast<TuxDBTreeListControlNode *>(grid.Add());
    node->SetString(0, QStringLiteral("a"));
    node->SetString(1, QStringLiteral("bé"));
    node->SetString(2, QStringLiteral("c€"));
    EXPECT_TRUE(node->Strings.isEmpty()) << "the texts are kept compact";
    EXPECT_EQ(node->Texts.toList(), (QStringList{"a", "bé", "c€"}));
    grid.GetColumn(2)->SetIndex(0);
    EXPECT_EQ((QStringList{node->GetString(0), node->GetString(1), node->GetString(2)}), (QStringList{"c€", "a", "bé"}));
    delete grid.GetColumn(1);
    EXPECT_EQ((QStringList{node->GetString(0), node->GetString(1)}), (QStringList{"c€", "bé"}));
}
