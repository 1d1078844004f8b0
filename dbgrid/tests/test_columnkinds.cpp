// The column kinds: the image kind's items and painting, following and letting
// go of its image list, the check kind's states, the time kind keeping the
// date of a date-time field, the date kind's empty value, the image and
// hyperlink kinds' export values, and the grid check column's display texts.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "platform/runtime/datetime.h"

namespace {

const QRgb kColours[] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200),
                         qRgb(200, 200, 0), qRgb(0, 200, 200), qRgb(200, 0, 200)};

// Six 8 x 8 images of one colour each.
std::unique_ptr<TImageList> colourImages()
{
    auto list = std::make_unique<TImageList>(8, 8);
    for (QRgb c : kColours) {
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(c);
        list->Add(img);
    }
    return list;
}

// The image painted for a cell text: its index, or -1 when none is painted.
int paintedImage(TuxTreeListColumn &column, const QString &text)
{
    QImage target(40, 16, QImage::Format_RGB32);
    target.fill(Qt::white);
    TuxTreeListCellViewData cell;
    cell.CellRect = TRect(0, 0, 40, 16);
    cell.Text = text;
    cell.Brush.SetColor(clWhite);
    TuxEditViewData *vd = column.GetViewData();
    column.PrepareViewData(*vd, cell);
    {
        TCanvas canvas(&target);
        column.GetEditorClass().DrawContent(canvas, cell.CellRect, false, *vd);
    }
    for (int i = 0; i < 6; ++i)
        if (target.pixel(20, 8) == kColours[i])
            return i;
    return -1;
}

} // namespace

TEST(ImageColumn, ItemsPaintTheirImages)
{
    auto images = colourImages();
    TuxTreeListImageColumn column;
    column.SetImages(images.get());
    column.SetValues({"X", "Y", "Z"});
    column.SetDescriptions({"Ex", "Ypsilon"});

    // The position is the image until ImageIndexes count.
    EXPECT_EQ(paintedImage(column, "y"), 1);
    column.SetDefaultImages(false);
    column.SetImageIndexes({"5", "-"});
    struct Case
    {
        const char *text;
        int painted;
        const char *display;
    } cases[] = {{"X", 5, "Ex"}, {"Y", -1, "Ypsilon"}, {"Z", 2, "Z"}, {"W", -1, "W"}, {"", -1, ""}};
    for (const Case &c : cases) {
        EXPECT_EQ(paintedImage(column, c.text), c.painted) << c.text;
        EXPECT_EQ(column.GetDisplayValue(c.text), QString::fromUtf8(c.display)) << c.text;
    }
}

TEST(ImageColumn, FollowsItsImageListAndLetsGoWhenItIsFreed)
{
    auto images = colourImages();
    TuxTreeListImageColumn column, copy;
    column.SetImages(images.get());
    column.SetLargeImages(images.get());
    copy.Assign(column);
    EXPECT_EQ(copy.Images(), images.get());
    EXPECT_EQ(column.GetMinRowLineHeight(), 8);
    images->SetSize(12, 12);
    EXPECT_EQ(column.GetMinRowLineHeight(), 12);

    images.reset();
    for (auto *c : {&column, &copy}) {
        EXPECT_EQ(c->Images(), nullptr);
        EXPECT_EQ(c->LargeImages(), nullptr);
        EXPECT_EQ(c->GetMinRowLineHeight(), 0);
    }
    EXPECT_EQ(paintedImage(column, "X"), -1);   // nothing left to paint from
}

