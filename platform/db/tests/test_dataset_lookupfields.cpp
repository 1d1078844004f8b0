// Lookup fields: values from a second dataset by key, kept per key until the
// lookup dataset's data change, written through their key fields, and the
// German errors of incomplete or circular declarations, on both drivers.
#include "datasettestutil.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"

class DataSetLookupFields : public DbTest
{
protected:
    // CITIES (CODE, NAME) 1 Berlin, 2 Köln, 3 Bonn; PERSONS (ID, CITYCODE)
    // 1 -> 1, 2 -> 2, 3 -> NULL, 4 -> 9 (no such city), 5 -> 1.
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringList{"CREATE TABLE CITIES (CODE INTEGER NOT NULL, NAME CHAR(40), PRIMARY KEY (CODE))"});
        db().execute(QStringList{"CREATE TABLE PERSONS (ID INTEGER NOT NULL, CITYCODE INTEGER, PRIMARY KEY (ID))"});
        db().execute("INSERT INTO CITIES (CODE, NAME) VALUES (1, 'Berlin')");
        db().execute("INSERT INTO CITIES (CODE, NAME) VALUES (2, 'Köln')");
        db().execute("INSERT INTO CITIES (CODE, NAME) VALUES (3, 'Bonn')");
        for (auto [id, code] : {std::pair{1, 1}, {2, 2}, {4, 9}, {5, 1}})
            db().execute(QStringLiteral("INSERT INTO PERSONS (ID, CITYCODE) VALUES (%1, %2)").arg(id).arg(code));
        db().execute("INSERT INTO PERSONS (ID, CITYCODE) VALUES (3, NULL)");
        cities = query("SELECT * FROM CITIES ORDER BY CODE");
        persons = query("SELECT * FROM PERSONS ORDER BY ID");
    }
    void TearDown() override
    {
        persons.reset();
        cities.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<TQuery> query(const QString &sql)
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << sql;
        q->RequestLive = true;
        return q;
    }
    TLookupFieldDef cityName() const
    {
        TLookupFieldDef d;
        d.FieldName = "CITYNAME";
        d.Size = 40;
        d.KeyFields = "CITYCODE";
        d.LookupDataSet = cities.get();
        d.LookupKeyFields = "CODE";
        d.LookupResultField = "NAME";
        return d;
    }
    QStringList cityNamesToEof()
    {
        QStringList out;
        for (persons->First(); !persons->Eof(); persons->Next())
            out << (persons->FieldByName("CITYNAME")->IsNull() ? QString("<null>")
                                                               : persons->FieldByName("CITYNAME")->AsString());
        return out;
    }
    std::unique_ptr<TQuery> cities, persons;
};
QV_DB_TEST_WITH_POSTGRES(DataSetLookupFields);

TEST_P(DataSetLookupFields, EachRowShowsTheResultOfItsKeyAndTheLookupDataSetStaysPut)
{
    cities->Open();
    cities->Last();
    int citiesScrolled = 0;
    cities->AfterScroll = [&](TDataSet &) { ++citiesScrolled; };
    TDataSource citySource(cities.get());
    int cityChanges = 0;
    citySource.OnDataChange = [&](TDataSource &, TField *) { ++cityChanges; };
    persons->AddLookupField(cityName());
    persons->Open();

    TField *f = persons->FieldByName("cityname");
    EXPECT_EQ(f->FieldKind(), fkLookup);
    EXPECT_EQ(persons->FieldByName("CITYCODE")->FieldKind(), fkData);
    EXPECT_EQ(f->KeyFields(), "CITYCODE");
    EXPECT_EQ(f->LookupDataSet(), cities.get());
    EXPECT_EQ(f->LookupKeyFields(), "CODE");
    EXPECT_EQ(f->LookupResultField(), "NAME");
    EXPECT_EQ(f->Index(), persons->FieldCount() - 1);   // after the columns
    EXPECT_EQ(persons->FieldDefs().size(), 2);          // no column of its own
    EXPECT_TRUE(dynamic_cast<TStringField *>(f));

    // NULL key and a key without a city give Null.
    EXPECT_EQ(cityNamesToEof(), (QStringList{"Berlin", "Köln", "<null>", "<null>", "Berlin"}));
    EXPECT_EQ(cities->FieldByName("CODE")->AsInteger(), 3);
    EXPECT_EQ(citiesScrolled, 0);
    EXPECT_EQ(cityChanges, 0);
    // Berlin, Köln and the missing 9 are each looked up once.
    EXPECT_EQ(f->lookupState()->cachedKeys(), 3);
}

