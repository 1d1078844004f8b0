// The custom filter dialog on the grid's criteria: two conditions joined by
// And and reopened, empty values of typed columns, values the column cannot
// take, the operators of check columns, and what counts as a custom filter.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/filterdialog.h"
#include "dbgrid/filtereditors.h"
#include "dbgrid/gridcriteria.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"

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
