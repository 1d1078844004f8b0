#pragma once
// The options dialog's tests: a data module over a real document database
// (the STANDARD driver) with DOCUMENT open in DokSQL, a common files folder
// and a document database folder of the test's own, and every settings
// record restored after the test.
#include "tests/configparser.h"
#include "foundation/dmodul/tests/dmodultest.h"
#include "mainwindow/dialogs/options/optionsform.h"
#include "mainwindow/dialogs/options/optionshost.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialogtesting.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The main window as far as the dialog reaches it: what it was asked.
struct TOptionsTestHost : TOptionsHost
{
    int applied = 0, saved = 0, logins = 0, locks = 0;
    std::function<void()> onLogin;   // what the login does besides being counted
    QList<QPair<QString, QString>> actions;
    void ApplyOptionsToWindow() override { ++applied; }
    void SaveWindowSettings() override { ++saved; }
    void AdminLogin() override
    {
        ++logins;
        if (onLogin)
            onLogin();
    }
    void ApplyAdminSecure() override { ++locks; }
    QList<QPair<QString, QString>> ListActions() override { return actions; }
};

class OptionsTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TDModul &dm() { return **m_dm; }
    // A fresh dialog, shown (offscreen) and loaded as the user meets it.
    TFormOptions &showDialog();
    TFormOptions &dialog() { return *m_dialog; }
    QString commonFolder() const { return folder() + QStringLiteral("common/"); }
    QString adminIni() const { return commonFolder() + QStringLiteral("admin.ini"); }
    // A value of the admin.ini on disk ("" when absent).
    QString iniValue(const QString &file, const QString &section, const QString &key) const;
    // The dialog's picture into <build>/mainwindow/dialogs/options/screenshots/<name>.png.
    static void saveScreenshot(QWidget &window, const QString &name);

private:
    std::optional<TestDModul> m_dm;
    std::unique_ptr<TFormOptions> m_dialog;
    TAdminCfgRec m_admin;
    TFtiCfgRec m_fti;
    TCurrConfigRec m_curr;
    TDefaultCfgRec m_default;
    TCfgRec m_cfg;
    bool m_isAdmin = false;
    bool m_isWinNT = true;
};
