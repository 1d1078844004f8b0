#pragma once
// Data modules for tests: a module in an engine session of its own whose
// document database is the same database as the test fixture's.
#include "foundation/dmodul/dmodul.h"
#include "platform/db/tests/dbfixture.h"
#include <memory>

struct TestDModul
{
    // The module's document database takes driver and parameters of like.
    explicit TestDModul(const TDatabase &like);
    ~TestDModul();

    TSession session;
    std::unique_ptr<TDModul> module;
    TDModul *operator->() { return module.get(); }
    TDModul &operator*() { return *module; }
};
