// The login of a server database whose access file asks for it
// (LoginPrompt=1): the window's session shows "Datenbank-Anmeldung" with the
// access file's user and password filled in, and the connection is made with
// what the user entered there; Cancel leaves the database closed.
#include "mainwindowtest.h"
#include "mainwindow/common/dblogin.h"
#include "platform/db/database.h"
#include "platform/db/firebird.h"
#include "platform/db/sqlstatement.h"
#include "platform/runtime/exception.h"

#include <QLabel>
#include <QLineEdit>

class DatabaseLogin : public MainWindowTest
{
};

TEST_F(DatabaseLogin, AServerDatabaseAsksItsLoginInTheWindowsDialog)
{
    start();
    if (!dm().Session().GetDriverNames().contains(QStringLiteral("INTRBASE")))
        GTEST_SKIP() << "no Firebird driver";
    // A Firebird database of its own, reached as the access file names it.
    const QString file = m_dir.filePath(QStringLiteral("login.fdb"));
    createFirebirdDatabase(file, QStringLiteral("SYSDBA"), QString());
    TDatabase db(&dm().Session());
    db.DatabaseName = QStringLiteral("QVP_LoginTest");
    db.DriverName = QStringLiteral("INTRBASE");
    db.Params = {QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=PRUEFER"), QStringLiteral("PASSWORD=geheim")};
    db.LoginPrompt = true;

    struct TShown
    {
        QString database, user, password;
    } shown;
    const auto fill = [&](const QString &user) {
        return [&, user](const DialogRequest &r) {
            auto *form = dynamic_cast<TDbLoginForm *>(r.dialog);
            if (!form)
                return int(QDialog::Rejected);
            shown = {form->LabelDatabase->text(), form->EditUserName->text(), form->EditPassword->text()};
            form->EditUserName->setText(user);
            return int(QDialog::Accepted);
        };
    };

    // Cancel: nothing is opened, and the user learns why.
    m_dialogs->answer(QDialog::Rejected);
    try {
        db.Open();
        ADD_FAILURE() << "opened without a login";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("abgebrochen"))) << qPrintable(e.message());
    }
    EXPECT_FALSE(db.Connected());
    ASSERT_FALSE(m_dialogs->requests().isEmpty());
    EXPECT_EQ(m_dialogs->requests().last().caption, QStringLiteral("Datenbank-Anmeldung"));

    // OK: the user typed in the dialog is the one the database sees.
    m_dialogs->answerWith(fill(QStringLiteral("KLAUS")));
    ASSERT_NO_THROW(db.Open());
    EXPECT_TRUE(shown.database.contains(file)) << qPrintable(shown.database);
    EXPECT_EQ(shown.user, QStringLiteral("PRUEFER"));
    EXPECT_EQ(shown.password, QStringLiteral("geheim"));
    TSqlResult who = db.execute(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
    ASSERT_TRUE(who.next());
    EXPECT_EQ(who.value(0).toString().trimmed(), QStringLiteral("KLAUS"));
    who.finish();
    db.Close();
    // The access file's values stay as they were for the next opening.
    EXPECT_EQ(db.paramValue(QStringLiteral("USER NAME")), QStringLiteral("PRUEFER"));
}
