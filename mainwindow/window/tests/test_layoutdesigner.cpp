// The layout designer on the real window: the search panel designed with the
// mouse (a field dragged, a text added by a click on another control, a
// label deleted) and written on OK in its order, with the old file kept;
// Cancel, pictures, the coordinate edits, damaged and unwritable files, and
// the record editor's pages in layout mode; a round trip that changes only
// what the user changed.
#include "mainwindowtest.h"
#include "mainwindow/window/layoutpart.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/globals.h"
#include "mainwindow/common/layoutdesigner.h"
#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/layoutvalue.h"
#include "platform/dialogs/dialogtesting.h"
#include "mainwindow/common/treecomb.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"
#include "platform/widgets/metrics.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const QString DesignSection = QStringLiteral("FormMain.PanelSearchFields");

void designerMouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses at a point of w, moves by the distance in steps and lets go, as a
// user drags (the events go to w, which holds the mouse while it is pressed).
void designerDrag(QWidget *w, const QPoint &local, const QPoint &by)
{
    const QPoint start = w->mapToGlobal(local);
    designerMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        designerMouse(w, QEvent::MouseMove, start + by * i / 4, Qt::NoButton, Qt::LeftButton);
    designerMouse(w, QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
}

void designerClick(QWidget *w, const QPoint &local)
{
    const QPoint at = w->mapToGlobal(local);
    designerMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    designerMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

QByteArray designerFileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(fehlt)");
}

void designerWriteFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class LayoutDesignerTest : public MainWindowTest
{
protected:
    QWidget &panel() { return *window().Search().PanelSearchFields(); }
    TFormLayoutDesigner &designer() { return *window().Layout().LayoutDesigner(); }
    QString layoutFile() { return dm().DocumentLayoutPath(false); }
    void openDesigner()
    {
        window().UpdateActions();
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsLayout_SearchFields")));
        ASSERT_TRUE(window().Layout().LayoutDesigner());
        ASSERT_TRUE(window().IsLayoutDesignerVisible());
    }
    template<class T = QWidget> T *control(const QString &name) { return panel().findChild<T *>(name); }
};

TEST_F(LayoutDesignerTest, TheSearchPanelIsDesignedWithTheMouseAndWrittenOnOk)
{
    start();
    const QByteArray before = designerFileBytes(layoutFile());
    ASSERT_TRUE(before.contains("QvLayCompo_10_1=TEdit,10,150,40,250,22"));
    window().ExecuteAction(QStringLiteral("ActSearchLock"));   // the search button held down: typing searches
    openDesigner();
    EXPECT_EQ(designer().windowTitle(), "Layout-Designer");

    // The real controls make way for stand-ins that show their fields.
    auto *name = control<QLineEdit>(QStringLiteral("QvLayCompo_10_1"));
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(name->text(), "NAME");
    EXPECT_EQ(name->toolTip(), "Datenbank- Eingabefeld (Typ 10)");
    EXPECT_EQ(name->geometry(), QRect(150, 40, 250, 22));

    // Nothing searches meanwhile, neither a change nor leaving a field.
    window().Search().SearchFieldChange(window().ProjectNavigator());
    EXPECT_FALSE(window().Search().SuchTimer()->isActive());
    window().Search().SuchTimer()->start();
    window().Search().SearchFieldExit(window().Search().EditFTI());
    EXPECT_TRUE(window().Search().SuchTimer()->isActive()) << "leaving a field ran the search";
    window().Search().SuchTimer()->stop();

    // The field dragged by 40 pixels to the right: 190 snaps to 188 on the grid of 4.
    designerDrag(name, QPoint(100, 11), QPoint(40, 0));
    EXPECT_EQ(name->geometry(), QRect(188, 40, 250, 22));
    EXPECT_EQ(designer().SelectedControl(), name);
    EXPECT_EQ(designer().EditLeft->text(), "188");
    EXPECT_TRUE(designer().StatusText().endsWith(" : QvLayCompo_10_1 (Typ 10)")) << qPrintable(designer().StatusText());

    // A free text added by a click that lands on the label "Nummer": it is
    // placed where the click is in the panel, not at the click's place inside the label.
    auto *numberLabel = control<QLabel>(QStringLiteral("QvLayCompo_1_2"));
    ASSERT_TRUE(numberLabel);
    ASSERT_EQ(numberLabel->pos(), QPoint(420, 43));
    designer().BtnInsertFreeLabel->click();
    EXPECT_EQ(designer().InsertMode(), 501);
    designerClick(numberLabel, QPoint(10, 5));
    EXPECT_EQ(designer().InsertMode(), 0) << "an insert returns to select mode";
    auto *text = qobject_cast<QLabel *>(designer().SelectedControl());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->geometry(), QRect(430, 48, 70, 19));
    designer().EditText->setText(QStringLiteral("Suche, genau"));
    EXPECT_EQ(text->text(), "Suche, genau");
    const QString textName = text->objectName();

    // A label deleted; the window's own search button cannot be.
    auto *stateLabel = control<QLabel>(QStringLiteral("QvLayCompo_1_5"));
    ASSERT_TRUE(stateLabel);
    designerClick(stateLabel, QPoint(20, 8));
    ASSERT_EQ(designer().SelectedControl(), stateLabel);
    designer().BtnDelete->click();
    EXPECT_FALSE(control(QStringLiteral("QvLayCompo_1_5")));
    auto *searchButton = control(QStringLiteral("BtnSearch"));
    designerClick(searchButton, QPoint(30, 12));
    ASSERT_EQ(designer().SelectedControl(), searchButton);
    {
        DialogAnswerer dialogs({mrOk});
        designer().BtnDelete->click();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, "Die Komponente \"BtnSearch\" wird vom " + ProductTitle
                                                     + " benötigt und kann nicht gelöscht werden. Sie können nur die "
                                                       "Layout-Komponenten entfernen.");
    }
    EXPECT_TRUE(control(QStringLiteral("BtnSearch")));
    saveScreenshot(QStringLiteral("layout_designer_search_panel"));
    designer().grab().save(QDir::currentPath() + QStringLiteral("/screenshots/layout_designer_window.png"));

    designer().BtnOk->click();
    EXPECT_FALSE(window().IsLayoutDesignerVisible());

    // The old file is kept beside the new one.
    EXPECT_EQ(designerFileBytes(ChangeFileExt(layoutFile(), QStringLiteral(".~lay"))), before);
    const TMemIniFile ini(layoutFile());
    EXPECT_EQ(ini.ReadString(DesignSection, QStringLiteral("QvLayCompo_10_1"), {}), "TEdit,10,188,40,250,22,Name,Doc,NAME");
    EXPECT_EQ(ini.ReadString(DesignSection, textName, {}),
              "TLabel,501,430,48,70,19,\"Suche, genau\",\"\",\"\",\"\",\"\",0");
    EXPECT_FALSE(ini.ValueExists(DesignSection, QStringLiteral("BtnSearch"))) << "a control of the window left in its place";
    EXPECT_FALSE(ini.ValueExists(DesignSection, QStringLiteral("QvLayCompo_1_5")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("FormDBEdit.PanelMainFields"))) << "other sections stay";
    EXPECT_GT(ini.ReadInteger(QStringLiteral("DesignedPixelsPerInch"), DesignSection, 0), 0);
    // Written by top, then left.
    QList<QPoint> places;
    for (const QString &key : ini.ReadSection(DesignSection)) {
        TQvLayCompo e;
        LayoutOptions.DesignedPixelsPerInch = LayoutOptions.ScreenPixelsPerInch;
        ParseLayoutValue(e, ini.ReadString(DesignSection, key, {}));
        places << QPoint(e.Left, e.Top);
    }
    for (qsizetype i = 1; i < places.size(); ++i)
        EXPECT_TRUE(places[i - 1].y() < places[i].y() || (places[i - 1].y() == places[i].y() && places[i - 1].x() < places[i].x()))
            << i;

    // The panel is built again from the file: the moved field searches.
    QLineEdit *moved = qobject_cast<QLineEdit *>(window().Search().SearchControl(QStringLiteral("NAME")));
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->isReadOnly());
    EXPECT_EQ(moved->geometry(), QRect(188, 40, 250, 22));
    EXPECT_FALSE(control(QStringLiteral("QvLayCompo_1_5")));
    const QList<int> all = docIds();
    ASSERT_GE(all.size(), 2);
    dm().DokSQL.Locate(QStringLiteral("DOCID"), Variant(all.last()));
    const QString wanted = dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString();
    moved->setText(wanted);
    window().Search().SuchTimerOnTimer();
    const QList<int> found = docIds();
    EXPECT_FALSE(found.isEmpty());
    EXPECT_LT(found.size(), all.size());
    EXPECT_TRUE(found.contains(all.last()));

    // The next start has the places.
    ASSERT_TRUE(stop());
    start();
    ASSERT_TRUE(window().Search().SearchControl(QStringLiteral("NAME")));
    EXPECT_EQ(window().Search().SearchControl(QStringLiteral("NAME"))->pos(), QPoint(188, 40));
}

