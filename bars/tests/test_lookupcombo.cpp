// The lookup combo: resolving its fields, the key value and its text, the
// incremental search while typing and what a key repaints, the pop-up grid
// (size in whole rows, keys, mouse, drag-scrolling, scroll bar) and a
// reference render of it.
#include "bardbutil.h"
#include "barreference.h"
#include "bars/barlookupcombo.h"
#include "bars/lookupgrid.h"
#include "platform/db/dberrors.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/db/field.h"
#include "platform/db/statementlog.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/dropdownwindow.h"
#include "platform/widgets/textbox.h"

#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

const QStringList typeNames{QStringLiteral("Rechnung"), QStringLiteral("Rechnungseingang"),
                            QStringLiteral("Reklamation"), QStringLiteral("Mahnung"), QStringLiteral("Müller"),
                            QStringLiteral("Angebot"), QStringLiteral("Lieferschein"), QStringLiteral("Vertrag"),
                            QStringLiteral("Brief"), QStringLiteral("Notiz")};

class LookupTest : public BarDbTest
{
protected:
    void SetUp() override
    {
        BarDbTest::SetUp();
        form->show();
        createTypes(typeNames);
        openTypes();
        combo = new TuxBarLookupCombo(manager.get());
        combo->SetName(QStringLiteral("cmbTyp"));
        combo->SetCaption(QStringLiteral("&Typ"));
        combo->SetWidth(140);
        combo->SetKeyField(QStringLiteral("ID"));
        combo->SetListField(QStringLiteral("NAME"));
        combo->SetListSource(source.get());
        combo->OnKeyValueChange = [this](TObject *) { keyChanges << combo->KeyValue().toString(); };
        toolbar = toolbarWith(combo);
    }
    TuxBarLookupComboControl *control() const
    {
        return dynamic_cast<TuxBarLookupComboControl *>(toolbar->ItemLinks()->GetItem(0)->Control());
    }
    // Opens the editor of the toolbar's link.
    TTextBox *edit()
    {
        TuxBarLookupComboControl *c = control();
        if (!c->Editing())
            c->ControlActivate(false);
        return c->Editor();
    }
    void type(const QString &text)
    {
        for (QChar ch : text) {
            QChar k = ch;
            edit()->OnKeyPress(nullptr, k);
            if (!k.isNull())
                edit()->SetSelText(QString(k));
        }
    }
    void key(Word vk, TShiftState shift = 0)
    {
        Word k = vk;
        edit()->OnKeyDown(nullptr, k, shift);
        if (vk == VK_BACK) {
            QChar ch(8);
            edit()->OnKeyPress(nullptr, ch);
        }
    }
    QString selected() { return edit()->SelText(); }
    // A key as the window system sends it to the editor's window: press and
    // release through the application (Backspace for QChar(8)).
    void sendKey(QChar c)
    {
        QWidget *w = edit()->Widget();
        const bool back = c.unicode() == 8;
        const int k = back ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        const QString text = back ? QString(QChar(8)) : QString(c);
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }
    TuxBarPopupLookupControl *grid() const { return combo->PopupGrid(); }
    static void mouse(QWidget *w, QEvent::Type type, QPoint p)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    QPoint rowPoint(int row, int dy = 0)
    {
        const TPoint p = grid()->ClientToWidget(TPoint(20, row * grid()->RowHeight() + grid()->RowHeight() / 2 + dy));
        return QPoint(p.x, p.y);
    }
    int currentId() { return table->FieldByName("ID")->AsInteger(); }

    TFakeClockScope time;
    TuxBarLookupCombo *combo = nullptr;
    TuxBar *toolbar = nullptr;
    QStringList keyChanges;
};

} // namespace

