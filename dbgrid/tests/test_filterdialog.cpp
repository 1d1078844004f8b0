// The custom filter dialog on the grid's criteria: two conditions joined by
// And and reopened, empty values of typed columns, values the column cannot
// take, the operators of check columns, and what counts as a custom filter.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/filterdialog.h"
#include "dbgrid/filtereditors.h"
#include "dbgrid/gridcriteria.h"
#include "dbgrid/gridfilter.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>

namespace {

struct Condition
{
    int op;
    const char *value;
};

// Answers the dialog with one or two conditions.
int fill(const DialogRequest &r, Condition first, Condition second = {-1, ""}, bool orJoin = false)
{
    auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
    if (!form)
        return mrCancel;
    form->Operator1->SetOperator(first.op);
    form->Edit1->SetText(QString::fromUtf8(first.value));
    form->Operator2->SetOperator(second.op);
    form->Edit2->SetText(QString::fromUtf8(second.value));
    (orJoin ? form->rbOr : form->rbAnd)->setChecked(true);
    return mrOk;
}

} // namespace

class FilterDialogTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute("CREATE TABLE POS (ID INTEGER NOT NULL, Menge INTEGER, Erledigt CHAR(1), Termin DATE, PRIMARY KEY (ID))");
        m_query = std::make_unique<TQuery>(&db());
        m_query->SQL << "SELECT * FROM POS";
        m_query->Open();
        menge.SetName("colMenge");
        menge.bindField(m_query->FieldByName("Menge"));
        menge.SetCaption("Menge");
    }
    void TearDown() override
    {
        m_query.reset();
        DbTest::TearDown();
    }

    TuxDBGridColumn menge;
    TuxDBGridCriteria criteria{nullptr};
    std::unique_ptr<TQuery> m_query;
};

INSTANTIATE_TEST_SUITE_P(Drivers, FilterDialogTest, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &) { return std::string("Standard"); });

TEST_P(FilterDialogTest, TwoConditionsJoinAndReopen)
{
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &r) { return fill(r, {5, "10"}, {1, "3"}); });
    ASSERT_TRUE(criteria.ShowCustomFilterDialog(&menge));
    EXPECT_EQ(dialogs.requests().at(0).caption, "Custom AutoFilter");
    EXPECT_EQ(criteria.GetFilterText(), "((Menge <= 10) AND (NOT (Menge = 3)))");
    EXPECT_TRUE(criteria.HasCustomFilter(&menge));

    bool checked = false;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
        checked = form && form->Operator1->Operator() == 5 && form->Edit1->GetText() == "10"
                  && form->rbAnd->isChecked() && form->Operator2->Operator() == 1 && form->Edit2->GetText() == "3"
                  && form->LColumnName->text() == "Menge ";
        return mrCancel;
    });
    EXPECT_FALSE(criteria.ShowCustomFilterDialog(&menge));
    EXPECT_TRUE(checked);
    EXPECT_EQ(criteria.GetFilterText(), "((Menge <= 10) AND (NOT (Menge = 3)))");

    // A new answer replaces the column's conditions; Or is kept.
    dialogs.answerWith([](const DialogRequest &r) { return fill(r, {2, "7"}, {7, "egal"}, true); });
    ASSERT_TRUE(criteria.ShowCustomFilterDialog(&menge));
    EXPECT_EQ(criteria.GetFilterText(), "((Menge > 7) OR (NOT (Menge Is Null)))");
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_P(FilterDialogTest, EmptyValuesBecomeBlanksAndBadValuesKeepTheDialogOpen)
{
    struct Case
    {
        int op;
        const char *value;
        const char *filter;
    } cases[] = {
        {2, "", "(Menge Is Null)"},        {3, " ", "(Menge Is Null)"},   {4, "", "(Menge Is Null)"},
        {5, "", "(Menge Is Null)"},        {0, "", "(Menge Is Null)"},    {1, "", "(NOT (Menge Is Null))"},
        {0, "12", "(Menge = 12)"},         {6, "99", "(Menge Is Null)"},
    };
    for (const Case &c : cases) {
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) { return fill(r, {c.op, c.value}); });
        ASSERT_TRUE(criteria.ShowCustomFilterDialog(&menge)) << c.op;
        EXPECT_EQ(criteria.GetFilterText(), QString::fromUtf8(c.filter)) << c.op << " '" << c.value << "'";
    }

    const QString before = criteria.GetFilterText();
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &r) { return fill(r, {2, "zehn"}); });
    dialogs.answerWith([](const DialogRequest &r) { return fill(r, {0, "1"}, {0, "x"}); });
    dialogs.answer(mrCancel);
    EXPECT_FALSE(criteria.ShowCustomFilterDialog(&menge));
    EXPECT_EQ(errors.messages(), (QStringList{"Invalid value", "Invalid value"}));
    EXPECT_EQ(dialogs.requests().size(), 3);
    EXPECT_EQ(criteria.GetFilterText(), before);
}

