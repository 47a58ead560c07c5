// The installed-app list from the package-lister plug-in's answers, and the bridge without an
// Android runtime.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "PromoFixture.h"
#include "platform/core/Log.h"
#include "promo/JarLoader.h"

namespace promo_test {
namespace {

using game::IAS_Manager;
using game::JarLoader;

// A runtime that attaches and answers GetPackageList with a fixed text per search prefix.
struct ScriptedBridge : tp::AndroidBridge {
    // Keyed by search prefix. A prefix with no entry gives an empty text, since the lookup inserts
    // one.
    std::map<std::string, std::string> answers;
    // Zero is JNI's code for success, so the caller goes on to look up the class.
    int attach_current_thread() override { return 0; }
    std::optional<tp::JavaRef> find_class(std::string_view) override { return tp::JavaRef{7}; }
    std::optional<tp::JavaRef> get_static_object_field(std::string_view, std::string_view) override {
        return tp::JavaRef{8};
    }
    // The prefix is the second argument and must hold a string, or std::get throws. Another method
    // or a different number of arguments gets an empty JavaValue. The class reference is ignored,
    // so the numbers 7 and 8 above only have to be present.
    tp::JavaValue call_static(tp::JavaRef, std::string_view method, const std::vector<tp::JavaValue>& args) override {
        if (method != "GetPackageList" || args.size() != 2) return {};
        return answers[std::get<std::string>(args[1])];
    }
};

TEST(InstalledApps, answers_are_split_trimmed_and_never_give_a_blank_name) {
    // The first two fields are the plug-in's raw answers for the two prefixes. The expected apps
    // list the first answer's names before the second's.
    struct Case {
        const char* quillon;
        const char* dravik;
        std::vector<std::string> apps;
        bool none_logged;  // "Installed package array length was 0"
    };
    // For example, "com.quillon.alpha, ,com.quillon.beta," splits at the commas into alpha, a
    // space, beta and an empty end; trimming leaves the second and last pieces empty, and both are
    // dropped. A lone comma leaves no name at all, the one row that must log a length of 0. A
    // trailing newline is trimmed like a space.
    const std::vector<Case> cases{
        {"com.quillon.alpha,com.quillon.beta,", "", {"com.quillon.alpha", "com.quillon.beta"}, false},
        {"com.quillon.alpha ,com.quillon.beta ,", "", {"com.quillon.alpha", "com.quillon.beta"}, false},
        {"com.quillon.alpha,com.quillon.beta", "", {"com.quillon.alpha", "com.quillon.beta"}, false},
        {",", "", {}, true},
        {"com.quillon.alpha, ,com.quillon.beta,", "", {"com.quillon.alpha", "com.quillon.beta"}, false},
        {"", " com.dravik.x,\n", {"com.dravik.x"}, false},
        {"com.quillon.a,", "com.dravik.b,", {"com.quillon.a", "com.dravik.b"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quillon);
        // Each row gets its own directory and world, so no list or stored file carries over from
        // the row before.
        TempDir dir;
        PromoWorld w(dir.path);
        ScriptedBridge bridge;
        bridge.answers = {{"com.quillon.", c.quillon}, {"com.dravik.", c.dravik}};
        // The scripted runtime has to be in place before the manager is made, because the app list
        // is asked for through it.
        w.engine.services().android = &bridge;
        w.settings.promo_feed_url = w.settings.promo_backscreen_feed_url = "http://127.0.0.1:1/none";
        tp::LogCapture log;
        IAS_Manager& m = w.make_manager();
        w.frames(1);
        EXPECT_EQ(m.InstalledApps(), c.apps);
        // Checked both ways: the line must appear for the empty result and must be absent when a
        // name was found.
        EXPECT_EQ(log.contains("Installed package array length was 0"), c.none_logged);
        // A blank name would have marked this slot installed.
        EXPECT_FALSE(game::is_installed("market://details?id=com.other.app", m.InstalledApps()));
    }
}

TEST(InstalledApps, without_an_android_runtime_nothing_is_installed_and_the_bridge_says_why) {
    TempDir dir;
    PromoWorld w(dir.path);
    w.settings.promo_feed_url = w.settings.promo_backscreen_feed_url = "http://127.0.0.1:1/none";
    // Switched on before the manager is made so that the bridge's own messages reach the capture,
    // and off again once the frame has run.
    JarLoader::state(w.engine).LoggingEnabled = true;
    tp::LogCapture log;
    IAS_Manager& m = w.make_manager();
    w.frames(1);
    JarLoader::state(w.engine).LoggingEnabled = false;
    EXPECT_TRUE(m.InstalledApps().empty());
    EXPECT_TRUE(w.hooked("Installed package list was null or empty!"));
    EXPECT_TRUE(log.contains("Failed to attach current thread to Java (Dalvik) VM"));
    EXPECT_TRUE(log.contains("Output was null or empty!"));
    // The bridge counts as ready and its object stays in the scene even though attaching failed;
    // ready does not mean that a Java runtime is there.
    EXPECT_TRUE(JarLoader::state(w.engine).ScriptReady);
    EXPECT_NE(w.engine.scenes().find("JarLoaderObj"), nullptr);
    EXPECT_EQ(w.bridge.attach_calls(), 2);  // the next call tries again
    EXPECT_EQ(JarLoader::GetDensity(w.engine), 96);
    // Without the plug-in the density is the screen's DPI, rounded with halves to the even side.
    for (auto [dpi, density] : {std::pair{120.5f, 120}, {121.5f, 122}, {440.4f, 440}}) {
        // The DPI changes within one world, so the density has to be worked out afresh on each
        // call. Rounding halves upwards would give 121 for 120.5 and fail the first pair.
        w.device.screen_dpi = dpi;
        EXPECT_EQ(JarLoader::GetDensity(w.engine), density) << dpi;
    }
}

TEST(InstalledApps, the_desktop_lister_answers_from_its_file_by_prefix) {
    TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the lister is asked. The comment line, the blank line and the spaces around a name
    // must not show up in the answers.
    std::ofstream(dir.path / "apps.txt") << "# installed\ncom.quillon.alpha\n\n  com.dravik.x \ncom.quillon.beta\n";
    tp::PackageLister lister(dir.path / "apps.txt");
    // Names keep the file's order and each is followed by a comma, the last one too, which is the
    // form the splitting test above starts from. With no match the answer is empty, without a
    // comma.
    EXPECT_EQ(lister.GetPackageList("com.quillon."), "com.quillon.alpha,com.quillon.beta,");
    EXPECT_EQ(lister.GetPackageList("com.dravik."), "com.dravik.x,");
    EXPECT_EQ(lister.GetPackageList("org."), "");
}

TEST(JarLoader, a_second_bridge_removes_itself_and_toasts_go_through_the_plugin_class) {
    TempDir dir;
    std::ofstream(dir.path / "apps.txt") << "com.quillon.alpha\n";
    tp::PackageLister lister(dir.path / "apps.txt");
    // The same steps run without a runtime and then with the lister as one. The lister lives
    // outside the loop because the world is given only a pointer to it.
    for (bool runtime : {false, true}) {
        SCOPED_TRACE(runtime ? "stand-in runtime" : "no runtime");
        PromoWorld w(dir.path, runtime ? &lister : nullptr);
        JarLoader::state(w.engine).LoggingEnabled = true;
        tp::LogCapture log;
        // Both objects carry a bridge in the same scene; the one created first stays and
        // JarLoaderB has to go, with or without a runtime.
        w.engine.scenes().register_scene({1, "Bridge", {[](tp::Scene& s) {
                                              s.create_object("JarLoaderA").add_component<JarLoader>();
                                              s.create_object("JarLoaderB").add_component<JarLoader>();
                                          }}});
        w.engine.scenes().load_now(1);
        w.frames(1);
        EXPECT_EQ(log.count("Destroyed duplicate JarLoader!"), 1);
        EXPECT_EQ(w.engine.scenes().find("JarLoaderB"), nullptr);

        JarLoader::DisplayToastMessage(w.engine, "hello");
        JarLoader::CancelToastMessage(w.engine);
        JarLoader::state(w.engine).LoggingEnabled = false;
        if (runtime) {
            EXPECT_TRUE(log.contains("Toast: hello"));
            EXPECT_TRUE(log.contains("Toast has been popped!"));
            EXPECT_TRUE(log.contains("Toast has been cancelled!"));
            EXPECT_EQ(JarLoader::GetPackageList(w.engine, "com.quillon."), "com.quillon.alpha,");
        } else {
            // Without a runtime the toast calls must come back normally and leave only these
            // messages.
            EXPECT_TRUE(log.contains("The Java class wasn't ready when displaying a toast!"));
            EXPECT_TRUE(log.contains("The Java class wasn't ready when cancelling a toast!"));
        }
    }
}

}  // namespace
}  // namespace promo_test
