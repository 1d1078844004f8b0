// Layouts in ini files and the registry, and what damaged layouts do.
#include "bartestutil.h"
#include "bars/subitems.h"
#include "bars/barformtext.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

class StorageTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        SetRegistryFolder(dir.filePath(QStringLiteral("hives")));
        iniName = dir.filePath(QStringLiteral("layout.ini"));
        form->show();
    }
    void TearDown() override
    {
        BarTest::TearDown();
        SetRegistryFolder(QString());
    }
    // A second form and manager with the same items (as after a restart).
    std::pair<std::unique_ptr<QWidget>, std::unique_ptr<TuxBarManager>> twin(int bars)
    {
        auto f = std::make_unique<QWidget>();
        f->setObjectName(QStringLiteral("FormMain"));
        f->resize(400, 300);
        f->show();
        auto m = std::make_unique<TuxBarManager>(f.get(), QStringLiteral("uxBarManMain"));
        for (int i = 0; i < manager->GetItemCount(); ++i) {
            auto *b = new TuxBarButton(m.get());
            b->SetName(manager->GetItem(i)->Name());
            b->SetCaption(manager->GetItem(i)->Caption());
            b->SetGlyph(manager->GetItem(i)->Glyph());
            b->SetCategory(0);
        }
        for (int i = 0; i < bars; ++i)
            m->Bars()->Add();
        return {std::move(f), std::move(m)};
    }
    QStringList linkNames(TuxBar *bar)
    {
        QStringList names;
        for (int i = 0; i < bar->ItemLinks()->Count(); ++i)
            names << bar->ItemLinks()->GetItem(i)->Item()->Name();
        return names;
    }
    QTemporaryDir dir;
    QString iniName;
};

TEST_F(StorageTest, IniSectionNames)
{
    TuxBar *bar = barOf(QStringLiteral("Main"), 2);
    bar->SetVisible(true);
    manager->SaveToIniFile(iniName);
    TMemIniFile ini(iniName);
    const QStringList sections = ini.ReadSections();
    for (const char *s : {"FormMain.uxBarManMain.Main", "FormMain.uxBarManMain.Bar0",
                          "FormMain.uxBarManMain.Bar0.ItemLink0", "FormMain.uxBarManMain.Bar0.ItemLink1"})
        EXPECT_TRUE(sections.contains(QString::fromLatin1(s))) << s;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormMain.uxBarManMain.Main"), QStringLiteral("BarCount"), 0), 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("FormMain.uxBarManMain.Bar0.ItemLink1"), QStringLiteral("ItemName"), {}),
              QStringLiteral("Main1"));
}

TEST_F(StorageTest, ThreeBarsLoadedIntoTwoGiveThreeInBothFormats)
{
    for (int i = 0; i < 3; ++i) {
        TuxBar *bar = barOf(QStringLiteral("Leiste%1").arg(i), 2 + i, i == 2 ? dsLeft : dsTop);
        bar->SetVisible(i != 1);
    }
    manager->Bars()->GetItem(2)->ItemLinks()->GetItem(1)->SetUserWidth(10);   // stored as 20
    manager->Bars()->GetItem(0)->ItemLinks()->GetItem(0)->SetBeginGroup(true);
    manager->SaveToIniFile(iniName);
    manager->SaveToRegistry(QStringLiteral("Software\\Quarvo\\Bars\\"));
    for (bool registry : {false, true}) {
        auto [f, m] = twin(2);
        if (registry)
            m->LoadFromRegistry(QStringLiteral("Software\\Quarvo\\Bars"));
        else
            m->LoadFromIniFile(iniName);
        ASSERT_EQ(m->Bars()->Count(), 3) << registry;
        for (int i = 0; i < 3; ++i) {
            TuxBar *src = manager->Bars()->GetItem(i), *dst = m->Bars()->GetItem(i);
            EXPECT_EQ(dst->Caption(), src->Caption());
            EXPECT_EQ(dst->Visible(), src->Visible());
            EXPECT_EQ(dst->DockingStyle(), src->DockingStyle());
            EXPECT_EQ(linkNames(dst), linkNames(src));
        }
        EXPECT_EQ(m->Bars()->GetItem(2)->ItemLinks()->GetItem(1)->UserWidth(), 20);
        // The effective flag is stored: a first link never begins a group.
        EXPECT_FALSE(m->Bars()->GetItem(0)->ItemLinks()->GetItem(0)->OwnBeginGroup());
        EXPECT_EQ(m->Bars()->GetItem(2)->Control()->BoundsRect().Height(),
                  manager->Bars()->GetItem(2)->Control()->BoundsRect().Height());
    }
}

TEST_F(StorageTest, SavingTwiceLeavesNoStaleBars)
{
    barOf(QStringLiteral("A"), 1)->SetVisible(true);
    barOf(QStringLiteral("B"), 1)->SetVisible(true);
    const QString key = QStringLiteral("Software\\Quarvo\\Layout");
    manager->SaveToRegistry(key);
    manager->Bars()->Delete(1);
    manager->SaveToRegistry(key);
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Quarvo\\Layout\\Bar0")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Quarvo\\Layout\\Bar1")));
    // Empty paths and missing keys change nothing.
    manager->SaveToRegistry(QString());
    manager->LoadFromRegistry(QStringLiteral("Software\\Nirgends"));
    EXPECT_TRUE(manager->Bars()->GetItem(0)->Visible());
}

