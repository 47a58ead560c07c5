#include "app/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "app/ParseNumber.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Inspect.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace app {
namespace {

std::optional<double> parse_number(const std::string& s) {
    auto v = parse_double(s);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<int32_t> parse_int(const std::string& s) {
    int32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string color_text(const tp::Color& c) {
    using tp::format_number;
    return format_number(c.r) + "," + format_number(c.g) + "," + format_number(c.b) + "," + format_number(c.a);
}

std::string vec_text(glm::vec3 v) {
    using tp::format_number;
    return format_number(v.x) + "," + format_number(v.y) + "," + format_number(v.z);
}

}  // namespace

std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

ScriptRunner::ScriptRunner(GameApp& app, std::ostream& out) : app_(app), out_(out) {
    previous_sink_ = tp::set_log_sink([this](std::string_view line) { out_ << "log: " << line << '\n'; });
    app_.on_open_url = [this](const std::string& url) { out_ << "open: " << url << '\n'; };
}

ScriptRunner::~ScriptRunner() {
    out_.flush();
    app_.on_open_url = nullptr;
    tp::set_log_sink(std::move(previous_sink_));
}

void ScriptRunner::print(std::string_view line) { out_ << line << '\n'; }

void ScriptRunner::error(std::string_view reason) {
    failed_ = true;
    out_ << "error: " << reason << '\n';
}

int ScriptRunner::run(std::istream& script) {
    std::string line;
    while (!ended_ && std::getline(script, line))
        if (!execute(line)) break;
    out_.flush();
    return failed_ ? 1 : 0;
}

void ScriptRunner::frames(long n) {
    for (long i = 0; i < n; ++i) {
        app_.step();
        if (app_.quit_requested()) {
            print("quit:");
            ended_ = true;
            return;
        }
    }
}

bool ScriptRunner::execute(std::string_view raw) {
    if (ended_) return false;
    const auto args = split_words(raw);
    if (args.empty() || args[0][0] == '#') return true;
    const std::string& cmd = args[0];
    tp::Engine& engine = app_.engine();
    auto want = [&](size_t n, const char* usage) {
        if (args.size() == n) return true;
        error(std::string("usage: ") + usage);
        return false;
    };

    if (cmd == "wait") {
        if (!want(2, "wait SECONDS")) return true;
        auto s = parse_number(args[1]);
        if (!s || *s < 0) return error("wait needs a number of seconds"), true;
        frames(std::lround(*s / app_.options().dt));
    } else if (cmd == "frames") {
        if (!want(2, "frames N")) return true;
        auto n = parse_int(args[1]);
        if (!n || *n < 0) return error("frames needs a whole number"), true;
        frames(*n);
    } else if (cmd == "settle") {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        long run = 0, quiet = 0;
        while (quiet < 10 && std::chrono::steady_clock::now() < deadline && !ended_) {
            frames(1);
            ++run;
            quiet = app_.downloads_in_flight() == 0 ? quiet + 1 : 0;
        }
        print("settle " + std::to_string(run));
    } else if (cmd == "press") {
        if (!want(2, "press NAME")) return true;
        tp::GameObject* o = engine.scenes().find(args[1], /*active_only=*/true);
        bool clickable = false;
        if (o)
            for (auto& c : o->components())
                if (auto* k = dynamic_cast<tp::Clickable*>(c.get()); k && k->interactable()) clickable = true;
        if (!clickable) return error("no active button named " + args[1]), true;
        engine.input().queue_press(args[1]);
    } else if (cmd == "key") {
        if (!want(2, "key NAME")) return true;
        engine.input().queue_key_down(args[1]);
    } else if (cmd == "axis") {
        if (!want(3, "axis NAME VALUE")) return true;
        auto v = parse_number(args[2]);
        if (!v) return error("axis needs a number"), true;
        engine.input().set_axis(args[1], static_cast<float>(*v));
    } else if (cmd == "hold") {
        if (args.size() != 3 || (args[2] != "on" && args[2] != "off")) return error("usage: hold NAME on|off"), true;
        engine.input().set_button_held(args[1], args[2] == "on");
    } else if (cmd == "drag") {
        if (!want(3, "drag DX DY")) return true;
        auto dx = parse_number(args[1]), dy = parse_number(args[2]);
        if (!dx || !dy) return error("drag needs two numbers"), true;
        engine.input().queue_drag({static_cast<float>(*dx), static_cast<float>(*dy)});
        frames(1);
    } else if (cmd == "scroll") {
        if (!want(2, "scroll S")) return true;
        auto s = parse_number(args[1]);
        if (!s) return error("scroll needs a number"), true;
        engine.input().queue_scroll(static_cast<float>(*s));
        frames(1);
    } else if (cmd == "prefs") {
        if (args.size() == 2) {
            auto v = app_.prefs().find(args[1]);
            print("prefs " + args[1] + (v ? " = " + std::to_string(*v) : std::string(" unset")));
        } else if (args.size() == 3) {
            auto v = parse_int(args[2]);
            if (!v) return error("prefs values are 32-bit whole numbers"), true;
            app_.prefs().set_int(args[1], *v);
        } else {
            error("usage: prefs KEY [VALUE]");
        }
    } else if (cmd == "get") {
        if (!want(2, "get NAME")) return true;
        get(args[1]);
    } else if (cmd == "scene") {
        tp::Scene* s = engine.scenes().active();
        if (!s) return error("no scene is loaded"), true;
        print("scene " + std::to_string(s->build_index()) + " " + s->name());
    } else if (cmd == "time") {
        const auto& t = engine.time();
        print("time game=" + tp::format_number(t.time) + " real=" + tp::format_number(t.real_time) +
              " scale=" + tp::format_number(t.time_scale));
    } else if (cmd == "volume") {
        print("volume " + tp::format_number(engine.listener_volume));
    } else if (cmd == "tree") {
        tree();
    } else if (cmd == "pause" || cmd == "resume") {
        engine.set_application_paused(cmd == "pause");
    } else if (cmd == "quit") {
        print("quit:");
        ended_ = true;
        return false;
    } else {
        for (auto& m : app_.modules())
            if (m->command(*this, args)) return !ended_;
        if (cmd == "ads" || cmd == "net" || cmd == "analytics")
            error("not available yet");
        else if (cmd == "screenshot")
            error("screenshot needs the desktop player");
        else
            error("unknown command " + cmd);
    }
    return !ended_;
}

void ScriptRunner::get(const std::string& name) {
    tp::GameObject* o = app_.engine().scenes().find(name, /*active_only=*/true);
    if (!o) o = app_.engine().scenes().find(name, /*active_only=*/false);
    if (!o) return error("no object named " + name);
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
        if (auto* insp = dynamic_cast<tp::Inspectable*>(c.get())) insp->inspect(fields);
    }
    // The transform of scene objects (UI widgets have layout instead).
    if (!o->get_component<tp::Widget>()) {
        fields.push_back({"pos", vec_text(o->transform().position())});
        fields.push_back({"rot", vec_text(o->transform().euler_angles())});
    }
    std::vector<std::string> seen;
    for (auto& f : fields) {
        if (std::find(seen.begin(), seen.end(), f.key) != seen.end()) continue;  // first one wins
        seen.push_back(f.key);
        line += " " + f.key + "=" + f.value;
    }
    print(line);
}

void ScriptRunner::tree() {
    auto visit = [this](auto& self, const tp::GameObject& o, int depth) -> void {
        if (!o.active_in_hierarchy()) return;
        print("tree " + std::string(static_cast<size_t>(depth) * 2, ' ') + o.name);
        for (auto& ch : o.children()) self(self, *ch, depth + 1);
    };
    app_.engine().scenes().for_each_scene([&](tp::Scene& s) {
        for (auto& r : s.roots()) visit(visit, *r, 0);
    });
}

}  // namespace app
