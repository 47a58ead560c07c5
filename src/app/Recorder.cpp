/*
 * Turns a running session into script lines by comparing the app's state before each frame with
 * what the last frame left. The constructor writes a header with the starting state and attaches
 * hooks to the app; before_frame then writes the input and settings changed since, and after_frame
 * writes finished downloads and the frame's time. Commands pass through line(), which first ends
 * the frame line still being extended, so the order in the file is the order of events. The
 * helpers at the top encode values as single words, and parse_download_line reads back what
 * download_line writes.
 */
#include "app/Recorder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/ParseNumber.h"
#include "app/RunnerCommands.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Inspect.h"
#include "platform/core/Scene.h"
#include "platform/sdk/SimulatedAdNetwork.h"

namespace app {
namespace {

// Frame times on one `step` line before a new line is begun.
constexpr int kStepsPerLine = 10;

// A character's position here is its digit value, for both directions.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit digits; a short last group is
// filled with zero bits and '='. The single byte "M" (0x4D) gives v = 0x4D0000, digits 19 and 16,
// and so "TQ==".
std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kBase64[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// The inverse of base64(): nothing for a length that is not a multiple of four, a foreign
// character or misplaced padding. Empty text decodes to an empty string.
std::optional<std::string> unbase64(std::string_view text) {
    if (text.size() % 4) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int d = 0;
            // Padding counts only in the last group and only as its third or fourth character;
            // elsewhere '=' falls through to a refusal.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
            } else if (pad) {
                return std::nullopt;  // a digit after padding
            } else {
                // The search covers exactly 64 characters, so a NUL byte in the text does not
                // match the table's terminator.
                const char* at = std::char_traits<char>::find(kBase64, 64, c);
                if (!at) return std::nullopt;
                d = static_cast<int>(at - kBase64);
            }
            v = v << 6 | static_cast<uint32_t>(d);
        }
        // Each '=' takes one byte off the group: "TQ==" has two and yields the one byte "M".
        for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xff);
    }
    return out;
}

// A path as one shell word on one line: quoted when it holds anything beyond the plain
// characters, and a control byte (a newline would start a runnable line of the script) as $'\xHH'.
std::string shell_word(const std::string& text) {
    // Empty text is quoted too, as a bare empty word would vanish from the command. The cast
    // matters because isalnum is undefined for negative char values.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-';
    });
    if (plain) return text;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "'";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\'') {
            // A quote cannot be escaped inside single quotes: close them, write an escaped quote,
            // open them again.
            out += "'\\''";
        } else if (u < ' ' || u == 0x7f) {
            // Closes the quotes, writes the byte in a $'...' string of its own and reopens them; a
            // newline becomes '$'\x0A''.
            out += std::string("'$'\\x") + kHex[u >> 4] + kHex[u & 15] + "''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

}  // namespace

// An empty body is written as "-", which is no base64 digit and so cannot be mistaken for a body.
// Flags at their default are left out, and the parser starts from the same defaults.
std::string download_line(const tp::WebOutcome& o) {
    std::string line = "download " + percent_encode(o.url) + " " + std::to_string(o.status) + " " +
                       (o.body.empty() ? std::string("-") : base64(o.body));
    if (o.too_large) line += " too_large";
    if (!o.error.empty()) line += " error=" + percent_encode(o.error);
    if (o.request) line += " request=" + std::to_string(o.request);
    return line;
}