// Cancel asks; No keeps designing, Yes gives back every move, also of the
// window's own controls, and leaves the file as it was.
TEST_F(LayoutDesignerTest, CancelAnsweredYesDiscardsEveryChange)
{
    start();
    const QByteArray before = designerFileBytes(layoutFile());
    openDesigner();
    auto *name = control(QStringLiteral("QvLayCompo_10_1"));
    auto *searchButton = control(QStringLiteral("BtnSearch"));
    ASSERT_TRUE(name && searchButton);
    designerDrag(name, QPoint(100, 11), QPoint(40, 20));
    designerDrag(searchButton, QPoint(30, 12), QPoint(200, 80));
    designer().BtnInsertLine->click();
    designerClick(&panel(), QPoint(5, 140));
    ASSERT_TRUE(qobject_cast<QFrame *>(designer().SelectedControl()));
    const QRect moved = searchButton->geometry();
    ASSERT_NE(moved, QRect(8, 34, 70, 24));
    for (int answer : {int(mrNo), int(mrYes)}) {
        DialogAnswerer dialogs({answer});
        designer().BtnCancel->click();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, "Möchten Sie den Designer verlassen? Eventuelle Änderungen gehen verloren.");
        EXPECT_EQ(window().IsLayoutDesignerVisible(), answer == mrNo);
    }
    EXPECT_EQ(designerFileBytes(layoutFile()), before);
    EXPECT_EQ(searchButton->geometry(), QRect(8, 34, 70, 24));
    QWidget *field = window().Search().SearchControl(QStringLiteral("NAME"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->geometry(), QRect(150, 40, 250, 22));
    for (QWidget *w : panel().findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(LayoutType(w) >= 520 && LayoutType(w) <= 524) << "the line is gone";
    // The designer opens again on the same panel.
    openDesigner();
    EXPECT_TRUE(control<QLineEdit>(QStringLiteral("QvLayCompo_10_1"))->isReadOnly());
    DialogAnswerer dialogs({mrYes});
    designer().BtnCancel->click();
}

// A picture is inserted from the file dialog: cancelled or unreadable, nothing
// is made; an entry whose picture is missing keeps its place in the file.
TEST_F(LayoutDesignerTest, PicturesComeFromTheFileDialogAndMissingOnesAreKept)
{
    start();
    const QString good = dataFolder() + QStringLiteral("logo.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(good));
    const QString broken = dataFolder() + QStringLiteral("kaputt.png");
    designerWriteFile(broken, "kein Bild");
    {
        TMemIniFile ini(layoutFile());
        ini.WriteString(DesignSection, QStringLiteral("QvLayCompo_550_9"), QStringLiteral("TImage,550,600,120,40,30,/nicht/da.png"));
        ini.UpdateFile();
    }
    openDesigner();
    struct Case
    {
        const char *what;
        QString file;   // "" cancels the dialog
        bool made;
        const char *message;
    };
    const Case cases[] = {
        {"cancelled", QString(), false, ""},
        {"not a picture", broken, false, "enthält keine lesbare Grafik"},
        {"a picture", good, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = panel().findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size();
        DialogAnswerer dialogs;
        QString title;
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *dialog = qobject_cast<QFileDialog *>(r.dialog);
            if (!dialog)
                return int(mrCancel);
            title = dialog->windowTitle();
            if (c.file.isEmpty())
                return int(mrCancel);
            dialog->selectFile(c.file);
            return int(mrOk);
        });
        dialogs.setFallback(mrOk);
        designer().BtnInsertImage->click();
        designerClick(&panel(), QPoint(700, 10));
        EXPECT_EQ(title, "Grafik öffnen");
        EXPECT_EQ(designer().InsertMode(), 0);
        EXPECT_EQ(panel().findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), before + (c.made ? 1 : 0));
        EXPECT_EQ(designer().SelectedControl() != nullptr, c.made);
        if (*c.message) {
            ASSERT_EQ(dialogs.requests().size(), 2);
            EXPECT_TRUE(dialogs.requests().at(1).text.contains(QString::fromUtf8(c.message))) << qPrintable(dialogs.texts().join(u'|'));
        }
    }
    auto *picture = qobject_cast<QLabel *>(designer().SelectedControl());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->geometry(), QRect(700, 10, 40, 30));
    EXPECT_EQ(designer().LabelText->text(), "Datei");
    EXPECT_FALSE(designer().BtnFileDlg->isHidden());
    EXPECT_EQ(designer().EditText->text(), good) << "a picture shows its file";
    designer().CBTransparent->click();
    const QString pictureName = picture->objectName();
    designer().BtnOk->click();
    const TMemIniFile ini(layoutFile());
    EXPECT_EQ(ini.ReadString(DesignSection, pictureName, {}),
              "TImage,550,700,10,40,30," + good + ",\"\",\"\",\"\",\"\",1");
    bool missingKept = false;
    for (const QString &key : ini.ReadSection(DesignSection))
        missingKept |= ini.ReadString(DesignSection, key, {}) == "TImage,550,600,120,40,30,/nicht/da.png";
    EXPECT_TRUE(missingKept) << "the entry of a missing picture is written back";
}

