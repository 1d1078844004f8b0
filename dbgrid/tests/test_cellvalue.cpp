// The compact values of the grid's nodes: every kind of value comes back as
// it went in, copies do not share what their originals free, and a record
// node keeps only the cells that have a value, in their column's place also
// when columns move or go; its values and texts are kept in one packed block.
#include "gridtestutil.h"

#include "dbgrid/cellvalue.h"
#include "dbgrid/rowdata.h"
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
            Variant stored;
            const bool has = node->StoredValue(c.index, stored);
            EXPECT_EQ(has, bool(c.assigned & nvdValue)) << step << " " << c.index;
            if (has) {
                EXPECT_EQ(Variant::compare(stored, c.value), 0) << step << " " << c.index;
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

// The row block against what went in: every kind of value (numbers at the
// edges of the packed form, dates, texts in one-byte and two-byte form and
// longer than one length byte, bytes with zeros, Null and Empty), the marks
// of a value that is the key or whose text is made of it, texts and a
// preview text; each found by column and kind, absent ones not found.
TEST(CellValue, RowBlockGivesBackEveryValueTextAndMark)
{
    const QString longText = QString(300, QChar(0x20ac)) + QStringLiteral("ende");
    const Variant kinds[] = {
        Variant(), Variant::Null(), Variant(true), Variant(false), Variant(qint64(0)), Variant(qint64(-1)),
        Variant(qint64(63)), Variant(qint64(64)), Variant(qint64(INT64_MIN)), Variant(qint64(INT64_MAX)),
        Variant(-2.5), Variant::fromDate(45296.4166666667), Variant(QStringLiteral("Grüße")), Variant(longText),
        Variant(QString()), Variant(QByteArray("\x00\x01\xff", 3)),
    };
    std::vector<TRowValue> values;
    int column = 0;
    for (const Variant &v : kinds) {
        TRowValue r;
        r.Column = column;
        r.Kind = nvdValue;
        r.Value = v;
        r.TextFromValue = column % 3 == 0;
        values.push_back(r);
        if (column % 4 == 1) {   // a lookup value beside it
            r.Kind = nvdLookupValue;
            r.TextFromValue = false;
            r.Value = Variant(qint64(column * 1000));
            values.push_back(r);
        }
        column += 2;
    }
    TRowValue key;
    key.Column = 200;   // beyond one length byte
    key.Kind = nvdValue;
    key.IsKey = true;
    key.TextFromValue = true;
    values.push_back(key);
    const QStringList texts{QStringLiteral("a"), QString(), longText, QStringLiteral("ß"), QString(), QString()};
    const QString preview = QStringLiteral("Vorschau mit €");

    TRowData row;
    row.assign(values, texts, preview);
    ASSERT_FALSE(row.isEmpty());
    const std::vector<TRowValue> back = row.values();
    ASSERT_EQ(back.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].Column, values[i].Column);
        EXPECT_EQ(back[i].Kind, values[i].Kind);
        EXPECT_EQ(back[i].TextFromValue, values[i].TextFromValue);
        EXPECT_EQ(back[i].IsKey, values[i].IsKey);
        if (!values[i].IsKey) {
            EXPECT_EQ(back[i].Value.type(), values[i].Value.type());
            EXPECT_EQ(Variant::compare(back[i].Value, values[i].Value), 0);
        }
        TRowValue found;
        ASSERT_TRUE(row.findValue(values[i].Column, values[i].Kind, found));
        EXPECT_EQ(found.IsKey, values[i].IsKey);
        if (!values[i].IsKey) {
            EXPECT_EQ(Variant::compare(found.Value, values[i].Value), 0);
        }
    }
    TRowValue none;
    EXPECT_FALSE(row.findValue(1, nvdValue, none));
    EXPECT_FALSE(row.findValue(0, nvdLookupValue, none));
    EXPECT_FALSE(row.findValue(201, nvdValue, none));
    EXPECT_EQ(row.texts(), (QStringList{QStringLiteral("a"), QString(), longText, QStringLiteral("ß")}));
    EXPECT_EQ(row.textCount(), 4);
    EXPECT_EQ(row.text(2), longText);
    EXPECT_EQ(row.text(9), QString());
    EXPECT_EQ(row.preview(), preview);
    EXPECT_GT(row.byteSize(), size_t(2 * longText.size() * 2));

    // Written anew without values: the texts stay readable; nothing left: no block.
    row.assign({}, texts, QString());
    EXPECT_FALSE(row.hasValues());
    EXPECT_EQ(row.text(3), QStringLiteral("ß"));
    EXPECT_EQ(row.preview(), QString());
    row.assign({}, {QString(), QString()}, QString());
    EXPECT_TRUE(row.isEmpty());
    EXPECT_EQ(row.byteSize(), 0u);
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
        TRowData texts;
        texts.assign({}, c.texts, QString());
        for (int i = 0; i < c.texts.size() + 2; ++i)
            EXPECT_EQ(texts.text(i), c.texts.value(i)) << i;
        QStringList trimmed = c.texts;
        while (!trimmed.isEmpty() && trimmed.last().isEmpty())
            trimmed.removeLast();
        EXPECT_EQ(texts.texts(), trimmed);
        EXPECT_EQ(texts.isEmpty(), trimmed.isEmpty());
        QStringList more = texts.texts();
        more.resize(6);
        more[5] = QStringLiteral("Ω");
        texts.assign({}, more, QString());
        EXPECT_EQ(texts.text(5), QStringLiteral("Ω"));
        EXPECT_EQ(texts.text(0), c.texts.value(0));
        EXPECT_EQ(texts.text(-1), QString());
    }

    // In a grid's nodes: set through the control, moved and deleted with the columns.
    TuxDBGrid grid;
    for (const char *caption : {"A", "B", "C"})
        grid.CreateColumn<TuxDBGridColumn>()->SetCaption(QString::fromLatin1(caption));
    auto *node = static_cast<TuxDBTreeListControlNode *>(grid.Add());
    node->SetString(0, QStringLiteral("a"));
    node->SetString(1, QStringLiteral("bé"));
    node->SetString(2, QStringLiteral("c€"));
    EXPECT_EQ(node->TextList(), (QStringList{"a", "bé", "c€"}));
    // The values go with their columns too (a number whose text is made of it among them).
    TNodeVariantData seven;
    seven.AssignedValues = nvdValue;
    seven.Value = Variant(7);
    node->SetVariantData(2, seven);
    node->SetValueWithText(1, Variant(qint64(12)), false);
    grid.GetColumn(2)->SetIndex(0);
    EXPECT_EQ((QStringList{node->GetString(0), node->GetString(1), node->GetString(2)}), (QStringList{"c€", "a", "12"}));
    EXPECT_EQ(node->GetVariantData(0).Value.toInt(), 7);
    EXPECT_EQ(node->GetVariantData(2).Value.toInt(), 12);
    EXPECT_EQ(node->GetVariantData(1).AssignedValues, 0);
    node->SetString(2, QStringLiteral("bé"));   // a text set replaces the one made of the value
    EXPECT_EQ(node->GetString(2), QStringLiteral("bé"));
    EXPECT_EQ(node->GetVariantData(2).Value.toInt(), 12);
    delete grid.GetColumn(1);
    EXPECT_EQ((QStringList{node->GetString(0), node->GetString(1)}), (QStringList{"c€", "bé"}));
}

