// The data-aware tree list and its columns: naming, field defaults, record
// values in nodes, the preview text, selection order, and fields that go.
#include "gridtestutil.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/shapedtexts.h"
#include "treelist/editors/editmask.h"

#include <QFontMetrics>

class DBTreeList : public GridTest
{
};
QV_GRID_TEST_ON_STANDARD(DBTreeList);

TEST_P(DBTreeList, NewColumnsAreNamedAfterTheControl)
{
    createDocs(db(), 3);
    openGrid();
    ASSERT_EQ(grid().GetColumnCount(), 3);
    auto *fourth = grid().CreateColumn<TuxDBGridColumn>();
    EXPECT_EQ(fourth->Name(), "Grid1Column4");
    delete fourth;
    ASSERT_EQ(grid().GetColumnCount(), 3);
    grid().DBColumn(2)->SetName("Grid1Column4");   // one of the three has the name already
    EXPECT_EQ(grid().CreateColumn<TuxDBGridColumn>()->Name(), "Grid1Column5");

    TuxDBGrid defaults;
    defaults.SetDefaultFields(true);
    try {
        defaults.CreateColumn<TuxDBGridColumn>();
        FAIL() << "no error";
    } catch (const EInvaliduxTreeListOperation &e) {
        EXPECT_EQ(e.message(), "DefaultFields property should be set to False");
    }
    EXPECT_EQ(defaults.GetColumnCount(), 0);
    EXPECT_THROW(defaults.DestroyColumns(), EInvaliduxTreeListOperation);
}

TEST_P(DBTreeList, DefaultFieldsMakeAndDropColumnsWithTheDataset)
{
    createDocs(db(), 3);
    openGrid();
    grid().SetDefaultFields(true);
    EXPECT_EQ(grid().GetColumnCount(), query().FieldCount());
    EXPECT_EQ(grid().DBColumn(1)->FieldName(), "TYP");
    EXPECT_EQ(grid().DBColumn(1)->Field(), query().FieldByName("TYP"));
    query().Close();
    EXPECT_EQ(grid().GetColumnCount(), 0);
    query().Open();
    EXPECT_EQ(grid().GetColumnCount(), query().FieldCount());
}

TEST_P(DBTreeList, ColumnsFindAndTakeTheirDefaultsFromTheField)
{
    createDocs(db(), 3);
    openGrid();
    auto *second = grid().CreateColumn<TuxDBGridColumn>();
    second->SetFieldName("Id");
    EXPECT_EQ(grid().ColumnByFieldName("id"), grid().DBColumn(0)) << "the first in column order, ignoring case";
    EXPECT_EQ(grid().ColumnByFieldName("nope"), nullptr);
    EXPECT_EQ(grid().ColumnByName("Grid1Column2"), grid().DBColumn(1));
    grid().AddColumn(new TuxTreeListColumn());
    grid().GetColumn(4)->SetName("Plain");
    EXPECT_THROW(grid().ColumnByName("Plain"), EInvalidCast);

    TField *id = query().FieldByName("ID");
    id->DisplayLabel = "Nummer";
    TuxDBGridColumn fresh;
    grid().AddColumn(&fresh);
    fresh.SetFieldName("ID");
    EXPECT_EQ(fresh.Caption(), "Nummer");
    EXPECT_EQ(fresh.Alignment(), taRightJustify);
    EXPECT_EQ(fresh.MaxLength(), 0);
    fresh.SetFieldName("NAME");
    EXPECT_EQ(fresh.Alignment(), taLeftJustify);
    EXPECT_EQ(fresh.MaxLength(), 40);
    query().FieldByName("NAME")->setDisplayWidth(10);
    const QFontMetrics fm(grid().Font().toQFont());
    EXPECT_GE(fresh.GetDefaultWidth(), 10 * fm.horizontalAdvance(QLatin1Char('0')) + 4);
    fresh.SetFieldName("FEHLT");
    EXPECT_EQ(fresh.Field(), nullptr);
    EXPECT_EQ(fresh.Caption(), "FEHLT");
    grid().RemoveColumn(&fresh);
    struct Case
    {
        const char *field;
        int varType;
    };
    for (const Case &c : {Case{"ID", 3}, Case{"TYP", 256}, Case{"NOTE", 256}, Case{"FEHLT", 13}}) {
        TuxDBGridColumn probe;
        grid().AddColumn(&probe);
        probe.SetFieldName(c.field);
        EXPECT_EQ(probe.GetFilterVarType(), c.varType) << c.field;
        grid().RemoveColumn(&probe);
    }
}

