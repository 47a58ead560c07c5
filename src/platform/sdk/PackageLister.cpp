#include "platform/sdk/PackageLister.h"

#include <fstream>

#include "platform/core/Log.h"

namespace tp {

namespace {
constexpr size_t kMaxFileBytes = size_t{1} << 20;

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

std::string PackageLister::GetPackageList(std::string_view search) const {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        log("PackageLister: cannot read " + file_.string());
        return {};
    }
    std::string answer, line;
    size_t read = 0;
    while (std::getline(in, line) && read <= kMaxFileBytes) {
        read += line.size() + 1;
        const std::string_view name = trim(line);
        if (name.empty() || name.front() == '#') continue;
        if (name.substr(0, search.size()) == search) {
            answer += name;
            answer += ',';
        }
    }
    return answer;
}

}  // namespace tp