TEST_P(LookupTest, FieldsAreResolvedFromTheNames)
{
    EXPECT_TRUE(combo->FieldsValid());
    EXPECT_EQ(combo->ListFieldObject()->FieldName(), QStringLiteral("NAME"));
    // An index beyond the list fields uses the first; a negative one is ignored.
    combo->SetListField(QStringLiteral("NAME;SORTKEY"));
    combo->SetListFieldIndex(5);
    EXPECT_EQ(combo->ListFieldObject()->FieldName(), QStringLiteral("NAME"));
    combo->SetListFieldIndex(1);
    EXPECT_EQ(combo->ListFieldObject()->FieldName(), QStringLiteral("SORTKEY"));
    combo->SetListFieldIndex(-1);
    EXPECT_EQ(combo->ListFieldIndex(), 1);
    // No list field: the key field is shown and searched.
    combo->SetListField(QString());
    ASSERT_TRUE(combo->FieldsValid());
    EXPECT_EQ(combo->ListFieldObject()->FieldName(), QStringLiteral("ID"));
    combo->SetKeyValue(3);
    EXPECT_EQ(combo->Text(), QStringLiteral("3"));
    // A list field the dataset lacks: the dataset's field error, nothing valid.
    EXPECT_THROW(combo->SetListField(QStringLiteral("NAME;FARBE")), EDatabaseError);
    EXPECT_FALSE(combo->FieldsValid());
    // A closed dataset resolves nothing and the error comes when it opens.
    table->Close();
    EXPECT_FALSE(combo->FieldsValid());
    EXPECT_THROW(table->Open(), EDatabaseError);
    combo->SetListField(QStringLiteral("NAME"));
    EXPECT_TRUE(combo->FieldsValid());
    // RowCount 0 is ignored.
    combo->SetRowCount(0);
    EXPECT_EQ(combo->RowCount(), 7);
}

TEST_P(LookupTest, KeyValueShowsItsTextAndAMissingKeyShowsNothing)
{
    struct Case { Variant key; const char *text; };
    const Case cases[] = {
        {Variant(2), "Rechnungseingang"},
        {Variant(99), ""},            // not in the table: empty, the key stays
        {Variant::Null(), ""},
        {Variant(5), "Müller"},
    };
    for (const Case &c : cases) {
        combo->SetKeyValue(c.key);
        EXPECT_EQ(combo->Text(), QString::fromUtf8(c.text)) << c.key.toString().toStdString();
        EXPECT_EQ(combo->KeyValue(), c.key);
    }
    EXPECT_EQ(keyChanges, (QStringList{"2", "99", "", "5"}));
    // Setting the same key again reports nothing.
    combo->SetKeyValue(5);
    EXPECT_EQ(keyChanges.size(), 4);
    // The record of the key renamed in the lookup table: the text follows.
    ASSERT_TRUE(table->Locate("ID", Variant(5)));
    table->Edit();
    table->FieldByName("NAME")->setValue(QStringLiteral("Müller GmbH"));
    table->Post();
    EXPECT_EQ(combo->Text(), QStringLiteral("Müller GmbH"));
}

TEST_P(LookupTest, TypingSearchesAndCompletes)
{
    type(QStringLiteral("r"));
    EXPECT_EQ(edit()->Text(), QStringLiteral("Rechnung"));
    EXPECT_EQ(selected(), QStringLiteral("echnung"));
    EXPECT_FALSE(grid()->isVisible());
    type(QStringLiteral("ECHNUNGSE"));
    EXPECT_EQ(edit()->Text(), QStringLiteral("Rechnungseingang"));
    // A longer search that fails refuses the last character; the grid opens.
    type(QStringLiteral("x"));
    EXPECT_EQ(combo->SearchText(), QStringLiteral("rECHNUNGSE"));
    EXPECT_EQ(edit()->Text(), QStringLiteral("Rechnungseingang"));
    EXPECT_TRUE(grid()->isVisible());
    // Backspace shortens the search and selects from its end.
    for (int i = 0; i < 8; ++i)
        key(VK_BACK);
    EXPECT_EQ(combo->SearchText(), QStringLiteral("rE"));
    EXPECT_EQ(selected(), QStringLiteral("chnungseingang"));
    type(QStringLiteral("k"));
    EXPECT_EQ(edit()->Text(), QStringLiteral("Reklamation"));
    // Enter takes the record found.
    key(VK_RETURN);
    EXPECT_EQ(combo->KeyValue(), Variant(3));
    EXPECT_EQ(combo->Text(), QStringLiteral("Reklamation"));
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_FALSE(control()->Editing());

    // Umlauts are found without regard to case; Esc ends the search.
    type(QStringLiteral("MÜ"));
    EXPECT_EQ(edit()->Text(), QStringLiteral("Müller"));
    key(VK_ESCAPE);
    EXPECT_FALSE(combo->Searching());
}

