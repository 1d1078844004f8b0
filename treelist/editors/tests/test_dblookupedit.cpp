#include "treelist/editors/dblookupedit.h"
#include "treelist/editors/fieldhelpers.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/tests/dbfixture.h"

#include <gtest/gtest.h>

namespace {

// FRUITS (CODE, NAME): 1 Apfel, 2 Aprikose, 3 Banane, 4 Birne;
// ORDERS (ID, FRUIT): 1 -> 3, 2 -> NULL; the lookup field FRUITNAME.
class LookupEdit : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringList{"CREATE TABLE FRUITS (CODE INTEGER NOT NULL, NAME CHAR(30), PRIMARY KEY (CODE))"});
        db().execute(QStringList{"CREATE TABLE ORDERS (ID INTEGER NOT NULL, FRUIT INTEGER, PRIMARY KEY (ID))"});
        int code = 1;
        for (const char *name : {"Apfel", "Aprikose", "Banane", "Birne"})
            db().execute(QStringLiteral("INSERT INTO FRUITS (CODE, NAME) VALUES (%1, '%2')").arg(code++).arg(name));
        db().execute("INSERT INTO ORDERS (ID, FRUIT) VALUES (1, 3)");
        db().execute("INSERT INTO ORDERS (ID, FRUIT) VALUES (2, NULL)");
        fruits = query("SELECT * FROM FRUITS ORDER BY CODE");
        orders = query("SELECT * FROM ORDERS ORDER BY ID");
        TLookupFieldDef d;
        d.FieldName = "FRUITNAME";
        d.Size = 30;
        d.KeyFields = "FRUIT";
        d.LookupDataSet = fruits.get();
        d.LookupKeyFields = "CODE";
        d.LookupResultField = "NAME";
        orders->AddLookupField(d);
        fruits->Open();
        orders->Open();
        w = std::make_unique<TestEditWindow>();
        edit = new TuxInplaceLookupEdit(w->host);
        edit->SetLookupField(orders->FieldByName("FRUITNAME"));
        edit->SetImmediateDropDown(false);
    }
    void TearDown() override
    {
        w.reset();
        orders.reset();
        fruits.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<TQuery> query(const QString &sql)
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << sql;
        q->RequestLive = true;
        return q;
    }
    void show()
    {
        w->host->BeginLoadEditValue();
        edit->SetEditValue(Variant(orders->FieldByName("FRUITNAME")->DisplayText()));
        w->host->EndLoadEditValue();
        edit->ShowAt(TRect(10, 10, 130, 30));
        QApplication::processEvents();
    }
    QString selected()
    {
        QString s;
        edit->GetSelText(s);
        return s;
    }
    Variant fruit() { return orders->FieldByName("FRUIT")->Value(); }

    std::unique_ptr<TQuery> fruits, orders;
    std::unique_ptr<TestEditWindow> w;
    TuxInplaceLookupEdit *edit = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Standard, LookupEdit, ::testing::Values(TTestDriver::Standard));

} // namespace