TEST_P(FilterDialogTest, CheckColumnsOfferFourOperatorsAndPlainValuesAreNoCustomFilter)
{
    TuxDBGridCheckColumn check;
    EXPECT_EQ(FilterOperatorsOf(&check), 195);
    EXPECT_EQ(FilterOperatorsOf(&menge), 255);
    TfmCustomDialog form(&check);
    EXPECT_EQ(form.Operator1->Values(), (QStringList{"0", "1", "6", "7"}));
    EXPECT_EQ(form.Operator2->Values(), (QStringList{"-1", "0", "1", "6", "7"}));
    EXPECT_EQ(form.Operator2->Operator(), -1);

    criteria.AddColumnCondition(nullptr, &menge, false, "4", Variant(4), ocEqual);
    EXPECT_FALSE(criteria.HasCustomFilter(&menge));
    criteria.Clear();
    criteria.AddColumnCondition(nullptr, &menge, true, "4", Variant(4), ocEqual);
    EXPECT_TRUE(criteria.HasCustomFilter(&menge));

    // The table of dialog operators and back.
    for (int n = 0; n < 8; ++n) {
        bool negated = false;
        const int op = FilterDialogCriteriaOperator(n, negated);
        EXPECT_EQ(FilterDialogOperatorOf(op, negated), n) << n;
    }
}

TEST_P(FilterDialogTest, RendersItsControls)
{
    TfmCustomDialog form(&menge);
    form.Operator1->SetOperator(5);
    form.Edit1->SetText("10");
    form.Operator2->SetOperator(1);
    form.Edit2->SetText("3");
    const QImage image = form.grab().toImage();
    EXPECT_EQ(image.size(), QSize(412, 166));
    if (qEnvironmentVariableIsSet("QV_SHOW_FILTER_DIALOG"))
        image.save(qEnvironmentVariable("QV_SHOW_FILTER_DIALOG"));
}

