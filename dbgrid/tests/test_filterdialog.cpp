// The custom filter dialog on the grid's criteria: two conditions joined by
// And and reopened, empty values of typed columns, values the column cannot
// take, the operators of check columns, and what counts as a custom filter.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/filterdialog.h"
#include "dbgrid/gridcriteria.h"
#include "platform/dialogs/dialogtesting.h"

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
        db().execute("CREATE TABLE POS (ID INTEGER NOT NULL, Menge INTEGER, Erledigt CHAR(1), PRIMARY KEY (ID))");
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

private:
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