// The default width is the caption's width in the header font or the
// field's display width in digits of the grid's (or the column's) font. A
// column being set up hears of every property set; only a change of what
// the width comes from measures it again.
TEST_P(DBTreeList, ColumnsMeasureTheirDefaultWidthOnlyWhenItsSourcesChange)
{
    ForgetShapedTextsForTesting();
    createDocs(db(), 3);
    openGrid();
    query().FieldByName("NAME")->setDisplayWidth(4);   // the caption is the wider
    auto *column = grid().CreateColumn<TuxDBGridColumn>();
    column->SetFieldName("NAME");
    column->SetCaption("Name des Dokuments");
    const auto expected = [&] {
        const QFont body = (column->AssignedValues() & cavFont) ? column->Font() : grid().Font().toQFont();
        const int caption = QFontMetrics(grid().HeaderFont().toQFont()).horizontalAdvance(column->Caption()) + 6;
        const int digits = QFontMetrics(body).horizontalAdvance(QLatin1Char('0')) * column->Field()->DisplayWidth() + 4;
        return std::max(caption, digits);
    };
    EXPECT_EQ(column->GetDefaultWidth(), expected());
    EXPECT_EQ(column->Width(), expected());
    // The caption measured is the text the header draws: it is not shaped again.
    bool shapedAgain = true;
    ShapedTextsFor(grid().HeaderFont().toDrawingFont(), &grid())
        ->Text(column->Caption(), grid().layoutDirection(), &grid(), &shapedAgain);
    EXPECT_FALSE(shapedAgain);
    const int measured = column->DefaultWidthMeasures();
    column->SetHeaderAlignment(taCenter);
    column->SetReadOnly(true);
    column->SetName("ColumnName");
    column->SetCaption("Name des Dokuments");
    column->SetAlignment(taRightJustify);
    EXPECT_EQ(column->GetDefaultWidth(), expected());
    EXPECT_EQ(column->DefaultWidthMeasures(), measured) << "nothing the width comes from changed";

    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    TFont bigger;
    bigger.Assign(grid().HeaderFont());
    bigger.SetSize(bigger.Size() + 10);
    const Case cases[] = {
        {"caption", [&] { column->SetCaption("Ein viel längerer Name des Dokuments"); }},
        {"header font", [&] { grid().SetHeaderFont(bigger); }},
        {"display width", [&] { query().FieldByName("NAME")->setDisplayWidth(90); }},
        {"grid font", [&] { grid().Font().SetSize(grid().Font().Size() + 4); }},
        {"column font", [&] {
             QFont own = grid().Font().toQFont();
             own.setPixelSize(own.pixelSize() + 9);
             column->SetFont(own);
         }},
        {"another field", [&] { column->SetFieldName("ID"); }},
    };
    for (const Case &c : cases) {
        const int before = column->GetDefaultWidth();
        c.change();
        EXPECT_EQ(column->GetDefaultWidth(), expected()) << c.what;
        EXPECT_NE(column->GetDefaultWidth(), before) << c.what;
    }
}

TEST_P(DBTreeList, RecordValuesKeepTheirRawValueWhereItMatters)
{
    createDocs(db(), 3, [](int id) { return id == 2 ? QString() : QStringLiteral("Rechnung"); });
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    auto *first = static_cast<TuxDBGridNode *>(grid().GetItem(0));
    auto *second = static_cast<TuxDBGridNode *>(grid().GetItem(1));
    const TNodeVariantData id = first->GetVariantData(0);
    EXPECT_EQ(id.AssignedValues, nvdValue) << "an integer keeps its value";
    EXPECT_EQ(id.Value, Variant(1));
    EXPECT_EQ(first->GetString(0), "1");
    EXPECT_EQ(first->GetVariantData(1).AssignedValues, 0) << "a plain string keeps only its text";
    EXPECT_EQ(first->GetString(1), "Rechnung");
    EXPECT_EQ(second->GetVariantData(1).AssignedValues, nvdValue) << "a Null string keeps the Null";
    EXPECT_TRUE(second->GetVariantData(1).Value.isNull());
    EXPECT_EQ(first->KeyValue, Variant(1));
    query().FieldByName("TYP")->EditMask = ">LLL;0;_";
    grid().SetKeyField("ID");
    grid().ReloadGroupList();
    EXPECT_EQ(static_cast<TuxDBGridNode *>(grid().GetItem(0))->GetVariantData(1).AssignedValues, nvdValue)
        << "a string with an edit mask keeps its value";
}

