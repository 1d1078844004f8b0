#include "platform/db/sqlitememory.h"

#include <mutex>
#include <sqlite3.h>

namespace {
bool g_pagesOnDemand = false;
}

void configureSqliteMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // No buffer of our own and no pages made ahead: every page from the
        // heap as it is read. SQLite refuses (SQLITE_MISUSE) once started.
        g_pagesOnDemand = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    });
}

bool sqlitePagesOnDemand()
{
    return g_pagesOnDemand;
}
