// RunnerCommands: the table of script commands. The runner fills it with its own commands, each
// module adds its own (`ads`, `net`, ...) and a host may replace one with its own form (the desktop
// player's `wait`, `frames`, `tap` and `screenshot` draw every frame they run). A command reports
// through the runner: print() for answers, error() for a failure.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class ScriptRunner;

using CommandArgs = std::vector<std::string>;  // args[0] is the command word
using CommandFn = std::function<void(ScriptRunner& runner, const CommandArgs& args)>;

class CommandTable {
public:
    // Adds NAME, or replaces the command of that name.
    void add(std::string name, CommandFn fn);
    const CommandFn* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, CommandFn, std::less<>> commands_;
};

// The runner's own commands (wait, frames, settle, press, key, get, tree, quit, ...).
void add_runner_commands(CommandTable& table);

// The frames a `wait SECONDS` or `frames N` line asks for at frame time dt; nullopt after reporting
// the error on the runner. The one reading of both commands, for the runner and for the player.
std::optional<long> frame_count(ScriptRunner& runner, const CommandArgs& args, double dt);

// Number arguments: the whole text must be the number.
std::optional<double> parse_number(const std::string& text);
// The same within [lo, hi]: a number past what the command can use is an error, not a wrap-around.
std::optional<double> parse_number(const std::string& text, double lo, double hi);
// Seconds a script command may ask for: a day (more overflows the frame count or the clocks).
inline constexpr double kMaxScriptSeconds = 86400;
// Pixels a drag, scroll or tap may move: far past any screen, well inside a float.
inline constexpr double kMaxPointerPixels = 1e6;
std::optional<int32_t> parse_int(const std::string& text);

// Any text as one script word: blanks, control bytes and `%` as %XX (a download's URL and error,
// a stored key), and back; nullopt for a `%` not followed by two hex digits.
std::string percent_encode(std::string_view text);
std::optional<std::string> percent_decode(std::string_view word);
// A key's name as one script word: a space is `_` ("Left Shift" is `Left_Shift`, "Keypad 1"
// `Keypad_1`), `_` is %5F and the rest as percent_encode. Every name there and back.
std::string key_word(std::string_view name);
std::optional<std::string> key_name(std::string_view word);

}  // namespace app