// The coordinate edits take numbers of 0 or more; anything else beeps and
// shows the control's value again.
TEST_F(LayoutDesignerTest, CoordinatesThatAreNoNumbersBeep)
{
    start();
    openDesigner();
    auto *name = control(QStringLiteral("QvLayCompo_10_1"));
    designerClick(name, QPoint(100, 11));
    ASSERT_EQ(designer().SelectedControl(), name);
    struct Case
    {
        QLineEdit *edit;
        const char *text;
        bool taken;
    };
    const Case cases[] = {
        {designer().EditLeft, "abc", false}, {designer().EditTop, "-5", false}, {designer().EditWidth, "", false},
        {designer().EditHeight, "12x", false}, {designer().EditLeft, "24", true}, {designer().EditHeight, "0", true},
    };
    QRect expected = name->geometry();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DialogAnswerer dialogs;
        const QString old = c.edit->text();
        c.edit->setText(QLatin1String(c.text));
        Q_EMIT c.edit->editingFinished();
        EXPECT_EQ(dialogs.beeps(), c.taken ? 0 : 1);
        if (c.taken) {
            if (c.edit == designer().EditLeft)
                expected.moveLeft(24);
            else
                expected.setHeight(0);
        }
        EXPECT_EQ(name->geometry(), expected);
        EXPECT_EQ(c.edit->text(), c.taken ? QLatin1String(c.text) : old);
    }
    DialogAnswerer dialogs({mrYes});
    designer().BtnCancel->click();
}

