// The record editor and the versions dialog on bad input: number menus,
// choice lists and field-value files that are damaged, huge or written in
// Windows-1252, and version folders that refuse the copy or a document file
// that vanishes while the dialog is open. Each gives the message or the
// fallback; nothing typed or stored is lost, and nothing half-made stays.
#include "mainwindowtest.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/dialogs/forms/docversdlg.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/sqlstatement.h"
#include "mainwindow/common/layoutfile.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/widgets/action.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

namespace {

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QDir().mkpath(ExtractFilePath(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    f.write(bytes);
}

QByteArray manyLines(int count, const char *format)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray(format).replace("%1", QByteArray::number(i)) + "\r\n";
    return out;
}

} // namespace

class RecEditInput : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_dialogs->setFallback(mrOk);
    }
    QString sql(const QString &query)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"),
                                            CurrCfg.DocDbPath + QStringLiteral("DOCUMENT.DB"), query});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    template <typename W> W *control(TFormDBEdit &form, const QString &field)
    {
        for (QWidget *w : form.findChildren<QWidget *>())
            if (IsQvLayCompo(w) && LayoutFieldName(w) == field)
                if (auto *typed = qobject_cast<W *>(w))
                    return typed;
        return nullptr;
    }
    // Runs the command; look gets the editor as shown, which is then cancelled.
    void showEditor(const char *command, const std::function<void(TFormDBEdit &)> &look)
    {
        runRecordEditor(QLatin1String(command), [&](TFormDBEdit &form) {
            look(form);
            return int(mrCancel);
        });
    }
};

// The number menu takes a handful of entries from any file, in either encoding.
TEST_F(RecEditInput, TheNumberMenuFromDamagedHugeOrOldFiles)
{
    start();
    QByteArray garbage(64 * 1024, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 256);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int entries;   // -1: any number up to the limit
        QString first;
    };
    const Case cases[] = {
        {"garbage", garbage, -1, {}},
        {"10,000 lines", manyLines(10000, "Nummer %1 | N-%1"), 200, QStringLiteral("Nummer 0")},
        {"Windows-1252", "; Kommentar\r\nM\xfcller-Nummer | M-{Doc:DocID}\r\n\r\nGr\xf6\xdf""e | G\r\n", 2,
         QStringLiteral("Müller-Nummer")},
        {"UTF-8", "Stra\xc3\x9f""e | S-1\n", 1, QStringLiteral("Straße")},
        {"empty", "", 0, {}},
    };
    AdminCfg.MenuCreateDocNumber = QStringLiteral("nummern.mnu");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(CommonFilesPath() + QStringLiteral("nummern.mnu"), c.bytes);
        TFormDBEdit &form = *window().DBEdit();
        form.BuildDocNumberMenu();
        ASSERT_TRUE(form.NumberMenu());
        const QList<QAction *> actions = form.NumberMenu()->actions();
        if (c.entries >= 0) {
            EXPECT_EQ(actions.size(), c.entries);
        }
        EXPECT_LE(actions.size(), 200);
        if (!c.first.isEmpty()) {
            EXPECT_EQ(actions.value(0) ? actions.value(0)->text() : QString(), c.first);
        }
    }
}

