// The design-time side of layouts: the stand-ins of the entries, the zones a
// control is grabbed by, moving and sizing on the grid, and the order a
// section is written in.
#include "mainwindow/common/layoutdesign.h"
#include "mainwindow/common/layoutfile.h"
#include "tests/testfiles.h"

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LayoutDesign, DraggingMovesOrSizesByZoneOnTheGrid)
{
    const QRect start(10, 20, 100, 40);
    struct Case
    {
        int zone, dx, dy, step;
        QRect expected;
    };
    const Case cases[] = {
        {0, 7, 0, 4, QRect(16, 20, 100, 40)},    // 17 truncated to a multiple of 4
        {0, -13, -22, 4, QRect(0, 0, 100, 40)}, // -3 and -2 truncate towards 0
        {0, 5, 9, 1, QRect(15, 29, 100, 40)},
        {1, 4, 8, 4, QRect(14, 28, 96, 32)},
        {2, 3, 6, 4, QRect(10, 26, 100, 32)},    // height 34 snaps to 32
        {3, 9, -6, 4, QRect(10, 14, 108, 44)},   // 109 to 108, 46 to 44
        {4, 22, 50, 10, QRect(10, 20, 120, 40)},
        {5, -91, -35, 4, QRect(10, 20, 10, 10)}, // 9 and 5 raised to the least 10
        {6, 0, 3, 4, QRect(10, 20, 100, 40)},
        {7, -4, 4, 2, QRect(6, 20, 104, 44)},
        {8, 50, 0, 4, QRect(60, 20, 48, 40)},    // 50 snaps to 48
    };
    for (const Case &c : cases)
        EXPECT_EQ(LayoutDragBounds(c.zone, start, start, c.dx, c.dy, c.step), c.expected)
            << "zone " << c.zone << " by " << c.dx << "," << c.dy;
    // What a zone leaves alone is taken from the control as it is now.
    EXPECT_EQ(LayoutDragBounds(4, start, QRect(30, 40, 100, 40), 8, 0, 4), QRect(30, 40, 108, 40));
}

TEST(LayoutDesign, TheZoneIsTheCornerOrEdgeUnderTheMouse)
{
    const QRect bounds(100, 200, 60, 30);
    const std::pair<QPoint, int> cases[] = {
        {{130, 215}, 0}, {{100, 200}, 1}, {{104, 204}, 1}, {{130, 202}, 2}, {{158, 201}, 3}, {{159, 215}, 4},
        {{159, 229}, 5}, {{130, 226}, 6}, {{101, 228}, 7}, {{102, 215}, 8}, {{105, 205}, 0}, {{154, 224}, 0},
    };
    for (const auto &[point, zone] : cases)
        EXPECT_EQ(LayoutDragZone(bounds, point), zone) << point.x() << "," << point.y();
}

TEST(LayoutDesign, LinesComeFirstThenTopThenLeft)
{
    struct Case
    {
        const char *what;
        std::vector<TLayoutSaveItem> items;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"same top: left to right", {{0, QRect(300, 40, 10, 10)}, {1, QRect(20, 40, 10, 10)}, {2, QRect(150, 40, 10, 10)}}, {1, 2, 0}},
        {"top before left", {{0, QRect(5, 90, 10, 10)}, {1, QRect(400, 10, 10, 10)}}, {1, 0}},
        {"a line before every other control, also one at 0,0",
         {{0, QRect(0, 0, 10, 10)}, {1, QRect(300, 300, 10, 10), true}, {2, QRect(0, 0, 10, 10)}, {3, QRect(5, 5, 10, 10), true}},
         {1, 3, 0, 2}},
        {"the same place keeps the child order", {{0, QRect(8, 8, 10, 10)}, {1, QRect(8, 8, 10, 10)}}, {0, 1}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LayoutSaveOrder(c.items), c.expected) << c.what;
}

