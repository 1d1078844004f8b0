#include "treelist/editors/hyperlinkedit.h"
#include "treelist/editors/editresources.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what would be handed to the desktop.
struct OpenerRecorder
{
    OpenerRecorder()
    {
        previous = SetHyperLinkOpener([this](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
    }
    ~OpenerRecorder() { SetHyperLinkOpener(previous); }
    THyperLinkOpener previous;
    std::vector<QUrl> opened;
};

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content, bool executable)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

struct LinkFixture
{
    LinkFixture()
    {
        edit = new TuxInplaceHyperLinkEdit(w.host);
        edit->ShowAt(TRect(10, 10, 160, 30));
        QApplication::processEvents();
    }
    void load(const QString &text)
    {
        w.host->BeginLoadEditValue();
        edit->SetEditValue(Variant(text));
        w.host->EndLoadEditValue();
    }
    OpenerRecorder opener;
    TestEditWindow w;
    TuxInplaceHyperLinkEdit *edit = nullptr;
};

} // namespace

TEST(HyperLinkEdit, OnlySafeTargetsAreOpened)
{
    QTemporaryDir dir;
    const QString text = writeFile(dir, QStringLiteral("notiz.txt"), "Hallo", false);
    const QString script = writeFile(dir, QStringLiteral("run.sh"), "#!/bin/sh\necho x\n", true);
    const QString desktop = writeFile(dir, QStringLiteral("app.desktop"),
                                      "[Desktop Entry]\nType=Application\nExec=xterm\n", false);
    const QString shellNoX = writeFile(dir, QStringLiteral("plain.sh"), "#!/bin/sh\necho x\n", false);
    struct Case { QString text; bool ok; };
    const Case cases[] = {
        {QStringLiteral("https://example.org/a?b=1"), true},
        {QStringLiteral("  http://example.org  "), true},
        {QStringLiteral("FTP://example.org/pub"), true},
        {QStringLiteral("mailto:info@example.org"), true},
        {text, true},
        {QUrl::fromLocalFile(text).toString(), true},
        {dir.path(), true},
        {script, false},
        {QUrl::fromLocalFile(script).toString(), false},
        {desktop, false},
        {shellNoX, false},
        {dir.filePath(QStringLiteral("fehlt.txt")), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("smb://server/share"), false},
        {QStringLiteral("www.example.org"), false},
        {QStringLiteral("notiz.txt"), false},
        {QStringLiteral("/bin/sh"), false},
    };
    for (const Case &k : cases) {
        QUrl url;
        QString error;
        EXPECT_EQ(CheckHyperLinkTarget(k.text, url, error), k.ok) << qPrintable(k.text);
        EXPECT_EQ(error.isEmpty(), k.ok) << qPrintable(k.text);
    }
}

TEST(HyperLinkEdit, StartKeyOpensWithoutTouchingTheText)
{
    LinkFixture f;
    f.load(QStringLiteral("https://example.org"));
    typeKey(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    ASSERT_EQ(f.opener.opened.size(), 1u);
    EXPECT_EQ(f.opener.opened[0], QUrl(QStringLiteral("https://example.org")));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("https://example.org"));
    EXPECT_FALSE(f.edit->Modified());
    EXPECT_TRUE(f.w.host->keys.empty());
}

TEST(HyperLinkEdit, RefusedTargetGivesAGermanMessage)
{
    ErrorRecorder errors;
    LinkFixture f;
    f.load(QStringLiteral("/bin/sh"));
    typeKey(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    EXPECT_TRUE(f.opener.opened.empty());
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_TRUE(errors.messages().at(0).startsWith(QStringLiteral("Der Verweis"))) << qPrintable(errors.messages().at(0));
}

TEST(HyperLinkEdit, BlanksDoNothingAndTheOwnersEventReplacesTheStart)
{
    LinkFixture f;
    f.load(QStringLiteral("   "));
    f.edit->Start();
    EXPECT_TRUE(f.opener.opened.empty());
    int starts = 0;
    f.edit->OnStartClick = [&](TObject *) { ++starts; };
    f.load(QString());
    f.edit->Start();
    f.load(QStringLiteral("https://example.org"));
    f.edit->Start();
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(f.opener.opened.empty());
}

TEST(HyperLinkEdit, SingleClickStartsFromTheCellClick)
{
    LinkFixture f;
    f.load(QStringLiteral("https://example.org"));
    f.edit->MouseUpFromContainer();
    EXPECT_TRUE(f.opener.opened.empty()) << "the click that opens the editor does not start";
    f.edit->SetSingleClick(true);
    f.edit->MouseUpFromContainer();
    EXPECT_EQ(f.opener.opened.size(), 1u);
}

TEST(HyperLinkEdit, LinkLookFollowsFontChanges)
{
    LinkFixture f;
    f.edit->Font().SetSize(12);
    f.edit->Font().SetStyle(fsBold);
    QApplication::processEvents();
    auto vd = f.edit->CreateViewData(true);
    EXPECT_TRUE(vd->Font.Style() & fsUnderline);
    EXPECT_TRUE(vd->Font.Style() & fsBold);
    EXPECT_EQ(vd->Font.Size(), 12);
    EXPECT_EQ(vd->TextColor, clBlue);
    f.edit->SetEditFontColor(clRed);
    vd = f.edit->CreateViewData(true);
    EXPECT_EQ(vd->TextColor, clRed);
    EXPECT_TRUE(static_cast<TuxHyperLinkEditViewData &>(*vd).Link);
    EXPECT_EQ(f.edit->EditClass().GetCursor(1, 1, *vd), crUxHandPoint);
}