TEST_P(LookupEdit, TypingCompletesFromTheLookupTable)
{
    orders->Locate("ID", Variant(2));
    show();
    EXPECT_EQ(edit->GetText(), QString());
    typeText(QStringLiteral("a"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("Apfel"));
    EXPECT_EQ(selected(), QStringLiteral("pfel"));
    EXPECT_EQ(fruit().toInt(), 1);
    typeText(QStringLiteral("pr"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("Aprikose"));
    EXPECT_EQ(selected(), QStringLiteral("ikose"));
    EXPECT_EQ(fruit().toInt(), 2);
    typeText(QStringLiteral("x"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("Aprikose")) << "a letter that matches nothing is dropped";
    EXPECT_EQ(fruit().toInt(), 2);
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(orders->State(), dsEdit);
}

TEST_P(LookupEdit, BackspaceAndClearKeyEmptyTheKey)
{
    orders->Locate("ID", Variant(1));
    show();
    EXPECT_EQ(edit->GetText(), QStringLiteral("Banane"));
    edit->SetCanDeleteText(true);
    edit->SelectAll();
    typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_TRUE(fruit().isNull());
    EXPECT_EQ(edit->GetText(), QString());

    orders->Cancel();
    orders->Locate("ID", Variant(1));
    show();
    edit->SetClearKey(ShortCut(VK_DELETE, TShiftState(ssCtrl)));
    typeKey(Qt::Key_Delete, QString(), Qt::ControlModifier);
    EXPECT_TRUE(fruit().isNull()) << "the shortcut clears the key with the list closed";
}

TEST_P(LookupEdit, ListOpensOnTheKeyEnterTakesEscapeKeeps)
{
    orders->Locate("ID", Variant(1));
    show();
    typeKey(Qt::Key_F4);
    ASSERT_TRUE(edit->DroppedDown());
    TPopupDBLookupListBox *list = edit->PopupList();
    EXPECT_EQ(list->Count(), 4) << "four records, seven rows: four rows";
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->Items().at(2), QStringLiteral("Banane"));
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(fruit().toInt(), 3) << "Escape keeps the key";

    typeKey(Qt::Key_F4);
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(fruit().toInt(), 4);
    EXPECT_EQ(edit->GetText(), QStringLiteral("Birne"));
    EXPECT_TRUE(w->host->keys.empty());
}

TEST_P(LookupEdit, ListSourceModeKeepsTheKeyAndShowsFewRows)
{
    auto three = query("SELECT * FROM FRUITS WHERE CODE <= 3 ORDER BY CODE");
    three->Open();
    TDataSource source(three.get());
    auto *listEdit = new TuxInplaceLookupEdit(w->host);
    listEdit->SetListSource(&source);
    listEdit->SetKeyFieldName("CODE");
    listEdit->SetListFieldName("NAME");
    listEdit->SetImmediateDropDown(false);
    EXPECT_FALSE(listEdit->LookupFieldMode());
    w->host->BeginLoadEditValue();
    listEdit->SetEditValue(Variant(2));
    w->host->EndLoadEditValue();
    EXPECT_EQ(listEdit->GetText(), QStringLiteral("Aprikose"));
    listEdit->ShowAt(TRect(10, 40, 130, 60));
    QApplication::processEvents();
    listEdit->DropDown();
    EXPECT_EQ(listEdit->PopupList()->Count(), 3);
    EXPECT_EQ(listEdit->PopupList()->ClientHeight(), 3 * listEdit->PopupList()->ItemHeight());
    listEdit->CloseUp(false);
    typeText(QStringLiteral("b"));
    EXPECT_EQ(listEdit->KeyValue().toInt(), 3);
    EXPECT_EQ(listEdit->GetText(), QStringLiteral("Banane"));
    typeText(QStringLiteral("z"));
    EXPECT_EQ(listEdit->KeyValue().toInt(), 3) << "no fruit starts with bz";
}

TEST_P(LookupEdit, StandaloneKeepsTheKeyAndLeavesTheKeyFieldsAlone)
{
    orders->Locate("ID", Variant(1));
    edit->SetStandalone(true);
    edit->SetCanDeleteText(true);
    edit->SetLookupValue(Variant(2));
    EXPECT_EQ(edit->GetText(), QStringLiteral("Aprikose"));
    EXPECT_FALSE(edit->Modified()) << "setting the value is no change of the user's";
    edit->ShowAt(TRect(10, 10, 130, 30));
    QApplication::processEvents();

    // Typing, the list and clearing: each step's kept key and text; the
    // order's key field keeps 3 all along and the order is never edited.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        Variant key;
        const char *text;
    } steps[] = {
        {"typing b", [&] { typeText(QStringLiteral("b")); }, Variant(3), "Banane"},
        {"typing i", [&] { typeText(QStringLiteral("i")); }, Variant(4), "Birne"},
        {"list up and Enter",
         [&] {
             typeKey(Qt::Key_F4);
             typeKey(Qt::Key_Up);
             typeKey(Qt::Key_Return, QStringLiteral("\r"));
         },
         Variant(3), "Banane"},
        {"clearing", [&] { edit->SelectAll(); typeKey(Qt::Key_Backspace, QStringLiteral("\b")); }, Variant::Null(), ""},
        {"a key not in the list", [&] { edit->SetLookupValue(Variant(99)); }, Variant(99), ""},
    };
    for (const Step &s : steps) {
        s.act();
        if (s.key.isNull())
            EXPECT_TRUE(edit->KeyValue().isNull()) << s.what;
        else
            EXPECT_EQ(Variant::compare(edit->KeyValue(), s.key), 0) << s.what;
        EXPECT_EQ(edit->GetText(), QString::fromUtf8(s.text)) << s.what;
        EXPECT_EQ(fruit().toInt(), 3) << s.what;
        EXPECT_EQ(orders->State(), dsBrowse) << s.what;
    }
}

TEST_P(LookupEdit, FieldHelpers)
{
    TField *name = orders->FieldByName("FRUITNAME");
    EXPECT_TRUE(CanModifyLookupKeyFields(name));
    EXPECT_FALSE(CanModifyLookupKeyFields(orders->FieldByName("FRUIT"))) << "no lookup field";
    EXPECT_FALSE(CanModifyLookupKeyFields(nullptr));
    EXPECT_EQ(GetBlobEditKindOfField(nullptr), bekBlob);
    EXPECT_EQ(GetBlobEditKindOfField(name), bekBlob);
    EXPECT_EQ(GetBlobEditKind(true, bekPict, name), bekPict);
    struct Case { Variant a, b; bool equal; };
    const Case cases[] = {
        {Variant(1), Variant(1), true},        {Variant(1), Variant(2), false},
        {Variant::Null(), Variant::Null(), true}, {Variant::Null(), Variant(0), false},
        {Variant(QStringLiteral("a")), Variant(QStringLiteral("a")), true},
    };
    for (const Case &k : cases)
        EXPECT_EQ(VariantsEqual(k.a, k.b), k.equal);
}

TEST_P(LookupEdit, PictureIntoABlobFieldAndBack)
{
    db().execute(QStringList{"CREATE TABLE PICS (ID INTEGER NOT NULL, PIC BLOB, PRIMARY KEY (ID))"});
    db().execute("INSERT INTO PICS (ID) VALUES (1)");
    auto pics = query("SELECT * FROM PICS");
    pics->Open();
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    TuxPicture picture;
    picture.Assign(img);
    pics->Edit();
    SetBitmapFieldValue(pics->FieldByName("PIC"), &picture);
    pics->Post();
    pics->Close();
    pics->Open();
    TuxPicture back;
    LoadPictureFromVariant(back, pics->FieldByName("PIC")->Value());
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(QColor(back.Graphic().pixel(3, 3)), QColor(Qt::magenta));
    pics->Edit();
    SetBitmapFieldValue(pics->FieldByName("PIC"), nullptr);
    EXPECT_TRUE(pics->FieldByName("PIC")->IsNull());
    pics->Cancel();
}

// A key over several fields as one value and back: parts with the separator
// and the escape, empty parts, and each part in its key field's type.
TEST_P(LookupEdit, KeysOverSeveralFieldsRoundTrip)
{
    db().execute(QStringList{"CREATE TABLE PAIRS (TXT VARCHAR(10), NR INTEGER, D DATE, F DOUBLE PRECISION)"});
    auto pairs = query("SELECT * FROM PAIRS");
    pairs->Open();
    const QString fields = "TXT;NR;D;F";
    struct Case
    {
        QList<Variant> parts;
        const char *encoded;   // nullptr: no value
    } cases[] = {
        {{Variant("a;b"), Variant(7), Variant::fromDate(46000), Variant(1.5)}, "a\\;b;7;46000;1.5"},
        {{Variant("c:\\x"), Variant::Null(), Variant::Null(), Variant::Null()}, "c:\\\\x;;;"},
        {{Variant::Null(), Variant(0), Variant::Null(), Variant(-2.25)}, ";0;;-2.25"},
        {{Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()}, nullptr},
    };
    for (const Case &c : cases) {
        const Variant key = EncodeLookupKey(c.parts);
        if (!c.encoded) {
            EXPECT_TRUE(key.isNull());
        } else {
            EXPECT_EQ(key.toString(), QString::fromUtf8(c.encoded));
        }
        const QList<Variant> back = LookupKeyParts(key, pairs.get(), fields);
        ASSERT_EQ(back.size(), c.parts.size()) << c.encoded;
        for (qsizetype i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back.at(i).type(), c.parts.at(i).type()) << c.encoded << " part " << i;
            EXPECT_EQ(Variant::compare(back.at(i), c.parts.at(i)), 0) << c.encoded << " part " << i;
        }
    }
    // One key field: the value itself, in the field's type.
    EXPECT_EQ(EncodeLookupKey({Variant(3)}).toInt(), 3);
    const QList<Variant> one = LookupKeyParts(Variant("3"), fruits.get(), "CODE");
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().type(), VarType::Integer);
}

