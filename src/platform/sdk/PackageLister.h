// PackageLister: answers the package-lister plug-in's "GetPackageList" on the desktop: the names in
// a text file (one a line; blank lines and lines starting with # skipped) that start with the
// search text, each followed by ",", or empty text. The file is read at every call, so a person can
// edit it while the game runs. Depends on: POSIX file calls. Limits: only a regular file of at most
// 1 MiB is read; anything else (a pipe, a device, a larger file) gives one log line and no names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tp {

class PackageLister {
public:
    explicit PackageLister(std::filesystem::path file) : file_(std::move(file)) {}
    std::string GetPackageList(std::string_view search) const;
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace tp
