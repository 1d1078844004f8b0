// The lookup edit over a lookup table: completion while typing (a typed
// character completes again, Backspace and Delete never), the closed edit's
// Up and Down, opening and accepting the list, DropDownCount and a render.
#include "lookupedit/lookupedit.h"
#include "lookuptestdata.h"
#include "referenceimage.h"
#include "platform/db/statementlog.h"
#include "platform/widgets/clock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRandomGenerator>

namespace {

void sendKey(QWidget *w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

void typeText(QWidget *w, const QString &s)
{
    for (QChar c : s)
        sendKey(w, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

} // namespace

class LookupEdit : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        createNames(db(), {"Becker", QString::fromUtf8("Münster"), QString::fromUtf8("Müller"), "Adler"});
        names = namesQuery(db());
        source = std::make_unique<TDataSource>(names.get());
        window = std::make_unique<QWidget>();
        window->resize(200, 60);
        edit = new TCeLookupEdit(window.get());
        edit->setGeometry(5, 5, 150, 21);
        edit->SetLookupSource(source.get());
        edit->SetLookupField("NAME");
        window->show();
        text = edit->TextWindow()->Widget();
        edit->OnChange = [this](TObject *) { log << "change:" + edit->Text(); };
        edit->OnCloseUp = [this](TObject *) { log << "closeup"; };
    }
    void TearDown() override
    {
        window.reset();
        source.reset();
        names.reset();
        DbTest::TearDown();
    }
    QString selected() const { return edit->SelText(); }
    std::unique_ptr<TQuery> names;
    std::unique_ptr<TDataSource> source;
    std::unique_ptr<QWidget> window;
    TCeLookupEdit *edit = nullptr;
    QWidget *text = nullptr;
    QStringList log;
};
INSTANTIATE_TEST_SUITE_P(Standard, LookupEdit, ::testing::Values(TTestDriver::Standard));

TEST_P(LookupEdit, TypingCompletesAndOnlyDeletingStopsIt)
{
    edit->PopupOnlyLocate = false;               // completes with the list closed too
    typeText(text, QString::fromUtf8("mü"));
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Müller"));
    EXPECT_EQ(selected(), "ller");
    typeText(text, "n");                             // typed over the completion: completes again
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Münster"));
    EXPECT_EQ(selected(), "ster");
    sendKey(text, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Mün"));   // only the selection went
    EXPECT_EQ(selected(), "");
    sendKey(text, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Mü"));    // and no completion came back
    edit->TextWindow()->SetSelStart(0);
    sendKey(text, Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), QString::fromUtf8("ü"));
    typeText(text, "x");                             // no match: the typed text stays
    EXPECT_EQ(edit->Text(), QString::fromUtf8("xü"));
    EXPECT_EQ(edit->List()->KeyText(), edit->List()->EmptyValue());
    EXPECT_EQ(log.last(), QString::fromUtf8("change:xü"));
}

TEST_P(LookupEdit, ATypedCharacterReplacesTheSelectionAndCompletesTheWholeText)
{
    // Whatever text, selection and length limit the box has, the character
    // goes where typing puts it, the whole text completes and each key
    // reports one change with the text it leaves.
    struct Case
    {
        const char *what;
        const char *before;
        int selStart, selLength, maxLength;
        const char *typed;
        const char *after, *selection;
        QStringList changes;
    };
    const auto u8 = [](const char *s) { return QString::fromUtf8(s); };
    const std::vector<Case> cases = {
        {"at the end", "M\xc3\xbc", 2, 0, 0, "l", "M\xc3\xbcller", "ler", {u8("change:M\xc3\xbcller")}},
        {"over the whole text", "Adler", 0, 5, 0, "b", "Becker", "ecker", {"change:Becker"}},
        {"before the text: nothing begins so", "Becker", 0, 0, 0, "m", "mBecker", "", {"change:mBecker"}},
        {"in the middle", "Ad", 1, 0, 0, "x", "Axd", "", {"change:Axd"}},
        {"the completion cut at the limit", "", 0, 0, 3, "m\xc3\xbc", "M\xc3\xbcl", "l",
         {u8("change:M\xc3\xbcl"), u8("change:M\xc3\xbcl")}},
        {"the limit reached: the key is refused", "Ab", 2, 0, 2, "c", "Ab", "", {}},
    };
    edit->PopupOnlyLocate = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetMaxLength(c.maxLength);
        edit->TextWindow()->SetText(u8(c.before));   // without a search
        edit->TextWindow()->SetSelStart(c.selStart);
        edit->TextWindow()->SetSelLength(c.selLength);
        edit->SetModified(false);
        log.clear();
        typeText(text, u8(c.typed));
        EXPECT_EQ(edit->Text(), u8(c.after));
        EXPECT_EQ(selected(), u8(c.selection));
        EXPECT_EQ(log, c.changes);
        EXPECT_EQ(edit->Modified(), !c.changes.isEmpty());
    }
}

TEST_P(LookupEdit, WithTheDefaultOnlyTheOpenListCompletes)
{
    typeText(text, "ad");
    EXPECT_EQ(edit->Text(), "ad");
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(edit->List()->KeyText(), edit->List()->EmptyValue());   // "ad" is no display text
    typeText(text, "l");
    EXPECT_EQ(edit->Text(), "Adler");
    EXPECT_EQ(selected(), "er");
    EXPECT_EQ(edit->List()->ShownText(), "Adler");
}

TEST_P(LookupEdit, EnterAcceptsTheListAndReportsCloseUpBeforeChange)
{
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    typeText(text, QString::fromUtf8("mün"));
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Münster"));
    sendKey(text, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Mün"));
    log.clear();
    sendKey(text, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(log, (QStringList{"closeup", QString::fromUtf8("change:Münster")}));
    // Escape closes without changing the text.
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    sendKey(text, Qt::Key_Up);                       // the open list moves
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Müller"));   // a chosen row shows at once
    sendKey(text, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_FALSE(edit->PopupVisible());
}

TEST_P(LookupEdit, UpAndDownStepThroughTheRecordsWhileClosed)
{
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        sendKey(text, Qt::Key_Down);
        seen << edit->Text();
    }
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(seen, (QStringList{"Adler", "Becker", QString::fromUtf8("Müller"), QString::fromUtf8("Münster"),
                                 QString::fromUtf8("Münster")}));
    sendKey(text, Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Müller"));
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(edit->PopupVisible());
    EXPECT_EQ(edit->List()->ShownText(), QString::fromUtf8("Müller"));
    // Alt+Down closes the open list (it does not move it); keys in any order
    // afterwards leave edit and list consistent.
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(edit->PopupVisible());
    sendKey(text, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    sendKey(text, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Müller"));
}

TEST_P(LookupEdit, DropDownCountAndWidthShapeTheList)
{
    struct Case
    {
        int set, read;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {8, 8}, {50, 50}, {51, 50}};
    for (const Case &c : cases) {
        edit->SetDropDownCount(c.set);
        EXPECT_EQ(edit->DropDownCount(), c.read) << c.set;
    }
    edit->SetDropDownCount(6);
    edit->OpenPopup(false);
    EXPECT_EQ(edit->List()->RowCount(), 6);
    EXPECT_EQ(edit->PopupWindow()->width(), edit->width());
    edit->FinishPopup(false);
    edit->DropDownWidth = -1;                    // as wide as the list's fields
    edit->OpenPopup(false);
    EXPECT_EQ(edit->PopupWindow()->width(), std::max(edit->width(), edit->List()->PreferredWidth()));
    EXPECT_GT(edit->PopupWindow()->width(), edit->width());
    edit->FinishPopup(false);
    // A read-only edit does not open.
    edit->SetReadOnly(true);
    edit->OpenPopup(false);
    EXPECT_FALSE(edit->PopupVisible());
}

TEST_P(LookupEdit, AClosedLookupTableOpensAnEmptyListAndKeepsTheText)
{
    edit->SetText("frei");
    names->Close();
    sendKey(text, Qt::Key_Down);
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(edit->PopupVisible());
    sendKey(text, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(edit->Text(), "frei");
}

TEST_P(LookupEdit, RendersTheOpenList)
{
    QApplication::setCursorFlashTime(0);         // a caret that does not blink renders the same
    edit->SetDropDownCount(4);
    sendKey(text, Qt::Key_Down);
    sendKey(text, Qt::Key_Down);
    EXPECT_TRUE(matchesReference(edit->grab().toImage(), "lookupedit_closed"));
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(matchesReference(edit->PopupWindow()->grab().toImage(), "lookupedit_list"));
}

TEST_P(LookupEdit, PressOnARowShowsItAndTheReleaseDecides)
{
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    TCeDBLookupList *list = edit->List();
    const int rh = list->RowHeight();
    auto mouse = [&](QEvent::Type t, int y) {
        const QPoint at(5, y);
        QMouseEvent e(t, QPointF(at), QPointF(list->mapToGlobal(at)), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &e);
    };
    log.clear();
    mouse(QEvent::MouseButtonPress, 2 * rh + 2);
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Müller"));   // before the release
    EXPECT_TRUE(edit->PopupVisible());
    mouse(QEvent::MouseButtonRelease, 2 * rh + 2);
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(log, QStringList{"closeup"});                   // the text was already there

    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    log.clear();
    mouse(QEvent::MouseButtonPress, 2);
    EXPECT_EQ(edit->Text(), "Adler");
    mouse(QEvent::MouseButtonRelease, list->height() + 30);   // released outside: closed, not accepted
    EXPECT_FALSE(edit->PopupVisible());
    EXPECT_EQ(log, QStringList{});
}

TEST_P(LookupEdit, AnEditGoneBeforeItsWindowTakesItsPopupAlong)
{
    QPointer<TPopupDataWindow> popup = edit->PopupWindow();
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    delete edit;
    edit = nullptr;
    EXPECT_TRUE(popup.isNull());
    QApplication::processEvents();
}

TEST_P(LookupEdit, PicturesAreAskedForInTheNameOfTheEdit)
{
    QList<TObject *> senders;
    edit->SetOnGetImage([&](TObject *sender, bool, QImage &, int &) { senders << sender; });
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    edit->PopupWindow()->grab();
    ASSERT_FALSE(senders.isEmpty());
    EXPECT_EQ(senders.front(), static_cast<TObject *>(edit));
}

TEST_P(LookupEdit, KeysAndClicksInAnyOrderKeepEditListAndDataSetTogether)
{
    // A fixed random sequence of keys and clicks while the list opens and
    // closes; after every step the edit's popup flag matches the window and
    // the lookup dataset stands on a record.
    edit->PopupOnlyLocate = false;
    QRandomGenerator rng(20261212);
    auto clickOn = [](QWidget *w, QPoint at) {
        for (auto t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        }
    };
    for (int step = 0; step < 400; ++step) {
        switch (rng.bounded(12)) {
        case 0: sendKey(text, Qt::Key_Down, Qt::AltModifier); break;
        case 1: sendKey(text, Qt::Key_Down); break;
        case 2: sendKey(text, Qt::Key_Up); break;
        case 3: sendKey(text, Qt::Key_PageDown); break;
        case 4: sendKey(text, Qt::Key_Return, Qt::NoModifier, "\r"); break;
        case 5: sendKey(text, Qt::Key_Escape, Qt::NoModifier, "\x1b"); break;
        case 6: sendKey(text, Qt::Key_Backspace, Qt::NoModifier, "\b"); break;
        case 7: sendKey(text, Qt::Key_Delete); break;
        case 8: typeText(text, QString(QChar(u"abmüz"[rng.bounded(5)]))); break;
        case 9: clickOn(edit->Button(), QPoint(3, 3)); break;
        case 10:
            if (edit->PopupVisible())
                clickOn(edit->List(), QPoint(5, int(rng.bounded(edit->List()->height() + 20)) - 10));
            break;
        default: clickOn(window.get(), QPoint(190, 55)); break;
        }
        ASSERT_EQ(edit->PopupVisible(), edit->PopupWindow()->IsPopupVisible()) << "step " << step;
        ASSERT_EQ(names->State(), dsBrowse);
        ASSERT_FALSE(names->Eof() && names->Bof());
    }
}

TEST_P(LookupEdit, TheListInItsPopupSearchesOnHoweverLongTheUserPauses)
{
    TFakeClockScope time;
    TCeDBLookupList *list = edit->List();
    ASSERT_TRUE(list->IsPopup());
    list->SendKey(0, TShiftState(), QChar(u'm'));
    time.clock.Advance(5000);                    // a stand-alone list would start over here
    list->SendKey(0, TShiftState(), QChar(0x00FC));
    EXPECT_EQ(list->SearchBuffer().toLower(), QString::fromUtf8("mü"));
    EXPECT_EQ(list->ShownText(), QString::fromUtf8("Müller"));
    time.clock.Advance(60000);
    list->SendKey(0, TShiftState(), QChar(u'n'));
    EXPECT_EQ(list->ShownText(), QString::fromUtf8("Münster"));
}

TEST_P(LookupEdit, TypingShowsTheRowAtOnceAndPlacesTheDataSetWhenIdle)
{
    // Each key completes the text and sets the caret at once; the lookup
    // dataset goes to the row found when the event loop is next idle (placing
    // it counts the rows before it), or before the list shows or moves.
    edit->PopupOnlyLocate = false;
    TDataSource watch(names.get());
    int moves = 0;
    watch.OnDataChange = [&](TDataSource &, TField *) { ++moves; };
    auto current = [this] { return names->FieldByName("NAME")->AsString(); };
    names->First();
    moves = 0;
    struct Step
    {
        const char *typed, *text, *selected, *key;
    } steps[] = {
        {"m", "Müller", "üller", "Müller"},
        {"ü", "Müller", "ller", "Müller"},      // the row pending still matches: no search
        {"n", "Münster", "ster", "Münster"},    // a key while the placing is pending
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.typed);
        typeText(text, QString::fromUtf8(s.typed));
        EXPECT_EQ(edit->Text(), QString::fromUtf8(s.text));
        EXPECT_EQ(selected(), QString::fromUtf8(s.selected));
        EXPECT_EQ(edit->TextWindow()->SelStart(), int(QString::fromUtf8(s.text).size() - QString::fromUtf8(s.selected).size()));
        EXPECT_EQ(edit->List()->KeyText(), QString::fromUtf8(s.key));
        EXPECT_EQ(current(), "Adler");
        EXPECT_EQ(moves, 0);
    }
    EXPECT_TRUE(edit->List()->PlacePending());
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->List()->PlacePending());
    EXPECT_EQ(current(), QString::fromUtf8("Münster"));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Münster"));
    // No match: no key, and the list goes to its first row as before (the
    // window's activation selected the whole text meanwhile).
    edit->TextWindow()->SetSelStart(3);
    edit->TextWindow()->SetSelLength(4);
    typeText(text, "x");
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Münx"));
    EXPECT_EQ(edit->List()->KeyText(), edit->List()->EmptyValue());
    EXPECT_FALSE(edit->List()->PlacePending());
    EXPECT_EQ(current(), "Adler");

    // Down in the closed edit steps from the row found, not from where the
    // dataset stood; opening the list shows the row found.
    edit->SetText(QString());
    typeText(text, "b");
    EXPECT_EQ(edit->Text(), "Becker");
    EXPECT_EQ(current(), "Adler");
    sendKey(text, Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Müller"));
    EXPECT_EQ(current(), QString::fromUtf8("Müller"));
    edit->SetText(QString());
    typeText(text, QString::fromUtf8("mün"));
    EXPECT_EQ(edit->Text(), QString::fromUtf8("Münster"));
    EXPECT_TRUE(edit->List()->PlacePending());
    EXPECT_EQ(current(), "Adler");
    sendKey(text, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(edit->PopupVisible());
    EXPECT_EQ(current(), QString::fromUtf8("Münster"));
    EXPECT_EQ(edit->List()->ShownText(), QString::fromUtf8("Münster"));
    // With the list open each key moves the dataset at once.
    edit->SetText(QString());
    typeText(text, "b");
    EXPECT_EQ(current(), "Becker");
    EXPECT_FALSE(edit->List()->PlacePending());
}

TEST_P(LookupEdit, TheSearchIsReadiedWhenTheEventLoopIsFirstIdleAfterBinding)
{
    // Bound anew, the edit's list readies the lookup dataset's search at the
    // next idle moment (its statements run once: the look at the table's
    // data version among them); later idle moments read nothing, and the
    // first key finds as before.
    QCoreApplication::processEvents();
    edit->SetLookupSource(nullptr);
    edit->SetLookupSource(source.get());
    TStatementLog statements(&db());
    QCoreApplication::processEvents();
    bool readied = false;
    for (const QString &sql : statements.statements())
        readied = readied || sql.contains(QLatin1String("data_version"));
    EXPECT_TRUE(readied) << statements.statements().join(u'\n').toStdString();
    statements.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(statements.count(), 0) << statements.statements().join(u'\n').toStdString();
    edit->PopupOnlyLocate = false;
    typeText(text, QStringLiteral("b"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Becker"));
}
