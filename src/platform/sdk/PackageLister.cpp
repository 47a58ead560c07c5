/*
 * Reads the list file afresh on a call and walks its text line by line through views, copying only
 * the matching names into the answer.
 */
#include "platform/sdk/PackageLister.h"

#include <algorithm>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/SmallFile.h"

namespace tp {

namespace {

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

std::string PackageLister::GetPackageList(std::string_view search) const {
    std::string why;
    const std::optional<std::string> text = read_small_file(file_, why);
    if (!text) {
        log("PackageLister: cannot read " + file_.string() + " (" + why + "); no installed packages");
        return {};
    }
    std::string answer;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view name = trim(rest.substr(0, end));
        // A last line without a newline makes end equal to rest.size(), so end + 1 would pass the
        // end; the min keeps remove_prefix in range.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name.empty() || name.front() == '#') continue;
        // An empty search matches every name, and a name shorter than the search compares unequal.
        if (name.substr(0, search.size()) == search) {
            answer += name;
            answer += ',';
        }
    }
    return answer;
}

}  // namespace tp
