// The icon names of MIME types kept from one run to the next: the same names
// as Qt's MIME database gives, taken from the kept file while the database's
// files stand as they were, and asked of the database again once it was
// rebuilt.
#include "platform/shell/desktopcache.h"
#include "platform/shell/mimeicons.h"
#include "tests/qstringprinter.h"
#include "tests/testdesktop.h"

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <tuple>

using namespace shell;

namespace {

// A type of the test's desktop with icon names of its own.
void writeType(TestDesktop &desk, const char *icon)
{
    desk.write(QStringLiteral("data/mime/packages/x-qv-brief.xml"),
               QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"application/x-qv-brief\">\n"
                          "    <comment>Brief</comment>\n"
                          "    <icon name=\"") + icon + "\"/>\n"
                          "    <generic-icon name=\"x-office-document\"/>\n"
                          "    <glob pattern=\"*.brief\"/>\n"
                          "  </mime-type>\n</mime-info>\n");
}

// The database's files rest long enough for what is read of them to be kept.
void letTheDatabaseSettle(const TestDesktop &desk)
{
    for (const char *name : {"data/mime", "data/mime/mime.cache", "data/mime/types", "data/mime/packages"})
        while (!desktopcache::settled(desktopcache::stampOf(desk.path(QLatin1String(name)))))
            QThread::msleep(50);
}

std::tuple<bool, QString, QString> names(const MimeIconNames &n) { return {n.known, n.icon, n.generic}; }

std::tuple<bool, QString, QString> qtNames(const QString &type)
{
    const QMimeType t = QMimeDatabase().mimeTypeForName(type);
    return t.isValid() ? std::tuple(true, t.iconName(), t.genericIconName()) : std::tuple(false, QString(), QString());
}

} // namespace

TEST(MimeIconNames, KeptFromOneRunToTheNextWhileTheDatabaseStandsAsItWas)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed (scripts/install-deps.sh)";
    TestDesktop desk;
    writeType(desk, "qv-brief");
    ASSERT_TRUE(desk.update());
    letTheDatabaseSettle(desk);
    const QString store = desk.path(QStringLiteral("cache/mime-icon-names"));
    const QString brief = QStringLiteral("application/x-qv-brief"), unknown = QStringLiteral("application/x-qv-gibtesnicht");

    // The database's answers, an unknown type's too, kept.
    EXPECT_EQ(names(mimeIconNames(brief, store)), std::tuple(true, QStringLiteral("qv-brief"), QStringLiteral("x-office-document")));
    EXPECT_EQ(names(mimeIconNames(brief, store)), qtNames(brief));
    EXPECT_EQ(names(mimeIconNames(unknown, store)), std::tuple(false, QString(), QString()));
    ASSERT_TRUE(QFile::exists(store));

    // The next run takes them from the kept file, without the database: a
    // name changed there is what it gives.
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray kept = file.readAll();
    file.close();
    ASSERT_TRUE(kept.contains("\tqv-brief\t"));
    kept.replace("\tqv-brief\t", "\taus-dem-speicher\t");
    desk.write(QStringLiteral("cache/mime-icon-names"), kept);
    EXPECT_EQ(names(mimeIconNames(brief, store)), std::tuple(true, QStringLiteral("aus-dem-speicher"), QStringLiteral("x-office-document")));
    EXPECT_FALSE(mimeIconNames(unknown, store).known);

    // The database rebuilt: asked again, and its new answer kept.
    writeType(desk, "qv-brief-neu");
    ASSERT_TRUE(desk.update());
    const MimeIconNames rebuilt = mimeIconNames(brief, store);
    EXPECT_NE(rebuilt.icon, QStringLiteral("aus-dem-speicher"));
    EXPECT_EQ(names(rebuilt), qtNames(brief));

    // A kept file cut short or of another kind only costs the database's answer.
    for (const QByteArray &broken : {kept.left(30), QByteArray("kein Speicher")}) {
        desk.write(QStringLiteral("cache/mime-icon-names"), broken);
        EXPECT_EQ(names(mimeIconNames(brief, store)), qtNames(brief));
    }
}
