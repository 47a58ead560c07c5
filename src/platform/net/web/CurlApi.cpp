// The browser build downloads with fetch (web/WebClient.cpp): it loads no libcurl.
