#pragma once
// Shared fixture of the program-start tests: a new user's home in a temporary
// folder (its data and cache folders in the environment, the shipped lists
// read from shareDir()), the configuration records put back afterwards, and a
// data module created and destroyed the way the program does it.
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "foundation/dmodul/dmodul.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

class FirstStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "QUARVO_SHARE_DIR"})
            saved.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
        qputenv("QUARVO_SHARE_DIR", shareDir());
        savedCurr = CurrCfg;
        savedDefault = DefaultCfg;
    }
    void TearDown() override
    {
        for (const auto &[var, value] : saved)
            value.isNull() ? qunsetenv(var) : qputenv(var, value);
        CurrCfg = savedCurr;
        DefaultCfg = savedDefault;
        DModul = nullptr;
    }
    // The folder the start reads the shipped lists from; by default the
    // temporary folder's share/, which holds none.
    virtual QByteArray shareDir() const { return QFile::encodeName(dir.filePath("share")); }

    // The start sequence of the program, then the data module created with the
    // arguments and the instance port and the command line's databases read;
    // the databases are not opened yet.
    TStartResult startModule(const QStringList &arguments, int port)
    {
        CurrCfg = TCurrConfigRec();
        TStartResult r = RunStartSequence(dir.filePath("bin/quarvo"), QStringLiteral("1.0.0.0"));
        session = std::make_unique<TSession>();
        module = std::make_unique<TDModul>(session.get());
        DModul = module.get();
        module->DModulCreate(arguments, port);
        module->ReadCommandLineDatabases(arguments);
        return r;
    }
    void stop()
    {
        module->CloseDocDB();
        module->DataModuleDestroy();
        DModul = nullptr;
        module.reset();
        session.reset();
    }

    QTemporaryDir dir;
    std::vector<std::pair<const char *, QByteArray>> saved;
    TCurrConfigRec savedCurr;
    TDefaultCfgRec savedDefault;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TDModul> module;
};