TEST_P(LookupTest, ASearchWithTheGridClosedPlacesTheDataSetWhenNeeded)
{
    struct Case
    {
        const char *name;
        std::function<void()> then;
        int placedOn;   // the dataset's record afterwards
        bool gridOpens;
    };
    const Case cases[] = {
        // Idle, nothing shows the place: it still waits.
        {"idle, then the grid opens",
         [&] {
             QCoreApplication::processEvents();
             EXPECT_TRUE(combo->PlacePending());
             EXPECT_EQ(currentId(), 1);
             key(VK_F4);
         },
         3, true},
        {"Enter", [&] { key(VK_RETURN); }, 3, false},
        {"the grid opens", [&] { key(VK_F4); }, 3, true},
        {"another search moves at once", [&] { combo->SetKeyValue(2); }, 2, false},
        // The row found is deleted before the dataset gets there: it stays.
        {"the row is gone",
         [&] {
             db().execute(QStringLiteral("DELETE FROM TYPES WHERE ID = 3"));
             key(VK_F4);
         },
         -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        edit();
        table->First();
        type(QStringLiteral("rek"));
        EXPECT_EQ(edit()->Text(), QStringLiteral("Reklamation"));
        EXPECT_TRUE(combo->PlacePending());
        EXPECT_EQ(currentId(), 1);   // not moved yet: no count of the rows before it
        EXPECT_NO_THROW(c.then());
        EXPECT_FALSE(combo->PlacePending());
        if (c.placedOn > 0) {
            EXPECT_EQ(currentId(), c.placedOn);
        }
        if (std::string(c.name) == "Enter") {
            EXPECT_EQ(combo->KeyValue(), Variant(3));
        }
        EXPECT_EQ(grid()->isVisible(), c.gridOpens);
        key(VK_ESCAPE);
    }
}

TEST_P(LookupTest, WithTheGridOpenItsRowsFollowTheSearchAndItsMovesStartFromTheRowFound)
{
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Down in the grid" : "idle");
        edit();
        table->First();
        key(VK_F4);
        ASSERT_TRUE(grid()->isVisible());
        type(QStringLiteral("rek"));
        EXPECT_EQ(edit()->Text(), QStringLiteral("Reklamation"));
        EXPECT_EQ(currentId(), 1);
        if (byKey) {
            key(VK_DOWN);   // from Reklamation (3), not from the first row
            EXPECT_EQ(currentId(), 4);
            EXPECT_EQ(edit()->Text(), QStringLiteral("Mahnung"));
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(currentId(), 3);
        }
        EXPECT_FALSE(combo->PlacePending());
        key(VK_ESCAPE);
        key(VK_ESCAPE);
    }
}

