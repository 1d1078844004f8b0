// Data sources and data links: every notification, DisableControls nesting,
// the buffer window, and master/detail datasets, on both drivers.
#include "datasettestutil.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace {

// Writes every notification it gets into a log.
class RecordingLink : public TDataLink
{
public:
    QStringList log;
    TField *updateTarget = nullptr;   // UpdateData writes "from control" here
    TField **focusAsked = nullptr;

protected:
    void ActiveChanged() override { log << QStringLiteral("active:%1").arg(Active()); }
    void DataSetChanged() override { log << "changed"; }
    void DataSetScrolled(int distance) override { log << QStringLiteral("scrolled:%1").arg(distance); }
    void RecordChanged(TField *field) override { log << "record:" + (field ? field->FieldName() : QString("-")); }
    void EditingChanged() override { log << QStringLiteral("editing:%1").arg(Editing()); }
    void UpdateData() override
    {
        log << "update";
        if (updateTarget)
            updateTarget->setAsString("from control");
    }
    void CheckBrowseMode() override { log << "check"; }
    void LayoutChanged() override { log << "layout"; }
    void FocusControl(TField **field) override { log << "focus:" + (*field)->FieldName(); }
};

} // namespace

class DataSetLinks : public DbTest
{
protected:
    std::unique_ptr<TQuery> people(const QString &sql = "SELECT * FROM PEOPLE ORDER BY ID")
    {
        auto q = std::make_unique<TQuery>(&db());
        q->SQL << sql;
        q->RequestLive = true;
        q->setFetchSizes(4, 3);
        return q;
    }
};
QV_DB_TEST_WITH_POSTGRES(DataSetLinks);

TEST_P(DataSetLinks, EveryNotificationReachesTheLink)
{
    createPeople(db(), 5);
    auto q = people();
    TDataSource src(q.get());
    RecordingLink link;
    link.setDataSource(&src);
    QStringList dataChanges;
    src.OnDataChange = [&](TDataSource &, TField *f) { dataChanges << (f ? f->FieldName() : QString("-")); };
    auto step = [&](const std::function<void()> &f) {
        link.log.clear();
        f();
        return link.log;
    };
    EXPECT_EQ(step([&] { q->Open(); }), (QStringList{"active:1"}));
    EXPECT_EQ(step([&] { q->Next(); }), (QStringList{"check", "scrolled:1"}));
    EXPECT_EQ(step([&] { q->MoveBy(2); }), (QStringList{"check", "scrolled:2"}));
    EXPECT_EQ(step([&] { q->Last(); }), (QStringList{"check", "changed"}));
    EXPECT_EQ(step([&] { q->Next(); }), QStringList{"check"});   // nothing moved
    EXPECT_EQ(step([&] { q->Edit(); }), (QStringList{"check", "editing:1", "record:-"}));
    EXPECT_EQ(step([&] { q->FieldByName("NAME")->setAsString("x"); }), (QStringList{"record:NAME"}));
    EXPECT_EQ(step([&] { q->FieldByName("CITY")->FocusControl(); }), (QStringList{"focus:CITY"}));
    link.updateTarget = q->FieldByName("NOTE");
    EXPECT_EQ(step([&] { q->Post(); }), (QStringList{"update", "check", "editing:0", "changed"}));
    EXPECT_EQ(column("SELECT NOTE FROM PEOPLE WHERE ID = 5").value(0).toString(), "from control");
    link.updateTarget = nullptr;
    EXPECT_EQ(step([&] { q->Refresh(); }), (QStringList{"check", "changed"}));
    EXPECT_EQ(step([&] { q->Close(); }), (QStringList{"active:0"}));
    EXPECT_FALSE(dataChanges.isEmpty());
    EXPECT_TRUE(dataChanges.contains("NAME"));

    // A data source switched off tells its links that the data went inactive.
    q->Open();
    EXPECT_TRUE(link.Active());
    src.setEnabled(false);
    EXPECT_FALSE(link.Active());
    src.setEnabled(true);
    EXPECT_TRUE(link.Active());
}

