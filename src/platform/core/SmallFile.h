// read_small_file: the whole of a file given from outside (a settings file, a package list), read
// only when it is a regular file of at most max_bytes. A pipe or a device, where reading could wait
// for ever or never end, is refused before a byte is read; so is a file that grows past the limit
// while it is read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tp {

inline constexpr size_t kMaxSmallFileBytes = size_t{1} << 20;

// The text, or nullopt with why in `why` ("not a regular file", "larger than 1 MiB", errno's text).
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::string& why);

}  // namespace tp
