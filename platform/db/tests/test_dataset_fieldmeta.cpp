// What fields tell the controls (name, alignment, width, valid characters,
// number range, place in the field list), the locate that starts beside the
// current row, and the notice that the fields are going away.
#include "datasettestutil.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/runtime/utf16.h"

namespace {

class FieldsLink : public TDataLink
{
public:
    QStringList log;
    TDataSet *watched = nullptr;

protected:
    void ActiveChanged() override { log << QStringLiteral("active:%1").arg(Active()); }
    void LayoutChanged() override { log << "layout"; }
    void FieldsDestroying() override
    {
        // The fields must still be there to be let go of.
        log << QStringLiteral("fields going:%1").arg(watched->FieldCount());
    }
};

} // namespace

class FieldMeta : public DbTest
{
protected:
    std::unique_ptr<TQuery> people(int count)
    {
        createPeople(db(), count);
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << "SELECT * FROM PEOPLE ORDER BY ID";
        q->RequestLive = true;
        q->setFetchSizes(4, 3);
        q->Open();
        return q;
    }
};
QV_DB_TEST_WITH_POSTGRES(FieldMeta);

TEST_P(FieldMeta, PresentationDefaultsFollowTheType)
{
    auto q = people(3);
    struct Case
    {
        const char *field;
        TFieldAlignment alignment;
        int width;
        QString valid, invalid;
    };
    const Case cases[] = {
        {"ID", faRightJustify, 11, "0123456789+-", "a.,eX "},
        {"NAME", faLeftJustify, 40, "aZ0 .,-ä", ""},
        {"AGE", faRightJustify, 11, "7-", "x"},
        {"BORN", faLeftJustify, 19, "12.: ", ""},
        {"NOTE", faLeftJustify, 10, "x", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        TField *f = q->FieldByName(c.field);
        EXPECT_EQ(f->Alignment(), c.alignment);
        EXPECT_EQ(f->DisplayWidth(), c.width);
        for (QChar ch : c.valid)
            EXPECT_TRUE(f->IsValidChar(ch)) << QString(ch).toStdString();
        for (QChar ch : c.invalid)
            EXPECT_FALSE(f->IsValidChar(ch)) << QString(ch).toStdString();
        EXPECT_TRUE(f->IsValidChar(QChar(8))) << "Backspace is always valid";
        EXPECT_EQ(f->DisplayName(), QString(c.field));
    }
    TField *age = q->FieldByName("AGE");
    age->DisplayLabel = "Alter";
    age->setAlignment(faCenter);
    age->setDisplayWidth(4);
    EXPECT_EQ(age->DisplayName(), "Alter");
    EXPECT_EQ(age->Alignment(), faCenter);
    EXPECT_EQ(age->DisplayWidth(), 4);
}

TEST_P(FieldMeta, NumbersOutsideTheRangeAreRefusedAndTheValueStays)
{
    auto q = people(3);
    TField *age = q->FieldByName("AGE");
    age->DisplayLabel = "Alter";
    age->MinValue = 0;
    age->MaxValue = 120;
    q->Edit();
    age->setAsInteger(120);
    try {
        age->setAsInteger(121);
        FAIL() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "'121' ist kein gültiger Wert für das Feld 'Alter'. Der erlaubte Bereich ist 0 bis 120.");
    }
    EXPECT_THROW(age->setAsInteger(-1), EDatabaseError);
    EXPECT_EQ(age->AsInteger(), 120);
    age->Clear();   // Null is no number: always allowed
    EXPECT_TRUE(age->IsNull());
    q->Cancel();
}

TEST_P(FieldMeta, TextsAreStoredAsWholeCharacters)
{
    // Each value set, and what the table holds afterwards: NAME holds 40
    // characters, and a character beyond U+FFFF (two UTF-16 units) is one of them.
    const QString cow = QString::fromUtf8("🐮");
    const QChar lone(char16_t(0xD800)), replacement(QChar::ReplacementCharacter);
    struct Case
    {
        QString value, stored;
    } const cases[] = {
        {QString(39, 'N') + cow, QString(39, 'N') + cow},
        {QString(39, 'N') + cow + "x", QString(39, 'N') + cow},
        {QString(40, 'N') + cow, QString(40, 'N')},
        {QString(38, 'N') + cow + cow, QString(38, 'N') + cow + cow},
        {QString("a") + lone + "b", QString("a") + replacement + "b"},
        {QString(39, 'N') + QChar(char16_t(0xD83D)), QString(39, 'N') + replacement},
    };
    auto q = people(2);
    for (const Case &c : cases) {
        ASSERT_TRUE(q->Locate("ID", Variant(1)));
        q->Edit();
        q->FieldByName("NAME")->setAsString(c.value);
        q->FieldByName("NOTE")->setAsString(c.value);
        EXPECT_EQ(q->FieldByName("NAME")->AsString().trimmed(), c.stored);
        q->Post();
        EXPECT_EQ(column("SELECT NAME FROM PEOPLE WHERE ID = 1").value(0).toString().trimmed(), c.stored)
            << c.value.toStdString();
        const QString note = column("SELECT NOTE FROM PEOPLE WHERE ID = 1").value(0).toString();
        EXPECT_EQ(note, ValidUtf16(c.value)) << "a memo is not cut, but cleaned: " << c.value.toStdString();
    }
}