// A stored link's values are read in one look-up when the layout loads (a
// window's layout holds some hundred links, read at every start, each with
// four values or more): two links more cost two look-ups, not one per value.
TEST_F(StorageTest, EachStoredLinkIsReadInOneLookUpWhenLoaded)
{
    TuxBar *bar = barOf(QStringLiteral("Main"), 6);
    bar->SetVisible(true);
    const QString key = QStringLiteral("Software\\Quarvo\\Links");
    const auto lookupsToLoad = [&] {
        manager->SaveToRegistry(key);
        auto [f, m] = twin(1);
        const quint64 before = RegistryValueLookups();
        m->LoadFromRegistry(key);
        const quint64 lookups = RegistryValueLookups() - before;
        EXPECT_EQ(linkNames(m->Bars()->GetItem(0)), linkNames(bar));
        return lookups;
    };
    const quint64 six = lookupsToLoad();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("\\Bar0\\ItemLink5")));
    const qsizetype valuesPerLink = reg.GetValueNames().size();
    reg.CloseKey();
    ASSERT_GE(valuesPerLink, 4) << "the item's name, the group, the overrides, whether it is shown";
    bar->ItemLinks()->Delete(5);
    bar->ItemLinks()->Delete(4);
    EXPECT_EQ(six - lookupsToLoad(), 2u);
}

TEST_F(StorageTest, DeletedItemsDropTheirLinksAndTheRestLoads)
{
    TuxBar *bar = barOf(QStringLiteral("Main"), 3);
    bar->SetVisible(true);
    manager->SaveToIniFile(iniName);
    auto [f, m] = twin(1);
    delete m->FindItemByName(QStringLiteral("Main1"));
    m->LoadFromIniFile(iniName);
    EXPECT_EQ(linkNames(m->Bars()->GetItem(0)), (QStringList{"Main0", "Main2"}));
}

TEST_F(StorageTest, DamagedIniLayoutsAreClamped)
{
    barOf(QStringLiteral("Main"), 2)->SetVisible(true);
    manager->SaveToIniFile(iniName);
    {
        TIniFile ini(iniName);
        const QString main = QStringLiteral("FormMain.uxBarManMain.Main");
        const QString bar = QStringLiteral("FormMain.uxBarManMain.Bar0");
        ini.WriteInteger(main, QStringLiteral("BarCount"), 2000000000);
        ini.WriteInteger(bar, QStringLiteral("ItemLinkCount"), 2000000000);
        ini.WriteInteger(bar, QStringLiteral("Row"), 1000000);
        ini.WriteInteger(bar, QStringLiteral("DockedDockingStyle"), 9);
        ini.WriteString(bar, QStringLiteral("DockedLeft"), QStringLiteral("viel"));
        ini.WriteInteger(bar + QStringLiteral(".ItemLink0"), QStringLiteral("UserDefine"), udGlyph | udPaintStyle);
        ini.WriteInteger(bar + QStringLiteral(".ItemLink0"), QStringLiteral("UserPaintStyle"), 77);
        ini.WriteString(bar + QStringLiteral(".ItemLink1"), QStringLiteral("ItemName"), QStringLiteral("gibtsnicht"));
    }
    auto [f, m] = twin(1);
    m->Bars()->GetItem(0)->SetDockingStyle(dsTop);
    m->LoadFromIniFile(iniName);
    ASSERT_EQ(m->Bars()->Count(), 1);
    TuxBar *bar = m->Bars()->GetItem(0);
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->DockedDockingStyle, dsTop);   // 9 is no docking style
    EXPECT_EQ(bar->ItemLinks()->Count(), 1);
    TuxBarItemLink *l = bar->ItemLinks()->GetItem(0);
    EXPECT_EQ(l->UserDefine() & udGlyph, 0);      // no glyph in ini files
    EXPECT_EQ(l->PaintStyle(), psStandard);
    EXPECT_EQ(manager->Bars()->DockControl(dsTop)->RowCount(), 1);
    EXPECT_EQ(m->Bars()->DockControl(dsTop)->RowCount(), 1);   // not a million rows
}

TEST_F(StorageTest, DamagedRegistryLayoutsAreClamped)
{
    barOf(QStringLiteral("Main"), 2)->SetVisible(true);
    const QString key = QStringLiteral("Software\\Quarvo\\Kaputt");
    manager->SaveToRegistry(key);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, false));
        reg.WriteInteger(QStringLiteral("BarCount"), 2000000000);
        reg.WriteInteger(QStringLiteral("MenuAnimations"), 40);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + key + QStringLiteral("\\Bar0"), false));
        reg.WriteInteger(QStringLiteral("ItemLinkCount"), 2000000000);
        reg.WriteInteger(QStringLiteral("DockingStyle"), -3);
        reg.WriteString(QStringLiteral("Row"), QStringLiteral("eins"));   // wrong type
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + key + QStringLiteral("\\Bar0\\ItemLink0"), false));
        reg.WriteBinaryData(QStringLiteral("UserDefine"), QByteArray(1, char(udGlyph)));
        reg.WriteBinaryData(QStringLiteral("UserGlyph"), QByteArray("kein Bild"));
    }
    auto [f, m] = twin(1);
    m->LoadFromRegistry(key);
    ASSERT_EQ(m->Bars()->Count(), 1);
    TuxBar *bar = m->Bars()->GetItem(0);
    EXPECT_TRUE(bar->Visible());   // a bar that cannot be read whole is shown
    EXPECT_EQ(bar->ItemLinks()->Count(), 2);
    EXPECT_EQ(bar->ItemLinks()->GetItem(0)->UserDefine() & udGlyph, 0);
    EXPECT_EQ(m->MenuAnimations(), maNone);
}

