// Alt+F4 while the full-text index takes in a document's words: the window
// stays open and says why in an information box; confirmed, and closed again
// once the index is written, the program ends. The words come from a PDF
// file through a pdftotext of the test's own, which answers only once the
// box has shown, so that the close always meets the running update.
#include "app/tests/e2e.h"
#include "tests/qstringprinter.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(EndToEnd, AltF4WhileTheIndexIsUpdatedIsRefusedWithABoxAndEndsTheProgramAfterIt)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    const QString converter = program.homeFile(QStringLiteral("bin/pdftotext"));
    ASSERT_TRUE(e2e::writeFile(converter, "#!/bin/sh\n"
                                          "i=0\n"
                                          "while [ $i -lt 600 ] && ! xdotool search --onlyvisible --name '^Information$' >/dev/null 2>&1; do\n"
                                          "  sleep 0.1; i=$((i + 1))\n"
                                          "done\n"
                                          "[ $i -lt 600 ] && touch \"$HOME/box-seen\"\n"
                                          "echo Gartenhaus Winterdienst\n"));
    QFile(converter).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program.environment().insert(QStringLiteral("PATH"), program.homeFile(QStringLiteral("bin")) + u':'
                                                             + program.environment().value(QStringLiteral("PATH")));
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(true).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());

    // The index takes in the documents' files; a document whose words were
    // not written yet, as a program that ended meanwhile leaves it: the next
    // start writes them.
    // The common folder's admin.ini (a cancelled assistant wrote none).
    const QString adminIni = program.homeFile(QStringLiteral(".local/share/Quarvo/Gemeinsam/admin.ini"));
    ASSERT_FALSE(QFile::exists(adminIni));
    ASSERT_TRUE(e2e::writeFile(adminIni, "[FullTextIndex]\nCreateMode=2\n"));
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString folder = QFileInfo(database).path() + u'/';
    const QString pdf = folder + QStringLiteral("Angebot.pdf");
    ASSERT_TRUE(e2e::writeFile(pdf, "%PDF-1.4\n"));
    // The name index needs the program's own functions, which the sqlite3
    // program lacks; the program makes it again when it opens the database.
    e2e::sqlite(database, QStringLiteral("DROP INDEX IF EXISTS QVX_DOCUMENT_UPPER_NAME;"
                                         "INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, USERNAME) VALUES "
                                         "(9001, 'Angebot', 'PDF-Dokument', '%1', 'Anna');"
                                         "UPDATE IDENTNO SET NEXTID = 9002 WHERE IDNAME = 'DOCID';")
                                  .arg(pdf));
    e2e::sqlite(folder + QStringLiteral("INDEXER.DB"), QStringLiteral("INSERT INTO INDEXER (DOCID, OPERATION) VALUES (9001, 101)"));
    ASSERT_EQ(e2e::sqlite(folder + QStringLiteral("INDEXER.DB"), QStringLiteral("SELECT COUNT(*) FROM INDEXER")), QStringLiteral("1"));

    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(false).isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
    // The box did show, and the words were written before the end.
    EXPECT_TRUE(QFile::exists(program.homeFile(QStringLiteral("box-seen"))));
    EXPECT_EQ(e2e::sqlite(folder + QStringLiteral("INDEXER.DB"), QStringLiteral("SELECT COUNT(*) FROM INDEXER")), QStringLiteral("0"));
    EXPECT_EQ(e2e::sqlite(folder + QStringLiteral("FTIWID.DB"),
                          QStringLiteral("ATTACH '%1' AS W; SELECT COUNT(*) FROM FTIWID P, W.FTIWORD F "
                                         "WHERE F.WORDID = P.WORDID AND P.DOCID = 9001 AND UPPER(F.WORD) = 'GARTENHAUS'")
                              .arg(folder + QStringLiteral("FTIWORD.DB"))),
              QStringLiteral("1"));
}
