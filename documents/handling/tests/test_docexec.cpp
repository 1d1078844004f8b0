// The document executor: recent documents, starting files by the execute
// modes (a program found in a list, the retry with the type's program), the
// preview kinds, the export filter and the messages of what cannot be found.
#include "documents/handling/docexec.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/shell/desktop.h"
#include "tests/testdesktop.h"
#include "tests/testfiles.h"
#include "tests/qstringprinter.h"
#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

namespace {

class DocExec : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createSideTables();
        RecentDocuments().clear();
        // A "program" that records its arguments.
        m_program = folder() + QStringLiteral("bin/winword");
        m_calls = folder() + QStringLiteral("calls.txt");
        QDir().mkpath(folder() + QStringLiteral("bin"));
        QFile p(m_program);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\" >> '%1'; done\n").arg(m_calls).toUtf8());
        p.close();
        p.setPermissions(p.permissions() | QFileDevice::ExeOwner);
        addType(QStringLiteral("Word"), QStringLiteral("D"), QStringLiteral("doc"));
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='ShellExecute', SW_SHOW=1, APPLEXE='") + folder()
                 + QStringLiteral("nirgends/winword,") + m_program + QStringLiteral("' WHERE APPLNAME='Word'"));
        for (int id = 1; id <= 11; ++id)
            addDocument(id, QStringLiteral("Word"), folder() + QStringLiteral("dok %1.doc").arg(id));
        reopen();
    }
    // The arguments the program was started with, once it wrote them.
    QString calls()
    {
        for (int i = 0; i < 100 && !QFile::exists(m_calls); ++i)
            QThread::msleep(20);
        QThread::msleep(50);
        QFile f(m_calls);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString m_program, m_calls;
};
INSTANTIATE_TEST_SUITE_P(Standard, DocExec, ::testing::Values(TTestDriver::Standard));

TEST_P(DocExec, RecentListAndTheSecondProgramOfTheList)
{
    DialogAnswerer dialogs;
    struct TRecentHost : TExecutorHost
    {
        int reopenEnabled = 0;
        void ShowPreviewWindow() override {}
        void OpenInternalText(const QString &) override {}
        void ShowMailViewer(const QString &, const QString &) override {}
        void CreateMailDocument() override {}
        void OpenOutlookMail(const QString &) override {}
        void EnableReopenMenu() override { ++reopenEnabled; }
        void SetStatusText(const QString &) override {}
    } host;
    const TExecutorHostScope installed(host);
    const int &reopenEnabled = host.reopenEnabled;
    ASSERT_TRUE(ExecuteDocument(dm(), 1, QStringLiteral("open")));
    EXPECT_EQ(calls(), QStringLiteral("[") + folder() + QStringLiteral("dok 1.doc]\n"))
        << "the existing program of the list, the file as one argument";
    ExecuteDocument(dm(), 2, QStringLiteral("OPEN"));
    ExecuteDocument(dm(), 1, QStringLiteral("open"));
    EXPECT_EQ(RecentDocuments(), (QStringList{QStringLiteral("2: Dokument 2"), QStringLiteral("1: Dokument 1")}));
    for (int id = 3; id <= 11; ++id)
        ExecuteDocument(dm(), id, QStringLiteral("open"));
    ASSERT_EQ(RecentDocuments().size(), 10);
    EXPECT_EQ(RecentDocuments().first(), QStringLiteral("1: Dokument 1")) << "the eleventh removed the oldest";
    EXPECT_EQ(RecentDocuments().last(), QStringLiteral("11: Dokument 11"));
    EXPECT_EQ(reopenEnabled, 12);
    EXPECT_TRUE(FtiRefreshPending);
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_P(DocExec, MessagesOfWhatCannotBeFoundOrStarted)
{
    AdminCfg.ErrorMessage = QStringLiteral("Admin: 123");
    struct Case { const char *setup; int docId; const char *verb; const char *text; };
    const Case cases[] = {
        {"", 99, "open", "Der angeforderte Datensatz 99 wurde nicht gefunden.\nAdmin: 123"},
        {"UPDATE APPL SET EXECUTEMODE='X'", 1, "print", "Unbekannter Startmodus der Anwendung.\nAdmin: 123"},
        {"UPDATE APPL SET DOCPREVIEW='K'", 1, "preview", "Keine Vorschau möglich (s. Optionen-Dokumenttyp)."},
        {"UPDATE APPL SET DOCPREVIEW=''", 1, "Preview", "Keine Vorschau definiert."},
        {"UPDATE APPL SET DOCTYPE='X', DOCPREVIEW=NULL", 1, "open", "Unbekannter Dokumenttyp X.\nAdmin: 123"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup);
        if (*c.setup) {
            applExec(QString::fromUtf8(c.setup));
            reopen();
        }
        DialogAnswerer dialogs({mrOk});
        ExecuteDocument(dm(), c.docId, QString::fromUtf8(c.verb));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, QString::fromUtf8(c.text));
    }
    AdminCfg.ErrorMessage.clear();
}