// A layout file of garbage is designed from what can be read and keeps its
// other sections; one that cannot be written is named with the cause, and
// the designer stays open with the design.
TEST_F(LayoutDesignerTest, DamagedAndUnwritableLayoutFilesLoseNothing)
{
    start();
    QByteArray garbage("\x01\x02\xff\xfe[FormMain.PanelSearchFields\n=,,\n");
    garbage += "[FormMain.PanelSearchFields]\r\nQvLayCompo_10_1=TEdit,10,abc,-99999999999,\"\"\"\r\n";
    garbage += "QvLayCompo_501_1=TLabel,501,20,20,70,19,Bleibt\r\n" + QByteArray(3000, '\0') + "\r\n";
    garbage += "[Fremd]\r\nSchluessel=Wert\r\n";
    designerWriteFile(layoutFile(), garbage);
    openDesigner();
    auto *kept = panel().findChild<QLabel *>(QStringLiteral("QvLayCompo_501_1"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text(), "Bleibt");
    designer().BtnOk->click();
    EXPECT_FALSE(window().IsLayoutDesignerVisible());
    EXPECT_EQ(designerFileBytes(ChangeFileExt(layoutFile(), QStringLiteral(".~lay"))), garbage);
    const TMemIniFile ini(layoutFile());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Fremd"), QStringLiteral("Schluessel"), {}), "Wert");
    // Written at the screen's 96 pixels per inch: the file named none, which means 100.
    EXPECT_EQ(ini.ReadString(DesignSection, QStringLiteral("QvLayCompo_501_1"), {}), "TLabel,501,19,19,67,18,Bleibt");

    // A folder where the file should be: OK says why and keeps designing.
    const QString folder = dataFolder() + QStringLiteral("ordner.lay");
    ASSERT_TRUE(QDir().mkpath(folder));
    window().Layout().OpenLayoutDesigner(panel(), folder);
    ASSERT_TRUE(window().IsLayoutDesignerVisible());
    {
        DialogAnswerer dialogs({mrOk, mrOk});
        designer().BtnOk->click();
        ASSERT_FALSE(dialogs.requests().isEmpty());
        EXPECT_TRUE(dialogs.requests().last().text.startsWith("Die Layoutdatei \"" + folder + "\" konnte nicht geschrieben werden:"))
            << qPrintable(dialogs.texts().join(u'|'));
    }
    EXPECT_TRUE(window().IsLayoutDesignerVisible());
    DialogAnswerer dialogs({mrYes});
    designer().BtnCancel->click();
    EXPECT_FALSE(window().IsLayoutDesignerVisible());
}

// The record editor's layout commands open it in layout mode on a page with
// the designer; it does not close while the designer is open, and closes
// with it after OK; the page shows what was designed.
TEST_F(LayoutDesignerTest, TheRecordEditorsPagesAreDesignedInLayoutMode)
{
    start();
    TFormDBEdit &editor = *window().DBEdit();
    bool designed = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        if (r.dialog != &editor)
            return int(mrCancel);
        designed = true;
        EXPECT_EQ(DBEditMode, dmLayout);
        EXPECT_EQ(editor.windowTitle(), "Layout bearbeiten");
        EXPECT_TRUE(window().IsLayoutDesignerVisible());
        TFormLayoutDesigner &d = designer();
        EXPECT_EQ(d.SectionName(), "FormDBEdit.TabShDrawing");
        EXPECT_EQ(editor.PageControl->currentWidget(), editor.TabShDrawing);
        {
            DialogAnswerer refused({mrOk});
            EXPECT_TRUE(editor.CloseRefused());
            EXPECT_EQ(refused.beeps(), 1);
            EXPECT_EQ(refused.texts(), QStringList{QStringLiteral("Beenden Sie zuerst den Layout-Designer.")});
        }
        d.BtnInsertFreeLabel->click();
        designerClick(editor.TabShDrawing, QPoint(30, 40));
        d.EditText->setText(QStringLiteral("Zeichnungsnummer"));
        editor.setResult(0);
        d.BtnOk->click();
        return editor.result();
    });
    window().UpdateActions();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsLayout_DBEditDrawing")));
    ASSERT_TRUE(designed);
    EXPECT_FALSE(window().IsLayoutDesignerVisible());
    EXPECT_NE(DBEditMode, dmLayout);
    const TMemIniFile ini(dm().DocumentLayoutPath(false));
    const QStringList keys = ini.ReadSection(QStringLiteral("FormDBEdit.TabShDrawing"));
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("FormDBEdit.TabShDrawing"), keys.first(), {}),
              "TLabel,501,30,40,70,19,Zeichnungsnummer,\"\",\"\",\"\",\"\",0");
    auto *label = editor.TabShDrawing->findChild<QLabel *>(keys.first());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Zeichnungsnummer");
    EXPECT_EQ(editor.TabShDrawing->findChildren<QLabel *>(keys.first()).size(), 1);
}