// A statement run again on the open query: the fields stay and the links
// hear of changed rows where the columns are the same; other columns, a row
// being edited or a closed query take a close and an open; a failing
// statement leaves the query closed.
TEST_P(DataSetLinks, ARerunKeepsTheFieldsWhereTheColumnsStay)
{
    createPeople(db(), 5);
    auto q = people("SELECT * FROM PEOPLE WHERE ID <= 3 ORDER BY ID");
    TDataSource src(q.get());
    RecordingLink link;
    link.setDataSource(&src);
    int opened = 0, beforeOpen = 0;
    q->BeforeOpen = [&](TDataSet &) { ++beforeOpen; };
    q->AfterOpen = [&](TDataSet &) { ++opened; };
    const auto rerun = [&](const QString &sql) {
        q->SQL = QStringList{sql};
        link.log.clear();
        q->Rerun();
        return link.log;
    };
    EXPECT_EQ(rerun("SELECT * FROM PEOPLE WHERE ID <= 3 ORDER BY ID"), (QStringList{"active:1"})) << "a closed query opens";
    q->Last();
    TField *name = q->FieldByName("NAME");
    EXPECT_EQ(rerun("SELECT * FROM PEOPLE WHERE ID > 3 ORDER BY ID"), QStringList{"changed"});
    EXPECT_EQ(q->FieldByName("NAME"), name) << "the fields stay";
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 4);
    EXPECT_EQ(name->AsString(), "Name04");
    EXPECT_EQ(rerun("SELECT * FROM PEOPLE WHERE ID > 99"), QStringList{"changed"});
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(beforeOpen, 3);
    EXPECT_EQ(opened, 3);

    EXPECT_EQ(rerun("SELECT ID, NAME FROM PEOPLE ORDER BY ID"), (QStringList{"active:0", "active:1"})) << "other columns";
    EXPECT_EQ(q->FieldCount(), 2);
    EXPECT_EQ(q->RecordCount(), 5);

    q->Edit();
    q->FieldByName("NAME")->setAsString("nie gespeichert");
    const QStringList whileEditing = rerun("SELECT ID, NAME FROM PEOPLE ORDER BY ID");
    EXPECT_TRUE(whileEditing.contains("active:0") && whileEditing.contains("active:1")) << whileEditing.join(' ').toStdString();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(column("SELECT NAME FROM PEOPLE WHERE ID = 1").value(0).toString().trimmed(), "Name01");

    EXPECT_ANY_THROW(rerun("SELECT ID, NAME FROM GIBTESNICHT"));
    EXPECT_FALSE(q->Active());
}

TEST_P(DataSetLinks, DisabledControlsHearOneChangeAfterTheLastEnable)
{
    createPeople(db(), 8);
    auto q = people();
    TDataSource src(q.get());
    RecordingLink visual, detail;
    visual.VisualControl = true;
    visual.setDataSource(&src);
    detail.setDataSource(&src);   // not visual: keeps hearing everything
    q->Open();
    visual.log.clear();
    detail.log.clear();
    q->DisableControls();
    q->DisableControls();
    EXPECT_TRUE(q->ControlsDisabled());
    q->Next();
    q->Edit();
    q->Cancel();
    q->Last();
    q->EnableControls();
    EXPECT_TRUE(visual.log.isEmpty());
    q->EnableControls();
    EXPECT_FALSE(q->ControlsDisabled());
    EXPECT_EQ(visual.log, (QStringList{"changed"}));
    EXPECT_TRUE(detail.log.contains("scrolled:1"));
    EXPECT_TRUE(detail.log.contains("editing:1"));

    // A state change while disabled is reported on enabling.
    visual.log.clear();
    q->DisableControls();
    q->Close();
    q->EnableControls();
    EXPECT_EQ(visual.log, (QStringList{"active:0"}));
}