TEST_P(DocExec, FileWithoutProgramIsRetriedWithTheTypesProgram)
{
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='OsDefault', APPLEXE='") + m_program + QStringLiteral("' WHERE APPLNAME='Word'"));
    reopen();
    const QString file = folder() + QStringLiteral("plan.unbekannt-quarvo");
    QFile(file).open(QIODevice::WriteOnly);
    DialogAnswerer dialogs;
    ASSERT_TRUE(dm().GotoDocument(1) && dm().LocateDocumentType());
    StartDocumentFile(dm(), file, QStringLiteral("open"));
    EXPECT_EQ(calls(), QStringLiteral("[") + file + QStringLiteral("]\n"));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    // A missing file names itself.
    DialogAnswerer missing({mrOk});
    StartDocumentFile(dm(), folder() + QStringLiteral("fehlt.doc"), QStringLiteral("open"));
    ASSERT_EQ(missing.requests().size(), 1);
    EXPECT_TRUE(missing.requests().at(0).text.startsWith(QStringLiteral("Die Datei ") + folder()
                                                         + QStringLiteral("fehlt.doc (oder eine ihrer Komponenten) wurde nicht gefunden.")));
}

TEST_P(DocExec, ExportFilter)
{
    addType(QStringLiteral("Zeichnung"), QStringLiteral("D"), QStringLiteral("dwg"));
    addExtension(QStringLiteral("Zeichnung"), QStringLiteral("dxf"), false, {}, true, QStringLiteral("Export"));
    addExtension(QStringLiteral("Zeichnung"), QStringLiteral("bak"));
    applExec(QStringLiteral("UPDATE APPLEXT SET DLGFILTERNAME='DXF-Zeichnung' WHERE FILEEXT='dxf'"));
    addDocument(20, QStringLiteral("Zeichnung"), folder() + QStringLiteral("plan.dwg"));
    reopen();
    ASSERT_TRUE(dm().GotoDocument(20) && dm().LocateDocumentType());
    EXPECT_EQ(BuildExportFilter(dm()), QStringLiteral("Zeichnung (*.dwg)|*.dwg|DXF-Zeichnung (*.dxf)|*.dxf"));
}

