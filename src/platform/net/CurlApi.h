// CurlApi: the libcurl entry points the web client uses, loaded with dlopen on the first request,
// so that a run which downloads nothing maps neither libcurl nor the TLS, compression and name
// libraries under it (they were most of the headless runner's start-up). Depends on libcurl's
// headers (types and constants only) and the dynamic loader. Limits: the library is found by its
// name on the loader's search path and stays loaded until the process ends.
#pragma once

#include <curl/curl.h>

#include <string>

namespace tp::detail {

struct CurlApi {
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
};

// The library's entry points, loaded and globally initialised once per process and library name.
// nullptr, with `error` saying why, when the library or an entry point is missing or its set-up
// fails; asked again it gives the same answer without trying again.
const CurlApi* load_curl(const std::string& library, std::string& error);

}  // namespace tp::detail