TEST_P(DBTreeList, MaskColumnComparesTheEmptyMaskTextWithAnEmptyField)
{
    createDocs(db(), 2);
    openGrid();
    TuxDBGridMaskColumn mask;
    grid().AddColumn(&mask);
    mask.SetFieldName("NAME");
    mask.SetEditMask("000-000;1;_");
    query().Edit();
    query().FieldByName("NAME")->Clear();
    EXPECT_TRUE(mask.IsEditValueEqual(Variant(MaskValueToText("000-000;1;_", QString()))));
    query().FieldByName("NAME")->setAsString("123-456");
    EXPECT_TRUE(mask.IsEditValueEqual(Variant("123-456  ")));
    EXPECT_FALSE(mask.IsEditValueEqual(Variant("123-457")));
    EXPECT_FALSE(mask.IsEditValueEqual(Variant()));
    query().Cancel();
    grid().RemoveColumn(&mask);
}

TEST_P(DBTreeList, WhichBlobFieldsMayBeThePreview)
{
    db().execute(QStringList{"CREATE TABLE DOCS (ID INTEGER NOT NULL, TYP CHAR(20), NAME CHAR(40),",
                             "  NOTE BLOB(240,1), FMT BLOB(240,3), GFX BLOB(240,5), PIC BLOB(240,0), PRIMARY KEY (ID))"});
    db().execute("INSERT INTO DOCS (ID, TYP, NAME, NOTE, FMT) VALUES (1, 'T', 'Dok1', 'Notiz', 'Formatiert')");
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    const struct
    {
        const char *field;
        TFieldType type;
        bool preview;
    } cases[] = {{"NOTE", ftMemo, true}, {"FMT", ftFmtMemo, true}, {"GFX", ftGraphic, true},
                 {"PIC", ftBlob, false}, {"NAME", ftString, true}, {"FEHLT", ftUnknown, false}};
    for (const auto &c : cases) {
        const TField *field = query().FindField(QString::fromLatin1(c.field));
        ASSERT_EQ(field ? field->DataType() : ftUnknown, c.type) << c.field;
        grid().SetPreviewFieldName(QString::fromLatin1(c.field));
        EXPECT_EQ(grid().PreviewField(), c.preview ? field : nullptr) << c.field;
    }
    grid().SetPreviewFieldName("FMT");
    EXPECT_EQ(grid().GetPreviewText(grid().GetItem(0)), "Formatiert");
}

TEST_P(DBTreeList, PreviewTextIsCutAndOnlyTextBlobsAreShown)
{
    createDocs(db(), 3);
    db().execute("UPDATE DOCS SET NOTE = 'Zwölf Zeichn' WHERE ID = 1");
    db().execute("UPDATE DOCS SET NOTE = 'Zehn Zeich' WHERE ID = 2");
    openGrid(15, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords));
        g.SetPreviewMaxLength(10);
        g.SetPreviewFieldName("NOTE");
    });
    ASSERT_NE(grid().PreviewField(), nullptr) << "a memo field is a preview";
    EXPECT_EQ(grid().GetPreviewText(grid().GetItem(0)), "Zwölf Zeic...");
    EXPECT_EQ(grid().GetPreviewText(grid().GetItem(1)), "Zehn Zeich");
    grid().SetPreviewFieldName("PIC");
    EXPECT_EQ(grid().PreviewField(), nullptr) << "a binary blob is no preview";
    grid().SetPreviewMaxLength(-3);
    EXPECT_EQ(grid().PreviewMaxLength(), 0);
    grid().SetGrIndicatorWidth(5);
    EXPECT_EQ(grid().GrIndicatorWidth(), 12);
    grid().SetGrIndicatorWidth(20);
    EXPECT_EQ(grid().GrIndicatorWidth(), 20);
}