// Verb "new": the file is made from the type's template and then started; a
// template that cannot be copied leaves the program unstarted.
TEST_P(DocExec, NewDocumentIsMadeThenStarted)
{
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name,Validate}");
    AdminCfg.DefaultFilePath = folder() + QStringLiteral("neu/");
    const QString tmpl = folder() + QStringLiteral("vorlage.doc");
    QFile t(tmpl);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("Vorlage");
    t.close();
    struct Case { QString templateFile; QString name; bool started; };
    const Case cases[] = {{tmpl, QStringLiteral("Angebot"), true}, {folder() + QStringLiteral("fehlt.doc"), QStringLiteral("Ohne"), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QFile::remove(m_calls);
        applExec(QStringLiteral("UPDATE APPL SET SHELLNEWVALUE='FileName', SHELLNEWDATA='") + c.templateFile
                 + QStringLiteral("' WHERE APPLNAME='Word'"));
        reopen();
        ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Word"))));
        dm().DokSQL.Append();
        dm().DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(c.name);
        dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Word"));
        dm().DokSQL.FieldByName(QStringLiteral("FILENAME"))->setAsString(QStringLiteral("[automatisch]"));
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        ExecuteDocument(dm(), 0, QStringLiteral("NEW"));
        const QString file = folder() + QStringLiteral("neu/") + c.name + QStringLiteral(".doc");
        EXPECT_EQ(dm().GetDocFileName(), file);
        if (c.started) {
            EXPECT_EQ(calls(), QStringLiteral("[") + file + QStringLiteral("]\n"));
            EXPECT_EQ(readFile(file), QByteArray("Vorlage"));
        } else {
            QThread::msleep(300);
            EXPECT_FALSE(QFile::exists(m_calls));
            ASSERT_EQ(dialogs.requests().size(), 1);
            EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Die Vorlage-Datei: ") + c.templateFile
                                                                  + QStringLiteral(" konnte nicht kopiert werden.")));
        }
        EXPECT_EQ(RecentDocuments().last(), QString::number(dm().GetCurrentDocId()) + QStringLiteral(": ") + c.name);
    }
}

// The file and every placeholder value are one argument each, whatever they
// hold: a name made to look like further options stays inside its argument,
// in the type's own commands as in a program opened with a file.
TEST_P(DocExec, NamesAndFilesAreOneArgumentEach)
{
    const QString name = QStringLiteral("Angebot\" --output=/home/x/.bashrc \"Kunde\tmit Tab");
    const QString file = folder() + QStringLiteral("Angebot --x\tKunde.doc");
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='CreateProcess', OPEN_DDE='K', OPEN_CREATENEWPROC='T', "
                            "OPEN_FILEASPARAM='T', OPEN_APPLEXE='") + m_program
             + QStringLiteral("', OPEN_PARAM='-n \"{Doc:Name}\" {Doc:Name,quote} --datei={CurrDocFileName}' WHERE APPLNAME='Word'"));
    db().execute(QStringLiteral("UPDATE DOCUMENT SET NAME = :N, FILENAME = :F WHERE DOCID = 1"),
                 {{QStringLiteral("N"), name}, {QStringLiteral("F"), file}});
    reopen();
    DialogAnswerer dialogs;
    ASSERT_TRUE(ExecuteDocument(dm(), 1, QStringLiteral("open")));
    EXPECT_EQ(calls().toStdString(), (u'[' + file + QStringLiteral("]\n[-n]\n[") + name + QStringLiteral("]\n[") + name
                                      + QStringLiteral("]\n[--datei=") + file + QStringLiteral("]\n"))
                                         .toStdString());
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    QFile::remove(m_calls);
    const QString quoted = folder() + QStringLiteral("Angebot\" --x \"Kunde.doc");
    OpenDocumentWith(dm(), quoted, m_program);
    EXPECT_EQ(calls().toStdString(), (u'[' + quoted + QStringLiteral("]\n")).toStdString());
}

TEST_P(DocExec, OpenWithAndPlainPrograms)
{
    ASSERT_TRUE(dm().GotoDocument(3) && dm().LocateDocumentType());
    DialogAnswerer dialogs({mrOk});
    OpenDocumentWith(dm(), folder() + QStringLiteral("dok 3.doc"), m_program);
    EXPECT_EQ(calls(), QStringLiteral("[") + folder() + QStringLiteral("dok 3.doc]\n"));
    QFile::remove(m_calls);
    RunProgram(dm(), u'"' + m_program + QStringLiteral("\" \"a b\" c"), 1);
    EXPECT_EQ(calls(), QStringLiteral("[a b]\n[c]\n"));
    EXPECT_TRUE(dialogs.requests().isEmpty());
    RunProgram(dm(), QStringLiteral("quarvo-kein-programm x"), 1);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Anwendung nicht vorhanden: quarvo-kein-programm x"));
}

} // namespace