TEST(LayoutDesign, EachEntryGetsItsStandIn)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString broken = dir.filePath(QStringLiteral("kaputt.png"));
    writeFile(broken, "kein Bild");
    LayoutOptions = TLayoutOptions();
    LayoutOptions.ScreenPixelsPerInch = 100;
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    QWidget panel(&form);
    panel.setObjectName(QStringLiteral("PanelSearchFields"));
    const QStringList fields{QStringLiteral("NAME"), QStringLiteral("PROJECT")};
    struct Case
    {
        QString value;
        bool skipFieldCheck;
        const char *className;   // "" for none
        QString text, hint, name;
    };
    const Case cases[] = {
        {QStringLiteral("TLabel,1,8,4,60,15,Name,Doc,name"), false, "QLabel", QStringLiteral("NAME"),
         QStringLiteral("Textfeld mit der Bezeichnung eines Datenfeldes (Typ 1)"), QStringLiteral("QvLayCompo_1_1")},
        {QStringLiteral("TTreeComboBox,50,8,30,200,21,Projekt,Doc,PROJECT"), false, "QLineEdit", QStringLiteral("PROJECT"),
         QStringLiteral("Datenbank- Eingabefeld (Typ 50)"), QStringLiteral("QvLayCompo_50_1")},
        {QStringLiteral("TDBText,101,8,30,200,21,,Doc,NAME"), false, "QLabel", QStringLiteral("NAME"),
         QStringLiteral("Datenbank- Textfeld (Typ 101)"), QStringLiteral("QvLayCompo_101_1")},
        {QStringLiteral("TEdit,10,8,30,200,21,Weg,Doc,GONE"), false, "", {}, {}, {}},
        {QStringLiteral("TEdit,10,8,30,200,21,Weg,Doc,GONE"), true, "QLineEdit", QStringLiteral("GONE"),
         QStringLiteral("Datenbank- Eingabefeld (Typ 10)"), QStringLiteral("QvLayCompo_10_1")},
        {QStringLiteral("TLabel,501,8,60,70,19,\"Ein, Text\""), false, "QLabel", QStringLiteral("Ein, Text"),
         QStringLiteral("Einfaches Textfeld (Typ 501)"), QStringLiteral("QvLayCompo_501_1")},
        {QStringLiteral("TBevel,523,0,0,2,100"), false, "QFrame", QString(), QStringLiteral("Linie (Typ 523)"),
         QStringLiteral("QvLayCompo_523_1")},
        {QStringLiteral("TGroupBox,540,0,0,150,50,Kopf"), false, "QGroupBox", QStringLiteral("Kopf"),
         QStringLiteral("Gruppen-Box (Typ 540)"), QStringLiteral("QvLayCompo_540_1")},
        {QStringLiteral("TImage,550,4,4,10,10,") + picture, false, "QLabel", picture, picture, QStringLiteral("QvLayCompo_550_1")},
        // Missing or unreadable pictures keep a stand-in, so their entries are written back.
        {QStringLiteral("TImage,550,4,4,40,30,/nicht/da.png"), false, "QLabel", QStringLiteral("/nicht/da.png"),
         QStringLiteral("/nicht/da.png"), QStringLiteral("QvLayCompo_550_2")},
        {QStringLiteral("TImage,550,4,4,40,30,") + broken, false, "QLabel", broken, broken, QStringLiteral("QvLayCompo_550_3")},
        {QStringLiteral("TImage,80,4,4,40,30,Bild,Doc,PIC"), true, "QLineEdit", QStringLiteral("PIC"),
         QStringLiteral("Datenbank- Eingabefeld (Typ 80)"), QStringLiteral("QvLayCompo_80_1")},
        {QStringLiteral("TFoo,777,4,4,40,30"), true, "", {}, {}, {}},
        {QStringLiteral("  "), true, "", {}, {}, {}},
    };
    for (const Case &c : cases) {
        TQvLayCompo entry;
        QWidget *control = CreateLayoutDesignControl(entry, c.value, panel, c.skipFieldCheck, fields);
        SCOPED_TRACE(c.value.toStdString());
        if (!*c.className) {
            EXPECT_FALSE(control);
            continue;
        }
        ASSERT_TRUE(control);
        EXPECT_STREQ(control->metaObject()->className(), c.className);
        EXPECT_EQ(control->parentWidget(), &panel);
        EXPECT_EQ(control->objectName(), c.name);
        EXPECT_TRUE(IsQvLayCompo(control));
        EXPECT_EQ(control->toolTip(), c.hint);
        EXPECT_EQ(GetLayoutControlText(control), c.text);
        EXPECT_EQ(LayoutType(control), entry.Type);
    }
    auto *edit = panel.findChild<QLineEdit *>(QStringLiteral("QvLayCompo_50_1"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->geometry(), QRect(8, 30, 200, 21));
    auto *logo = panel.findChild<QLabel *>(QStringLiteral("QvLayCompo_550_1"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), QSize(32, 24)) << "a picture takes its own size";
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("QvLayCompo_550_2"))->size(), QSize(40, 30));
}