TEST(CheckColumn, TextsMapToStatesAndBack)
{
    TuxTreeListCheckColumn column;
    struct Case
    {
        const char *text;
        int state;
    } cases[] = {{"True", cbsChecked}, {"TRUE", cbsChecked}, {"true", cbsChecked},
                 {"false", cbsUnchecked}, {"", cbsGrayed}, {"ja", cbsGrayed}};
    for (const Case &c : cases)
        EXPECT_EQ(column.GetCheckState(c.text), c.state) << c.text;
    EXPECT_EQ(column.GetDisplayValue("TRUE"), "True");
    EXPECT_EQ(column.GetDisplayValue("vielleicht"), "");

    column.SetValueChecked("T");
    column.SetValueUnchecked("T");   // equal texts: checked wins
    EXPECT_EQ(column.GetCheckState("t"), cbsChecked);

    column.RestoreDefaults();
    EXPECT_EQ(column.ValueChecked(), "True");
    EXPECT_EQ(column.ValueUnchecked(), "False");

    TuxDBGridCheckColumn grid;
    grid.SetValueChecked("T");
    grid.SetValueUnchecked("F");
    grid.SetDisplayChecked("Erledigt");
    EXPECT_EQ(grid.ConvertCellText("T"), "Erledigt");
    EXPECT_EQ(grid.ConvertCellText("F"), "F");
    EXPECT_EQ(grid.ConvertCellText(""), "");
}

TEST(ExportValues, ImagesExportDescriptionsAndOnlyAddressesBecomeLinks)
{
    TuxDBTreeListImageColumn image;
    image.SetValues({"1", "2"});
    image.SetDescriptions({"Brief"});
    Variant v("1");
    EXPECT_TRUE(image.ConvertExportValue(v, false));
    EXPECT_EQ(v.toString(), "Brief");
    v = Variant("2");
    EXPECT_TRUE(image.ConvertExportValue(v, true));
    EXPECT_EQ(v.toString(), "2");

    TuxDBTreeListHyperLinkColumn link;
    struct Case
    {
        const char *text;
        const char *html;   // nullptr: stays text
    } cases[] = {
        {"http://example.org/?a=1&b=2", "<a href=\"http://example.org/?a=1&amp;b=2\">http://example.org/?a=1&amp;b=2</a>"},
        {"HTTPS://example.org", "<a href=\"HTTPS://example.org\">HTTPS://example.org</a>"},
        {"ftp://host/f", "<a href=\"ftp://host/f\">ftp://host/f</a>"},
        {"mailto:a@b.de", "<a href=\"mailto:a@b.de\">mailto:a@b.de</a>"},
        {"file:///tmp/x", "<a href=\"file:///tmp/x\">file:///tmp/x</a>"},
        {"javascript:alert(1)", nullptr},
        {"data:text/html,<b>", nullptr},
        {"www.example.org", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        Variant value(QString::fromUtf8(c.text));
        EXPECT_EQ(link.ConvertExportValue(value, true), c.html != nullptr) << c.text;
        if (c.html) {
            EXPECT_EQ(value.toString(), QString::fromUtf8(c.html));
        }
        Variant plain(QString::fromUtf8(c.text));
        EXPECT_FALSE(link.ConvertExportValue(plain, false)) << c.text;
    }
    Variant null = Variant::Null();
    EXPECT_FALSE(link.ConvertExportValue(null, true));
}

// ---- kinds on a field ------------------------------------------------------------------------

class DateTimeColumnTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute(QStringList{"CREATE TABLE STAMPS (ID INTEGER NOT NULL, STAMP TIMESTAMP, DATUM DATE,",
                                 "  PRIMARY KEY (ID))"});
        m_query = std::make_unique<TQuery>(&db());
        m_query->SQL << "SELECT * FROM STAMPS";
        m_query->RequestLive = true;
        m_query->Open();
        m_query->Append();
        m_query->FieldByName("ID")->setAsInteger(1);
        m_query->FieldByName("STAMP")->setAsDateTime(EncodeDateTime(2001, 5, 3, 8, 0, 0, 0));
        m_query->FieldByName("DATUM")->setAsDateTime(EncodeDate(2001, 5, 3));
        m_query->Post();
        m_query->Close();
        m_query->Open();
    }
    void TearDown() override
    {
        m_query.reset();
        DbTest::TearDown();
    }
    TQuery &query() { return *m_query; }

private:
    std::unique_ptr<TQuery> m_query;
};