// The options: labels sizing themselves (their size edits then disabled), the
// window's size written with the section when it changed, and set back.
TEST_F(LayoutDesignerTest, OptionsSizeLabelsAndTheWindow)
{
    start();
    window().ResetFormSize();
    const QSize created = window().size();
    openDesigner();
    auto *label = control<QLabel>(QStringLiteral("QvLayCompo_1_1"));
    ASSERT_TRUE(label);
    designerClick(label, QPoint(20, 8));
    ASSERT_EQ(designer().SelectedControl(), label);
    for (bool autoSize : {true, false, true}) {
        if (designer().MPopupOptAutoSize->isChecked() != autoSize)
            designer().MPopupOptAutoSize->trigger();
        EXPECT_EQ(LayoutOptions.LabelAutoSize, autoSize);
        EXPECT_EQ(designer().EditWidth->isEnabled(), !autoSize);
        EXPECT_EQ(designer().EditHeight->isEnabled(), !autoSize);
        EXPECT_TRUE(designer().EditLeft->isEnabled());
        EXPECT_TRUE(designer().CBTransparent->isEnabled());
    }
    // The window made larger while designing: its size is written with the section.
    window().resize(created + QSize(60, 40));
    Q_EMIT designer().PopupOptions->aboutToShow();
    EXPECT_TRUE(designer().MPopupOptResetFormSize->isEnabled());
    designer().BtnOk->click();
    {
        const TMemIniFile ini(layoutFile());
        EXPECT_TRUE(ini.ReadBool(QStringLiteral("Options"), QStringLiteral("LabelAutoSize"), false));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Width"), 0), created.width() + 60);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormMain"), QStringLiteral("Height"), 0), created.height() + 40);
    }
    // Set back from the options: No keeps it, Yes gives the window its first size and the file loses the section.
    openDesigner();
    for (int answer : {int(mrNo), int(mrYes)}) {
        DialogAnswerer dialogs({answer});
        designer().MPopupOptResetFormSize->trigger();
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, "Formulargröße auf Standard zurücksetzen?");
        EXPECT_EQ(dialogs.requests().at(0).helpContext, 5061);
        EXPECT_EQ(window().size() == created, answer == mrYes);
        EXPECT_EQ(TMemIniFile(layoutFile()).SectionExists(QStringLiteral("FormMain")), answer == mrNo);
    }
    Q_EMIT designer().PopupOptions->aboutToShow();
    EXPECT_FALSE(designer().MPopupOptResetFormSize->isEnabled());
    DialogAnswerer dialogs({mrYes});
    designer().BtnCancel->click();
}