TEST_P(FilterDialogTest, ColumnKindsGiveTheirOwnEditorsAndValues)
{
    TuxDBGridCheckColumn done;
    done.SetName("colErledigt");
    done.bindField(m_query->FieldByName("Erledigt"));
    done.SetValueChecked("T");
    done.SetValueUnchecked("F");
    done.SetDisplayChecked("erledigt");
    std::unique_ptr<TuxInplaceEdit> edit(CreateFilterEditor(&done, nullptr));
    auto *image = dynamic_cast<TCustomuxFilterImageEdit *>(edit.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Values(), (QStringList{"", "F", "T"}));
    EXPECT_EQ(image->Descriptions(), (QStringList{"", "", "erledigt"}));
    SetFilterEditorValue(&done, image, Variant::Null());
    EXPECT_EQ(image->GetText(), "");   // the grayed text
    SetFilterEditorValue(&done, image, Variant("T"));
    Variant value;
    QString text;
    GetFilterEditorValue(&done, image, value, text);
    EXPECT_EQ(value, Variant("T"));   // a string field keeps the text
    EXPECT_EQ(text, "erledigt");

    TuxDBGridDateColumn termin;
    termin.SetName("colTermin");
    termin.bindField(m_query->FieldByName("Termin"));
    std::unique_ptr<TuxInplaceEdit> date(CreateFilterEditor(&termin, nullptr));
    ASSERT_NE(dynamic_cast<TCustomuxFilterDateEdit *>(date.get()), nullptr);
    SetFilterEditorValue(&termin, date.get(), Variant::Null());
    GetFilterEditorValue(&termin, date.get(), value, text);
    EXPECT_TRUE(value.isNull()) << "an empty date box is no value";
    SetFilterEditorValue(&termin, date.get(), Variant::fromDate(EncodeDate(2001, 5, 3)));
    GetFilterEditorValue(&termin, date.get(), value, text);
    EXPECT_EQ(value, Variant::fromDate(EncodeDate(2001, 5, 3)));

    TuxDBGridSpinColumn spin;
    std::unique_ptr<TuxInplaceEdit> number(CreateFilterEditor(&spin, nullptr));
    SetFilterEditorValue(&spin, number.get(), Variant::Null());
    GetFilterEditorValue(&spin, number.get(), value, text);
    EXPECT_EQ(value, Variant(0.0));

    TuxDBGridImageColumn kinds;
    kinds.SetValues({"1", "2"});
    kinds.SetDefaultImages(false);
    kinds.SetImageIndexes({"4", "x"});
    kinds.SetDescriptions({"Brief", "Fax"});
    std::unique_ptr<TuxInplaceEdit> pick(CreateFilterEditor(&kinds, nullptr));
    SetFilterEditorValue(&kinds, pick.get(), Variant("2"));
    GetFilterEditorValue(&kinds, pick.get(), value, text);
    EXPECT_TRUE(value.isNull()) << "an item without an image is no value";
    EXPECT_EQ(text, "Fax");

    TuxDBGridMRUColumn recent;
    recent.SetItems({"Meier", "Schulz"});
    std::unique_ptr<TuxInplaceEdit> names(CreateFilterEditor(&recent, nullptr));
    auto *pickEdit = dynamic_cast<TCustomuxFilterPickEdit *>(names.get());
    ASSERT_NE(pickEdit, nullptr);
    EXPECT_EQ(pickEdit->Items(), (QStringList{"Meier", "Schulz"}));
    EXPECT_FALSE(pickEdit->ImmediateDropDown());
    SetFilterEditorValue(&recent, pickEdit, Variant("Schulz"));
    GetFilterEditorValue(&recent, pickEdit, value, text);
    EXPECT_EQ(value, Variant("Schulz"));

    // A calc column's box is a calculator on the dialog, with the text as its value.
    TuxDBGridCalcColumn sum;
    sum.OnEditButtonClick = [](TuxTreeListColumn &) {};
    std::unique_ptr<TuxInplaceEdit> calc(CreateFilterEditor(&sum, nullptr));
    auto *calcEdit = dynamic_cast<TCustomuxFilterCalcEdit *>(calc.get());
    ASSERT_NE(calcEdit, nullptr);
    EXPECT_FALSE(calcEdit->IsInplace());
    EXPECT_FALSE(calcEdit->OnEditButtonCallback) << "the column hears nothing of the dialog's box";
    SetFilterEditorValue(&sum, calcEdit, Variant(12.5));
    GetFilterEditorValue(&sum, calcEdit, value, text);
    EXPECT_EQ(text, Variant(12.5).toString());
    EXPECT_EQ(value, Variant(text));
    SetFilterEditorValue(&sum, calcEdit, Variant::Null());
    GetFilterEditorValue(&sum, calcEdit, value, text);
    EXPECT_EQ(value, Variant(QString()));

    // Through the dialog: the checked entry of a check column.
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
        form->Operator1->SetOperator(0);
        SetFilterEditorValue(&done, form->Edit1, Variant("T"));
        return mrOk;
    });
    ASSERT_TRUE(criteria.ShowCustomFilterDialog(&done));
    EXPECT_EQ(criteria.GetFilterText(), "(Erledigt = 'T')");
    EXPECT_EQ(criteria.GetDisplayText(), "(Erledigt = erledigt)");
}

// ---- lookup columns ------------------------------------------------------------------------------

class LookupFilterDialogTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute("CREATE TABLE ARTEN (NR INTEGER NOT NULL, BEZ VARCHAR(20), PRIMARY KEY (NR))");
        db().execute("CREATE TABLE BELEGE (ID INTEGER NOT NULL, ART INTEGER, PRIMARY KEY (ID))");
        // Two kinds show the same text: the filter tells them apart by key.
        db().execute("INSERT INTO ARTEN (NR, BEZ) VALUES (1, 'Brief')");
        db().execute("INSERT INTO ARTEN (NR, BEZ) VALUES (2, 'Brief')");
        db().execute("INSERT INTO ARTEN (NR, BEZ) VALUES (3, 'Rechnung')");
        db().execute("INSERT INTO BELEGE (ID, ART) VALUES (1, 3)");
        arten = std::make_unique<TQuery>(&db());
        arten->SQL << "SELECT * FROM ARTEN ORDER BY NR";
        arten->Open();
        belege = std::make_unique<TQuery>(&db());
        belege->SQL << "SELECT * FROM BELEGE";
        TLookupFieldDef def;
        def.FieldName = "ARTBEZ";
        def.DataType = ftString;
        def.Size = 20;
        def.KeyFields = "ART";
        def.LookupDataSet = arten.get();
        def.LookupKeyFields = "NR";
        def.LookupResultField = "BEZ";
        belege->AddLookupField(def);
        belege->Open();
        art.SetName("colArt");
        art.bindField(belege->FieldByName("ARTBEZ"));
        art.SetCaption("Art");
    }
    void TearDown() override
    {
        belege.reset();
        arten.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<TQuery> arten, belege;
    TuxDBGridLookupColumn art;
    TuxDBGridCriteria criteria{nullptr};
};

INSTANTIATE_TEST_SUITE_P(Drivers, LookupFilterDialogTest, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &) { return std::string("Standard"); });

TEST_P(LookupFilterDialogTest, TheValueBoxListsTheLookupTableAndKeepsTheKey)
{
    art.OnCloseUp = [](TuxTreeListColumn &, Variant &, bool &) { ADD_FAILURE() << "the dialog's box tells the column nothing"; };
    EXPECT_EQ(FilterOperatorsOf(&art), 195);
    TfmCustomDialog form(&art);
    EXPECT_EQ(form.Operator1->Values(), (QStringList{"0", "1", "6", "7"}));
    auto *box = dynamic_cast<TCustomuxFilterLookupEdit *>(form.Edit1);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsInplace());
    EXPECT_TRUE(box->Standalone());
    EXPECT_TRUE(box->CanDeleteText());
    EXPECT_FALSE(box->OnCloseUp);

    // A key in, the key and its looked-up text out.
    struct Case
    {
        Variant key;
        const char *shown;
    } cases[] = {{Variant(2), "Brief"}, {Variant(3), "Rechnung"}, {Variant::Null(), ""}, {Variant(42), ""}};
    for (const Case &c : cases) {
        SetFilterEditorValue(&art, box, c.key);
        Variant value;
        QString text;
        GetFilterEditorValue(&art, box, value, text);
        EXPECT_EQ(text, QString::fromUtf8(c.shown)) << c.key.toString().toStdString();
        if (c.key.isNull())
            EXPECT_TRUE(value.isNull());
        else
            EXPECT_EQ(Variant::compare(value, c.key), 0) << c.key.toString().toStdString();
    }
    EXPECT_EQ(belege->FieldByName("ART")->Value().toInt(), 3) << "the record's key field stays";
    EXPECT_EQ(belege->State(), dsBrowse);
}

TEST_P(LookupFilterDialogTest, ConditionsCompareKeysAndEmptyBoxesAreBlanks)
{
    struct Case
    {
        int op;
        Variant key;
        const char *filter;
        const char *display;
    } cases[] = {
        {0, Variant(2), "(ART = 2)", "(Art = Brief)"},
        {1, Variant(3), "(NOT (ART = 3))", "(NOT (Art = Rechnung))"},
        {0, Variant::Null(), "(ART Is Null)", "(Art Is Null)"},
        {1, Variant::Null(), "(NOT (ART Is Null))", "(NOT (Art Is Null))"},
        {7, Variant(1), "(NOT (ART Is Null))", "(NOT (Art Is Null))"},
    };
    for (const Case &c : cases) {
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
            form->Operator1->SetOperator(c.op);
            SetFilterEditorValue(&art, form->Edit1, c.key);
            return mrOk;
        });
        ASSERT_TRUE(criteria.ShowCustomFilterDialog(&art)) << c.filter;
        EXPECT_EQ(criteria.GetFilterText(), QString::fromUtf8(c.filter));
        EXPECT_EQ(criteria.GetDisplayText(), QString::fromUtf8(c.display));
    }

    // Reopening shows the key's text.
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &r) {
        auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
        form->Operator1->SetOperator(0);
        SetFilterEditorValue(form->Column(), form->Edit1, Variant(2));
        return mrOk;
    });
    ASSERT_TRUE(criteria.ShowCustomFilterDialog(&art));
    QString shown;
    dialogs.answerWith([&](const DialogRequest &r) {
        shown = dynamic_cast<TfmCustomDialog *>(r.dialog)->Edit1->GetText();
        return mrCancel;
    });
    EXPECT_FALSE(criteria.ShowCustomFilterDialog(&art));
    EXPECT_EQ(shown, "Brief");
    EXPECT_EQ(belege->FieldByName("ART")->Value().toInt(), 3);
}