TEST_P(DBTreeList, SelectionItemsOrderEmptyKeysFirstAndTiesByAddress)
{
    TuxDBGrid g;
    TuxDBGridNode *a = static_cast<TuxDBGridNode *>(g.Add());
    TuxDBGridNode *b = static_cast<TuxDBGridNode *>(g.Add());
    if (std::less<>()(b, a))
        std::swap(a, b);   // a has the lower address
    struct Case
    {
        Variant ka, kb;
        int expected;
    };
    const Case cases[] = {
        {Variant(), Variant(5), -1},
        {Variant(5), Variant(), 1},
        {Variant(), Variant(), -1},   // both Empty: address order
        {Variant(7), Variant(7), -1}, // equal: address order
        {Variant(1), Variant(2), -1},
        {Variant(2), Variant(1), 1},
        {Variant::Null(), Variant(1), -1},
    };
    for (const Case &c : cases) {
        a->KeyValue = c.ka;
        b->KeyValue = c.kb;
        EXPECT_EQ(g.CompareSelectionItems(a, b), c.expected) << c.ka.toString().toStdString();
        EXPECT_EQ(g.CompareSelectionItems(b, a), -c.expected) << "antisymmetric";
        EXPECT_EQ(g.CompareSelectionItems(a, a), 0);
    }
}

TEST_P(DBTreeList, FieldsGoingAwayWhileControlsAreDisabled)
{
    createDocs(db(), 20);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    ASSERT_EQ(grid().GetCount(), 20);
    query().DisableControls();
    query().Close();
    for (int i = 0; i < grid().GetColumnCount(); ++i)
        EXPECT_EQ(grid().DBColumn(i)->Field(), nullptr) << "no column points at a freed field";
    EXPECT_EQ(grid().KeyFieldRef(), nullptr);
    EXPECT_EQ(grid().GetNodeString(grid().GetItem(0), 2), "Dok1") << "the nodes keep their texts meanwhile";
    grid().repaint();
    query().Open();
    query().EnableControls();
    EXPECT_EQ(grid().GetCount(), 20);
    EXPECT_EQ(grid().DBColumn(1)->Field(), query().FieldByName("TYP"));
    query().DisableControls();
    query().Close();
    query().EnableControls();
    EXPECT_EQ(grid().GetCount(), 0);
}

TEST_P(DBTreeList, AMissingKeyFieldIsReportedOnceByName)
{
    createDocs(db(), 5);
    ErrorRecorder errors;
    openGrid(15, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords));
        g.SetKeyField("DOCID");
    });
    EXPECT_EQ(grid().GetCount(), 0);
    EXPECT_TRUE(grid().IsKeyFieldMissing());
    EXPECT_TRUE(grid().IsReadOnly());
    query().Refresh();
    grid().ReloadGroupList();
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_TRUE(errors.messages().first().contains("\"DOCID\"")) << errors.messages().first().toStdString();
    grid().SetKeyField("ID");
    EXPECT_EQ(grid().GetCount(), 5);
    EXPECT_FALSE(grid().IsReadOnly());
}

TEST_P(DBTreeList, AnEmptyKeyFieldIsReportedAsNotGiven)
{
    createDocs(db(), 5);
    ErrorRecorder errors;
    openGrid(15, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords));
        g.SetKeyField("");
    });
    EXPECT_EQ(grid().GetCount(), 0);
    EXPECT_TRUE(grid().IsReadOnly());
    grid().ReloadGroupList();
    ASSERT_EQ(errors.messages().size(), 1) << "once, however often the grid loads";
    EXPECT_EQ(errors.messages().first(), QString::fromUtf8("Für die Tabelle ist kein Schlüsselfeld angegeben. Ohne "
                                                           "Schlüsselfeld kann sie keine Datensätze zeigen."));
    // A name that is missing next is a new fault, told by its name.
    grid().SetKeyField("DOCID");
    ASSERT_EQ(errors.messages().size(), 2);
    EXPECT_TRUE(errors.messages().last().contains("\"DOCID\"")) << errors.messages().last().toStdString();
    grid().SetKeyField("");
    EXPECT_EQ(errors.messages().size(), 3) << "the empty name is told again after another fault";
}
