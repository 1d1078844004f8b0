// The compact values of the grid's nodes: every kind of value comes back as
// it went in, copies do not share what their originals free, and a record
// node keeps only the cells that have a value, in their column's place also
// when columns go.
#include "gridtestutil.h"

#include "dbgrid/cellvalue.h"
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