// A stored count of bars beyond the bars stored loads those stored. A count
// a layout can hold is taken as it stands (a bar missing is one failed look);
// only a count beyond that walks the hive's keys for the highest stored.
TEST_F(StorageTest, ARegistryCountOfBarsBeyondThoseStoredLoadsThoseStored)
{
    barOf(QStringLiteral("Main"), 2)->SetVisible(true);
    const QString key = QStringLiteral("Software\\Quarvo\\Zaehlung");
    manager->SaveToRegistry(key);
    const struct
    {
        int count;
        quint64 walks;
    } cases[] = {{1, 0}, {7, 0}, {1000, 0}, {1001, 1}, {2000000000, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(key, false));
            reg.WriteInteger(QStringLiteral("BarCount"), c.count);
        }
        auto [f, m] = twin(1);
        const quint64 walks = RegistryKeyWalks();
        m->LoadFromRegistry(key);
        EXPECT_EQ(RegistryKeyWalks() - walks, c.walks);
        ASSERT_EQ(m->Bars()->Count(), 1);
        EXPECT_TRUE(m->Bars()->GetItem(0)->Visible());
        EXPECT_EQ(m->Bars()->GetItem(0)->ItemLinks()->Count(), 2);
    }
}

TEST_F(StorageTest, FormTextReadsAndWritesBackUnchanged)
{
    manager->Categories().SetName(0, QStringLiteral("Menus"));
    manager->Categories().Add(QStringLiteral("Datei"));
    manager->SetMostRecentItemsPercents(80);
    TuxBar *bar = barOf(QStringLiteral("Datei"), 3);
    bar->ItemLinks()->GetItem(1)->SetBeginGroup(true);
    bar->ItemLinks()->GetItem(2)->SetUserCaption(QStringLiteral("Eigener Text"));
    bar->ItemLinks()->GetItem(2)->SetVisible(false);
    auto *check = button(QStringLiteral("btnCheck"), false, QStringLiteral("&Prüfen"));
    check->SetButtonStyle(bsChecked);
    check->SetGroupIndex(3);
    check->SetDown(true);
    check->SetShortCut(TShortCut('P' | scCtrl));
    check->SetCategory(1);
    manager->SetCategoryItemsVisible(1, ivInCustomizing);
    EXPECT_EQ(check->Visible(), ivInCustomizing);
    auto *edit = new TuxBarEdit(manager.get());
    edit->SetName(QStringLiteral("edtNummer"));
    edit->SetCategory(0);
    edit->SetWidth(80);
    edit->SetText(QStringLiteral("42"));
    auto *label = new TuxBarStatic(manager.get());
    label->SetName(QStringLiteral("lblStatus"));
    label->SetCategory(0);
    label->SetCaption(QStringLiteral("Status:"));
    TuxBar *floating = barOf(QStringLiteral("Filter"), 0, dsNone);
    floating->ItemLinks()->Add()->SetItem(label);
    floating->ItemLinks()->Add()->SetItem(edit);
    floating->ItemLinks()->Add()->SetItem(check);
    floating->SetFloatLeft(30);
    floating->SetFloatClientWidth(300);
    bar->SetVisible(true);
    floating->SetVisible(true);
    manager->SetShowHelpButton(true);
    manager->HelpContext = 120;
    manager->SetShowCloseButton(true);
    manager->SetFlatCloseButton(true);

    const QString text = FormatFormText(WriteBarManagerForm(*manager));
    EXPECT_TRUE(text.contains(QStringLiteral("object btnCheck: TuxBarButton")));
    EXPECT_TRUE(text.contains(QStringLiteral("Item = Datei1")));
    auto f = std::make_unique<QWidget>();
    f->setObjectName(QStringLiteral("FormMain"));
    auto m = std::make_unique<TuxBarManager>(f.get(), QStringLiteral("other"));
    ReadBarManagerForm(*m, ParseFormText(text));
    EXPECT_FALSE(m->FindItemByName(QStringLiteral("Datei0"))->Glyph().isNull());
    EXPECT_EQ(FormatFormText(WriteBarManagerForm(*m)).toStdString(), text.toStdString());
    EXPECT_EQ(m->GetCategoryItemsVisible(1), ivInCustomizing);
    EXPECT_EQ(m->Bars()->GetItem(1)->ItemLinks()->Count(), 3);
    EXPECT_TRUE(m->ShowHelpButton());
    EXPECT_EQ(m->HelpContext, 120);
    EXPECT_TRUE(m->ShowCloseButton());
    EXPECT_TRUE(m->FlatCloseButton());
    // Bad texts raise the reader's error and leave the manager usable.
    auto f2 = std::make_unique<QWidget>();
    auto m2 = std::make_unique<TuxBarManager>(f2.get());
    QString bad = text;
    bad.replace(QStringLiteral("TuxBarEdit"), QStringLiteral("TuxBarGibtsNicht"));
    EXPECT_THROW(ReadBarManagerForm(*m2, ParseFormText(bad)), EReadError);
    EXPECT_FALSE(m2->Loading());
}

