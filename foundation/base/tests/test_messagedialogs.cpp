#include "foundation/base/qvmessages.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlg.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

struct Case
{
    const char *name;
    std::function<int()> ask;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    int helpContext;
    const char *text;
};

TEST(QvMessages, TextsTypesButtonsAndHelp)
{
    const Case cases[] = {
        {"AskTakeOverWatchedFiles", [] { return AskTakeOverWatchedFiles(); }, mtWarning,
         {mbYes, mbNo, mbCancel, mbHelp}, 4002,
         "Im überwachten Verzeichnis sind neue Dateien vorhanden. Möchten Sie die Dateien jetzt übernehmen?"},
        {"ShowIndexUpdateRunning", [] { return ShowIndexUpdateRunning(); }, mtInformation, {mbOK, mbHelp}, 4509,
         "Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."},
        {"AskAssignDocType", [] { return AskAssignDocType("Angebot 17", "Word"); }, mtConfirmation, {mbYes, mbNo}, 0,
         "Möchten Sie dem Dokument \"Angebot 17\" wirklich den Dokumenttyp \"Word\" zuordnen?"},
        {"AskRetryKeyValue", [] { return AskRetryKeyValue("DOCID", "Datensatz gesperrt"); }, mtError,
         {mbCancel, mbRetry, mbHelp}, 90006,
         "Der Schlüsselwert für \"DOCID\" konnte nicht ermittelt werden:\rDatensatz gesperrt"},
        {"WarnFileCopyMoveFailed", [] { return WarnFileCopyMoveFailed("/srv/doc/a.odt"); }, mtWarning,
         {mbOK, mbCancel}, 0,
         "\"/srv/doc/a.odt\" konnte nicht kopiert/verschoben werden. Schließen Sie bitte die Datei, wenn sie noch "
         "geöffnet ist."},
        {"AskRenameInvalidFileName", [] { return AskRenameInvalidFileName("a?b.txt", "a_b.txt"); }, mtWarning,
         {mbYes, mbNo, mbCancel}, 0,
         "Der Dateiname: \"a?b.txt\" enthält ungültige Zeichen. Soll die Datei in \"a_b.txt\" umbenannt werden?"},
    };
    for (const Case &c : cases) {
        DialogAnswerer dialogs({mrRetry});
        EXPECT_EQ(c.ask(), mrRetry) << c.name;          // the pressed button comes back unchanged
        ASSERT_EQ(dialogs.requests().size(), 1) << c.name;
        const DialogRequest &r = dialogs.requests()[0];
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_TRUE(r.buttons == c.buttons) << c.name;
        EXPECT_EQ(r.helpContext, c.helpContext) << c.name;
        EXPECT_EQ(r.caption, MsgDlgCaption(c.type)) << c.name;
    }
}

TEST(QvMessages, ArgumentsAreInsertedUnchanged)
{
    DialogAnswerer dialogs({mrCancel, mrYes});
    EXPECT_EQ(AskRetryKeyValue("TODOID", ""), mrCancel);
    EXPECT_EQ(AskAssignDocType("Der \"große\" Plan", "\"PDF\""), mrYes);
    EXPECT_EQ(dialogs.texts(),
              QStringList({QString::fromUtf8("Der Schlüsselwert für \"TODOID\" konnte nicht ermittelt werden:\r"),
                           QString::fromUtf8("Möchten Sie dem Dokument \"Der \"große\" Plan\" wirklich den "
                                             "Dokumenttyp \"\"PDF\"\" zuordnen?")}));
}

} // namespace