TEST_P(LookupTest, KeysTheRowFoundStillAnswersReadNothing)
{
    // The row a search found for a text is the first of every longer text
    // that it still begins with: those keys need no statement, on any driver.
    struct Step
    {
        const char *keys;   // "<" is Backspace
        const char *text;   // the editor's text afterwards
        bool searches;      // whether the keys may send a statement
    };
    const Step steps[] = {
        {"m", "Mahnung", true},
        {"ü", "Müller", true},
        {"LLE", "Müller", false},
        {"<<<", "Müller", false},
        {"l", "Müller", false},
        // Not the row's text any more: a search, and a failed one keeps the row.
        {"x", "Müller", true},
        {"<<<<rek", "Reklamation", true},
        // A shorter text the row begins with may have an earlier first row.
        {"<<e", "Rechnung", true},
    };
    edit();
    TStatementLog log(&db());
    for (const Step &step : steps) {
        SCOPED_TRACE(step.keys);
        log.clear();
        for (QChar ch : QString::fromUtf8(step.keys)) {
            if (ch == u'<')
                key(VK_BACK);
            else
                type(QString(ch));
        }
        EXPECT_EQ(edit()->Text(), QString::fromUtf8(step.text));
        if (!step.searches) {
            EXPECT_EQ(log.count(), 0) << log.statements().join(u'\n').toStdString();
        }
    }
    // Placed on the row (the grid opened), the row answers as well, and
    // Enter takes it.
    key(VK_ESCAPE);
    key(VK_ESCAPE);
    type(QStringLiteral("mü"));
    key(VK_F4);
    ASSERT_TRUE(grid()->isVisible());
    EXPECT_FALSE(combo->PlacePending());
    log.clear();
    type(QStringLiteral("l"));
    EXPECT_EQ(log.count(), 0) << log.statements().join(u'\n').toStdString();
    EXPECT_EQ(edit()->Text(), QStringLiteral("Müller"));
    key(VK_RETURN);
    EXPECT_EQ(combo->KeyValue(), Variant(5));
}

TEST_P(LookupTest, TheSearchIsReadiedWhenTheEventLoopIsFirstIdleAfterBinding)
{
    // Bound anew, the combo readies the list dataset's search at the next
    // idle moment (on SQLite its statements run once: the look at the
    // table's data version among them); later idle moments read nothing.
    combo->SetListSource(nullptr);
    combo->SetListSource(source.get());
    TStatementLog log(&db());
    QCoreApplication::processEvents();
    bool readied = false;
    for (const QString &sql : log.statements())
        readied = readied || sql.contains(QLatin1String("data_version"));
    EXPECT_EQ(readied, isStandard()) << log.statements().join(u'\n').toStdString();
    // A readying that ran out of its time (a busy machine) goes on at the
    // next idle moments, a few at most.
    for (int moment = 0; moment < 8 && log.count() > 0; ++moment) {
        log.clear();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(log.count(), 0) << log.statements().join(u'\n').toStdString();
    type(QStringLiteral("mü"));
    EXPECT_EQ(edit()->Text(), QStringLiteral("Müller"));
}

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets) {
            w->installEventFilter(this);
            m_counts[w] = 0;
        }
    }
    int of(QWidget *w) const { return m_counts.value(w); }
    void reset()
    {
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            it.value() = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++m_counts[static_cast<QWidget *>(watched)];
        return false;
    }

private:
    QHash<QWidget *, int> m_counts;
};

} // namespace

TEST_P(LookupTest, AKeyRepaintsTheEditorAloneNotTheBarBeneathIt)
{
    // Every key changes the editor's text or selection: the editor is
    // painted anew, and it covers its rectangle, so the bar beneath it has
    // nothing to show there and is not painted with it.
    QWidget *editor = edit()->Widget();
    QWidget *bar = toolbar->Control();
    QCoreApplication::processEvents();
    PaintCounter paints{bar, editor};
    struct Step
    {
        QChar key;
        const char *text;
    };
    const Step steps[] = {{u'm', "Mahnung"}, {QChar(0xFC), "Müller"}, {u'l', "Müller"}, {QChar(8), "Müller"}, {u'l', "Müller"}};
    for (const Step &step : steps) {
        SCOPED_TRACE(int(step.key.unicode()));
        paints.reset();
        sendKey(step.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit()->Text(), QString::fromUtf8(step.text));
        EXPECT_GE(paints.of(editor), 1);
        EXPECT_EQ(paints.of(bar), 0);
    }
}