// Texts that come as Latin-1 bytes while a record is read are written into
// the block as the same texts given as QStrings would be: beside texts of
// the list, in place of the list's text of their index, in two-byte form
// when another text needs it, and without the empty ones at the end.
TEST(CellValue, TextsGivenAsBytesAreWrittenAsTheSameTexts)
{
    const QByteArray umlauts = QStringLiteral("Grüße").toLatin1();
    const struct
    {
        const char *name;
        QStringList texts;
        std::vector<std::pair<int, QByteArray>> bytes;
        QStringList want;
    } cases[] = {
        {"only bytes", {}, {{0, "abc"}, {2, umlauts}}, {"abc", QString(), QStringLiteral("Grüße")}},
        {"beside texts", {"a", QString(), "c"}, {{1, "b"}, {4, "e"}}, {"a", "b", "c", QString(), "e"}},
        {"in place of a text", {"alt", "b"}, {{0, "neu"}}, {"neu", "b"}},
        {"beside a wide text", {QString(), QStringLiteral("€ 5")}, {{0, umlauts}, {2, "x"}},
         {QStringLiteral("Grüße"), QStringLiteral("€ 5"), "x"}},
        {"empty ones at the end", {"a"}, {{1, ""}, {3, ""}}, {"a"}},
        {"a long one", {}, {{0, QByteArray(300, 'y')}}, {QString(300, QLatin1Char('y'))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLatin1Texts latin1;
        for (const auto &[index, text] : c.bytes)
            latin1.set(index, QLatin1StringView(text));
        TRowValue value;
        value.Column = 7;
        value.Kind = nvdValue;
        value.Value = Variant(qint64(42));
        TRowData row;
        row.assign({value}, c.texts, QStringLiteral("Vorschau"), latin1);
        EXPECT_EQ(row.texts(), c.want);
        for (int i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(row.text(i), c.want[i]) << i;
        TRowData same;
        same.assign({value}, c.want, QStringLiteral("Vorschau"));
        EXPECT_EQ(row.byteSize(), same.byteSize());
        TRowValue back;
        ASSERT_TRUE(row.findValue(7, nvdValue, back));
        EXPECT_EQ(back.Value.toInt64(), 42);
        EXPECT_EQ(row.preview(), QStringLiteral("Vorschau"));
    }
}

// A record node being filled gives back a text that came as bytes like any
// other, and a text or value set later for its cell takes its place.
TEST(CellValue, ANodeFilledWithBytesGivesTheirTextsUntilReplaced)
{
    TuxDBGrid grid;
    for (const char *caption : {"A", "B", "C", "D"})
        grid.CreateColumn<TuxDBGridColumn>()->SetCaption(QString::fromLatin1(caption));
    auto *node = static_cast<TuxDBTreeListControlNode *>(grid.Add());
    node->SetString(3, QStringLiteral("alt"));
    const QByteArray umlauts = QStringLiteral("Grüße").toLatin1();
    node->BeginFill();
    node->FillLatin1(0, QLatin1StringView(umlauts));
    node->FillText(1, QStringLiteral("€"));
    node->FillLatin1(2, QLatin1StringView("zwei"));
    node->FillLatin1(3, QLatin1StringView("drei"));
    EXPECT_EQ(node->TextAt(0), QStringLiteral("Grüße"));
    EXPECT_EQ(node->TextAt(3), QStringLiteral("drei"));
    node->FillText(2, QStringLiteral("anders"));
    node->SetValueWithText(0, Variant(qint64(5)), false);
    EXPECT_EQ(node->TextAt(0), QString());
    EXPECT_EQ(node->TextList(), (QStringList{QString(), "€", "anders", "drei"}));
    // Bytes filled after the list was asked for count as well.
    node->FillLatin1(1, QLatin1StringView("eins"));
    node->EndFill();
    EXPECT_EQ(node->TextList(), (QStringList{QString(), "eins", "anders", "drei"}));
    EXPECT_EQ(node->GetVariantData(0).Value.toInt(), 5);

    node->BeginFill();
    node->FillLatin1(1, QLatin1StringView("x"));
    node->AssignTexts({"a", "b"});
    node->FillLatin1(2, QLatin1StringView("c"));
    node->EndFill();
    EXPECT_EQ(node->TextList(), (QStringList{"a", "b", "c"}));
}

// Records are read one after the other through the same collection: a record
// keeps only the bytes given for it, none of the record before, whichever
// cells either had.
TEST(CellValue, EachRecordKeepsOnlyItsOwnBytes)
{
    TuxDBGrid grid;
    for (const char *caption : {"A", "B", "C", "D"})
        grid.CreateColumn<TuxDBGridColumn>()->SetCaption(QString::fromLatin1(caption));
    const struct
    {
        const char *name;
        std::vector<std::pair<int, const char *>> bytes;
        QStringList want;
    } records[] = {
        {"every cell", {{0, "a0"}, {1, "b0"}, {2, "c0"}, {3, "d0"}}, {"a0", "b0", "c0", "d0"}},
        {"only the second", {{1, "b1"}}, {QString(), "b1"}},
        {"none", {}, {}},
        {"the last two", {{3, "d3"}, {2, "c3"}}, {QString(), QString(), "c3", "d3"}},
        {"an empty one beside", {{0, "a4"}, {3, ""}}, {"a4"}},
    };
    std::vector<TuxDBTreeListControlNode *> nodes;
    for (const auto &r : records) {
        auto *node = static_cast<TuxDBTreeListControlNode *>(grid.Add());
        node->BeginFill();
        for (const auto &[index, text] : r.bytes)
            node->FillLatin1(index, QLatin1StringView(text));
        node->EndFill();
        nodes.push_back(node);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(records[i].name);
        EXPECT_EQ(nodes[i]->TextList(), records[i].want);
    }
}
