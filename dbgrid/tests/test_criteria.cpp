// Filter criteria: evaluation, the filter and display texts, removal by name
// and the criteria stream with its tags, limits and damaged input.
#include "dbgrid/criteria.h"

#include "platform/runtime/datetime.h"

#include <QBuffer>
#include <QHash>
#include <gtest/gtest.h>

namespace {

// A row of named values and criteria whose leaves read from it.
struct MapRow : TuxCriteriaRow
{
    QHash<QString, Variant> values;
};

class MapItem : public TuxCriteriaItem
{
public:
    using TuxCriteriaItem::TuxCriteriaItem;
    Variant GetValue(const TuxCriteriaRow &row) const override
    {
        return static_cast<const MapRow &>(row).values.value(Name);
    }
    QString GetCaption() const override { return QStringLiteral("[") + Name + QStringLiteral("]"); }
    void AfterRead() override { ++afterReads; }
    static inline int afterReads = 0;
};

class MapCriteria : public TuxCriteria
{
public:
    TuxCriteriaItem *CreateItem(TuxCriteriaItemList *parent) const override { return new MapItem(parent); }
};

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

} // namespace

TEST(CriteriaOperators, CompareLikeWithLikeOnly)
{
    struct Case
    {
        int op;
        Variant r, c;
        bool expected;
    } cases[] = {
        {ocNull, Variant::Null(), {}, true},
        {ocNull, Variant(), {}, true},
        {ocNull, Variant(""), {}, true},
        {ocNull, Variant(" "), {}, false},
        {ocNull, Variant(0), {}, false},
        {ocEqual, Variant(2), Variant(2.0), true},
        {ocEqual, Variant("2"), Variant(2), false},     // text against number: false, no raise
        {ocGreater, Variant("b"), Variant(1), false},
        {ocLess, Variant(1), Variant("b"), false},
        {ocEqual, Variant::Null(), Variant::Null(), false},
        {ocLessEqual, Variant::Null(), Variant(3), false},
        {ocGreater, Variant::fromDate(EncodeDate(2001, 5, 3)), Variant::fromDate(EncodeDate(2001, 5, 2)), true},
        {ocEqual, Variant::fromDate(EncodeDate(2001, 5, 3)), Variant("2001-05-03"), false},
        {ocGreaterEqual, Variant(10), Variant(10), true},
        {ocLessEqual, Variant(11), Variant(10.5), false},
        {ocLess, Variant("Apfel"), Variant("Birne"), true},
        {ocEqual, Variant(true), Variant(1), false},
        {ocEqual, Variant(true), Variant(true), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CriteriaOperator(c.op)->Evaluate(c.r, c.c), c.expected)
            << CriteriaOperator(c.op)->GetText().toStdString() << " " << c.r.toString().toStdString() << " / "
            << c.c.toString().toStdString();
    EXPECT_EQ(CriteriaOperator(-1), nullptr);
    EXPECT_EQ(CriteriaOperator(6), nullptr);
    const char *texts[] = {"Is Null", "=", ">", "<", ">=", "<="};
    for (int i = 0; i < uxOperatorCount; ++i)
        EXPECT_EQ(CriteriaOperator(i)->GetText(), texts[i]);
}

TEST(Criteria, EvaluatesListsWithNegation)
{
    MapCriteria criteria;
    MapRow row;
    row.values = {{"Price", Variant(12)}, {"City", Variant("Bonn")}};
    EXPECT_TRUE(criteria.Evaluate(row)) << "empty tree";
    criteria.Root()->IsNot = true;
    EXPECT_FALSE(criteria.Evaluate(row)) << "negated empty tree";
    criteria.Clear();
    EXPECT_FALSE(criteria.Root()->IsNot);

    // (Price > 20 OR City = Bonn) AND Price < 10: the OR list holds, the leaf not.
    TuxCriteriaItemList *either = criteria.Root()->AddList(boOr);
    either->AddItem("Price", ocGreater, "20", Variant(20));
    either->AddItem("City", ocEqual, "Bonn", Variant("Bonn"));
    TuxCriteriaItem *cheap = criteria.Root()->AddItem("Price", ocLess, "10", Variant(10));
    EXPECT_FALSE(criteria.Evaluate(row));
    cheap->IsNot = true;
    EXPECT_TRUE(criteria.Evaluate(row));
    either->IsNot = true;
    EXPECT_FALSE(criteria.Evaluate(row));
    criteria.Root()->BoolOperator = boOr;
    EXPECT_TRUE(criteria.Evaluate(row));

    // A leaf of the plain class reads no row value: it holds for "Is Null" only.
    TuxCriteria plain;
    plain.Root()->AddItem("Price", ocEqual, "12", Variant(12));
    EXPECT_FALSE(plain.Evaluate(row));
}

TEST(Criteria, FilterAndDisplayTexts)
{
    MapCriteria criteria;
    EXPECT_EQ(criteria.GetFilterText(), "");
    EXPECT_EQ(criteria.GetDisplayText(), "");
    criteria.Root()->AddItem("Price", ocGreater, "10", Variant(10));
    EXPECT_EQ(criteria.GetFilterText(), "(Price > 10)");
    criteria.Root()->BoolOperator = boOr;
    criteria.Root()->AddItem("City", ocEqual, "Berlin", Variant("Berlin"));
    EXPECT_EQ(criteria.GetFilterText(), "(Price > 10) OR (City = 'Berlin')");
    EXPECT_EQ(criteria.GetDisplayText(), "([Price] > 10) OR ([City] = Berlin)");

    criteria.Clear();
    criteria.Root()->AddItem("City", ocNull, "", Variant::Null())->IsNot = true;
    EXPECT_EQ(criteria.GetFilterText(), "(NOT (City Is Null))");

    // The example of a reopened dialog: <= 10 And NOT = 3.
    criteria.Clear();
    TuxCriteriaItemList *both = criteria.Root()->AddList(boAnd);
    both->AddItem("Menge", ocLessEqual, "10", Variant(10));
    both->AddItem("Menge", ocEqual, "3", Variant(3))->IsNot = true;
    EXPECT_EQ(criteria.GetFilterText(), "((Menge <= 10) AND (NOT (Menge = 3)))");
    criteria.Root()->IsNot = true;
    EXPECT_EQ(criteria.GetFilterText(), "NOT (((Menge <= 10) AND (NOT (Menge = 3))))");
}

TEST(Criteria, FilterLiteralsQuoteAndKeepTheirKind)
{
    struct Case
    {
        Variant value;
        const char *literal;
    } cases[] = {
        {Variant("O'Brien"), "'O''Brien'"},
        {Variant("Mül*"), "'Mül*'"},
        {Variant(2.5), "2.5"},
        {Variant(-0.125), "-0.125"},
        {Variant(qint64(5000000000)), "5000000000"},
        {Variant::fromDate(EncodeDate(2001, 5, 3)), "'2001-05-03'"},
        {Variant::fromDate(EncodeDateTime(2001, 5, 3, 9, 15, 30, 0)), "'2001-05-03 09:15:30'"},
        {Variant::Null(), "NULL"},
        {Variant(true), "1"},
        {Variant::fromDate(2.0e12), "NULL"},   // beyond the calendar: no date, nothing raised
        {Variant::fromDate(-1.0e12), "NULL"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CriteriaFilterLiteral(c.value), QString::fromUtf8(c.literal));
    MapCriteria criteria;
    criteria.Root()->AddItem("Name", ocEqual, "O'Brien", Variant("O'Brien"));
    EXPECT_EQ(criteria.GetFilterText(), "(Name = 'O''Brien')");
    EXPECT_EQ(criteria.GetDisplayText(), "([Name] = O'Brien)");
}

TEST(Criteria, RemovingByNameTidiesNestedLists)
{
    MapCriteria criteria;
    TuxCriteriaItemList *alone = criteria.Root()->AddList(boOr);
    alone->AddItem("A", ocEqual, "1", Variant(1));
    TuxCriteriaItemList *pair = criteria.Root()->AddList(boOr);
    pair->AddItem("A", ocEqual, "2", Variant(2));
    pair->AddItem("B", ocEqual, "3", Variant(3));
    TuxCriteriaItemList *three = criteria.Root()->AddList(boAnd);
    three->AddItem("C", ocEqual, "4", Variant(4));
    three->AddItem("A", ocEqual, "5", Variant(5));
    three->AddItem("D", ocEqual, "6", Variant(6));

    EXPECT_EQ(criteria.FindItemByName("A")->Value, Variant(1)) << "depth first, in list order";
    EXPECT_EQ(criteria.FindItemByName("a"), nullptr) << "names compare exactly";
    criteria.RemoveItemsByName("A");
    EXPECT_EQ(criteria.FindItemByName("A"), nullptr);
    // The emptied list is gone, B moved up to the end of the root, the list of three keeps two.
    ASSERT_EQ(criteria.Root()->GetCount(), 2);
    EXPECT_EQ(criteria.Root()->GetItem(0), three);
    EXPECT_EQ(three->GetCount(), 2);
    auto *b = static_cast<TuxCriteriaItem *>(criteria.Root()->GetItem(1));
    ASSERT_FALSE(b->IsList());
    EXPECT_EQ(b->Name, "B");
    EXPECT_EQ(b->Parent(), criteria.Root());
    EXPECT_EQ(criteria.GetFilterText(), "((C = 4) AND (D = 6)) AND (B = 3)");

    // Freeing a leaf takes it out of its list.
    delete three->GetItem(0);
    EXPECT_EQ(three->GetCount(), 1);
    EXPECT_EQ(criteria.Root()->GetItem(5), nullptr);
    EXPECT_EQ(criteria.Root()->GetItem(-1), nullptr);
}

TEST(CriteriaStream, TagsOfValues)
{
    struct Case
    {
        Variant value;
        const char *bytes;   // tag and payload
    } cases[] = {
        {Variant(300), "032c01"},
        {Variant(-5), "02fb"},
        {Variant(127), "027f"},
        {Variant(-129), "037fff"},
        {Variant(100000), "04a0860100"},
        {Variant(70000), "0470110100"},
        {Variant(qint64(1) << 40), "0500000000000000802740"},
        {Variant(1.0), "050000000000000080ff3f"},
        {Variant(-2.5), "0500000000000000a000c0"},
        {Variant(0.0), "0500000000000000000000"},
        {Variant::Null(), "00"},
        {Variant(), "0d"},
        {Variant(false), "08"},
        {Variant(true), "09"},
        {Variant("Öl"), "0603c3966c"},
        {Variant::fromDate(36892.0), "11000000008003e240"},
    };
    for (const Case &c : cases) {
        MapCriteria criteria;
        criteria.Root()->AddItem("N", ocEqual, "D", c.value);
        const QByteArray bytes = criteria.SaveToBytes();
        // int32 1, leaf header 00 00, "D", "N", operator 1, then the value.
        const QByteArray head = hex("01000000" "0000" "0100000044" "010000004e" "01");
        ASSERT_TRUE(bytes.startsWith(head));
        EXPECT_EQ(bytes.mid(head.size()).toHex(), QByteArray(c.bytes)) << c.value.toString().toStdString();

        MapCriteria back;
        back.LoadFromBytes(bytes);
        const TuxCriteriaItem *leaf = back.FindItemByName("N");
        ASSERT_NE(leaf, nullptr);
        // Integers beyond 32 bits travel as extended floats.
        const bool wide = c.value.type() == VarType::Integer && qAbs(c.value.toInt64()) > INT32_MAX;
        EXPECT_EQ(leaf->Value.type(), wide ? VarType::Float : c.value.type());
        EXPECT_EQ(Variant::compare(leaf->Value, c.value), 0) << c.value.toString().toStdString();
    }
}

TEST(CriteriaStream, StringLengthsAndOtherReadTags)
{
    MapCriteria criteria;
    criteria.Root()->AddItem("S", ocEqual, "", Variant(QString(255, 'x')));
    criteria.Root()->AddItem("L", ocEqual, "", Variant(QString(300, 'y')));
    const QByteArray bytes = criteria.SaveToBytes();
    EXPECT_TRUE(bytes.contains(hex("06ff") + QByteArray(255, 'x')));
    EXPECT_TRUE(bytes.contains(hex("0c2c010000") + QByteArray(300, 'y')));

    // Tags written by other programs: single, currency, wide string.
    struct Case
    {
        const char *value;
        Variant expected;
    } cases[] = {
        {"0f0000c03f", Variant(1.5)},
        {"10" "a086010000000000", Variant(10.0)},
        {"12" "02000000" "dc00e400", Variant(QString::fromUtf8("Üä"))},
    };
    for (const Case &c : cases) {
        MapCriteria back;
        back.LoadFromBytes(hex("01000000" "0000" "00000000" "0100000058" "01") + hex(c.value));
        const TuxCriteriaItem *leaf = back.FindItemByName("X");
        ASSERT_NE(leaf, nullptr) << c.value;
        EXPECT_EQ(leaf->Value, c.expected) << c.value;
    }
}

TEST(CriteriaStream, RoundTripKeepsStructure)
{
    MapCriteria criteria;
    criteria.Root()->IsNot = true;   // not stored
    criteria.Root()->BoolOperator = boOr;
    TuxCriteriaItemList *both = criteria.Root()->AddList(boAnd);
    both->AddItem("Menge", ocLessEqual, "10", Variant(10));
    both->AddItem("Menge", ocEqual, "3", Variant(3))->IsNot = true;
    both->IsNot = true;
    criteria.Root()->AddItem("Name", ocNull, "", Variant::Null());
    criteria.Root()->AddItem("Größe", ocGreater, "Grüße", Variant(QString::fromUtf8("Grüße")));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    criteria.SaveToStream(buffer);
    buffer.write("trailer");
    buffer.seek(0);
    MapItem::afterReads = 0;
    MapCriteria back;
    back.LoadFromStream(buffer);
    EXPECT_EQ(buffer.readAll(), "trailer") << "only the tree's bytes are taken";
    EXPECT_EQ(MapItem::afterReads, 4);
    EXPECT_FALSE(back.Root()->IsNot);
    EXPECT_EQ(back.Root()->BoolOperator, boAnd);
    back.Root()->BoolOperator = boOr;
    EXPECT_EQ(back.GetFilterText(),
              QString::fromUtf8("(NOT ((Menge <= 10) AND (NOT (Menge = 3)))) OR (Name Is Null) OR (Größe > 'Grüße')"));
    EXPECT_EQ(back.GetDisplayText(),
              QString::fromUtf8("(NOT (([Menge] <= 10) AND (NOT ([Menge] = 3)))) OR ([Name] Is Null) OR ([Größe] > Grüße)"));
}

TEST(CriteriaStream, BytesCannotBeWritten)
{
    MapCriteria criteria;
    criteria.Root()->AddItem("B", ocEqual, "", Variant(QByteArray("\x01\x02")));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        criteria.SaveToStream(buffer);
        FAIL() << "no error";
    } catch (const EWriteError &e) {
        EXPECT_EQ(e.message(), "Stream-Write-Fehler");
    }
    EXPECT_EQ(buffer.size(), 0) << "nothing written";
}

TEST(CriteriaStream, DamagedStreamsKeepTheOldTree)
{
    MapCriteria good;
    good.Root()->AddItem("Menge", ocLessEqual, "10", Variant(10));
    const QByteArray valid = good.SaveToBytes();
    const QByteArray leafHead = hex("01000000" "0000" "00000000" "0100000058" "01");

    QList<QByteArray> damaged = {
        leafHead + hex("13"),                              // tag 19
        leafHead + hex("01"),                              // tag 1
        leafHead + hex("07"),                              // tag 7
        leafHead + hex("0e"),                              // tag 14
        leafHead + hex("0405"),                            // int32 cut short
        leafHead + hex("0610414243"),                      // short string longer than the rest
        leafHead + hex("0cffffff7f41"),                    // long string of 2 GB
        leafHead + hex("0cffffffff"),                      // negative length
        leafHead + hex("12ffffff3f4100"),                  // wide string of a billion characters
        hex("01000000" "0000" "ffffff7f"),                 // display value longer than the stream
        hex("ffffff7f"),                                   // two billion root items
        hex("02000000") + valid.mid(4),                    // one item missing
        hex("01000000" "0000" "00000000" "0100000058" "06" "02"),   // operator 6
        hex("01000000" "0200"),                            // header byte out of range
        hex("01000000" "0100" "02" "00000000"),            // bool operator 2
        valid + hex("00"),                                 // trailing garbage
        leafHead + hex("0f0000c03f") + hex("00"),          // another whole tree, then garbage
        hex("010000") ,                                    // cut inside the count
    };
    // Lists nested deeper than any dialog builds.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += hex("01000000" "0100" "00");
    damaged << deep + hex("00000000");

    for (const QByteArray &bytes : damaged) {
        MapCriteria criteria;
        criteria.LoadFromBytes(valid);
        try {
            criteria.LoadFromBytes(bytes);
            ADD_FAILURE() << "no error for " << bytes.left(40).toHex().toStdString();
        } catch (const EReadError &e) {
            EXPECT_EQ(e.message(), "Stream-Read-Fehler");
        }
        EXPECT_EQ(criteria.GetFilterText(), "(Menge <= 10)") << bytes.left(40).toHex().toStdString();
    }
}