// ---- lookup columns over two key fields --------------------------------------------------------------

// Kinds keyed by area and number: three of them show "Brief" and differ in one
// key part only, one area holds the key separator.
class TwoKeyLookupFilterTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db().execute("CREATE TABLE KINDS (AREA VARCHAR(4) NOT NULL, NR INTEGER NOT NULL, BEZ VARCHAR(20),"
                     " PRIMARY KEY (AREA, NR))");
        db().execute("CREATE TABLE FILES (ID INTEGER NOT NULL, BER VARCHAR(4), ART INTEGER, PRIMARY KEY (ID))");
        db().execute("INSERT INTO KINDS (AREA, NR, BEZ) VALUES ('A', 1, 'Brief')");
        db().execute("INSERT INTO KINDS (AREA, NR, BEZ) VALUES ('A', 2, 'Rechnung')");
        db().execute("INSERT INTO KINDS (AREA, NR, BEZ) VALUES ('B', 1, 'Brief')");
        db().execute("INSERT INTO KINDS (AREA, NR, BEZ) VALUES ('X;Y', 1, 'Brief')");
        db().execute("INSERT INTO FILES (ID, BER, ART) VALUES (1, 'A', 1)");
        db().execute("INSERT INTO FILES (ID, BER, ART) VALUES (2, 'B', 1)");
        db().execute("INSERT INTO FILES (ID, BER, ART) VALUES (3, 'A', 2)");
        db().execute("INSERT INTO FILES (ID, BER, ART) VALUES (4, 'A', 1)");
        db().execute("INSERT INTO FILES (ID, BER, ART) VALUES (5, NULL, NULL)");
        db().execute("INSERT INTO FILES (ID, BER, ART) VALUES (6, 'X;Y', 1)");
        kinds = std::make_unique<TQuery>(&db());
        kinds->SQL << "SELECT * FROM KINDS ORDER BY AREA, NR";
        kinds->Open();
        files = std::make_unique<TQuery>(&db());
        files->SQL << "SELECT * FROM FILES ORDER BY ID";
        TLookupFieldDef def;
        def.FieldName = "ARTBEZ";
        def.DataType = ftString;
        def.Size = 20;
        def.KeyFields = "BER;ART";
        def.LookupDataSet = kinds.get();
        def.LookupKeyFields = "AREA;NR";
        def.LookupResultField = "BEZ";
        files->AddLookupField(def);
        source = std::make_unique<TDataSource>(files.get());
        grid = std::make_unique<TuxDBGrid>();
        grid->SetOptions(grid->Options().with(egoLoadAllRecords));
        id = grid->CreateColumn<TuxDBGridColumn>();
        id->SetFieldName("ID");
        art = grid->CreateColumn<TuxDBGridLookupColumn>();
        art->SetName("colArt");
        art->SetFieldName("ARTBEZ");
        art->SetCaption("Art");
        grid->SetKeyField("ID");
        grid->SetDataSource(source.get());
        files->Open();
    }
    void TearDown() override
    {
        grid.reset();
        source.reset();
        files.reset();
        kinds.reset();
        DbTest::TearDown();
    }
    QList<int> shownIds()
    {
        QList<int> out;
        for (TuxTreeListNode *n : grid->RootNodes())
            out << n->GetString(id->GetIndex()).toInt();
        return out;
    }
    // Picks the row of the lookup list that shows the kind (area, number).
    static void choose(TfmCustomDialog &form, TuxInplaceEdit *edit, const char *area, int nr)
    {
        auto *box = dynamic_cast<TCustomuxFilterLookupEdit *>(edit);
        ASSERT_NE(box, nullptr);
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        box->DropDown();
        ASSERT_TRUE(box->DroppedDown());
        // The list's rows in the lookup table's order: (A,1) (A,2) (B,1) (X;Y,1).
        const QList<QPair<QString, int>> order{{"A", 1}, {"A", 2}, {"B", 1}, {"X;Y", 1}};
        const int row = int(order.indexOf(qMakePair(QString::fromUtf8(area), nr)));
        ASSERT_GE(row, 0);
        box->PopupList()->SetItemIndex(row);
        box->CloseUp(true);
    }

    std::unique_ptr<TQuery> kinds, files;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<TuxDBGrid> grid;
    TuxDBGridColumn *id = nullptr;
    TuxDBGridLookupColumn *art = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Drivers, TwoKeyLookupFilterTest, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &) { return std::string("Standard"); });

