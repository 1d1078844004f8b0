#pragma once
// Whether this system gives huge pages to memory marked for them, for the
// heap tests that skip where it does not.
#include <cstdio>
#include <cstring>

inline bool hugePagesOnRequest()
{
    std::FILE *f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f)
        return false;
    char modes[128] = {};
    const bool read = std::fgets(modes, sizeof modes, f) != nullptr;
    std::fclose(f);
    return read && (std::strstr(modes, "[always]") || std::strstr(modes, "[madvise]"));
}
