#pragma once
// libcurl as the shell's clients of the network use it (smtpclient.cpp,
// httpfetch.cpp): opened when it is first needed, since with its TLS
// libraries it would cost every start of the program about 19 ms. Internal
// to qv_shell: no header outside this folder includes it.
#include <QString>

#include <curl/curl.h>

namespace shell {

struct CurlApi
{
    decltype(::curl_global_init) *globalInit = nullptr;
    decltype(::curl_easy_init) *easyInit = nullptr;
    CURLcode (*easySetopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...) = nullptr;
    decltype(::curl_easy_perform) *easyPerform = nullptr;
    decltype(::curl_easy_cleanup) *easyCleanup = nullptr;
    decltype(::curl_easy_strerror) *easyStrerror = nullptr;
    decltype(::curl_slist_append) *slistAppend = nullptr;
    decltype(::curl_slist_free_all) *slistFreeAll = nullptr;
    decltype(::curl_version_info) *versionInfo = nullptr;
    QString error;   // why libcurl cannot be used; empty when it can
};

// The library, opened and set up on the first call.
const CurlApi &curl();
inline bool curlReady() { return curl().error.isEmpty(); }

struct CurlEasyDeleter { void operator()(CURL *c) const { curl().easyCleanup(c); } };
struct CurlListDeleter { void operator()(curl_slist *l) const { curl().slistFreeAll(l); } };

} // namespace shell
