#include "app/CommandLine.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/ParseNumber.h"
#include "platform/core/Log.h"

namespace app {

const char* usage_text() {
    return "usage: tarpeth [--headless] [--script FILE|-] [--data-dir DIR] [--settings FILE]\n"
           "               [--dt SECONDS] [--seed N] [--screen WxH] [--record FILE]\n";
}

std::optional<CommandLine> parse_command_line(int argc, char** argv) {
    CommandLine cl;
    auto fail = [](const std::string& why) -> std::optional<CommandLine> {
        std::fprintf(stderr, "tarpeth: %s\n%s", tp::printed_line(why).c_str(), usage_text());
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--script" || a == "--data-dir" || a == "--settings" || a == "--dt" || a == "--seed" ||
                   a == "--screen" || a == "--record") {
            const char* v = value();
            if (!v) return fail(a + " needs a value");
            if (a == "--script") {
                cl.script = v;
            } else if (a == "--record") {
                cl.record = v;
            } else if (a == "--data-dir") {
                // An empty folder name would quietly mean the default folder.
                if (!*v) return fail("--data-dir needs a folder name");
                cl.options.data_dir = v;
            } else if (a == "--settings") {
                cl.options.settings_file = v;
            } else if (a == "--dt") {
                const auto dt = parse_double(v);
                if (!dt || !(*dt > 0 && *dt <= 1)) return fail("--dt takes seconds between 0 and 1");
                cl.options.dt = *dt;
            } else if (a == "--screen") {
                int w = 0, h = 0;
                char tail = 0;
                if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 160 || h < 160 || w > 8192 || h > 8192)
                    return fail("--screen takes WIDTHxHEIGHT in pixels, 160 to 8192 each");
                cl.options.screen = {w, h};
            } else {
                uint32_t seed = 0;
                auto [p, ec] = std::from_chars(v, v + std::strlen(v), seed);
                if (ec != std::errc() || *p) return fail("--seed takes a whole number");
                cl.options.seed = seed;
            }
        } else {
            return fail("unknown option " + a);
        }
    }
    // The recording starts by emptying its file: never the script it is about to read.
    std::error_code ec;
    if (!cl.record.empty() && !cl.script.empty() && cl.script != "-" &&
        std::filesystem::equivalent(cl.script, cl.record, ec))
        return fail("--record " + cl.record + " is the script itself; record to another file");
    cl.options.headless = cl.headless;
    return cl;
}

}  // namespace app