TEST_P(TwoKeyLookupFilterTest, FiltersSelectTheRowsOfTheChosenKeyOnTheGridAndOnTheDataSet)
{
    struct Case
    {
        int op;
        const char *area;   // nullptr: the box is emptied
        int nr;
        const char *filter;
        QList<int> ids;
        QList<int> dataSetIds;   // where the dataset's filter differs: a row
                                 // without key fields compares as unknown
    } cases[] = {
        {0, "B", 1, "((BER = 'B' AND ART = 1))", {2}, {2}},
        {0, "A", 1, "((BER = 'A' AND ART = 1))", {1, 4}, {1, 4}},
        {0, "X;Y", 1, "((BER = 'X;Y' AND ART = 1))", {6}, {6}},
        {1, "A", 1, "(NOT ((BER = 'A' AND ART = 1)))", {2, 3, 5, 6}, {2, 3, 6}},
        {0, nullptr, 0, "((BER Is Null AND ART Is Null))", {5}, {5}},
        {6, "A", 2, "((BER Is Null AND ART Is Null))", {5}, {5}},
        {7, nullptr, 0, "(NOT ((BER Is Null AND ART Is Null)))", {1, 2, 3, 4, 6}, {1, 2, 3, 4, 6}},
    };
    for (const bool onDataSet : {false, true}) {
        TuxDBGridFilter &filter = grid->Filter();
        filter.SetAutoDataSetFilter(onDataSet);
        for (const Case &c : cases) {
            const std::string what = std::string(c.filter) + (onDataSet ? " on the dataset" : " on the grid");
            DialogAnswerer dialogs;
            dialogs.answerWith([&](const DialogRequest &r) {
                auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
                form->Operator1->SetOperator(c.op);
                if (c.area)
                    choose(*form, form->Edit1, c.area, c.nr);
                else
                    dynamic_cast<TCustomuxFilterLookupEdit *>(form->Edit1)->ClearKeyValue();
                return mrOk;
            });
            ASSERT_TRUE(filter.CustomFilter(art)) << what;
            EXPECT_EQ(filter.GetFilterText(), QString::fromUtf8(c.filter)) << what;
            if (onDataSet) {
                EXPECT_EQ(files->Filter(), QString::fromUtf8(c.filter)) << what;
            }
            // The rows of exactly that key, not every row that shows "Brief".
            EXPECT_EQ(shownIds(), onDataSet ? c.dataSetIds : c.ids) << what;
        }
        filter.Clear();
    }
}

TEST_P(TwoKeyLookupFilterTest, ReopeningShowsTheChosenEntryAndKeepsBothKeyParts)
{
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
        form->Operator1->SetOperator(0);
        choose(*form, form->Edit1, "B", 1);
        form->Operator2->SetOperator(0);
        choose(*form, form->Edit2, "X;Y", 1);
        form->rbOr->setChecked(true);
        return mrOk;
    });
    ASSERT_TRUE(grid->Filter().CustomFilter(art));
    EXPECT_EQ(shownIds(), (QList<int>{2, 6}));

    // Reopened, each box shows its entry and, taken again unchanged, gives
    // the same key: the filter stays as it was.
    const QString before = grid->Filter().GetFilterText();
    QStringList shown;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TfmCustomDialog *>(r.dialog);
        shown << form->Edit1->GetText() << form->Edit2->GetText();
        return mrOk;
    });
    ASSERT_TRUE(grid->Filter().CustomFilter(art));
    EXPECT_EQ(shown, (QStringList{"Brief", "Brief"}));
    EXPECT_EQ(grid->Filter().GetFilterText(), before);
    EXPECT_EQ(shownIds(), (QList<int>{2, 6}));
    EXPECT_EQ(files->State(), dsBrowse) << "the record's key fields stay";
}
