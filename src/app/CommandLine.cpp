/*
 * Turns argv into a CommandLine, or prints the reason and the usage text to stderr and returns
 * nullopt at the first mistake. Each value is checked as it is read, and the checks that involve
 * two options wait until the loop is over, so the order of options does not matter. Help and
 * version are only flagged here; acting on them is left to the caller.
 */
#include "app/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/KeyBindings.h"
#include "app/ParseNumber.h"
#include "app/Version.h"
#include "platform/core/Log.h"

namespace app {

const char* usage_text() {
    return "usage: tarpeth [--headless] [--script FILE|-] [--data-dir DIR] [--settings FILE]\n"
           "               [--dt SECONDS] [--seed N] [--screen WxH] [--record FILE]\n"
           "               [--version] [--help]\n";
}

const char* help_text() {
    // Built on the first call, because the key table is joined in at run time, and static so that
    // the pointer returned by c_str() stays valid after the function ends.
    static const std::string text =
        std::string(
            "tarpeth: a police-car game to drive and fly through a city.\n"
            "\n"
            "usage: tarpeth [OPTION]...\n"
            "\n"
            "Without --headless the game opens a window (the desktop player).\n"
            "\n"
            "options:\n"
            "  --headless        run without a window or sound, on virtual clocks (needs --script)\n"
            "  --script FILE|-   run an automation script (docs/automation.md); - reads standard input\n"
            "  --data-dir DIR    where the saved game, the banner cache and analytics live\n"
            "                    (default: $XDG_DATA_HOME/tarpeth, else ~/.local/share/tarpeth)\n"
            "  --settings FILE   JSON settings: advert units, store pages, promotion feed "
            "(docs/settings.md)\n"
            "  --dt SECONDS      frame time of one scripted frame, above 0 and at most 1 (default "
            "0.0166667)\n"
            "  --seed N          seed of every random choice the game makes\n"
            "  --screen WxH      the screen the headless runner lays the UI out for (default 1280x720)\n"
            "  --record FILE     write the session as it goes as a runner script that replays it\n"
            "                    (docs/recording.md)\n"
            "  --version         print the version and exit\n"
            "  -h, --help        print this help and exit\n"
            "\n"
            "keys (by position: ZQSD on AZERTY) and a game controller's buttons; on the desktop each\n"
            "button shows its key. F11 or Alt+Enter toggles fullscreen, F8 shows the frame rate, F9\n"
            "opens the advert developer panel, the controller's Back is the back key too.\n"
            "  key     controller   what\n") +
        key_bindings_help() +
        "\n"
        "environment:\n"
        "  XDG_DATA_HOME, HOME     the default data directory\n"
        "  TARPETH_WINDOW=WxH      the window size (default 1280x720; 720x1280 for a phone's shape)\n"
        "  TARPETH_FPS=N           the frame limit when vsync does not hold (default 60; 0: none)\n"
        "  TARPETH_FONT_DIR=DIR    where the UI font files are (default: the installed data)\n"
        "  TARPETH_DRAW_UI_ONLY=1  draw only the UI (the render benchmark's baseline)\n"
        "  TARPETH_NO_OCCLUSION=1  also draw what hides behind the buildings (to compare)\n"
        "  TARPETH_FRAME_STATS=1   print the wall time of each scripted run of frames on stderr\n"
        "  TARPETH_FRAME_TIMES=FILE  write each shown frame's scene and milliseconds to FILE\n"
        "  SDL_VIDEODRIVER         offscreen: draw without a display (with --script and screenshot)\n"
        "  SDL_AUDIODRIVER         dummy: no sound device\n"
        "\n"
        "exit status: 0 done; 1 a script command failed; 2 bad options, or a data folder the game\n"
        "cannot run on (another copy is running on it, it cannot be made, its path is too long)\n";
    return text.c_str();
}

std::string version_text() {
    return std::string("tarpeth ") + kVersion;
}

std::optional<CommandLine> parse_command_line(int argc, char** argv) {
    CommandLine cl;
    // Returns an empty optional, so each check can report and leave the parser in one statement.
    auto fail = [](const std::string& why) -> std::optional<CommandLine> {
        std::fprintf(stderr, "tarpeth: %s\n%s", tp::printed_line(why).c_str(), usage_text());
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the value, so the loop does not read it again as an option. The next
        // argument is taken whatever it looks like, which lets `--script -` work; nullptr means
        // the option came last.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing continues, so `--help` followed by an unknown option still fails.
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--script" || a == "--data-dir" || a == "--settings" || a == "--dt" ||
                   a == "--seed" || a == "--screen" || a == "--record") {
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
                // Negating the accepted range also refuses NaN, for which both comparisons are
                // false. 0 is refused and 1 is allowed.
                if (!dt || !(*dt > 0 && *dt <= 1)) return fail("--dt takes seconds between 0 and 1");
                cl.options.dt = *dt;
            } else if (a == "--screen") {
                int w = 0, h = 0;
                char tail = 0;
                // The extra %c detects trailing text: `1280x720` converts two items and passes,
                // `1280x720p` converts three and is refused, and `1280` converts only one.
                if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 160 || h < 160 || w > 8192 ||
                    h > 8192)
                    return fail("--screen takes WIDTHxHEIGHT in pixels, 160 to 8192 each");
                cl.options.screen = {w, h};
            } else {
                uint32_t seed = 0;
                auto [p, ec] = std::from_chars(v, v + std::strlen(v), seed);
                // from_chars stops at the first character that is not a digit, so `12a` leaves p
                // on the `a` and is refused. A minus sign, an empty value, or a number too large
                // for 32 bits, such as 4294967296, sets ec instead.
                if (ec != std::errc() || *p) return fail("--seed takes a whole number");
                cl.options.seed = seed;
            }
        } else {
            return fail("unknown option " + a);
        }
    }
    // The recording starts by emptying its file: never the script it is about to read.
    std::error_code ec;
    // equivalent() compares the files themselves, so two spellings of one path or a link are
    // caught. With ec passed it returns false instead of throwing when the recording does not
    // exist yet, and the ordinary case goes through.
    if (!cl.record.empty() && !cl.script.empty() && cl.script != "-" &&
        std::filesystem::equivalent(cl.script, cl.record, ec))
        return fail("--record " + cl.record + " is the script itself; record to another file");
    // `--script -` with standard input redirected from the recording's own file.
    struct stat in {
    }, rec{};
    // Standard input has no path to compare, so the open descriptor's device and inode are matched
    // against the recording's. A recording that does not exist yet makes stat() fail and the check
    // passes.
    if (!cl.record.empty() && cl.script == "-" && ::fstat(STDIN_FILENO, &in) == 0 &&
        ::stat(cl.record.c_str(), &rec) == 0 && in.st_dev == rec.st_dev && in.st_ino == rec.st_ino)
        return fail("--record " + cl.record +
                    " is the script itself (standard input); record to another file");
    // AppOptions starts with headless set to true, so without this copy a run lacking the flag
    // would not get its window.
    cl.options.headless = cl.headless;
    return cl;
}

}  // namespace app
