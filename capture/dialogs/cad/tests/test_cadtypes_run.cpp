// The written CAD types at work: the executor sends their command lines to
// a conversation peer acting as the CAD program.
#include "capture/dialogs/cad/cadtypes.h"
#include "capture/dialogs/cad/routeinfomacros.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/field.h"
#include "platform/runtime/scopeguard.h"
#include "cadpeers.h"
#include "documents/handling/doccommands.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/shell/tests/peer/peerlauncher.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <gtest/gtest.h>

namespace {

class CadTypesAtWork : public DocTypesTest
{
protected:
    void TearDown() override
    {
        MacroDdeClient().CloseLink();
        DocTypesTest::TearDown();
    }
};

} // namespace

TEST_P(CadTypesAtWork, TheNewerAutoCadOpenReachesOnlyARunningProgram)
{
    const QString service = uniqueServiceName(QStringLiteral("AutoCAD.r16.DDE"));
    const CadPeerProgram program(folder() + QStringLiteral("acad"), QStringLiteral("acad"), {service});
    TAcadTypeValues v;
    v.DrawingName = QStringLiteral("Zeichnung");
    v.Block = false;
    v.Program = program.path;
    v.DdeIdentifier = service;
    v.Release = 16;
    CreateAutoCadDocumentTypes(dm(), v);
    reopen();
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Zeichnung"))));
    DialogAnswerer dialogs;
    const QString file = QStringLiteral("/daten/Plan 1.dwg");
    CurrDocFileName = file;
    // Not running: the program is started with the file, nothing is sent.
    EXPECT_TRUE(ExecuteCommand(dm(), file, QStringLiteral("Open")));
    EXPECT_TRUE(waitForService(service));
    EXPECT_EQ(peerCommands(program.log(service)), QStringList());
    MacroDdeClient().CloseLink();
    // Running: the drawing is opened in it.
    CurrDocFileName = file;
    EXPECT_TRUE(ExecuteCommand(dm(), file, QStringLiteral("Open")));
    EXPECT_EQ(peerCommands(program.log(service)), QStringList{QStringLiteral("[open(\"/daten/Plan 1.dwg\")]")});
    EXPECT_EQ(dialogs.unexpected(), 0) << dialogs.texts().join(u'|').toStdString();
}

TEST_P(CadTypesAtWork, ANewMegaCadDrawingIsLoadedInTheProgram)
{
    const QString service = uniqueServiceName(QStringLiteral("MegaCAD"));
    const QString log = folder() + QStringLiteral("mcad.log");
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), service, log));
    // The title block's template in the common files, and the window's
    // title-block function in the expander.
    const QScopedValueRollback common(CurrCfg.CommonFilesPath, folder() + QStringLiteral("common/"));
    const QScopedValueRollback temp(TempPath, folder() + QStringLiteral("temp/"));
    QDir().mkpath(TempPath);
    const QString titleBlock = CurrCfg.CommonFilesPath + QStringLiteral("TEMPLATE/ZNGKOPF.CDL");
    QDir().mkpath(QFileInfo(titleBlock).path());
    {
        QFile f(titleBlock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TEXT,100,50,0,9,*DTM_NAME,2.5,0\r\n");
    }
    InstallCadMacroFunctions(dm());
    const auto uninstall = onScopeExit([] { UninstallCadMacroFunctions(); });
    TMcadTypeValues v;
    v.DrawingName = QStringLiteral("MegaCAD Zeichnung");
    v.MacroName = QStringLiteral("MegaCAD Makro");
    v.Program = QStringLiteral(QV_DDE_PEER);
    v.DrawingPath = folder();
    v.MacroPath = folder();
    v.DdeIdentifier = service;
    CreateMegaCadDocumentTypes(dm(), v, false);
    addDocument(1, QStringLiteral("MegaCAD Zeichnung"), folder() + QStringLiteral("Plan 7.prt"));
    reopen();
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("MegaCAD Zeichnung"))));
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    CurrDocFileName = folder() + QStringLiteral("Plan 7.prt");
    ExecuteCommand(dm(), CurrDocFileName, QStringLiteral("New"));
    const QStringList commands = peerCommands(log);
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.first(), QStringLiteral("PrtLoad \"") + folder() + QStringLiteral("Plan 7.prt\""));
    // Then the title block, filled with the drawing's name.
    const QString cdl = TempPath + QStringLiteral("ZNGKOPF.CDL");
    EXPECT_TRUE(commands.contains(QStringLiteral("CDLRead ") + cdl)) << commands.join(u'|').toStdString();
    QFile written(cdl);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString name = dm().DokSQL.FieldByName(QStringLiteral("NAME"))->AsString();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(QString::fromLatin1(written.readAll()).contains(name)) << name.toStdString();
    // The macro of the drawing type: loaded into the running program.
    MacroDdeClient().CloseLink();
    ExecuteCommand(dm(), CurrDocFileName, QStringLiteral("Open"));
    EXPECT_EQ(peerCommands(log).last(), QStringLiteral("PrtLoad \"") + folder() + QStringLiteral("Plan 7.prt\""));
}

INSTANTIATE_TEST_SUITE_P(Standard, CadTypesAtWork, ::testing::Values(TTestDriver::Standard));
