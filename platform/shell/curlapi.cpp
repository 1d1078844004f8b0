#include "platform/shell/curlapi.h"

#include "platform/runtime/loadedlibrary.h"

namespace shell {

const CurlApi &curl()
{
    static const CurlApi api = [] {
        TLoadedLibrary library({"libcurl.so.4", "libcurl-gnutls.so.4"});
        CurlApi a;
        library.bind(a.globalInit, "curl_global_init");
        library.bind(a.easyInit, "curl_easy_init");
        library.bind(a.easySetopt, "curl_easy_setopt");
        library.bind(a.easyGetinfo, "curl_easy_getinfo");
        library.bind(a.easyPerform, "curl_easy_perform");
        library.bind(a.easyCleanup, "curl_easy_cleanup");
        library.bind(a.easyStrerror, "curl_easy_strerror");
        library.bind(a.slistAppend, "curl_slist_append");
        library.bind(a.slistFreeAll, "curl_slist_free_all");
        library.bind(a.versionInfo, "curl_version_info");
        if (!library.ok())
            a.error = library.error();
        else if (a.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            a.error = QStringLiteral("libcurl lässt sich nicht einrichten.");
        return a;
    }();
    return api;
}

} // namespace shell