TEST_P(DateTimeColumnTest, TimeEditKeepsTheDate)
{
    TuxDBTreeListTimeColumn column;
    column.bindField(query().FieldByName("STAMP"));
    TuxInplaceTimeEdit editor(nullptr);
    column.InitEditor(&editor);
    Variant value;
    column.InitEditValue(nullptr, &editor, value);
    EXPECT_NEAR(editor.GetTime(), EncodeTime(8, 0, 0, 0), 1e-8);
    EXPECT_TRUE(column.IsEditValueEqual(Variant::fromDate(editor.GetTime())));

    query().Edit();
    editor.SetTime(EncodeTime(9, 15, 0, 0));
    column.StoreEditValue(nullptr, &editor, Variant());
    query().Post();
    query().Close();
    query().Open();
    EXPECT_NEAR(query().FieldByName("STAMP")->AsFloat(), EncodeDateTime(2001, 5, 3, 9, 15, 0, 0), 1e-8);
}

TEST_P(DateTimeColumnTest, AnEmptyDateClearsTheField)
{
    TuxDBTreeListDateColumn column;
    column.bindField(query().FieldByName("DATUM"));
    TuxInplaceDateEdit editor(nullptr);
    Variant value;
    column.InitEditValue(nullptr, &editor, value);
    EXPECT_DOUBLE_EQ(editor.GetDate(), EncodeDate(2001, 5, 3));
    EXPECT_TRUE(column.IsEditValueEqual(value));

    query().Edit();
    editor.SetDate(NoDateValue);
    column.StoreEditValue(nullptr, &editor, Variant());
    query().Post();
    query().Close();
    query().Open();
    EXPECT_TRUE(query().FieldByName("DATUM")->IsNull());
    column.bindField(query().FieldByName("DATUM"));
    column.InitEditValue(nullptr, &editor, value);
    EXPECT_EQ(editor.GetDate(), NoDateValue);
    EXPECT_TRUE(column.IsEditValueEqual(Variant(NoDateValue)));
}

QV_DB_TEST_ON_ALL_DRIVERS(DateTimeColumnTest);

// ---- binary kinds ------------------------------------------------------------------------------

class BlobColumnTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        createDocs(db(), 2);
        m_query = std::make_unique<TQuery>(&db());
        m_query->SQL << "SELECT * FROM DOCS ORDER BY ID";
        m_query->RequestLive = true;
        m_query->Open();
    }
    void TearDown() override
    {
        m_query.reset();
        DbTest::TearDown();
    }
    TQuery &query() { return *m_query; }

private:
    std::unique_ptr<TQuery> m_query;
};

TEST_P(BlobColumnTest, PaintStylesAndEditKindsFollowTheField)
{
    TuxDBGridBlobColumn memo;
    memo.bindField(query().FieldByName("NOTE"));
    EXPECT_EQ(memo.EffectiveBlobEditKind(), bekMemo);
    EXPECT_TRUE(memo.DisableFilter());
    EXPECT_EQ(memo.GetDisplayText(nullptr), "");   // an empty memo shows no icon

    TuxInplaceBlobEdit editor(nullptr);
    memo.InitEditor(&editor);
    EXPECT_EQ(editor.BlobEditKind(), bekMemo);
    query().Edit();
    editor.SetBlobValue(QStringLiteral("Grüße aus der Notiz").toUtf8());
    memo.StoreEditValue(nullptr, &editor, Variant());
    query().Post();
    EXPECT_EQ(query().FieldByName("NOTE")->AsString(), QStringLiteral("Grüße aus der Notiz"));

    memo.SetBlobPaintStyle(bpsText);
    memo.MaxDisplayLength = 10;
    EXPECT_EQ(memo.GetDisplayText(nullptr), QStringLiteral("Grüße aus "));
    memo.MaxDisplayLength = -1;
    EXPECT_EQ(memo.GetDisplayText(nullptr), QStringLiteral("Grüße aus der Notiz"));

    TuxDBGridBlobColumn picture;
    picture.bindField(query().FieldByName("PIC"));
    picture.BlobKind = bkPict;
    EXPECT_EQ(picture.EffectiveBlobEditKind(), bekPict);
    picture.RestoreDefaults();
    EXPECT_EQ(picture.BlobKind, bkAuto);
    EXPECT_EQ(picture.BlobPaintStyle(), bpsIcon);
}