TEST_F(StorageTest, GlyphsOfFormTextsAreKeptAsGivenAndDecodedWhenFirstUsed)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        testGlyph().save(&buffer, "PNG");
    }
    QByteArray damaged = png;   // header intact, image data broken
    for (qsizetype i = 40; i < damaged.size() - 12; ++i)
        damaged[i] = char(0x5a);
    const struct
    {
        const char *name;
        QByteArray data;
        bool reads, decodes;
    } cases[] = {
        {"PNG", png, true, true},
        {"damaged after the header", damaged, true, false},
        {"no PNG", QByteArray("GIF89a") + png.mid(6), false, false},
        {"header only", png.left(20), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<QWidget>();
        f->setObjectName(QStringLiteral("FormMain"));
        f->resize(300, 100);
        auto m = std::make_unique<TuxBarManager>(f.get(), QStringLiteral("uxBarManMain"));
        auto *b = new TuxBarButton(m.get());
        b->SetName(QStringLiteral("btnBild"));
        b->SetCategory(0);
        b->SetGlyphPng(c.data);
        TuxBar *bar = m->Bars()->Add();
        bar->ItemLinks()->Add()->SetItem(b);
        const QString text = FormatFormText(WriteBarManagerForm(*m));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.data.toBase64().left(60))));
        auto f2 = std::make_unique<QWidget>();
        f2->setObjectName(QStringLiteral("FormMain"));
        f2->resize(300, 100);
        auto m2 = std::make_unique<TuxBarManager>(f2.get(), QStringLiteral("uxBarManMain"));
        if (!c.reads) {
            EXPECT_THROW(ReadBarManagerForm(*m2, ParseFormText(text)), EReadError);
            continue;
        }
        ReadBarManagerForm(*m2, ParseFormText(text));
        TuxBarItem *read = m2->FindItemByName(QStringLiteral("btnBild"));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->HasGlyph());
        // Written back before any use: the same data.
        EXPECT_EQ(FormatFormText(WriteBarManagerForm(*m2)), text);
        m2->Bars()->GetItem(0)->SetVisible(true);
        f2->show();
        QImage shot(f2->size(), QImage::Format_RGB32);
        f2->render(&shot);
        EXPECT_EQ(read->Glyph().isNull(), !c.decodes);
        EXPECT_EQ(read->HasGlyph(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(read->Glyph().convertToFormat(QImage::Format_RGB32),
                      testGlyph().convertToFormat(QImage::Format_RGB32));
        }
    }
}

TEST_F(StorageTest, StoredLayoutsLoadAfterTheDesign)
{
    TuxBar *bar = barOf(QStringLiteral("Datei"), 3);
    bar->SetVisible(true);
    bar->ItemLinks()->GetItem(0)->SetVisible(false);
    manager->SaveToIniFile(iniName);
    bar->ItemLinks()->GetItem(0)->SetVisible(true);
    manager->IniFileName = iniName;
    manager->StoreInIniFile = true;
    const QString text = FormatFormText(WriteBarManagerForm(*manager));
    auto f = std::make_unique<QWidget>();
    f->setObjectName(QStringLiteral("FormMain"));
    auto m = std::make_unique<TuxBarManager>(f.get(), QStringLiteral("uxBarManMain"));
    ReadBarManagerForm(*m, ParseFormText(text));
    ASSERT_EQ(m->Bars()->Count(), 1);
    EXPECT_FALSE(m->Bars()->GetItem(0)->ItemLinks()->GetItem(0)->Visible());   // from the ini file
    EXPECT_TRUE(m->Bars()->GetItem(0)->ItemLinks()->GetItem(1)->Visible());
}