// Expects the command name as args[0]. One malformed or unknown word refuses the whole line, so no
// half-read outcome reaches the web client.
std::optional<tp::WebOutcome> parse_download_line(const std::vector<std::string>& args) {
    if (args.size() < 4 || args[0] != "download") return std::nullopt;
    tp::WebOutcome o;
    auto url = percent_decode(args[1]);
    if (!url) return std::nullopt;
    o.url = *url;
    // The end check refuses trailing text: "200x" would otherwise be read as 200.
    auto [p, ec] = std::from_chars(args[2].data(), args[2].data() + args[2].size(), o.status);
    if (ec != std::errc() || p != args[2].data() + args[2].size()) return std::nullopt;
    if (args[3] != "-") {
        auto body = unbase64(args[3]);
        if (!body) return std::nullopt;
        o.body = std::move(*body);
    }
    for (size_t i = 4; i < args.size(); ++i) {
        if (args[i] == "too_large") {
            o.too_large = true;
        } else if (args[i].starts_with("error=")) {
            auto error = percent_decode(std::string_view(args[i]).substr(6));
            // download_line leaves an empty error out, so an empty one here is malformed.
            if (!error || error->empty()) return std::nullopt;
            o.error = std::move(*error);
        } else if (args[i].starts_with("request=")) {
            const std::string_view n = std::string_view(args[i]).substr(8);
            auto [q, e] = std::from_chars(n.data(), n.data() + n.size(), o.request);
            // Zero means no request number and is expressed by leaving the word out, hence its
            // refusal.
            if (e != std::errc() || q != n.data() + n.size() || o.request == 0) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// A frame of 1/60 s is 16666.67 microseconds, rounds to 16667 and becomes 0.016667, which
// shortest_fixed then writes in those few digits.
double Recorder::rounded(double real_dt) { return static_cast<double>(std::llround(real_dt * 1e6)) / 1e6; }

std::unique_ptr<Recorder> Recorder::open(const std::filesystem::path& file, GameApp& app) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "tarpeth: cannot write the recording %s\n", file.c_str());
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<Recorder>(new Recorder(std::move(out), file, app));
}

// The app must outlive the recorder: the destructor still reaches through app_ to detach the hooks
// and read the options.
Recorder::Recorder(std::ofstream out, std::filesystem::path file, GameApp& app)
    : out_(std::move(out)), file_(std::move(file)), app_(app) {
    // tellp() gives -1 on a stream without positions, such as a pipe; frame lines then cannot be
    // rewritten in place.
    seekable_ = out_.tellp() != std::streampos(-1);
    tp::Engine& engine = app_.engine();
    // Null when there is no ad network or it is of another type; the ad lines are then skipped.
    ads_ = dynamic_cast<tp::SimulatedAdNetwork*>(engine.services().ads);
    if (tp::WebClient* web = engine.services().web)
        web->on_finished = [this](const tp::WebOutcome& o) { finished_.push_back(o); };
    write_header();
    // Attached after the header, so the starting state is written and remembered before any frame
    // is observed.
    app_.set_frame_observer(this);
    // Written as it happens: a pause and a resume between two frames leave nothing to compare.
    engine.on_application_pause = [this](bool paused) {
        watch_between_frames();  // what came before it, first
        line(paused ? "pause" : "resume");
    };
}

// The hooks hold a pointer to this object, so they are cleared before anything else is done.
Recorder::~Recorder() {
    app_.set_frame_observer(nullptr);
    app_.engine().on_application_pause = nullptr;
    if (tp::WebClient* web = app_.engine().services().web) web->on_finished = nullptr;
    close_frame_line();
    line("# End of the session: " + std::to_string(frames_) + " frames, " + tp::format_number(seconds_) +
         " s of real time.");
    line("# Replay it: " + replay_command());
    flush();
}

std::string Recorder::replay_command() const {
    std::string cmd = "tarpeth --headless --data-dir \"$(mktemp -d)\"";
    if (!app_.options().settings_file.empty()) cmd += " --settings " + shell_word(app_.options().settings_file.string());
    // The screen the UI was laid out for: the layout queries a reader adds then read the same.
    if (const glm::ivec2 s = app_.screen(); s != AppOptions{}.screen)
        cmd += " --screen " + std::to_string(s.x) + "x" + std::to_string(s.y);
    return cmd + " --script " + shell_word(file_.string());
}

// Writes the starting state and keeps each value in a field as well; those fields are the baseline
// for the first watch_between_frames().
void Recorder::write_header() {
    line("# Tarpeth session recorded " + utc_now() + " with tarpeth --record.");
    line("# Replay it: " + replay_command());
    line("# Each input stands at the frame it happened; `frames`/`step` lines run the frames between.");
    line("seed " + std::to_string(app_.options().seed));
    // The frame time that later `frames N` lines stand for; frame_line() compares against it.
    runner_dt_ = app_.options().dt;
    line("dt " + shortest_fixed(runner_dt_));
    prefs_ = app_.prefs().entries();
    if (!prefs_.empty()) line("# The stored values the session started with.");
    for (const auto& [key, value] : prefs_) line("prefs " + percent_encode(key) + " " + std::to_string(value));
    if (ads_) {
        const auto& s = ads_->settings();
        fill_ = s.fill;
        latency_ = s.latency_seconds;
        reward_seconds_ = s.reward_seconds;
        line(std::string("ads fill ") + (fill_ ? "on" : "off"));
        line("ads latency " + shortest_fixed(latency_));
        line("ads reward_seconds " + shortest_fixed(reward_seconds_));
        ad_ = ad_state();
    }
    reachable_ = app_.device().internet_reachable;
    if (!reachable_) line("net off");
    line("# Downloads are answered by the `download` lines below, never by the network.");
    // Must come before the first `download` line, because that command is refused until the client
    // is replaying.
    line("net replay");
    if (app_.engine().application_paused()) line("pause");
    // Input already held when recording starts gets its lines here, since only later changes are
    // written afterwards.
    const tp::Input& in = app_.engine().input();
    held_keys_ = in.held_keys();
    axes_ = in.axes();
    held_buttons_ = in.held_buttons();
    for (auto& k : held_keys_) line("key " + key_word(k) + " down");
    for (auto& [name, v] : axes_) line("axis " + name + " " + shortest_fixed(v));
    for (auto& b : held_buttons_) line("hold " + b + " on");
    flush();
}

// Without a simulated network this is the default state: nothing shown and both counts zero.
Recorder::AdState Recorder::ad_state() const {
    if (!ads_) return {};
    return {ads_->shown() != nullptr, ads_->rewards_granted(), ads_->adverts_closed()};
}

// Ends the open frame line first, so the command lands after the frames already run. It does not
// flush; callers do.
void Recorder::line(const std::string& text) {
    close_frame_line();
    // Each value is escaped where it is written; a line break that got past that stays in its line.
    for (char c : text) {
        if (c == '\n' || c == '\r')
            out_ << (c == '\n' ? "%0A" : "%0D");
        else
            out_ << c;
    }
    out_ << '\n';
}

// Line breaks become spaces, so the whole note stays behind its "#".
void Recorder::note(std::string_view text) {
    std::string comment = "# ";
    for (char c : text) comment += (c == '\n' || c == '\r') ? ' ' : c;
    line(comment);
    flush();
}

// On a seekable file the text is already there and only its newline is missing.
void Recorder::close_frame_line() {
    if (open_line_.empty()) return;
    if (!seekable_) out_ << open_line_;  // a pipe: the open line is written only once it is done
    out_ << '\n';
    open_line_.clear();
    open_frames_ = 0;
}

// Extends the open line while the frame is of the same kind, else starts a new one. With a runner
// time of 0.02, three frames of 0.02 make "frames 3"; a following frame of 0.016667 closes that
// and begins "step 0.016667".
void Recorder::frame_line(double real_dt) {
    // Exact comparison is meant: before_frame() leaves a frame at the scripted time unrounded, so
    // equal times are equal bit for bit.
    const bool at_runner_dt = real_dt == runner_dt_;
    const bool fits = open_line_.empty() ||
                      (open_is_step_ ? !at_runner_dt && open_frames_ < kStepsPerLine : at_runner_dt);
    if (!fits) close_frame_line();
    if (open_line_.empty()) {
        // Where this line begins; later frames seek back here to write it again.
        open_at_ = out_.tellp();
        open_is_step_ = !at_runner_dt;
    }
    ++open_frames_;
    if (open_is_step_)
        open_line_ += (open_line_.empty() ? "step " : " ") + shortest_fixed(real_dt);
    else
        open_line_ = "frames " + std::to_string(open_frames_);
    if (seekable_) {
        // Overwriting leaves no old characters behind, because the text never gets shorter:
        // "frames 9" becomes "frames 10", and a step line is only appended to.
        out_.seekp(open_at_);
        out_ << open_line_;
        // Left without its newline: the next frame may write this line again, longer.
    } else if (open_is_step_ && open_frames_ == kStepsPerLine) {
        // A full step line on a pipe goes out now instead of waiting for the next frame to close
        // it.
        close_frame_line();
    }
}

// The failure is reported once; the flag keeps later frames from repeating it.
void Recorder::flush() {
    out_.flush();
    if (!out_ && !write_failed_) {
        write_failed_ = true;  // on standard error: the game's log must stay the session's own
        std::fprintf(stderr, "tarpeth: cannot write the recording %s; it ends here\n", file_.c_str());
    }
}

// Writes what differs from the baseline fields and then moves those fields on. Queued input is
// read but not taken, so the coming frame still receives it.
void Recorder::watch_between_frames() {
    tp::Engine& engine = app_.engine();
    // Stored values written between frames (a script's `prefs KEY VALUE`); the game's own writes
    // happen in frames and replay by themselves.
    auto prefs = app_.prefs().entries();
    // The binary search relies on both lists being in key order. A new key or a changed value
    // makes a pair that is not found, and only those are written.
    if (prefs != prefs_) {
        for (const auto& [key, value] : prefs)
            if (!std::binary_search(prefs_.begin(), prefs_.end(), std::pair(key, value)))
                line("prefs " + percent_encode(key) + " " + std::to_string(value));
        prefs_ = std::move(prefs);
    }
    if (ads_) {
        const auto& s = ads_->settings();
        // Each setting is compared by itself, so changing one writes one line.
        if (s.fill != fill_) line(std::string("ads fill ") + (s.fill ? "on" : "off"));
        if (s.latency_seconds != latency_) line("ads latency " + shortest_fixed(s.latency_seconds));
        if (s.reward_seconds != reward_seconds_) line("ads reward_seconds " + shortest_fixed(s.reward_seconds));
        fill_ = s.fill;
        latency_ = s.latency_seconds;
        reward_seconds_ = s.reward_seconds;
        // Answers given between frames (a script's `ads reward`/`ads close`); those the network
        // gives in a frame follow from the clock and the settings, and replay by themselves.
        for (size_t n = ad_.granted; n < ads_->rewards_granted(); ++n) line("ads reward");
        // One line for each advert closed since the last look: from 1 to 3 writes two. Rewards are
        // written before closings.
        for (size_t n = ad_.closed; n < ads_->adverts_closed(); ++n) line("ads close");
        const AdState now = ad_state();
        ad_ = now;
    }
    if (app_.device().internet_reachable != reachable_) {
        reachable_ = app_.device().internet_reachable;
        line(reachable_ ? "net on" : "net off");
    }

    const tp::Input& in = engine.input();
    // A press is written as its button's name, the name a script presses it by; a button that its
    // name would not find again (an earlier active object has the name) is written down as a note.
    for (const tp::Handle<tp::Component>& p : in.queued_presses()) {
        const tp::Component* c = p.get();
        // A press whose handle no longer yields a component has no name to write.
        if (!c) continue;
        const std::string& name = c->game_object().name;
        if (engine.find_clickable(name) == p)
            line("press " + name);
        else
            note("a tap clicked " + name + ", which an earlier object of that name hides from `press`");
    }
    std::set<std::string, std::less<>> tapped;
    for (const auto& k : in.queued_keys_down()) {
        // The `key NAME down` command queues the press as well as holding the key, so a separate
        // tap line would press it twice in the replay.
        if (in.held_keys().count(k) && !held_keys_.count(k)) continue;  // written as held below
        // Repeated taps of one key within a gap give one line.
        if (tapped.insert(k).second) line("key " + key_word(k));
    }
    for (const auto& k : in.held_keys())
        if (!held_keys_.count(k)) line("key " + key_word(k) + " down");
    for (const auto& k : held_keys_)
        if (!in.held_keys().count(k)) line("key " + key_word(k) + " up");
    held_keys_ = in.held_keys();
    for (const auto& [name, v] : in.axes()) {
        auto it = axes_.find(name);
        // Writes axes that are new or whose value changed; an unchanged axis needs no line.
        if (it == axes_.end() || it->second != v) line("axis " + name + " " + shortest_fixed(v));
    }
    axes_ = in.axes();
    for (const auto& b : in.held_buttons())
        if (!held_buttons_.count(b)) line("hold " + b + " on");
    for (const auto& b : in.queued_buttons_down())
        if (!in.held_buttons().count(b) && !held_buttons_.count(b)) {
            line("hold " + b + " on");  // held and let go between two frames
            line("hold " + b + " off");
        }
    for (const auto& b : held_buttons_)
        if (!in.held_buttons().count(b)) line("hold " + b + " off");
    held_buttons_ = in.held_buttons();
    // The `queue` word keeps the command from running a frame of its own; the frame line that
    // follows runs it, with drag and scroll together.
    if (in.queued_drag() != glm::vec2(0.0f))
        line("drag " + shortest_fixed(in.queued_drag().x) + " " + shortest_fixed(in.queued_drag().y) + " queue");
    if (in.queued_scroll() != 0.0f) line("scroll " + shortest_fixed(in.queued_scroll()) + " queue");
}

// Returns the step the frame is to use, so the game and the file work with the same number.
double Recorder::before_frame(double real_dt) {
    watch_between_frames();
    // Scripted frames keep their exact step; real ones are rounded to what the file can say short.
    if (real_dt != app_.options().dt) real_dt = rounded(real_dt);
    // From here on the list gathers only what finishes during this frame.
    finished_.clear();
    return real_dt;
}

// Order matters: downloads and a changed `dt` are written before the frame line, so in the replay
// the answers are waiting when that frame polls.
void Recorder::after_frame(double real_dt) {
    // A download this frame's poll finished is answered at the same poll of the replay.
    for (const auto& o : finished_) line(download_line(o));
    finished_.clear();
    // The new `dt` is written only once a frame really uses it, and before frame_line() compares
    // with it.
    if (real_dt == app_.options().dt && real_dt != runner_dt_) {
        runner_dt_ = real_dt;  // the host's frame time changed (a script's `dt`)
        line("dt " + shortest_fixed(runner_dt_));
    }
    frame_line(real_dt);
    // Values the game stored during the frame join the baseline, so the next look does not write
    // them as outside changes.
    prefs_ = app_.prefs().entries();
    ++frames_;
    seconds_ += real_dt;

    if (ads_) {
        const AdState now = ad_state();
        // Notes the moment an advert appears, not every frame it stays up.
        if (now.shown && !ad_.shown) {
            const tp::ShownAd* s = ads_->shown();
            note(std::string("advert on screen: ") + tp::to_string(s->format) + " " + tp::quote(s->unit_id));
        }
        // Comments and not commands: what the network did inside the frame happens again when the
        // frame is replayed.
        if (now.granted != ad_.granted) note("the advert's reward was earned");
        if (now.closed != ad_.closed) note("the advert was closed");
        ad_ = now;
    }
    // scene_ starts at -1, so the first active scene is noted too. With no active scene nothing is
    // compared.
    if (tp::Scene* s = app_.engine().scenes().active(); s && s->build_index() != scene_) {
        scene_ = s->build_index();
        note("scene " + std::to_string(scene_) + " " + s->name());
    }
    flush();
}

}  // namespace app