TEST_P(DataSetLookupFields, ValuesAreKeptPerKeyUntilTheLookupDataSetChanges)
{
    cities->Open();
    persons->AddLookupField(cityName());
    persons->Open();
    EXPECT_EQ(persons->FieldByName("CITYNAME")->AsString(), "Berlin");

    // A change behind the dataset's back is not seen while the cache holds ...
    db().execute("UPDATE CITIES SET NAME = 'Spandau' WHERE CODE = 1");
    EXPECT_EQ(persons->FieldByName("CITYNAME")->AsString(), "Berlin");
    // ... but scrolling the lookup dataset keeps it, and refreshing drops it.
    cities->Next();
    EXPECT_EQ(persons->FieldByName("CITYNAME")->AsString(), "Berlin");
    cities->Refresh();
    EXPECT_EQ(persons->FieldByName("CITYNAME")->AsString(), "Spandau");

    // A post through the lookup dataset is seen at once.
    ASSERT_TRUE(cities->Locate("CODE", Variant(qint64(1))));
    cities->Edit();
    cities->FieldByName("NAME")->setAsString("Mitte");
    cities->Post();
    EXPECT_EQ(persons->FieldByName("CITYNAME")->AsString(), "Mitte");

    // A closed lookup dataset gives Null, and values again once it is open.
    cities->Close();
    EXPECT_TRUE(persons->FieldByName("CITYNAME")->IsNull());
    cities->Open();
    EXPECT_EQ(persons->FieldByName("CITYNAME")->AsString(), "Mitte");
}

TEST_P(DataSetLookupFields, TheKeyFieldIsWrittenAndTheLookupFieldFollowsIt)
{
    cities->Open();
    persons->AddLookupField(cityName());
    persons->Open();
    TField *name = persons->FieldByName("CITYNAME");

    persons->Edit();
    EXPECT_THROW(name->setAsString("Bonn"), EDatabaseError);
    persons->FieldByName("CITYCODE")->setAsInteger(3);
    EXPECT_EQ(name->AsString(), "Bonn");
    persons->Post();
    EXPECT_EQ(column("SELECT CITYCODE FROM PERSONS WHERE ID = 1").value(0).toInt(), 3);

    persons->Append();
    EXPECT_TRUE(name->IsNull());
    persons->FieldByName("ID")->setAsInteger(6);
    persons->FieldByName("CITYCODE")->setAsInteger(2);
    EXPECT_EQ(name->AsString(), "Köln");
    persons->Post();
    EXPECT_EQ(column("SELECT CITYCODE FROM PERSONS WHERE ID = 6").value(0).toInt(), 2);
    EXPECT_EQ(name->AsString(), "Köln");

    // A record being edited in the lookup dataset is not posted by a read.
    cities->Edit();
    cities->FieldByName("NAME")->setAsString("Nicht gespeichert");
    ASSERT_TRUE(persons->Locate("ID", Variant(qint64(5))));
    EXPECT_TRUE(name->IsNull());
    EXPECT_EQ(cities->State(), dsEdit);
    cities->Cancel();
    EXPECT_EQ(name->AsString(), "Berlin");
}

TEST_P(DataSetLookupFields, SeveralKeyFieldsMatchTogether)
{
    db().execute(QStringList{"CREATE TABLE RATES (LAND CHAR(2) NOT NULL, KIND INTEGER NOT NULL, RATE CHAR(10),",
                             "  PRIMARY KEY (LAND, KIND))"});
    db().execute("INSERT INTO RATES (LAND, KIND, RATE) VALUES ('DE', 1, 'voll')");
    db().execute("INSERT INTO RATES (LAND, KIND, RATE) VALUES ('DE', 2, 'ermäßigt')");
    db().execute("INSERT INTO RATES (LAND, KIND, RATE) VALUES ('AT', 1, 'Normal')");
    db().execute(QStringList{"CREATE TABLE ITEMS (ID INTEGER NOT NULL, LAND CHAR(2), KIND INTEGER, PRIMARY KEY (ID))"});
    db().execute("INSERT INTO ITEMS (ID, LAND, KIND) VALUES (1, 'AT', 1)");
    db().execute("INSERT INTO ITEMS (ID, LAND, KIND) VALUES (2, 'DE', 2)");
    db().execute("INSERT INTO ITEMS (ID, LAND, KIND) VALUES (3, 'AT', 2)");
    auto rates = query("SELECT * FROM RATES");
    auto items = query("SELECT * FROM ITEMS ORDER BY ID");
    rates->Open();
    TLookupFieldDef d;
    d.FieldName = "RATE";
    d.KeyFields = "LAND;KIND";
    d.LookupDataSet = rates.get();
    d.LookupKeyFields = "LAND;KIND";
    d.LookupResultField = "RATE";
    items->AddLookupField(d);
    items->Open();
    QStringList got;
    for (; !items->Eof(); items->Next())
        got << items->FieldByName("RATE")->AsString();
    EXPECT_EQ(got, (QStringList{"Normal", "ermäßigt", ""}));
}