// Choice lists and field defaults in Windows-1252 or with 100,000 lines:
// the editor offers and shows them as written.
TEST_F(RecEditInput, ChoiceListsAndDefaultsFromOldOrHugeFiles)
{
    start();
    const QString list = dm().LocateDescriptionFile(QStringLiteral("CATEGORY.itm"));
    ASSERT_FALSE(list.isEmpty());
    struct Case
    {
        const char *what;
        QByteArray items, defaults;
        int itemCount;
        QString firstItem, name;
    };
    const Case cases[] = {
        {"Windows-1252", "gepr\xfc""ft\r\nabgelehnt\r\n", "[Default]\r\nNAME=M\xfcller & S\xf6hne\r\n", 2, QStringLiteral("geprüft"),
         QStringLiteral("Müller & Söhne")},
        {"100,000 lines", manyLines(100000, "Status %1"), "[Default]\r\n" + manyLines(100000, "FELD%1=wert") + "NAME=Letzte\r\n",
         100000, QStringLiteral("Status 0"), QStringLiteral("Letzte")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(stop());
        writeBytes(list, c.items);
        start();
        writeBytes(DefaultValuesFilePath(), c.defaults);
        QString name;
        int count = -1;
        QString first;
        window().ExecuteAction(QStringLiteral("ActSearchAll"));
        showEditor("ActDocNewDefault", [&](TFormDBEdit &form) {
            name = control<QLineEdit>(form, QStringLiteral("NAME"))->text();
            if (auto *state = control<QComboBox>(form, QStringLiteral("CATEGORY"))) {
                count = state->count();
                first = state->itemText(0);
            }
        });
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(count, c.itemCount);
        EXPECT_EQ(first, c.firstItem);
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), QStringLiteral("5"));
    }
}

// The version's file cannot be made (a write-protected or full folder) or the
// document's file vanished after the dialog opened: the message, no version
// row, no half file, the document's file as it was.
TEST_F(RecEditInput, AVersionThatCannotBeMadeLeavesNothing)
{
    start();
    AdminCfg.Protocol = true;
    TSqlResult type = dm().DatabaseAppl.execute(QStringLiteral("SELECT APPLNAME FROM APPL WHERE DOCTYPE = 'D'"));
    ASSERT_TRUE(type.next());
    const QString appl = type.value(0).toString().trimmed();
    enum Trouble { ReadOnlyFolder, FullFolder, FileVanishes };
    struct Case
    {
        const char *what;
        Trouble trouble;
        QString message;
    };
    const Case cases[] = {
        {"write-protected folder", ReadOnlyFolder, QStringLiteral("Dokumentversion konnte nicht erstellt werden.")},
        {"full folder", FullFolder, QStringLiteral("Dokumentversion konnte nicht erstellt werden.")},
        {"file vanishes", FileVanishes, QStringLiteral("Dokument 2: Die zugeordnete Datei \"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TSmallDisk disk(256);
        if (!disk.ok())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString file = disk.path() + QStringLiteral("/Plan.txt");
        const QByteArray content(c.trouble == FullFolder ? 160 * 1024 : 10, 'p');
        writeBytes(file, content);
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '") + file + QStringLiteral("', DOCTYPE = 'D', APPLNAME = '")
                                 + appl + QStringLiteral("' WHERE DOCID = 2"));
        if (c.trouble == ReadOnlyFolder) {
            ASSERT_TRUE(disk.setReadOnly());
        }
        window().ExecuteAction(QStringLiteral("ActSearchAll"));
        selectDocs({2});
        ErrorRecorder errors;
        bool shown = false;
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *dlg = dynamic_cast<TFormDocVers *>(r.dialog);
            if (!dlg)
                return int(mrCancel);
            shown = true;
            if (c.trouble == FileVanishes)
                QFile::remove(file);
            dlg->BtnOk->click();
            const int result = dlg->result();
            return result == 0 ? int(mrCancel) : result;
        });
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocVersNew")));
        EXPECT_TRUE(shown);
        QStringList said = errors.messages() + m_dialogs->texts();
        EXPECT_TRUE(said.filter(c.message).size() > 0) << said.join(u'\n').toStdString();
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM DOCVERS WHERE DOCID = 2")), QStringLiteral("0"));
        QStringList left = QDir(disk.path()).entryList(QDir::Files);
        EXPECT_EQ(left, c.trouble == FileVanishes ? QStringList{} : QStringList{QStringLiteral("Plan.txt")});
        if (c.trouble != FileVanishes) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), content);
        }
        dm().DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET FILENAME = '' WHERE DOCID = 2"));
        window().ExecuteAction(QStringLiteral("ActSearchAll"));
    }
}