TEST_P(DocExec, OpeningOrPrintingThatCannotHappenSaysWhy)
{
    // Only the test's tools on the PATH: no browser, and lp as each case makes it.
    const QString bin = folder() + QStringLiteral("werkzeuge/");
    QDir().mkpath(bin);
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        browser.isNull() ? qunsetenv("BROWSER") : qputenv("BROWSER", browser);
    });
    qputenv("PATH", QFile::encodeName(bin));
    qunsetenv("BROWSER");
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='OsDefault', APPLEXE=NULL WHERE APPLNAME='Word'"));
    reopen();
    ASSERT_TRUE(dm().GotoDocument(1) && dm().LocateDocumentType());
    const QString address = QStringLiteral("https://www.quarvo.example/anleitungen/");
    const QString file = folder() + QStringLiteral("brief.txt");
    writeFile(file, "Brief");
    struct Case
    {
        const char *label;
        const char *lp;   // the body of the lp script; nullptr: no lp
        bool printAddress;
        const char *verb;
        QString message;   // empty: printed without a message
    } cases[] = {
        {"an address without a browser", nullptr, true, "open",
         QStringLiteral("Für die Internetadresse ") + address + QStringLiteral(" ist kein Programm (Internetbrowser) eingerichtet.")},
        {"an address to print", "exit 0", true, "print",
         QStringLiteral("Die Internetadresse ") + address
             + QStringLiteral(" kann nicht gedruckt werden. Öffnen Sie sie und drucken Sie sie aus dem Internetbrowser.")},
        {"no printer", "echo 'lp: Error - No default destination.' >&2; exit 1", false, "print",
         QStringLiteral("Das Dokument ") + file
             + QStringLiteral(" konnte nicht gedruckt werden.\nEs ist kein Drucker eingerichtet (kein Standarddrucker).")},
        {"scheduler down", "echo 'lp: Error - Scheduler not responding.' >&2; exit 1", false, "print",
         QStringLiteral("Das Dokument ") + file
             + QStringLiteral(" konnte nicht gedruckt werden.\nDas Drucksystem (CUPS) meldet: lp: Error - Scheduler not responding.")},
        {"no lp", nullptr, false, "print",
         QStringLiteral("Das Dokument ") + file
             + QStringLiteral(" kann nicht gedruckt werden: das Druckprogramm lp (Paket cups-client) ist nicht installiert.")},
        {"printed", "for a in \"$@\"; do echo \"[$a]\" >> '%1'; done", false, "print", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(bin + QStringLiteral("lp"));
        if (c.lp) {
            QString body = QString::fromUtf8(c.lp);
            if (body.contains(QStringLiteral("%1")))
                body = body.arg(m_calls);
            writeFile(bin + QStringLiteral("lp"), "#!/bin/sh\n" + body.toUtf8() + "\n");
            QFile(bin + QStringLiteral("lp")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        DialogAnswerer dialogs({mrOk});
        StartDocumentFile(dm(), c.printAddress ? address : file, QString::fromUtf8(c.verb));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(calls(), QStringLiteral("[--]\n[") + file + QStringLiteral("]\n"));
            continue;
        }
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text.trimmed().toStdString(),
                  (c.message + u'\n' + AdminCfg.ErrorMessage).trimmed().toStdString());
    }
}