// Bound to a lookup field over two key fields, the editor reads and writes
// both of them.
TEST_P(LookupEdit, TwoKeyFieldsAreReadAndWrittenTogether)
{
    db().execute(QStringList{"CREATE TABLE KINDS (AREA VARCHAR(4) NOT NULL, NR INTEGER NOT NULL, BEZ VARCHAR(20),"
                             " PRIMARY KEY (AREA, NR))"});
    db().execute(QStringList{"CREATE TABLE FILES (ID INTEGER NOT NULL, BER VARCHAR(4), ART INTEGER, PRIMARY KEY (ID))"});
    db().execute("INSERT INTO KINDS (AREA, NR, BEZ) VALUES ('A', 1, 'Brief')");
    db().execute("INSERT INTO KINDS (AREA, NR, BEZ) VALUES ('B', 1, 'Brief B')");
    db().execute("INSERT INTO FILES (ID, BER, ART) VALUES (1, 'A', 1)");
    auto kinds = query("SELECT * FROM KINDS ORDER BY AREA, NR");
    auto files = query("SELECT * FROM FILES");
    TLookupFieldDef d;
    d.FieldName = "ARTBEZ";
    d.Size = 20;
    d.KeyFields = "BER;ART";
    d.LookupDataSet = kinds.get();
    d.LookupKeyFields = "AREA;NR";
    d.LookupResultField = "BEZ";
    files->AddLookupField(d);
    kinds->Open();
    files->Open();
    auto *two = new TuxInplaceLookupEdit(w->host);
    two->SetLookupField(files->FieldByName("ARTBEZ"));
    EXPECT_EQ(LookupKeyParts(two->KeyValue(), files.get(), "BER;ART"), (QList<Variant>{Variant("A"), Variant(1)}));
    ASSERT_TRUE(two->SetKeyValue(EncodeLookupKey({Variant("B"), Variant(1)})));
    EXPECT_EQ(files->FieldByName("BER")->Value().toString(), "B");
    EXPECT_EQ(files->FieldByName("ART")->Value().toInt(), 1);
    EXPECT_EQ(two->GetText(), "Brief B");
    files->Cancel();
}
