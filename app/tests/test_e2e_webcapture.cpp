// A web page taken over from a browser as a user does it on a real X server:
// a browser window (a small stand-in program on the same display and session
// bus, which makes itself known on the accessibility bus as browsers do)
// shows a page; "Dokument, Neu, Web-Browser" in the program makes an
// internet-page document of it, named after the page's title, its address
// read from the browser's address line. sqlite3 reads back what was stored.
#include "app/tests/e2e.h"
#include "platform/shell/accessibility.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A D-Bus session of its own for the program and the browser (the
// accessibility bus is found through it); ends with the object.
class SessionBus
{
public:
    explicit SessionBus(const QProcessEnvironment &env)
    {
        m_daemon.setProcessEnvironment(env);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace

#ifdef QV_TEST_BROWSER
TEST(EndToEnd, ABrowsersPageBecomesAnInternetPageDocument)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh installs it)";
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    SessionBus bus(x.environment());
    ASSERT_FALSE(bus.address().isEmpty()) << "no D-Bus session";
    e2e::ProgramUnderTest program(x);
    program.environment().insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    const QString database = e2e::findFile(program.home(), QStringLiteral("DOCUMENT.DB"));
    ASSERT_FALSE(database.isEmpty());
    const QString lastId = e2e::sqlite(database, QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT"));

    const QString address = QStringLiteral("https://example.org/angebote/2026?kunde=M%C3%BCller&seite=1");
    QProcess browser;
    QProcessEnvironment env = x.environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    browser.setProcessEnvironment(env);
    browser.start(QStringLiteral(QV_TEST_BROWSER), {QStringLiteral("Angebot Müller - Mozilla Firefox"), address});
    ASSERT_TRUE(browser.waitForReadyRead(20000)) << "the browser did not show";
    // It joins the accessibility bus a moment after its window shows (a user
    // is not that fast): wait for it from here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qputenv("DISPLAY", x.display().toUtf8());
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            return !shell::accessibleFieldTexts(browser.processId(), QStringLiteral("Angebot Müller - Mozilla Firefox"),
                                                QStringLiteral("Edit"), 1000)
                        .isEmpty();
        },
        20000))
        << "the browser did not join the accessibility bus";

    // Back to the program, Dokument, Neu, Web-Browser (the fifth entry).
    ASSERT_TRUE(x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main}));
    ASSERT_FALSE(program.waitForActiveWindow(QStringLiteral("Quarvo")).isEmpty());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+d n")));
    ASSERT_TRUE(program.waitForPopup(true));
    ASSERT_TRUE(program.keys(QStringLiteral("Down Down Down Down")));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_webcapture_menu.png"))));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));

    // The new document's record, as the import shows it, confirmed with OK.
    const QString editor = program.waitForActiveWindow(QStringLiteral("Neues Dokument"), 30000);
    ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_webcapture_record.png")), editor));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+o")));
    const QString query = QStringLiteral("SELECT NAME || '|' || FILENAME || '|' || APPLNAME FROM DOCUMENT WHERE DOCID > ") + lastId;
    ASSERT_TRUE(e2e::waitUntil([&] { return !e2e::sqlite(database, query).isEmpty(); }, 30000)) << qPrintable(program.output());
    EXPECT_EQ(e2e::sqlite(database, query), QStringLiteral("Angebot Müller|") + address + QStringLiteral("|Internetseite"));
    EXPECT_TRUE(program.quit());
    browser.kill();
    browser.waitForFinished(5000);
}
#endif
