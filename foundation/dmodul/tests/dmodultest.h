#pragma once
// Data modules for tests: a module in an engine session of its own whose
// document database is the same database as the test fixture's.
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/tests/testhost.h"
#include "platform/db/tests/dbfixture.h"
#include <memory>
#include <optional>

struct TestDModul
{
    // The module's document database takes driver and parameters of like.
    explicit TestDModul(const TDatabase &like);
    ~TestDModul();

    TSession session;
    std::unique_ptr<TDModul> module;
    TTestDataModuleHost host;   // installed on the module while it lives
    std::optional<TDataModuleHostScope> hostInstalled;
    TDModul *operator->() { return module.get(); }
    TDModul &operator*() { return *module; }
};