TEST_P(LookupTest, OneCharacterMatchingNothingEmptiesTheEditorAndOpensTheGrid)
{
    combo->SetKeyValue(1);
    type(QStringLiteral("z"));
    EXPECT_EQ(edit()->Text(), QString());
    EXPECT_FALSE(combo->Searching());
    EXPECT_TRUE(grid()->isVisible());
    // Enter on the empty editor clears the key.
    key(VK_RETURN);
    EXPECT_TRUE(combo->KeyValue().isNull());
    EXPECT_EQ(combo->Text(), QString());
}

TEST_P(LookupTest, EmptyAndClosedLookupTablesShowNothingAndKeepTheKey)
{
    combo->SetKeyValue(3);
    // No records: the grid paints empty rows, typing finds nothing.
    table->setFilter(QStringLiteral("ID > 100"));
    table->setFiltered(true);
    key(VK_F4);
    ASSERT_TRUE(grid()->isVisible());
    EXPECT_FALSE(grid()->PaintToImage().isNull());
    type(QStringLiteral("r"));
    EXPECT_EQ(edit()->Text(), QString());
    key(VK_ESCAPE);
    // Closed: nothing is searched, a key shows no text but stays.
    table->Close();
    EXPECT_FALSE(combo->FieldsValid());
    type(QStringLiteral("r"));
    EXPECT_EQ(edit()->Text(), QStringLiteral("r"));
    key(VK_ESCAPE);
    combo->SetKeyValue(4);
    EXPECT_EQ(combo->Text(), QString());
    EXPECT_EQ(combo->KeyValue(), Variant(4));
    key(VK_F4);
    EXPECT_FALSE(grid()->PaintToImage().isNull());
    key(VK_ESCAPE);
    // Open again: the key's text comes back with the next change.
    table->setFiltered(false);
    table->Open();
    EXPECT_TRUE(combo->FieldsValid());
    combo->SetKeyValue(5);
    EXPECT_EQ(combo->Text(), QStringLiteral("Müller"));
}

TEST_P(LookupTest, ImmediateDropDownOpensAtTheFirstCharacter)
{
    combo->ImmediateDropDown = true;
    type(QStringLiteral("m"));
    EXPECT_TRUE(grid()->isVisible());
    EXPECT_EQ(edit()->Text(), QStringLiteral("Mahnung"));
}

TEST_P(LookupTest, GridHeightIsWholeRowsWithTheGripBar)
{
    EXPECT_EQ(GetDropDownGripBarHeight(), 19);
    key(VK_F4);
    ASSERT_TRUE(grid()->isVisible());
    const int rh = grid()->RowHeight();
    EXPECT_EQ(grid()->height(), 7 * rh + 2 + 19);
    EXPECT_EQ(grid()->width(), toolbar->ItemLinks()->GetItem(0)->ItemRect.Width());
    for (int n : {1, 3, 100})
        EXPECT_EQ(grid()->HeightForRows(n), n * rh + 2 + 19) << n;
    EXPECT_EQ(grid()->HeightForRows(0), grid()->HeightForRows(1));
    EXPECT_EQ(grid()->HeightForRows(500), grid()->HeightForRows(100));
    // Resized to three and a half rows: three rows, the top kept (below the editor).
    const int top = grid()->y();
    grid()->resize(260, 3 * rh + rh / 2 + 2 + 19);
    EXPECT_EQ(grid()->VisibleRows(), 3);
    EXPECT_EQ(grid()->height(), 3 * rh + 2 + 19);
    EXPECT_EQ(grid()->y(), top);
    // Closing keeps the new width and row count for the next drop-down.
    key(VK_ESCAPE);
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_EQ(combo->RowCount(), 3);
    EXPECT_EQ(combo->PopupWidth, 260);
    key(VK_F4);
    EXPECT_EQ(grid()->width(), 260);
    EXPECT_EQ(grid()->VisibleRows(), 3);
}