// The design's bar visibility holds unless a stored layout decides it; the
// bars a layout shows have windows, the others none.
TEST_F(StorageTest, AStoredLayoutDecidesWhichBarsOfTheDesignAreShown)
{
    TuxBar *a = barOf(QStringLiteral("A"), 1), *b = barOf(QStringLiteral("B"), 1), *c = barOf(QStringLiteral("C"), 1);
    a->SetVisible(true);
    b->SetVisible(true);
    manager->IniFileName = iniName;
    manager->StoreInIniFile = true;
    const QString design = FormatFormText(WriteBarManagerForm(*manager));
    const QString P = QStringLiteral("FormMain.uxBarManMain.");
    const struct
    {
        const char *what;
        std::function<void()> store;
        QString shown;
    } cases[] = {
        {"no stored layout", [] {}, QStringLiteral("AB")},
        {"a layout showing A and C",
         [&] {
             b->SetVisible(false);
             c->SetVisible(true);
             manager->SaveToIniFile(iniName);
         },
         QStringLiteral("AC")},
        {"a file without the bar count",
         [&] {
             manager->SaveToIniFile(iniName);
             TMemIniFile ini(iniName);
             ini.EraseSection(P + QStringLiteral("Main"));
             ini.UpdateFile();
         },
         QStringLiteral("AB")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        QFile::remove(iniName);
        k.store();
        auto f = std::make_unique<QWidget>();
        f->setObjectName(QStringLiteral("FormMain"));
        auto m = std::make_unique<TuxBarManager>(f.get(), QStringLiteral("uxBarManMain"));
        ReadBarManagerForm(*m, ParseFormText(design));
        QString shown;
        for (int i = 0; i < m->Bars()->Count(); ++i) {
            TuxBar *bar = m->Bars()->GetItem(i);
            EXPECT_EQ(bar->Control() != nullptr, bar->Visible()) << i;
            if (bar->Visible())
                shown += bar->Caption();
        }
        EXPECT_EQ(shown, k.shown);
        EXPECT_FALSE(m->IsModified());
    }
}

TEST_F(StorageTest, SubMenusAndListItemsReadAndWriteBackUnchanged)
{
    auto *file = new TuxBarSubItem(manager.get());
    file->SetName(QStringLiteral("mnuDatei"));
    file->SetCaption(QStringLiteral("&Datei"));
    file->SetCategory(0);
    auto *recent = new TuxBarListItem(manager.get());
    recent->SetName(QStringLiteral("lstZuletzt"));
    recent->SetCaption(QStringLiteral("Zuletzt"));
    recent->SetCategory(0);
    recent->ShowCheck = true;
    recent->ItemIndex = 2;
    auto *exp = new TuxBarSubItem(manager.get());
    exp->SetName(QStringLiteral("mnuExport"));
    exp->SetCaption(QStringLiteral("&Export"));
    exp->SetCategory(0);
    exp->AllowCustomizing = false;
    exp->SetShowCaption(false);
    TuxBarButton *save = button(QStringLiteral("btnSpeichern"));
    // The sub-menu names an item that comes after it in the item list.
    file->ItemLinks()->Add()->SetItem(exp);
    file->ItemLinks()->Add()->SetItem(save);
    file->ItemLinks()->GetItem(1)->SetBeginGroup(true);
    file->ItemLinks()->Add()->SetItem(recent);
    exp->ItemLinks()->Add()->SetItem(save);
    TuxBar *bar = manager->Bars()->Add();
    bar->SetCaption(QStringLiteral("Hauptmenü"));
    bar->SetIsMainMenu(true);
    bar->ItemLinks()->Add()->SetItem(file);
    const QString text = FormatFormText(WriteBarManagerForm(*manager));
    EXPECT_TRUE(text.contains(QStringLiteral("object mnuDatei: TuxBarSubItem")));
    QWidget other;
    other.setObjectName(QStringLiteral("FormZwei"));
    TuxBarManager copy(&other, QStringLiteral("uxBarManMain"));
    ReadBarManagerForm(copy, ParseFormText(text));
    EXPECT_EQ(FormatFormText(WriteBarManagerForm(copy)), text);
    auto *readFile = dynamic_cast<TuxBarSubItem *>(copy.FindItemByName(QStringLiteral("mnuDatei")));
    ASSERT_NE(readFile, nullptr);
    ASSERT_EQ(readFile->ItemLinks()->Count(), 3);
    EXPECT_EQ(readFile->ItemLinks()->GetItem(0)->Item(), copy.FindItemByName(QStringLiteral("mnuExport")));
    EXPECT_TRUE(dynamic_cast<TuxBarListItem *>(copy.FindItemByName(QStringLiteral("lstZuletzt")))->ShowCheck);
}

// Menus with links of their own: a sub-menu "mnuDatei" holding a button, a
// container "cntAnsicht" and a nested sub-menu "mnuExport", shown from a bar.
class MenuStorageTest : public StorageTest
{
protected:
    struct Menus
    {
        TuxBarSubItem *file, *exp;
        TuxBarContainerItem *view;
    };
    static Menus makeMenus(TuxBarManager *m)
    {
        auto named = [m](auto *item, const char *name) {
            item->SetName(QString::fromLatin1(name));
            item->SetCaption(QString::fromLatin1(name));
            item->SetCategory(0);
            return item;
        };
        for (const char *name : {"btnNeu", "btnOeffnen", "btnDrucken"})
            named(new TuxBarButton(m), name);
        Menus menus{named(new TuxBarSubItem(m), "mnuDatei"), named(new TuxBarSubItem(m), "mnuExport"),
                    named(new TuxBarContainerItem(m), "cntAnsicht")};
        TuxBar *bar = m->Bars()->Add();
        bar->SetCaption(QStringLiteral("Hauptmenü"));
        bar->ItemLinks()->Add()->SetItem(menus.file);
        return menus;
    }
    static QStringList names(TuxBarItemLinks *links)
    {
        QStringList result;
        for (int i = 0; i < links->Count(); ++i)
            result << links->GetItem(i)->Item()->Name();
        return result;
    }
    // Saves the manager's layout in the format and loads it into a new form
    // whose menus have other links.
    std::pair<std::unique_ptr<QWidget>, std::unique_ptr<TuxBarManager>> reload(bool registry)
    {
        auto f = std::make_unique<QWidget>();
        f->setObjectName(QStringLiteral("FormMain"));
        auto m = std::make_unique<TuxBarManager>(f.get(), QStringLiteral("uxBarManMain"));
        Menus menus = makeMenus(m.get());
        menus.file->ItemLinks()->Add()->SetItem(m->FindItemByName(QStringLiteral("btnDrucken")));
        menus.view->ItemLinks()->Add()->SetItem(m->FindItemByName(QStringLiteral("btnNeu")));
        if (registry)
            m->LoadFromRegistry(key);
        else
            m->LoadFromIniFile(iniName);
        return {std::move(f), std::move(m)};
    }
    const QString key = QStringLiteral("Software\\Quarvo\\Menues");
};

// A menu's stored links are all read before its shown and offered lists
// are built, once, in both formats: a layout's menus hold some hundred links,
// read at every start. Four links more cost no more builds.
TEST_F(MenuStorageTest, AMenusStoredLinksBuildItsListsOnceWhenLoaded)
{
    Menus menus = makeMenus(manager.get());
    const auto buildsToLoad = [&](int links, bool registry) {
        TuxBarItemLinks *file = menus.file->ItemLinks();
        file->Clear();
        for (int i = 0; i < links; ++i)
            file->Add()->SetItem(manager->FindItemByName(QString::fromLatin1(i % 2 ? "btnNeu" : "btnDrucken")));
        manager->SaveToIniFile(iniName);
        manager->SaveToRegistry(key);
        auto f = std::make_unique<QWidget>();
        f->setObjectName(QStringLiteral("FormMain"));
        auto m = std::make_unique<TuxBarManager>(f.get(), QStringLiteral("uxBarManMain"));
        makeMenus(m.get());
        const quint64 before = TuxBarItemLinks::ListBuilds();
        if (registry)
            m->LoadFromRegistry(key);
        else
            m->LoadFromIniFile(iniName);
        const quint64 builds = TuxBarItemLinks::ListBuilds() - before;
        auto *readFile = static_cast<TCustomuxBarSubItem *>(m->FindItemByName(QStringLiteral("mnuDatei")));
        EXPECT_EQ(readFile->ItemLinks()->Count(), links);
        EXPECT_EQ(int(readFile->ItemLinks()->ShownList().size()), links);
        return builds;
    };
    for (bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "ini");
        EXPECT_EQ(buildsToLoad(6, registry), buildsToLoad(2, registry));
    }
}