TEST_P(FieldMeta, MovingAFieldKeepsItsValuesAndWrites)
{
    auto q = people(3);
    TField *name = q->FieldByName("NAME");
    const int dataColumn = name->FieldNo();
    name->setIndex(0);
    EXPECT_EQ(q->Fields(0), name);
    EXPECT_EQ(q->Fields(1)->FieldName(), "ID");
    EXPECT_EQ(q->FieldByName("ID")->Index(), 1);
    EXPECT_EQ(name->Index(), 0);
    EXPECT_EQ(name->FieldNo(), dataColumn) << "the column in the rows stays";
    EXPECT_EQ(q->FieldNames().first(), "NAME");
    EXPECT_EQ(name->AsString(), "Name01");
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 1);
    q->Edit();
    name->setAsString("Neu");
    q->Post();
    EXPECT_EQ(column("SELECT NAME FROM PEOPLE WHERE ID = 1").value(0).toString().trimmed(), "Neu");
    EXPECT_TRUE(q->Locate("NAME", Variant("Name02")));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 2);
    q->FieldByName("ID")->setIndex(99);   // clamped to the end
    EXPECT_EQ(q->Fields(q->FieldCount() - 1)->FieldName(), "ID");
}

TEST_P(FieldMeta, LocateNextStartsBesideTheCurrentRowAndWrapsOnce)
{
    // CITY "Berlin"/"berlin" on the IDs 5, 7, 12, 14 and 19 of 20.
    auto q = people(20);
    struct Case
    {
        int from;
        bool backward;
        int expected;   // 0: not found, the row stays
    };
    const Case cases[] = {
        {1, false, 5}, {5, false, 7}, {7, true, 5}, {13, false, 14}, {13, true, 12},
        {19, false, 5},   // wraps at the end
        {5, true, 19},    // wraps at the start
        {20, false, 5}, {1, true, 19},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.backward ? " backward" : " forward"));
        ASSERT_TRUE(q->Locate("ID", Variant(c.from)));
        EXPECT_EQ(q->LocateNext("CITY", {Variant("BER")}, loCaseInsensitive | loPartialKey, c.backward),
                  c.expected != 0);
        EXPECT_EQ(q->FieldByName("ID")->AsInteger(), c.expected ? c.expected : c.from);
    }
    // The only match is the current row: no other row, no move.
    ASSERT_TRUE(q->Locate("ID", Variant(3)));
    EXPECT_FALSE(q->LocateNext("NAME", {Variant("Name03")}, 0, false));
    EXPECT_FALSE(q->LocateNext("NAME", {Variant("Name03")}, 0, true));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);
    EXPECT_FALSE(q->LocateNext("NAME", {Variant("Niemand")}, 0, false));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);
    ASSERT_TRUE(q->Locate("ID", Variant(1)));
    EXPECT_TRUE(q->LocateNext("NAME", {Variant("Name03")}, 0, true));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 3);
}

TEST_P(FieldMeta, LocateNextOnAFilteredDataset)
{
    auto q = people(20);
    q->setFilter("AGE > 20");
    q->setFiltered(true);
    q->First();
    const int first = q->FieldByName("ID")->AsInteger();
    EXPECT_TRUE(q->LocateNext("FLAG", {Variant("T")}, 0, false));
    const int id = q->FieldByName("ID")->AsInteger();
    EXPECT_GT(id, first);
    EXPECT_EQ(id % 2, 0);
    EXPECT_GT(q->FieldByName("AGE")->AsInteger(), 20);
}

TEST_P(FieldMeta, ClosingTellsADisabledLinkBeforeTheFieldsGo)
{
    auto q = people(3);
    TDataSource src(q.get());
    FieldsLink link;
    link.VisualControl = true;
    link.watched = q.get();
    link.setDataSource(&src);
    link.log.clear();
    q->DisableControls();
    q->Close();
    EXPECT_EQ(link.log, QStringList{"fields going:8"}) << "the notice is not held back";
    EXPECT_TRUE(link.Active()) << "the active change itself waits for EnableControls";
    q->EnableControls();
    EXPECT_EQ(link.log, (QStringList{"fields going:8", "active:0"}));
    link.log.clear();
    q->Open();
    q->Close();   // enabled: the notice comes first, then the link goes inactive
    EXPECT_EQ(link.log, (QStringList{"active:1", "fields going:8", "active:0"}));
    // Closed and opened again while disabled: the new fields are announced.
    q->Open();
    link.log.clear();
    q->DisableControls();
    q->Close();
    q->Open();
    q->EnableControls();
    EXPECT_EQ(link.log, (QStringList{"fields going:8", "layout"}));
}

TEST_P(FieldMeta, AFieldIsFoundUnderAnySpellingOfItsName)
{
    auto q = people(1);
    // Every field under several spellings, more names than the look-up keeps
    // at hand, twice: the second round finds them again, none mixed up.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < q->FieldCount(); ++i) {
            TField *f = q->Fields(i);
            const QString name = f->FieldName();
            for (const QString &spelling : {name, name.toLower(), u' ' + name + u' ', u'\t' + name.toLower() + u'\n',
                                            name.left(1) + name.mid(1).toLower()}) {
                SCOPED_TRACE(qPrintable(u'[' + spelling + u']'));
                EXPECT_EQ(q->FindField(spelling), f);
            }
        }
    for (const char *unknown : {"", " ", "NAMEX", "NAM", "N AME"})
        EXPECT_EQ(q->FindField(QString::fromLatin1(unknown)), nullptr) << unknown;
}