TEST_P(BlobColumnTest, GraphicColumnWritesAndReadsThePicture)
{
    TuxDBGridGraphicColumn column;
    column.bindField(query().FieldByName("PIC"));
    EXPECT_TRUE(column.KeepsAllValues());
    EXPECT_TRUE(column.DisableFilter());

    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    TuxInplaceGraphicEdit editor(nullptr);
    int assigned = 0;
    column.OnAssignPicture = [&](TuxTreeListColumn &, TuxPicture &) { ++assigned; };
    query().Edit();
    editor.Picture().Assign(image, "PNG");
    column.StoreEditValue(nullptr, &editor, Variant());
    query().Post();
    EXPECT_EQ(assigned, 1);

    TuxInplaceGraphicEdit second(nullptr);
    Variant value;
    column.InitEditValue(nullptr, &second, value);
    ASSERT_FALSE(second.Picture().IsEmpty());
    EXPECT_EQ(second.Picture().Width(), 5);
    EXPECT_EQ(second.Picture().Graphic().pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(column.GetBestFitWidth(nullptr), 0);   // stretched pictures have no width of their own
}

QV_DB_TEST_ON_ALL_DRIVERS(BlobColumnTest);

// ---- default columns ---------------------------------------------------------------------------

TEST(DefaultColumns, DataTypesChooseTheirKinds)
{
    struct Case
    {
        TFieldType type;
        TFieldKind kind;
        const std::type_info &column;
    } cases[] = {
        {ftString, fkData, typeid(TuxDBGridMaskColumn)},      {ftInteger, fkData, typeid(TuxDBGridMaskColumn)},
        {ftAutoInc, fkData, typeid(TuxDBGridMaskColumn)},     {ftBoolean, fkData, typeid(TuxDBGridCheckColumn)},
        {ftCurrency, fkData, typeid(TuxDBGridCurrencyColumn)}, {ftBCD, fkData, typeid(TuxDBGridCurrencyColumn)},
        {ftDateTime, fkData, typeid(TuxDBGridDateColumn)},    {ftTime, fkData, typeid(TuxDBGridTimeColumn)},
        {ftMemo, fkData, typeid(TuxDBGridMemoColumn)},        {ftFmtMemo, fkData, typeid(TuxDBGridBlobColumn)},
        {ftGraphic, fkData, typeid(TuxDBGridGraphicColumn)},  {ftBlob, fkData, typeid(TuxDBGridBlobColumn)},
    };
    for (const Case &c : cases) {
        TuxDefaultColumnEntry entry;
        ChooseDefaultColumnClass(c.type, c.kind, entry);
        EXPECT_EQ(entry.Priority, 1);
        std::unique_ptr<TuxDBTreeListColumn> column(entry.Create());
        EXPECT_EQ(typeid(*column), c.column) << int(c.type);
    }

    // Every entry is offered to a later chooser.
    static int calls = 0;
    RegisterDefaultColumnClass([](TFieldType, TFieldKind, TuxDefaultColumnEntry &) { ++calls; });
    EXPECT_EQ(calls, 23);   // 22 data types and the lookup entry
    ResetDefaultColumnClasses();
}

class DefaultGridColumnTest : public GridTest
{
};

TEST_P(DefaultGridColumnTest, DefaultFieldsGetTheirKinds)
{
    createDocs(db(), 3);
    openGrid(15, [](TuxDBGrid &g) { g.SetDefaultFields(true); });
    QStringList kinds;
    for (int i = 0; i < grid().GetColumnCount(); ++i) {
        const TuxTreeListColumn *c = grid().GetColumn(i);
        kinds << (dynamic_cast<const TuxDBGridMemoColumn *>(c)   ? "Memo"
                  : dynamic_cast<const TuxDBGridBlobColumn *>(c) ? "Blob"
                  : dynamic_cast<const TuxDBGridGraphicColumn *>(c) ? "Graphic"
                  : dynamic_cast<const TuxDBGridMaskColumn *>(c) ? "Mask"
                                                                 : "Plain");
    }
    EXPECT_EQ(kinds.mid(0, 3), QStringList({"Mask", "Mask", "Mask"}));
    EXPECT_EQ(kinds.at(3), "Memo");
    EXPECT_TRUE(kinds.at(4) == "Blob" || kinds.at(4) == "Graphic") << kinds.join(',').toStdString();
}

QV_DB_TEST_ON_ALL_DRIVERS(DefaultGridColumnTest);