TEST_F(MenuStorageTest, LinksOfSubMenusAndContainersMakeTheRoundTripInBothFormats)
{
    Menus menus = makeMenus(manager.get());
    TuxBarItemLinks *file = menus.file->ItemLinks();
    file->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnNeu")));
    file->Add()->SetItem(menus.exp);
    file->Add()->SetItem(menus.view);
    file->GetItem(1)->SetBeginGroup(true);
    file->GetItem(0)->SetUserCaption(QStringLiteral("&Neues Dokument"));
    file->GetItem(1)->SetUserPaintStyle(psCaptionGlyph);
    menus.exp->ItemLinks()->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnDrucken")));
    menus.view->ItemLinks()->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnOeffnen")));
    menus.view->ItemLinks()->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnDrucken")));
    manager->SaveToIniFile(iniName);
    manager->SaveToRegistry(key);
    {
        TMemIniFile ini(iniName);
        EXPECT_EQ(ini.ReadString(QStringLiteral("FormMain.uxBarManMain.SubItem_mnuDatei.ItemLink2"),
                                 QStringLiteral("ItemName"), {}),
                  QStringLiteral("cntAnsicht"));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("FormMain.uxBarManMain.SubItem_cntAnsicht"),
                                  QStringLiteral("ItemLinkCount"), -1),
                  2);
        TRegistry reg;
        EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Quarvo\\Menues\\SubItem_mnuExport\\ItemLink0")));
    }
    for (bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "ini");
        const quint64 walks = RegistryKeyWalks();
        auto [f, m] = reload(registry);
        // The keys of the hive are not walked for a plausible count of bars
        // or of a menu's or bar's links.
        EXPECT_EQ(RegistryKeyWalks() - walks, 0u);
        auto *readFile = static_cast<TCustomuxBarSubItem *>(m->FindItemByName(QStringLiteral("mnuDatei")));
        auto *readView = static_cast<TCustomuxBarSubItem *>(m->FindItemByName(QStringLiteral("cntAnsicht")));
        auto *readExp = static_cast<TCustomuxBarSubItem *>(m->FindItemByName(QStringLiteral("mnuExport")));
        EXPECT_EQ(names(readFile->ItemLinks()), (QStringList{"btnNeu", "mnuExport", "cntAnsicht"}));
        EXPECT_EQ(names(readView->ItemLinks()), (QStringList{"btnOeffnen", "btnDrucken"}));
        EXPECT_EQ(names(readExp->ItemLinks()), (QStringList{"btnDrucken"}));
        EXPECT_EQ(readFile->ItemLinks()->GetItem(0)->Caption(), QStringLiteral("&Neues Dokument"));
        EXPECT_TRUE(readFile->ItemLinks()->GetItem(1)->BeginGroup());
        EXPECT_EQ(readFile->ItemLinks()->GetItem(1)->UserPaintStyle(), psCaptionGlyph);
        // Menu links have no visibility of their own in the layout.
        EXPECT_TRUE(readFile->ItemLinks()->GetItem(2)->Visible());
        EXPECT_EQ(names(m->Bars()->GetItem(0)->ItemLinks()), (QStringList{"mnuDatei"}));
    }
}