TEST_P(DocExec, TheProtocolSaysOpenedOnlyWhenTheDocumentReachedItsProgram)
{
    const auto protocol = [&] {
        QStringList lines;
        TSqlResult q = dm().DatabaseDoc.execute(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 1"));
        while (q.next())
            lines << q.value(0).toString();
        return lines;
    };
    const bool wasOn = AdminCfg.Protocol;
    AdminCfg.Protocol = true;
    const auto restore = qScopeGuard([&] { AdminCfg.Protocol = wasOn; });
    // The program of the list starts: one line.
    {
        DialogAnswerer dialogs;
        ASSERT_TRUE(ExecuteDocument(dm(), 1, QStringLiteral("open")));
        EXPECT_EQ(protocol(), QStringList{QStringLiteral("Dokument geöffnet (Öffnen)")});
        EXPECT_FALSE(calls().isEmpty());
    }
    // No program of the list exists: the user is told, and the protocol says nothing.
    applExec(QStringLiteral("UPDATE APPL SET APPLEXE='") + folder() + QStringLiteral("nirgends/winword' WHERE APPLNAME='Word'"));
    reopen();
    {
        DialogAnswerer dialogs({mrOk, mrOk});
        ExecuteDocument(dm(), 1, QStringLiteral("open"));
        EXPECT_FALSE(dialogs.requests().isEmpty());
        EXPECT_EQ(protocol(), QStringList{QStringLiteral("Dokument geöffnet (Öffnen)")}) << protocol().join(u'|').toStdString();
    }
}

// A mail kept as it came (".eml") opens in the program's own viewer while
// the desktop has no program for mails, and in the desktop's program once
// there is one.
TEST_P(DocExec, AMailKeptAsItCameOpensInTheViewerWhenTheDesktopHasNoMailProgram)
{
    QTemporaryDir xdg;
    std::vector<std::pair<const char *, QByteArray>> saved;
    for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
        saved.emplace_back(var, qgetenv(var));
    const auto restore = qScopeGuard([&] {
        for (const auto &[var, value] : saved)
            value.isNull() ? qunsetenv(var) : qputenv(var, value);
    });
    const QString home = xdg.path() + u'/';
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("config")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home + QStringLiteral("sys")) + ":/usr/share");
    qunsetenv("XDG_CURRENT_DESKTOP");
    const QString mail = folder() + QStringLiteral("gruss.eml");
    writeFile(mail, "From: a@b.de\r\nSubject: Gruss\r\n\r\nHallo\r\n");
    {
        QString program;
        FindAssociatedProgram(mail, program);
        if (!program.isEmpty())
            GTEST_SKIP() << "this desktop has a program for mails: " << program.toStdString();
    }
    addType(QStringLiteral("Mail"), QStringLiteral("M"), QStringLiteral("eml"));
    addDocument(20, QStringLiteral("Mail"), mail, QStringLiteral("M"));
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='OsDefault' WHERE APPLNAME='Mail'"));
    reopen();
    struct TViewerHost : TExecutorHost
    {
        QStringList viewed;
        void ShowPreviewWindow() override {}
        void OpenInternalText(const QString &) override {}
        void ShowMailViewer(const QString &file, const QString &) override { viewed << file; }
        void CreateMailDocument() override {}
        void OpenOutlookMail(const QString &) override {}
        void EnableReopenMenu() override {}
        void SetStatusText(const QString &) override {}
    } host;
    const TExecutorHostScope installed(host);
    DialogAnswerer dialogs;
    ASSERT_TRUE(ExecuteDocument(dm(), 20, QStringLiteral("open")));
    EXPECT_EQ(host.viewed, QStringList{mail});
    EXPECT_TRUE(IsInternalMailViewable(dm()));

    // The desktop gets a program for mails: it takes the file.
    writeFile(home + QStringLiteral("data/applications/qvtest-mailer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Mailer\nMimeType=message/rfc822;\nExec=" + QFile::encodeName(m_program)
                  + " %f\n");
    writeFile(home + QStringLiteral("config/mimeapps.list"), "[Default Applications]\nmessage/rfc822=qvtest-mailer.desktop\n");
    // (Started through xdg-open, which needs a display to read the desktop's
    // defaults: what it starts is not looked at here.)
    EXPECT_FALSE(IsInternalMailViewable(dm()));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// (Last in the file: the test desktop it sets up stays in the desktop
// caches of this program.)
// A new document whose program ends with an error right after its start,
// or a new empty file that the desktop's opener finds no program for, is told
// of in German instead of just not appearing.
TEST_P(DocExec, ANewDocumentThatNothingOpensIsToldOf)
{
    // The desktop has a program for letters; an empty file's type is
    // "inode/x-empty" to the opener, which reads its content.
    TestDesktop desk;
    desk.addType(QStringLiteral("application/x-qv-brief"), QStringLiteral("Brief"), {QStringLiteral("*.brf")});
    desk.addProgram(QStringLiteral("brief.desktop"), QStringLiteral("Briefe"), desk.program(QStringLiteral("briefe")),
                    {QStringLiteral("application/x-qv-brief")});
    desk.setDefault(QStringLiteral("application/x-qv-brief"), QStringLiteral("brief.desktop"));
    ASSERT_TRUE(desk.update());
    // The desktop's type database is looked at again a few seconds after an
    // earlier look of this program: until then the new type is unknown.
    QDeadlineTimer typeKnown(15000);
    while (shell::associatedProgram(folder() + QStringLiteral("a.brf")).isEmpty() && !typeKnown.hasExpired())
        QThread::msleep(200);
    ASSERT_FALSE(shell::associatedProgram(folder() + QStringLiteral("a.brf")).isEmpty());
    const QByteArray browser = qgetenv("BROWSER");
    const auto restore = qScopeGuard([&] { browser.isNull() ? qunsetenv("BROWSER") : qputenv("BROWSER", browser); });
    qunsetenv("BROWSER");
    const QString failing = folder() + QStringLiteral("bin/scheitert");
    writeFile(failing, "#!/bin/sh\nexit 2\n");
    QFile(failing).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name,Validate}");
    AdminCfg.DefaultFilePath = folder() + QStringLiteral("neu/");
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("brf"));
    struct Case
    {
        const char *name;
        QString mode, program;
        QStringList told;   // the message holds each
    };
    const Case cases[] = {
        {"Programm", QStringLiteral("ShellExecute"), failing,
         {QStringLiteral("Das Programm ") + failing + QStringLiteral(" hat sich gleich nach dem Start mit dem Fehlercode 2 beendet; "
                                                                      "die Datei ")
              + folder() + QStringLiteral("neu/Programm.brf ist damit nicht geöffnet.")}},
        {"Leer", QStringLiteral("OsDefault"), QString(),
         {QStringLiteral("Die Datei ") + folder() + QStringLiteral("neu/Leer.brf konnte nicht geöffnet werden: das Öffnen über den "
                                                                   "Desktop (xdg-open) endete mit dem Fehlercode "),
          QStringLiteral("Die Datei ist leer;")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='%1', APPLEXE='%2', SHELLNEWVALUE='NullFile' WHERE APPLNAME='Brief'")
                     .arg(c.mode, c.program));
        reopen();
        ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Brief"))));
        dm().DokSQL.Append();
        dm().DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(QString::fromUtf8(c.name));
        dm().DokSQL.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Brief"));
        dm().DokSQL.FieldByName(QStringLiteral("FILENAME"))->setAsString(QStringLiteral("[automatisch]"));
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        ExecuteDocument(dm(), 0, QStringLiteral("NEW"));
        EXPECT_EQ(readFile(dm().GetDocFileName()), QByteArray());
        // The program's end is told when it comes (the first new row of the
        // fixture's database may have its counter mended with a note before).
        const auto toldOfIt = [&] {
            QStringList texts;
            for (const DialogRequest &r : dialogs.requests())
                if (r.type == mtError && r.text.contains(c.told.first()))
                    texts << r.text;
            return texts;
        };
        for (int i = 0; i < 500 && toldOfIt().isEmpty(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        const QStringList texts = toldOfIt();
        ASSERT_EQ(texts.size(), 1) << dialogs.texts().join(u'|').toStdString();
        for (const QString &words : c.told)
            EXPECT_TRUE(texts.first().contains(words)) << texts.first().toStdString();
    }
}
