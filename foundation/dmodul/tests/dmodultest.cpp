#include "dmodultest.h"

TestDModul::TestDModul(const TDatabase &like)
    : module(std::make_unique<TDModul>(&session))
{
    module->DatabaseDoc.DriverName = like.DriverName;
    module->DatabaseDoc.Params = like.Params;
    hostInstalled.emplace(*module, host);
}

TestDModul::~TestDModul()
{
    hostInstalled.reset();
    module.reset();
}