TEST_F(MenuStorageTest, DamagedMenuLinksAreSkippedAndTheRestLoads)
{
    Menus menus = makeMenus(manager.get());
    TuxBarItemLinks *file = menus.file->ItemLinks();
    file->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnNeu")));
    file->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnOeffnen")));
    file->Add()->SetItem(menus.exp);
    menus.exp->ItemLinks()->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnDrucken")));
    manager->SaveToIniFile(iniName);
    manager->SaveToRegistry(key);
    // The same damage in both formats: a huge count, an unknown name, a menu
    // that would contain itself (directly and through its parent), a paint
    // style that is none; the export menu's count of the wrong type or minus.
    {
        const QString p = QStringLiteral("FormMain.uxBarManMain.SubItem_");
        TIniFile ini(iniName);
        ini.WriteInteger(p + "mnuDatei", QStringLiteral("ItemLinkCount"), 2000000000);
        ini.WriteString(p + "mnuDatei.ItemLink1", QStringLiteral("ItemName"), QStringLiteral("gibtsnicht"));
        ini.WriteString(p + "mnuDatei.ItemLink5", QStringLiteral("ItemName"), QStringLiteral("mnuDatei"));
        ini.WriteInteger(p + "mnuDatei.ItemLink0", QStringLiteral("UserDefine"), udPaintStyle);
        ini.WriteInteger(p + "mnuDatei.ItemLink0", QStringLiteral("UserPaintStyle"), 77);
        ini.WriteString(p + "mnuExport.ItemLink1", QStringLiteral("ItemName"), QStringLiteral("MNUDATEI"));
        ini.WriteInteger(p + "mnuExport", QStringLiteral("ItemLinkCount"), 2);
        ini.WriteInteger(p + "cntAnsicht", QStringLiteral("ItemLinkCount"), -7);
        ini.WriteString(p + "cntAnsicht.ItemLink0", QStringLiteral("ItemName"), QStringLiteral("btnNeu"));
        TRegistry reg;
        const QString k = QStringLiteral("\\") + key + QStringLiteral("\\SubItem_");
        ASSERT_TRUE(reg.OpenKey(k + "mnuDatei", false));
        reg.WriteInteger(QStringLiteral("ItemLinkCount"), 2000000000);
        ASSERT_TRUE(reg.OpenKey(k + "mnuDatei\\ItemLink1", false));
        reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("gibtsnicht"));
        ASSERT_TRUE(reg.OpenKey(k + "mnuDatei\\ItemLink5", true));
        reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("mnuDatei"));
        ASSERT_TRUE(reg.OpenKey(k + "mnuDatei\\ItemLink0", false));
        reg.WriteBinaryData(QStringLiteral("UserDefine"), QByteArray(1, char(udPaintStyle)));
        reg.WriteInteger(QStringLiteral("UserPaintStyle"), 77);
        // Overrides whose values are missing or of the wrong type.
        ASSERT_TRUE(reg.OpenKey(k + "mnuExport\\ItemLink0", false));
        reg.WriteBinaryData(QStringLiteral("UserDefine"), QByteArray(1, char(udWidth | udCaption)));
        reg.WriteString(QStringLiteral("UserWidth"), QStringLiteral("breit"));
        ASSERT_TRUE(reg.OpenKey(k + "mnuExport\\ItemLink1", true));
        reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("MNUDATEI"));
        ASSERT_TRUE(reg.OpenKey(k + "mnuExport", false));
        reg.WriteInteger(QStringLiteral("ItemLinkCount"), 2);
        ASSERT_TRUE(reg.OpenKey(k + "cntAnsicht", false));
        reg.WriteString(QStringLiteral("ItemLinkCount"), QStringLiteral("zwei"));   // wrong type
        ASSERT_TRUE(reg.OpenKey(k + "cntAnsicht\\ItemLink0", true));
        reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("btnNeu"));
    }
    for (bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "ini");
        auto [f, m] = reload(registry);
        auto *readFile = static_cast<TCustomuxBarSubItem *>(m->FindItemByName(QStringLiteral("mnuDatei")));
        auto *readExp = static_cast<TCustomuxBarSubItem *>(m->FindItemByName(QStringLiteral("mnuExport")));
        auto *readView = static_cast<TCustomuxBarSubItem *>(m->FindItemByName(QStringLiteral("cntAnsicht")));
        EXPECT_EQ(names(readFile->ItemLinks()), (QStringList{"btnNeu", "mnuExport"}));
        EXPECT_EQ(readFile->ItemLinks()->GetItem(0)->PaintStyle(), psStandard);
        EXPECT_EQ(names(readExp->ItemLinks()), (QStringList{"btnDrucken"}));
        if (registry) {
            TuxBarItemLink *l = readExp->ItemLinks()->GetItem(0);
            EXPECT_EQ(l->UserDefine() & (udWidth | udCaption), 0);
            EXPECT_EQ(l->Caption(), QStringLiteral("btnDrucken"));
        }
        // A count that is no count: the container stays empty in the registry
        // (a missing count reads as 0); in the ini file a negative count
        // means the section is no layout and the links stay as they were.
        EXPECT_EQ(names(readView->ItemLinks()), registry ? QStringList{} : QStringList{"btnNeu"});
        EXPECT_FALSE(TCustomuxBarSubItem::CanContain(readFile, readFile));
    }
}