TEST(LayoutDesign, TransparencyAndAutoSizeOfLabels)
{
    LayoutOptions = TLayoutOptions();
    LayoutOptions.ScreenPixelsPerInch = 100;
    QWidget form;
    QWidget panel(&form);
    for (bool autoSize : {false, true}) {
        LayoutOptions.LabelAutoSize = autoSize;
        TQvLayCompo entry;
        QWidget *label = CreateLayoutDesignControl(entry, QStringLiteral("TLabel,501,8,60,300,40,Text,,,,,1"), panel, true, {});
        ASSERT_TRUE(label);
        EXPECT_TRUE(GetLayoutControlTransparent(label));
        EXPECT_EQ(label->pos(), QPoint(8, 60));
        EXPECT_EQ(label->size() == QSize(300, 40), !autoSize) << "auto-sized labels ignore the stored size";
    }
    TQvLayCompo entry;
    QWidget *opaque = CreateLayoutDesignControl(entry, QStringLiteral("TLabel,501,8,60,300,40,Text,,,,,0"), panel, true, {});
    EXPECT_FALSE(GetLayoutControlTransparent(opaque));
    QWidget *box = CreateLayoutDesignControl(entry, QStringLiteral("TGroupBox,540,8,60,300,40,Text,,,,,1"), panel, true, {});
    EXPECT_FALSE(GetLayoutControlTransparent(box)) << "only labels and pictures are transparent";
    LayoutOptions = TLayoutOptions();
}

TEST(LayoutDesign, HitTestFindsTheTopmostControlAndItsZone)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormMain"));
    QWidget panel(&form);
    panel.setGeometry(0, 0, 400, 200);
    auto *under = new QLabel(QStringLiteral("unten"), &panel);
    under->setGeometry(10, 10, 100, 40);
    auto *over = new QLineEdit(&panel);
    over->setGeometry(60, 20, 100, 20);
    auto *box = new QGroupBox(&panel);
    box->setGeometry(200, 50, 150, 100);
    auto *inBox = new QLabel(QStringLiteral("drin"), box);
    inBox->setGeometry(20, 30, 50, 20);
    auto *hidden = new QLabel(&panel);
    hidden->setGeometry(0, 150, 50, 20);
    hidden->hide();
    const QPoint origin = panel.mapToGlobal(QPoint(0, 0));
    struct Case
    {
        QPoint at;
        QWidget *expected;
        int zone;
    };
    const Case cases[] = {
        {{20, 20}, under, 0},    {{80, 30}, over, 0},    {{61, 21}, over, 1},  {{10, 45}, under, 7},
        {{230, 90}, inBox, 0},   {{300, 100}, box, 0},   {{349, 149}, box, 5}, {{10, 160}, nullptr, 0},
        {{390, 190}, nullptr, 0},
    };
    for (const Case &c : cases) {
        int zone = -1;
        EXPECT_EQ(LayoutHitTest(panel, origin + c.at, zone), c.expected) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(zone, c.zone) << c.at.x() << "," << c.at.y();
    }
}