// Without a drag the mouse names the control under it in the status and shows
// the cursor of the zone it would grab; outside the panel the status says so.
TEST_F(LayoutDesignerTest, HoverNamesTheControlAndShowsTheCursorOfItsZone)
{
    start();
    openDesigner();
    auto *name = control(QStringLiteral("QvLayCompo_10_1"));   // 250 x 22
    auto *label = control(QStringLiteral("QvLayCompo_1_1"));
    ASSERT_TRUE(name && label);
    struct Case
    {
        QPoint at;
        TCursor cursor;
    };
    const Case cases[] = {
        {{100, 11}, crArrow}, {{1, 1}, crSizeNWSE}, {{100, 2}, crSizeNS}, {{248, 1}, crSizeNESW}, {{248, 11}, crSizeWE},
        {{248, 20}, crSizeNWSE}, {{100, 20}, crSizeNS}, {{2, 20}, crSizeNESW}, {{2, 11}, crSizeWE},
    };
    for (const Case &c : cases) {
        designerMouse(name, QEvent::MouseMove, name->mapToGlobal(c.at), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(name->cursor().shape(), CursorOf(c.cursor).shape()) << c.at.x() << "," << c.at.y();
        EXPECT_TRUE(designer().StatusText().endsWith(" : QvLayCompo_10_1 (Typ 10)")) << qPrintable(designer().StatusText());
    }
    designerMouse(label, QEvent::MouseMove, label->mapToGlobal(QPoint(20, 8)), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(designer().StatusText().endsWith(" : QvLayCompo_1_1 (Typ 1)")) << qPrintable(designer().StatusText());
    EXPECT_FALSE(name->testAttribute(Qt::WA_SetCursor)) << "the control left has its own cursor again";
    designerMouse(designer().EditLeft, QEvent::MouseMove, designer().EditLeft->mapToGlobal(QPoint(3, 3)), Qt::NoButton,
                  Qt::NoButton);
    EXPECT_EQ(designer().StatusText(), "(außerhalb Designbereich)");
    designer().BtnInsertDBField->click();
    EXPECT_EQ(panel().cursor().shape(), CursorOf(crDrag).shape());
    DialogAnswerer dialogs({mrYes});
    designer().BtnCancel->click();
    EXPECT_FALSE(panel().testAttribute(Qt::WA_SetCursor));
}

// A field's edit and label added and bound to a field from the list, a line
// added and turned into a bottom line: OK writes the line before every other
// entry and the new edit searches its field.
TEST_F(LayoutDesignerTest, AddedFieldsAndLinesAreWrittenAndSearch)
{
    start();
    openDesigner();
    const auto insertAt = [&](QToolButton *button, QPoint at) {
        button->click();
        designerClick(&panel(), at);
        return designer().SelectedControl();
    };
    QWidget *edit = insertAt(designer().BtnInsertDBField, QPoint(560, 150));
    ASSERT_TRUE(qobject_cast<QLineEdit *>(edit));
    EXPECT_EQ(qobject_cast<QLineEdit *>(edit)->text(), "BITTE DATENFELD AUSWÄHLEN");
    EXPECT_TRUE(designer().ComboBoxDBField->isEnabled());
    EXPECT_FALSE(designer().EditText->isEnabled());
    designer().ComboBoxDBField->setCurrentIndex(designer().ComboBoxDBField->findText(QStringLiteral("STATE")));
    EXPECT_EQ(qobject_cast<QLineEdit *>(edit)->text(), "STATE");
    QWidget *label = insertAt(designer().BtnInsertFieldLabel, QPoint(480, 152));
    ASSERT_TRUE(qobject_cast<QLabel *>(label));
    designer().ComboBoxDBField->setCurrentIndex(designer().ComboBoxDBField->findText(QStringLiteral("STATE")));
    QWidget *unbound = insertAt(designer().BtnInsertDBField, QPoint(700, 150));   // no field chosen: not written
    ASSERT_TRUE(unbound);
    QWidget *line = insertAt(designer().BtnInsertLine, QPoint(300, 170));
    ASSERT_TRUE(qobject_cast<QFrame *>(line));
    EXPECT_TRUE(designer().ComboBoxBevelShape->isEnabled());
    designer().ComboBoxBevelShape->setCurrentIndex(2);
    EXPECT_EQ(LayoutType(line), 522);
    const QString editName = edit->objectName(), labelName = label->objectName(), lineName = line->objectName(),
                  unboundName = unbound->objectName();
    designer().BtnOk->click();

    const TMemIniFile ini(layoutFile());
    const QStringList keys = ini.ReadSection(DesignSection);
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.first(), lineName) << "a line comes before every other entry";
    EXPECT_EQ(ini.ReadString(DesignSection, lineName, {}), "TBevel,522,300,170,100,100,,,,0");
    EXPECT_TRUE(ini.ReadString(DesignSection, editName, {}).startsWith(QLatin1String("TEdit,10,560,150,150,19,Status,Doc,STATE")))
        << qPrintable(ini.ReadString(DesignSection, editName, {}));
    EXPECT_TRUE(ini.ReadString(DesignSection, labelName, {}).startsWith(QLatin1String("TLabel,1,480,152,150,19,Status,Doc,STATE")))
        << qPrintable(ini.ReadString(DesignSection, labelName, {}));
    EXPECT_FALSE(ini.ValueExists(DesignSection, unboundName)) << "an edit without a field is not written";
    auto *stateEdit = panel().findChild<QLineEdit *>(editName);
    ASSERT_TRUE(stateEdit);
    EXPECT_EQ(LayoutFieldName(stateEdit), "STATE");
    auto *bottomLine = panel().findChild<QFrame *>(lineName);
    ASSERT_TRUE(bottomLine);
    EXPECT_EQ(bottomLine->frameShape(), QFrame::HLine);
    stateEdit->setText(QStringLiteral("Entwurf"));
    EXPECT_TRUE(window().Search().BuildSearchWhere().contains(QLatin1String("UPPER(STATE) LIKE 'ENTWURF%'"))) << qPrintable(window().Search().BuildSearchWhere());
}

// A control made of widgets of its own (an editable combo box has an edit
// inside): the mouse on an inner widget grabs the container's child itself.
TEST_F(LayoutDesignerTest, TheMouseOnAnInnerWidgetGrabsTheWholeControl)
{
    start();
    auto *combo = new QComboBox(&panel());
    combo->setObjectName(QStringLiteral("Kombi"));
    combo->setEditable(true);
    combo->setGeometry(600, 140, 120, 24);
    combo->show();
    openDesigner();
    QLineEdit *inner = combo->lineEdit();
    ASSERT_TRUE(inner);
    designerDrag(inner, QPoint(20, inner->height() / 2), QPoint(-80, 0));
    EXPECT_EQ(designer().SelectedControl(), combo);
    EXPECT_EQ(combo->geometry(), QRect(520, 140, 120, 24));
    EXPECT_FALSE(inner->hasFocus()) << "the edit inside took no part";
    designer().BtnOk->click();
    EXPECT_EQ(TMemIniFile(layoutFile()).ReadString(DesignSection, QStringLiteral("Kombi"), {}), "(default),0,520,140,120,24,,,,,,0");
}

// A round trip through the designer changes only what the user changed: each
// shipped layout, designed with one control moved or sized (or none), is
// written back byte for byte but for that control's place; the controls keep
// their kinds and captions when the panel is built again.
TEST_F(LayoutDesignerTest, ARoundTripKeepsEveryShippedEntryButTheOneMoved)
{
    start();
    struct Case
    {
        const char *what;
        QString section;
        QString key;      // the control dragged, "" for none
        QPoint grab;      // where it is taken (body or an edge)
        QPoint by;
        QString written;  // its entry afterwards
    };
    const Case cases[] = {
        {"nothing moved on the search panel", DesignSection, {}, {}, {}, {}},
        {"the check box moved", DesignSection, QStringLiteral("QvLayCompo_70_1"), QPoint(100, 10), QPoint(42, 10),
         QStringLiteral("TCheckBox,70,192,136,200,20,\"Meine Dokumente\",Doc,USERNAME")},
        {"nothing moved in the record editor", QStringLiteral("FormDBEdit.PanelMainFields"), {}, {}, {}, {}},
        {"the choice list of Status made wider", QStringLiteral("FormDBEdit.PanelMainFields"),
         QStringLiteral("QvLayCompo_130_2"), QPoint(248, 12), QPoint(22, 0),
         QStringLiteral("TDBComboBox,130,90,102,272,24,Status,Doc,STATE")},
    };
    // The shipped layouts, and one whose keys are not numbered in order and
    // whose values are written as a user's hand might write them.
    QList<std::pair<QString, QByteArray>> layouts;
    const QDir shipped(qEnvironmentVariable("QUARVO_SHARE_DIR"));
    for (const QString &name : shipped.entryList({QStringLiteral("*.lay")}, QDir::Files))
        layouts.append({name, designerFileBytes(shipped.filePath(name))});
    ASSERT_FALSE(layouts.isEmpty());
    layouts.append({QStringLiteral("von Hand"),
                    "[Options]\nLabelAutoSize=0\n\n[DesignedPixelsPerInch]\nFormMain.PanelSearchFields=96\n\n"
                    "[FormMain.PanelSearchFields]\n"
                    "QvLayCompo_520_1=TBevel,520,4,30,700,130,,,,0\n"
                    "QvLayCompo_10_2=TEdit,10, 150 ,40,250,22,\"Name, kurz\",Doc,name\n"
                    "QvLayCompo_1_7=TLabel,1,90,43,55,17,Titel,Doc,NAME,,,1\n"
                    "QvLayCompo_501_3=TLabel,501,420,43,65,17,\"Frei \"\"zitiert\"\"\",,,,,0\n"
                    "QvLayCompo_540_1=TGroupBox,540,420,60,200,50,Box\n"
                    "QvLayCompo_70_1=TCheckBox,70,150,126,200,20,\"Meine Dokumente\",Doc,USERNAME\n"});
    // A file's bytes without the line of a key.
    const auto linesBut = [](const QByteArray &bytes, const QString &key) {
        QList<QByteArray> lines = bytes.split('\n');
        if (!key.isEmpty())
            lines.removeIf([&](const QByteArray &l) { return l.startsWith(key.toUtf8() + '='); });
        return QString::fromUtf8(lines.join('\n'));
    };
    for (const auto &[layout, original] : layouts) {
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(layout + QStringLiteral(": ") + QLatin1String(c.what)));
            designerWriteFile(layoutFile(), original);
            if (!TMemIniFile(layoutFile()).SectionExists(c.section)
                || (!c.key.isEmpty() && !TMemIniFile(layoutFile()).ValueExists(c.section, c.key)))
                continue;
            const auto design = [&](QWidget &container) {
                if (!c.key.isEmpty()) {
                    QWidget *moved = container.findChild<QWidget *>(c.key);
                    ASSERT_TRUE(moved);
                    designerDrag(moved, c.grab, c.by);
                    ASSERT_EQ(designer().SelectedControl(), moved);
                }
                designer().BtnOk->click();
            };
            if (c.section == DesignSection) {
                openDesigner();
                design(panel());
            } else {
                TFormDBEdit &editor = *window().DBEdit();
                DialogAnswerer dialogs;
                dialogs.answerWith([&](const DialogRequest &r) {
                    if (r.dialog != &editor)
                        return int(mrCancel);
                    EXPECT_EQ(designer().SectionName(), c.section);
                    editor.setResult(0);
                    design(*editor.PanelMainFields);
                    return editor.result();
                });
                window().UpdateActions();
                ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsLayout_DBEditDefault")));
                EXPECT_EQ(dialogs.requests().size(), 1) << qPrintable(dialogs.texts().join(u'|'));
            }
            ASSERT_FALSE(window().IsLayoutDesignerVisible());
            const QByteArray written = designerFileBytes(layoutFile());
            EXPECT_EQ(linesBut(written, c.key), linesBut(original, c.key));
            if (!c.key.isEmpty()) {
                EXPECT_EQ(TMemIniFile(layoutFile()).ReadString(c.section, c.key, {}), c.written);
            }
        }
    }
    // The check box built again from the file searches the user's own documents.
    auto *own = control<QCheckBox>(QStringLiteral("QvLayCompo_70_1"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->text(), "Private Suche");
    EXPECT_EQ(own->pos(), QPoint(192, 136));
}