// Layouts damaged at random places, many times over: each loads without harm
// and leaves a manager whose bars and menus hold only sound links.
TEST_F(MenuStorageTest, RandomlyDamagedLayoutsLoadIntoAUsableForm)
{
    Menus menus = makeMenus(manager.get());
    menus.file->ItemLinks()->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnNeu")));
    menus.file->ItemLinks()->Add()->SetItem(menus.exp);
    menus.exp->ItemLinks()->Add()->SetItem(menus.view);
    menus.view->ItemLinks()->Add()->SetItem(manager->FindItemByName(QStringLiteral("btnDrucken")));
    menus.view->ItemLinks()->GetItem(0)->SetUserWidth(150);
    barOf(QStringLiteral("Werkzeuge"), 3, dsLeft)->SetVisible(true);
    manager->Bars()->GetItem(0)->SetVisible(true);
    manager->SaveToIniFile(iniName);
    manager->SaveToRegistry(key);
    const QString saved = [this] {
        QFile f(iniName);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }();
    const QStringList damage{QStringLiteral("-1"),        QStringLiteral("2000000000"), QStringLiteral("-2147483648"),
                             QStringLiteral("viel"),      QString(),                    QStringLiteral("7"),
                             QStringLiteral("mnuDatei"),  QStringLiteral("MNUEXPORT"),  QStringLiteral("cntAnsicht"),
                             QStringLiteral("0"),         QStringLiteral("65535")};
    quint32 seed = 20261213;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    };
    auto check = [](TuxBarManager *m) {
        ASSERT_LE(m->Bars()->Count(), 4);
        for (int b = 0; b < m->Bars()->Count(); ++b) {
            TuxBar *bar = m->Bars()->GetItem(b);
            EXPECT_GE(bar->DockingStyle(), dsNone);
            EXPECT_LE(bar->DockingStyle(), dsBottom);
            for (int i = 0; i < bar->ItemLinks()->Count(); ++i)
                ASSERT_NE(bar->ItemLinks()->GetItem(i)->Item(), nullptr);
        }
        for (int k = 0; k < m->GetItemCount(); ++k)
            if (auto *sub = dynamic_cast<TCustomuxBarSubItem *>(m->GetItem(k)))
                for (int i = 0; i < sub->ItemLinks()->Count(); ++i) {
                    TuxBarItemLink *l = sub->ItemLinks()->GetItem(i);
                    ASSERT_NE(l->Item(), nullptr);
                    EXPECT_NE(l->Item(), sub);
                    if (l->UserDefine() & udWidth) {
                        EXPECT_GE(l->Width(), 20);
                        EXPECT_LE(l->Width(), 600);
                    }
                }
        m->AlignDockSites();
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        {
            QFile f(iniName);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(saved.toUtf8());
        }
        manager->SaveToRegistry(key);
        {
            TIniFile ini(iniName);
            TRegistry reg;
            const QStringList sections = ini.ReadSections();
            for (int hits = 1 + next(6); hits > 0; --hits) {
                const QString s = sections[next(int(sections.size()))];
                const QStringList keys = ini.ReadSection(s);
                if (next(8) == 0) {
                    ini.EraseSection(s);
                    continue;
                }
                if (keys.isEmpty())
                    continue;
                const QString k = keys[next(int(keys.size()))];
                const QString v = damage[next(int(damage.size()))];
                ini.WriteString(s, k, v);
                // The registry key of the same place, the value written with
                // a type that may not be its own.
                QString regKey = s.mid(QStringLiteral("FormMain.uxBarManMain.").size());
                regKey.replace(QLatin1Char('.'), QLatin1Char('\\'));
                if (regKey == QStringLiteral("Main"))
                    regKey.clear();
                if (!reg.OpenKey(QStringLiteral("\\") + key + (regKey.isEmpty() ? QString() : QLatin1Char('\\') + regKey),
                                 false))
                    continue;
                bool number = false;
                const int n = v.toInt(&number);
                if (number && next(2))
                    reg.WriteInteger(k, n);
                else if (next(2))
                    reg.WriteString(k, v);
                else
                    reg.WriteBinaryData(k, v.toUtf8());
                reg.CloseKey();
            }
        }
        for (bool registry : {false, true}) {
            auto [f, m] = reload(registry);
            check(m.get());
        }
    }
}