TEST_P(LookupTest, TheFrameSizesByItsGripAndClosesByItsButton)
{
    key(VK_F4);
    ASSERT_TRUE(grid()->isVisible());
    TuxBarPopupFrame &frame = grid()->Frame();
    ASSERT_TRUE(frame.Resizable());
    // Below the item: the strip at the bottom, the grip in the far corner.
    EXPECT_FALSE(frame.StripAtTop());
    EXPECT_EQ(frame.GripCorner(), dcBottomRight);
    const int rh = grid()->RowHeight();
    const TRect grip = frame.GripRect();
    const QPoint g((grip.left + grip.right) / 2, (grip.top + grip.bottom) / 2);
    mouse(grid(), QEvent::MouseButtonPress, g);
    QMouseEvent move(QEvent::MouseMove, QPointF(g + QPoint(40, 2 * rh + 3)), QPointF(grid()->mapToGlobal(g + QPoint(40, 2 * rh + 3))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid(), &move);
    mouse(grid(), QEvent::MouseButtonRelease, g + QPoint(40, 2 * rh + 3));
    EXPECT_EQ(grid()->VisibleRows(), 9);
    // Not smaller than 100 x 100.
    EXPECT_GE(grid()->width(), 100);
    // A press on the close button released outside it keeps the grid; released on it closes.
    const TRect close = frame.CloseButtonRect();
    const QPoint c((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    mouse(grid(), QEvent::MouseButtonPress, c);
    EXPECT_TRUE(frame.Pressed());
    mouse(grid(), QEvent::MouseButtonRelease, c + QPoint(0, -40));
    EXPECT_TRUE(grid()->isVisible());
    mouse(grid(), QEvent::MouseButtonPress, c);
    mouse(grid(), QEvent::MouseButtonRelease, c);
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_EQ(combo->RowCount(), 9);
}

TEST_P(LookupTest, DragScrollPeriodStaysAtTenMillisecondsOrMore)
{
    struct Case { int distance, period; };
    for (const Case &c : {Case{1, 185}, Case{5, 125}, Case{12, 20}, Case{13, 10}, Case{40, 10}})
        EXPECT_EQ(TuxBarPopupLookupControl::ScrollPeriod(c.distance), c.period) << c.distance;
}

TEST_P(LookupTest, GridKeysMouseAndDragScrolling)
{
    combo->SetKeyValue(1);
    key(VK_F4);
    ASSERT_TRUE(grid()->isVisible());
    EXPECT_EQ(currentId(), 1);
    // Navigation keys go to the grid; the editor follows.
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(edit()->Text(), QStringLiteral("Reklamation"));
    key(VK_END);
    EXPECT_EQ(currentId(), 10);
    key(VK_HOME);
    EXPECT_EQ(currentId(), 1);
    key(VK_NEXT);
    EXPECT_EQ(currentId(), 7);
    // The scroll bar of a sequenced dataset: 1 .. count + rows - 1, a page of rows.
    TScrollInfo si;
    ASSERT_TRUE(grid()->GetScrollInfo(SB_VERT, si));
    EXPECT_EQ(si.nMin, 1);
    EXPECT_EQ(si.nMax, 10 + 7 - 1);
    EXPECT_EQ(int(si.nPage), 7);
    EXPECT_EQ(si.nPos, 7);
    key(VK_HOME);

    // Pressed on row 2 and dragged 5 pixels below the grid: a record every 125 ms.
    mouse(grid(), QEvent::MouseButtonPress, rowPoint(2));
    EXPECT_EQ(currentId(), 3);
    const TPoint below = grid()->ClientToWidget(TPoint(20, grid()->ClientHeight() + 4));
    mouse(grid(), QEvent::MouseMove, QPoint(below.x, below.y));
    const int atEdge = currentId();
    time.clock.Advance(124);
    EXPECT_EQ(currentId(), atEdge);
    time.clock.Advance(1);
    EXPECT_EQ(currentId(), atEdge + 1);
    time.clock.Advance(250);
    EXPECT_EQ(currentId(), atEdge + 3);
    // Back inside: scrolling stops; the release on a row chooses it and closes.
    mouse(grid(), QEvent::MouseMove, rowPoint(1));
    const int chosen = currentId();
    time.clock.Advance(500);
    EXPECT_EQ(currentId(), chosen);
    mouse(grid(), QEvent::MouseButtonRelease, rowPoint(1));
    EXPECT_EQ(combo->KeyValue(), Variant(chosen));
    EXPECT_EQ(combo->Text(), typeNames[chosen - 1]);
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_EQ(TCustomuxBarControl::ActiveBarControl(), nullptr);
}

TEST_P(LookupTest, GridRender)
{
    if (!isStandard())
        GTEST_SKIP() << "one render is enough";
    combo->SetListField(QStringLiteral("NAME;SORTKEY"));
    table->FieldByName("NAME")->setDisplayWidth(16);
    combo->SetKeyValue(4);
    key(VK_F4);
    ASSERT_TRUE(grid()->isVisible());
    compareWithReference(grid()->PaintToImage(), QStringLiteral("lookupcombo_grid"));
}

namespace {

// The dialog's grid and edit (no meta-objects of their own: found by type).
TuxBarPopupLookupControl *dialogGrid(QDialog *d)
{
    for (QWidget *w : d->findChildren<QWidget *>())
        if (auto *g = dynamic_cast<TuxBarPopupLookupControl *>(w))
            return g;
    return nullptr;
}

} // namespace

TEST_P(LookupTest, ChooserDialogSearchesMovesAndTakesTheRecord)
{
    combo->SetKeyValue(2);
    DialogAnswerer dialogs;
    QStringList seen;
    dialogs.answerWith([&](const DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("Select value"));
        TuxBarPopupLookupControl *g = dialogGrid(r.dialog);
        auto *edit = r.dialog->findChild<QLineEdit *>();
        if (!g || !edit)
            return int(mrCancel);
        EXPECT_EQ(g->VisibleRows(), 7);
        seen << edit->text() << QString::number(currentId());
        // Typing searches as in the item's editor.
        QKeyEvent m(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
        QApplication::sendEvent(edit, &m);
        seen << edit->text();
        // Navigation keys in the edit move the grid.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(edit, &down);
        seen << edit->text();
        return int(mrOk);
    });
    combo->Click();
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(seen, (QStringList{"Rechnungseingang", "2", "Mahnung", "Müller"}));
    EXPECT_EQ(combo->KeyValue(), Variant(5));
    EXPECT_EQ(combo->Text(), QStringLiteral("Müller"));
    EXPECT_FALSE(combo->Searching());

    // Cancel keeps the key; a double-click on the current row accepts.
    dialogs.answerWith([&](const DialogRequest &r) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(r.dialog->findChild<QLineEdit *>(), &down);
        return int(mrCancel);
    });
    combo->Click();
    EXPECT_EQ(combo->KeyValue(), Variant(5));
    bool accepted = false;
    dialogs.answerWith([&](const DialogRequest &r) {
        TuxBarPopupLookupControl *g = dialogGrid(r.dialog);
        const int row = table->RecNo() - 1 < g->VisibleRows() ? table->RecNo() - 1 : 0;
        const TPoint p = g->ClientToWidget(TPoint(10, row * g->RowHeight() + 2));
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(p.x, p.y), QPointF(g->mapToGlobal(QPoint(p.x, p.y))),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g, &press);
        accepted = r.dialog->result() == QDialog::Accepted;
        return accepted ? int(mrOk) : int(mrCancel);
    });
    combo->Click();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(combo->KeyValue(), Variant(5));
    EXPECT_EQ(dialogs.requests().size(), 3);
}

QV_DB_TEST_ON_ALL_DRIVERS(LookupTest);
