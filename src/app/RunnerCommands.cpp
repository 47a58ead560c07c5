#include "app/RunnerCommands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/ParseNumber.h"
#include "app/Recorder.h"
#include "app/ScriptRunner.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Inspect.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/Widgets.h"
#include "police/Jobs.h"

namespace app {

void CommandTable::add(std::string name, CommandFn fn) {
    commands_[std::move(name)] = std::move(fn);
}

// Null for an unknown name; otherwise a pointer into the table's own entry.
const CommandFn* CommandTable::find(std::string_view name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    for (const auto& [name, fn] : commands_) out.push_back(name);
    return out;
}

// The finite check is needed because from_chars also accepts "inf" and "nan".
std::optional<double> parse_number(const std::string& s) {
    auto v = parse_double(s);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Both bounds are included: 1 is accepted for a range of -1 to 1.
std::optional<double> parse_number(const std::string& s, double lo, double hi) {
    auto v = parse_number(s);
    if (!v || !(*v >= lo && *v <= hi)) return std::nullopt;
    return v;
}

// The whole text must be the number: "12x" and "" give nothing, as does a value beyond 32 bits.
std::optional<int32_t> parse_int(const std::string& s) {
    int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Makes text one word by escaping spaces, control bytes and '%'. Escaping '%' itself is what lets
// percent_decode() restore the text exactly: "a b%" becomes "a%20b%25". Bytes above 0x7f pass
// through unchanged.
std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned on purpose: a negative char would count as a control byte and index outside kHex.
    for (unsigned char c : text) {
        if (c <= ' ' || c == '%' || c == 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned v = 0;
        // Both hex digits must be there: "%2" at the end is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
        // from_chars stops at the first character that is no hex digit, so "%4g" ends one short
        // and is refused.
        if (ec != std::errc() || p != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
    }
    return out;
}

// Turns "Left Shift" into "Left_Shift". An underscore in the name itself becomes "%5F", so
// key_name() can tell the two apart.
std::string key_word(std::string_view name) {
    // One pass, appending only: GCC's Release build flags replace() here with a false -Wrestrict.
    const std::string encoded = percent_encode(name);
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // A "%20" here can only come from a space: one spelled out in the name was already encoded
        // as "%2520".
        if (encoded.compare(i, 3, "%20") == 0) {
            out += '_';
            i += 2;
        } else if (encoded[i] == '_') {
            out += "%5F";
        } else {
            out += encoded[i];
        }
    }
    return out;
}

// Underscores become spaces before decoding, not after; the other way round, a "%5F" would end up
// as a space.
std::optional<std::string> key_name(std::string_view word) {
    std::string spaced(word);
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    return percent_decode(spaced);
}

// Serves both commands, told apart by args[0]. Nothing means the error has already been reported.
// dt must be above zero, as `wait` divides by it.
std::optional<long> frame_count(ScriptRunner& runner, const CommandArgs& args, double dt) {
    const bool wait = args[0] == "wait";
    if (args.size() != 2) {
        runner.error(wait ? "usage: wait SECONDS" : "usage: frames N");
        return std::nullopt;
    }
    if (wait) {
        auto s = parse_number(args[1], 0, kMaxScriptSeconds);
        if (!s) return runner.error("wait needs a number of seconds from 0 to 86400"), std::nullopt;
        // A tiny frame time (`dt`) could still make a day of frames overflow the count.
        if (!(*s / dt <= INT32_MAX))
            return runner.error("wait runs too many frames at this frame time"), std::nullopt;
        // Rounds to the nearest frame: at 0.02 s a frame, 1.5 s is 75 frames and 0.01 s is 1. A
        // wait of 0 runs none.
        return std::lround(*s / dt);
    }
    auto n = parse_int(args[1]);
    if (!n || *n < 0) return runner.error("frames needs a whole number"), std::nullopt;
    return *n;
}

namespace {

std::string color_text(const tp::Color& c) {
    using tp::format_number;
    // No spaces between the parts, so a colour stays one word in the output of `get`.
    return format_number(c.r) + "," + format_number(c.g) + "," + format_number(c.b) + "," +
           format_number(c.a);
}

std::string vec_text(glm::vec3 v) {
    using tp::format_number;
    return format_number(v.x) + "," + format_number(v.y) + "," + format_number(v.z);
}

// Checks the argument count; reports the usage when it is wrong.
bool want(ScriptRunner& r, const CommandArgs& args, size_t n, const char* usage) {
    // n counts the command name too: `press NAME` is 2.
    if (args.size() == n) return true;
    r.error(std::string("usage: ") + usage);
    return false;
}

void wait_or_frames(ScriptRunner& r, const CommandArgs& args) {
    if (auto n = frame_count(r, args, r.app().options().dt)) r.run_frames(*n);
}

// Runs frames until ten in a row end with no download in flight, or ten seconds of real time have
// passed. One busy frame starts the count again. If the last download is done by the end of frame
// 4, it stops after frame 13 and prints "settle 13". Running out of time is not an error and
// prints the same kind of line.
void settle(ScriptRunner& r, const CommandArgs&) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    long run = 0, quiet = 0;
    while (quiet < 10 && std::chrono::steady_clock::now() < deadline && !r.ended()) {
        r.run_frames(1);
        ++run;
        quiet = r.app().downloads_in_flight() == 0 ? quiet + 1 : 0;
    }
    r.print("settle " + std::to_string(run));
}

void press(ScriptRunner& r, const CommandArgs& args) {
    if (!want(r, args, 2, "press NAME")) return;
    tp::Engine& engine = r.app().engine();
    // The script names the button; the engine is handed the button itself.
    const tp::Handle<tp::Component> button = engine.find_clickable(args[1]);
    if (!button) return r.error("no active button named " + args[1]);
    // Only queued: the click happens in a frame that a later command runs.
    engine.input().queue_press(button);
}

void key(ScriptRunner& r, const CommandArgs& args) {
    tp::Input& in = r.app().engine().input();
    // Without a third word the key is tapped; with a bad one, want() reports the usage.
    const bool held = args.size() == 3 && (args[2] == "down" || args[2] == "up");
    if (!held && !want(r, args, 2, "key NAME [down|up] (a space in NAME is _, as in Left_Shift)")) return;
    const std::optional<std::string> name = key_name(args[1]);
    if (!name || name->empty()) return r.error("key names write % as %25 and _ as %5F: " + args[1]);
    if (!held) return in.queue_key_down(*name);
    // Held from now on (a driving key), or let go.
    if (args[2] == "down") in.queue_key_down(*name);
    in.set_key_held(*name, args[2] == "down");
}

void axis(ScriptRunner& r, const CommandArgs& args) {
    if (!want(r, args, 3, "axis NAME VALUE")) return;
    // The range is checked before the value is narrowed to float.
    auto v = parse_number(args[2], -1, 1);
    if (!v) return r.error("axis needs a number from -1 to 1");
    r.app().engine().input().set_axis(args[1], static_cast<float>(*v));
}

void hold(ScriptRunner& r, const CommandArgs& args) {
    if (args.size() != 3 || (args[2] != "on" && args[2] != "off")) return r.error("usage: hold NAME on|off");
    r.app().engine().input().set_button_held(args[1], args[2] == "on");
}

// A trailing `queue` leaves the frame to the next command that runs one (a drag and a scroll in
// one frame, as a recording writes them).
bool queued(const CommandArgs& args, size_t n) {
    // n is the word count without `queue`: `drag 5 0 queue` has 4 words for n = 3.
    return args.size() == n + 1 && args[n] == "queue";
}

void drag(ScriptRunner& r, const CommandArgs& args) {
    const bool later = queued(args, 3);
    if (!later && !want(r, args, 3, "drag DX DY [queue]")) return;
    // Both numbers are checked before anything is queued, so a bad DY does not leave half a drag
    // behind.
    auto dx = parse_number(args[1], -kMaxPointerPixels, kMaxPointerPixels);
    auto dy = parse_number(args[2], -kMaxPointerPixels, kMaxPointerPixels);
    if (!dx || !dy) return r.error("drag needs two numbers from -1000000 to 1000000");
    r.app().engine().input().queue_drag({static_cast<float>(*dx), static_cast<float>(*dy)});
    // Without `queue` the command runs the frame that uses the drag.
    if (!later) r.run_frames(1);
}

void scroll(ScriptRunner& r, const CommandArgs& args) {
    const bool later = queued(args, 2);
    if (!later && !want(r, args, 2, "scroll S [queue]")) return;
    auto s = parse_number(args[1], -kMaxPointerPixels, kMaxPointerPixels);
    if (!s) return r.error("scroll needs a number from -1000000 to 1000000");
    r.app().engine().input().queue_scroll(static_cast<float>(*s));
    if (!later) r.run_frames(1);
}

void prefs(ScriptRunner& r, const CommandArgs& args) {
    // A recording writes a stored key that is not one plain word with %XX escapes.
    const std::optional<std::string> key = args.size() >= 2 ? percent_decode(args[1]) : std::nullopt;
    // An empty key is refused too. A bare `prefs` passes this check and gets the usage below.
    if (args.size() >= 2 && (!key || key->empty())) return r.error("prefs keys write % as %25: " + args[1]);
    if (args.size() == 2) {
        auto v = r.app().prefs().find(*key);
        // Prints the key as it was typed, still escaped, so it stays one word.
        r.print("prefs " + args[1] + (v ? " = " + std::to_string(*v) : std::string(" unset")));
    } else if (args.size() == 3) {
        auto v = parse_int(args[2]);
        if (!v) return r.error("prefs values are 32-bit whole numbers");
        r.app().prefs().set_int(*key, *v);
    } else {
        r.error("usage: prefs KEY [VALUE]");
    }
}

void get(ScriptRunner& r, const CommandArgs& args) {
    if (!want(r, args, 2, "get NAME")) return;
    const std::string& name = args[1];
    // An active object is preferred; an inactive one of the same name is reported only when no
    // active one exists, with active=0.
    tp::GameObject* o = r.app().engine().scenes().find(name, /*active_only=*/true);
    if (!o) o = r.app().engine().scenes().find(name, /*active_only=*/false);
    if (!o) return r.error("no object named " + name);
    std::string line = "get " + name + " active=" + (o->active_in_hierarchy() ? "1" : "0");
    std::vector<tp::StateField> fields;
    for (auto& c : o->components()) {
        if (auto* t = dynamic_cast<tp::Text*>(c.get())) {
            fields.push_back({"text", tp::quote(t->text)});
            fields.push_back({"color", color_text(t->color)});
        } else if (auto* i = dynamic_cast<tp::Image*>(c.get())) {
            fields.push_back({"fill", tp::format_number(i->fill_amount())});
            fields.push_back({"color", color_text(i->color)});
        } else if (auto* a = dynamic_cast<tp::AudioSource*>(c.get())) {
            fields.push_back({"volume", tp::format_number(a->volume)});
            fields.push_back({"playing", a->is_playing() ? "1" : "0"});
        }
        // Separate from the chain above, so a widget or audio source that can describe itself adds
        // its own fields too.
        if (auto* insp = dynamic_cast<tp::Inspectable*>(c.get())) insp->inspect(fields);
    }
    // The transform of scene objects; UI widgets have their rectangle on the screen instead.
    if (o->get_component<tp::Widget>()) {
        // Lays the UI out afresh for the current screen. A widget that the layout gives no node is
        // printed without a rect.
        const tp::UiFrame frame = tp::layout_ui(r.app().engine(), glm::vec2(r.app().screen()));
        for (const auto& n : frame.nodes)
            if (n.object == o) fields.push_back({"rect", tp::rect_text(n.rect)});
    } else {
        fields.push_back({"pos", vec_text(o->transform().position())});
        fields.push_back({"rot", vec_text(o->transform().euler_angles())});
    }
    std::vector<std::string> seen;
    for (auto& f : fields) {
        // Several components may report the same key; keeping the first gives each key one value
        // on the line.
        if (std::find(seen.begin(), seen.end(), f.key) != seen.end()) continue;  // first one wins
        seen.push_back(f.key);
        line += " " + f.key + "=" + f.value;
    }
    r.print(line);
}

// Moves an object (the driven car, to look at a place of the city) and stops its body.
void place(ScriptRunner& r, const CommandArgs& args) {
    if (args.size() != 5 && args.size() != 6) return r.error("usage: place NAME X Y Z [YAW]");
    tp::GameObject* o = r.app().engine().scenes().find(args[1], /*active_only=*/true);
    if (!o) return r.error("no active object named " + args[1]);
    // Holds X, Y, Z and YAW. The yaw starts as the object's present one and so stays when no sixth
    // word is given.
    float v[4] = {0, 0, 0, o->transform().euler_angles().y};
    for (size_t i = 2; i < args.size(); ++i) {
        const auto n = parse_number(args[i], -1e5, 1e5);
        if (!n) return r.error("place: not a number: " + args[i]);
        // Word 2 is X and goes to v[0]; word 5, if present, is YAW and goes to v[3].
        v[i - 2] = static_cast<float>(*n);
    }
    // Reached only when every number was read, so a bad one leaves the object where it was.
    o->transform().set_position({v[0], v[1], v[2]});
    // Pitch and roll are set to zero, which puts a tipped car upright.
    o->transform().set_euler_angles({0.0f, v[3], 0.0f});
    if (auto* body = o->get_component<tp::Rigidbody>()) {
        // Without this the body would carry its old speed and spin on from the new place.
        body->set_velocity({0, 0, 0});
        body->set_angular_velocity({0, 0, 0});
    }
}

void scene(ScriptRunner& r, const CommandArgs&) {
    tp::Scene* s = r.app().engine().scenes().active();
    if (!s) return r.error("no scene is loaded");
    r.print("scene " + std::to_string(s->build_index()) + " " + s->name());
}

void time(ScriptRunner& r, const CommandArgs&) {
    const auto& t = r.app().engine().time();
    r.print("time game=" + tp::format_number(t.time) + " real=" + tp::format_number(t.real_time) +
            " scale=" + tp::format_number(t.time_scale));
}

void tree(ScriptRunner& r, const CommandArgs&) {
    // A lambda cannot name itself, so it is handed itself as `self` to recurse.
    auto visit = [&r](auto& self, const tp::GameObject& o, int depth) -> void {
        // Returning here leaves out the whole branch below an inactive object.
        if (!o.active_in_hierarchy()) return;
        r.print("tree " + std::string(static_cast<size_t>(depth) * 2, ' ') + o.name);
        for (auto& ch : o.children()) self(self, *ch, depth + 1);
    };
    r.app().engine().scenes().for_each_scene([&](tp::Scene& s) {
        for (auto& root : s.roots()) visit(visit, *root, 0);
    });
}

// Each loaded scene's physics, bit for bit: two builds or runs that simulate alike print the same
// digest at every frame, so the first frame where they part is where to look.
void physics(ScriptRunner& r, const CommandArgs& args) {
    if (!want(r, args, 1, "physics")) return;
    bool any = false;
    r.app().engine().scenes().for_each_scene([&](tp::Scene& s) {
        const auto* w = s.system<tp::PhysicsWorld>();
        // Scenes without physics are passed over; the error comes only when none has any.
        if (!w) return;
        // Sixteen hex digits and the terminator; the zero padding keeps digests the same length
        // for comparison.
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(w->state_digest()));
        r.print("physics " + s.name() + " steps=" + std::to_string(w->steps()) +
                " bodies=" + std::to_string(w->body_count()) + " digest=" + digest);
        any = true;
    });
    if (!any) r.error("no loaded scene has physics");
}

// Police jobs in the gameplay scene: `job start pursuit|call [METRES]` starts one now (METRES: about
// that far ahead of the driven car), `job end` ends it without reward.
void job(ScriptRunner& r, const CommandArgs& args) {
    const bool start = (args.size() == 3 || args.size() == 4) && args[1] == "start" &&
                       (args[2] == "pursuit" || args[2] == "call");
    const bool end = args.size() == 2 && args[1] == "end";
    // Left-out METRES gives 0, which lies outside the accepted 20 to 2000 and so differs from any
    // typed distance. A bad number gives nothing and leads to the usage.
    const auto near = args.size() == 4 ? parse_number(args[3], 20, 2000) : std::optional<double>(0.0);
    if ((!start && !end) || !near)
        return r.error("usage: job start pursuit|call [METRES 20-2000], or job end");
    game::Jobs* jobs = game::Jobs::of(r.app().engine());
    if (!jobs) return r.error("no jobs here: they come in the gameplay scene");
    if (end) {
        jobs->end_job();
        return r.print("job ended");
    }
    const auto kind = args[2] == "pursuit" ? game::Jobs::Kind::Pursuit : game::Jobs::Kind::Call;
    // The start can be refused even with correct words, so the success line is printed only after
    // this.
    if (!jobs->start_job(kind, static_cast<float>(*near)))
        return r.error("no job can start now (the car must be driving in the city)");
    r.print("job " + args[2] + " started");
}

}  // namespace

void add_runner_commands(CommandTable& t) {
    t.add("wait", wait_or_frames);
    // The same handler as `wait`; frame_count() looks at the name to choose seconds or frames.
    t.add("frames", wait_or_frames);
    t.add("settle", settle);
    t.add("press", press);
    t.add("key", key);
    t.add("axis", axis);
    t.add("hold", hold);
    t.add("drag", drag);
    t.add("scroll", scroll);
    t.add("prefs", prefs);
    t.add("get", get);
    t.add("place", place);
    t.add("scene", scene);
    t.add("time", time);
    t.add("volume", [](ScriptRunner& r, const CommandArgs&) {
        r.print("volume " + tp::format_number(r.app().engine().listener_volume));
    });
    t.add("tree", tree);
    t.add("physics", physics);
    t.add("job", job);
    t.add("layout", [](ScriptRunner& r, const CommandArgs& args) {
        if (!want(r, args, 1, "layout")) return;
        for (const auto& l : tp::report_layout(tp::layout_ui(r.app().engine(), glm::vec2(r.app().screen()))))
            r.print(tp::format_report_line(l));
    });
    // One handler serves both names and reads from args[0] which of them was called.
    for (const char* name : {"pause", "resume"})
        t.add(name, [](ScriptRunner& r, const CommandArgs& args) {
            r.app().engine().set_application_paused(args[0] == "pause");
        });
    t.add("quit", [](ScriptRunner& r, const CommandArgs&) { r.quit(); });
    // A line for whoever reads the output (the demo narrates itself with these).
    t.add("echo", [](ScriptRunner& r, const CommandArgs& args) {
        std::string line = "echo";
        // Starts at 1 to skip the command name; the words are joined by single spaces.
        for (size_t i = 1; i < args.size(); ++i) line += " " + args[i];
        r.print(line);
    });
    // Adds `dt`, `step` and `seed`, which recordings are written with.
    add_replay_commands(t);
    // Modules replace these when they are installed.
    for (const char* name : {"ads", "net", "analytics"})
        t.add(name, [](ScriptRunner& r, const CommandArgs&) { r.error("not available yet"); });
    // The desktop player replaces this one.
    t.add("screenshot",
          [](ScriptRunner& r, const CommandArgs&) { r.error("screenshot needs the desktop player"); });
}

}  // namespace app