TEST_P(DataSetLinks, BufferWindowFollowsTheCurrentRecord)
{
    createPeople(db(), 12);
    auto q = people();
    TDataSource src(q.get());
    RecordingLink link;
    link.setDataSource(&src);
    link.setBufferCount(5);
    q->Open();
    EXPECT_EQ(link.RecordCount(), 5);
    EXPECT_EQ(link.ActiveRecord(), 0);
    auto rowIds = [&] {
        QList<int> ids;
        const int saved = link.ActiveRecord();
        for (int i = 0; i < link.RecordCount(); ++i) {
            link.setActiveRecord(i);
            ids << q->FieldByName("ID")->AsInteger();
        }
        link.setActiveRecord(saved);
        return ids;
    };
    EXPECT_EQ(rowIds(), (QList<int>{1, 2, 3, 4, 5}));
    q->MoveBy(6);   // ID 7: the window slides so that it is the last row
    EXPECT_EQ(link.ActiveRecord(), 4);
    EXPECT_EQ(rowIds(), (QList<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(q->FieldByName("ID")->AsInteger(), 7);   // switching back restored the current row
    q->MoveBy(-3);   // ID 4 lies inside the window
    EXPECT_EQ(link.ActiveRecord(), 1);
    q->Last();
    EXPECT_EQ(rowIds(), (QList<int>{8, 9, 10, 11, 12}));
    EXPECT_EQ(link.ActiveRecord(), 4);
    EXPECT_THROW(link.setActiveRecord(5), EListError);
    // Fewer rows than the window.
    q->Close();
    q->SQL.clear();
    q->SQL << "SELECT * FROM PEOPLE WHERE ID < 3";
    q->Open();
    EXPECT_EQ(link.RecordCount(), 2);
    q->Next();
    EXPECT_EQ(link.ActiveRecord(), 1);
    EXPECT_EQ(q->ActiveRecord(), 1);
}

TEST_P(DataSetLinks, DetailTablesAndQueriesFollowTheirMaster)
{
    createPeople(db(), 10);
    db().execute("CREATE TABLE VISITS (VID INTEGER NOT NULL, PID INTEGER, NOTE CHAR(20), PRIMARY KEY (VID))");
    for (int v = 1; v <= 12; ++v)
        db().execute(QStringLiteral("INSERT INTO VISITS (VID, PID, NOTE) VALUES (%1, %2, 'v%1')").arg(v).arg(v % 3 + 1));
    auto master = people("SELECT * FROM PEOPLE ORDER BY ID");
    TDataSource ms(master.get());
    TTable detail(&db());
    detail.TableName = "VISITS";
    detail.IndexFieldNames = "PID;VID";
    detail.MasterFields = "ID";
    detail.setMasterSource(&ms);
    TQuery detailQuery(&db());
    detailQuery.SQL << "SELECT VID FROM VISITS WHERE PID = :ID ORDER BY VID DESC";
    detailQuery.setDataSource(&ms);
    master->Open();
    detail.Open();
    detailQuery.Open();
    EXPECT_EQ(idsToEof(detail, "VID"), (QList<int>{3, 6, 9, 12}));
    EXPECT_EQ(idsToEof(detailQuery, "VID"), (QList<int>{12, 9, 6, 3}));
    master->Next();
    detail.First();
    EXPECT_EQ(idsToEof(detail, "VID"), (QList<int>{1, 4, 7, 10}));
    master->Last();   // ID 10 has no visits
    EXPECT_TRUE(detail.IsEmpty());
    EXPECT_TRUE(detailQuery.IsEmpty());
    master->setRecNo(3);
    EXPECT_EQ(idsToEof(detailQuery, "VID"), (QList<int>{11, 8, 5, 2}));
    // A new detail row takes its place under the master.
    detail.Append();
    detail.FieldByName("VID")->setAsInteger(50);
    detail.FieldByName("PID")->setAsInteger(3);
    detail.Post();
    detail.First();
    EXPECT_EQ(idsToEof(detail, "VID"), (QList<int>{2, 5, 8, 11, 50}));
}