// A field the description file does not know yet (a column added since) has
// the description the window gave it: its label and its edit added in the
// designer are written with the field's name as caption.
TEST_F(LayoutDesignerTest, AFieldWithoutADescriptionInTheFileGetsItsLabelAndEdit)
{
    start();
    {
        TMemIniFile fld(dm().FieldDescriptionFilePath());
        ASSERT_TRUE(fld.SectionExists(QStringLiteral("NOTE")));
        fld.EraseSection(QStringLiteral("NOTE"));
        fld.UpdateFile();
    }
    ASSERT_TRUE(stop());
    start();
    openDesigner();
    const auto insertFor = [&](QToolButton *button, QPoint at) {
        button->click();
        designerClick(&panel(), at);
        designer().ComboBoxDBField->setCurrentIndex(designer().ComboBoxDBField->findText(QStringLiteral("NOTE")));
        return designer().SelectedControl() ? designer().SelectedControl()->objectName() : QString();
    };
    const QString label = insertFor(designer().BtnInsertFieldLabel, QPoint(480, 152));
    const QString edit = insertFor(designer().BtnInsertDBField, QPoint(560, 150));
    ASSERT_FALSE(label.isEmpty());
    ASSERT_FALSE(edit.isEmpty());
    designer().BtnOk->click();
    const TMemIniFile ini(layoutFile());
    EXPECT_EQ(ini.ReadString(DesignSection, label, {}), "TLabel,1,480,152,150,19,NOTE,Doc,NOTE,\"\",\"\",0");
    EXPECT_EQ(ini.ReadString(DesignSection, edit, {}), "TEdit,10,560,150,150,19,NOTE,Doc,NOTE,\"\",\"\",0");
    auto *built = panel().findChild<QLabel *>(label);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->text(), "NOTE");
    EXPECT_TRUE(window().Search().SearchControl(QStringLiteral("NOTE")));
}