TEST_P(DataSetLookupFields, BadDeclarationsRaiseGermanErrorsAndLeaveTheDataSetUsable)
{
    struct Case
    {
        const char *what;
        std::function<void(TLookupFieldDef &)> spoil;
        const char *message;
    };
    const char *incomplete = "Die Lookup-Informationen für das Feld 'CITYNAME' sind unvollständig.";
    const std::vector<Case> cases = {
        {"no lookup dataset", [](TLookupFieldDef &d) { d.LookupDataSet = nullptr; }, incomplete},
        {"no result field", [](TLookupFieldDef &d) { d.LookupResultField.clear(); }, incomplete},
        {"no key fields", [](TLookupFieldDef &d) { d.KeyFields = " ; "; }, incomplete},
        {"key counts differ", [](TLookupFieldDef &d) { d.LookupKeyFields = "CODE;NAME"; }, incomplete},
        {"itself", [this](TLookupFieldDef &d) { d.LookupDataSet = persons.get(); },
         "Zirkuläre Datenverbindungen sind nicht erlaubt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLookupFieldDef d = cityName();
        c.spoil(d);
        try {
            persons->AddLookupField(d);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }

    // Errors found when the dataset opens leave it closed; it opens once the
    // declaration is gone.
    cities->Open();
    TLookupFieldDef unknownKey = cityName();
    unknownKey.KeyFields = "TOWN";
    persons->AddLookupField(unknownKey);
    EXPECT_THROW(persons->Open(), EDatabaseError);
    EXPECT_FALSE(persons->Active());
    persons->ClearLookupFields();
    TLookupFieldDef clash = cityName();
    clash.FieldName = "citycode";
    persons->AddLookupField(clash);
    EXPECT_THROW(persons->Open(), EDatabaseError);
    EXPECT_FALSE(persons->Active());
    persons->ClearLookupFields();
    persons->Open();
    EXPECT_EQ(persons->FieldCount(), 2);
    EXPECT_THROW(persons->AddLookupField(cityName()), EDatabaseError);   // only while closed
    persons->Close();

    // An unknown result field raises when a value is read; searching a lookup
    // field is refused with its own message and the record stays.
    TLookupFieldDef badResult = cityName();
    badResult.LookupResultField = "TITLE";
    persons->AddLookupField(badResult);
    persons->Open();
    EXPECT_THROW(persons->FieldByName("CITYNAME")->AsString(), EDatabaseError);
    persons->Next();
    const std::function<void()> searches[] = {
        [&] { persons->Locate("CITYNAME", Variant(QString("Berlin"))); },
        [&] { persons->LocateNext("ID;CITYNAME", {Variant(1), Variant(QString("Berlin"))}, {}, false); },
    };
    for (const auto &search : searches) {
        try {
            search();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), "Nach dem Lookup-Feld 'CITYNAME' kann nicht gesucht werden.");
        }
        EXPECT_EQ(persons->FieldByName("ID")->AsInteger(), 2);
    }
}

TEST_P(DataSetLookupFields, ALookupDataSetThatGoesAwayGivesNull)
{
    cities->Open();
    persons->AddLookupField(cityName());
    persons->Open();
    EXPECT_EQ(persons->FieldByName("CITYNAME")->AsString(), "Berlin");
    cities.reset();
    EXPECT_EQ(persons->FieldByName("CITYNAME")->LookupDataSet(), nullptr);
    persons->Next();
    EXPECT_TRUE(persons->FieldByName("CITYNAME")->IsNull());
}
