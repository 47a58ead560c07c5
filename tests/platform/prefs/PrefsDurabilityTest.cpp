// Kills a writer process at random moments and checks that every write it had acknowledged is
// still there. The writer is this test binary itself, started again with TARPETH_PREFS_WRITER set:
// it then writes before main() runs and never reaches the tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "support/ScratchDir.h"

extern char** environ;

namespace tp {
namespace {

constexpr const char* kWriterDirVar = "TARPETH_PREFS_WRITER";
constexpr const char* kWriterFirstVar = "TARPETH_PREFS_WRITER_FIRST";
constexpr int kKeys = 7;
constexpr int kReopenEvery = 16;
constexpr int kMaxWritesPerRun = 1000000;  // the writer is always killed long before this
constexpr int kReadTimeoutMs = 20000;      // only a broken writer hits this

std::string key_for(int64_t n) {
    return "k" + std::to_string(n % kKeys);
}

// Write number n stores n under key_for(n), then reports "n\n" in one write(2) once set_int returned.
// The store is closed and opened again every few writes, so that kills also land in the checkpoint
// on close and the recovery on open.
[[noreturn]] void run_writer(const char* data_dir, int64_t first) {
    std::unique_ptr<PrefsStore> store;
    for (int64_t n = first; n < first + kMaxWritesPerRun; ++n) {
        if ((n - first) % kReopenEvery == 0) {
            store.reset();
            store = PrefsStore::open(data_dir);
            if (!store->persistent()) _exit(2);
        }
        store->set_int(key_for(n), static_cast<int32_t>(n));
        const std::string line = std::to_string(n) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
    }
    _exit(0);
}

[[maybe_unused]] const bool kIsWriter = [] {
    if (const char* dir = std::getenv(kWriterDirVar)) {
        const char* first = std::getenv(kWriterFirstVar);
        run_writer(dir, first ? std::atoll(first) : 0);
    }
    return false;
}();

struct WriterRun {
    std::vector<int64_t> acknowledged;
    int status = 0;
};

// Starts the writer, kills it with SIGKILL once it has acknowledged kill_after writes (0: at once),
// and collects every line it managed to write before dying.
WriterRun run_and_kill(const std::filesystem::path& data_dir, int64_t first, int kill_after) {
    WriterRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return run;
    }
    std::vector<std::string> env_text = {std::string(kWriterDirVar) + "=" + data_dir.string(),
                                         std::string(kWriterFirstVar) + "=" + std::to_string(first)};
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string no_tests = "--gtest_filter=-*";  // should the hook ever miss, run nothing
    char* argv[] = {exe.data(), no_tests.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        ADD_FAILURE() << "posix_spawn failed: " << spawned;
        return run;
    }

    std::string pending;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        if (!killed && static_cast<int>(run.acknowledged.size()) >= kill_after) {
            kill(pid, SIGKILL);
            killed = true;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, kReadTimeoutMs) <= 0) {
            ADD_FAILURE() << "the writer went silent";
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;  // every copy of the write end is closed: the writer is gone
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            run.acknowledged.push_back(std::stoll(pending.substr(0, end)));
        }
    }
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

TEST(PrefsDurability, every_acknowledged_write_survives_a_kill_at_a_random_moment) {
    constexpr uint32_t kSeed = 20261222;
    constexpr int kRuns = 40;
    std::mt19937 rng(kSeed);
    test::ScratchDir dir;
    std::map<std::string, int32_t> expected;
    int64_t next = 0;  // first write number of the next run

    for (int r = 0; r < kRuns; ++r) {
        const int kill_after = rng() % 8 == 0 ? 0 : std::uniform_int_distribution<int>(1, 60)(rng);
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", run " + std::to_string(r) + ", kill after " +
                     std::to_string(kill_after));
        const WriterRun run = run_and_kill(dir.path(), next, kill_after);
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << "status " << run.status;
        int64_t last = next - 1;
        for (int64_t n : run.acknowledged) {
            ASSERT_EQ(n, last + 1) << "the writer reports its writes in order";
            expected[key_for(n)] = static_cast<int32_t>(n);
            last = n;
        }
        // The write after the last acknowledged one may or may not have landed.
        const int64_t in_flight = last + 1;

        LogCapture log;
        auto store = PrefsStore::open(dir.path());
        ASSERT_TRUE(store->persistent());
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = key_for(k);
            const std::optional<int32_t> stored = store->find(key);
            auto want = expected.find(key);
            const std::optional<int32_t> acked =
                want == expected.end() ? std::nullopt : std::optional<int32_t>(want->second);
            if (key == key_for(in_flight) && stored == in_flight) {
                expected[key] = static_cast<int32_t>(in_flight);
                continue;
            }
            ASSERT_EQ(stored, acked) << key;
        }
        next = in_flight + 1;
    }
}

// A count-up commits about a hundred coins a second. Each commit must not wait for the disk the
// way a synced write does (the kill test above shows it is still safe against a kill). Where
// synced writes cost next to nothing (a memory file system) there is nothing to compare.
TEST(PrefsDurability, a_commit_costs_less_than_one_synced_write_to_the_same_disk) {
    constexpr int kWrites = 100;
    test::ScratchDir dir;
    auto store = PrefsStore::open(dir.path());
    ASSERT_TRUE(store->persistent());
    const std::string synced = (dir.path() / "synced").string();
    const int fd = ::open(synced.c_str(), O_WRONLY | O_CREAT | O_DSYNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    char block[4096] = {};
    using Clock = std::chrono::steady_clock;
    Clock::duration commits{}, syncs{};
    for (int i = 0; i < kWrites; ++i) {  // interleaved: the disk's mood is the same for both
        const auto t0 = Clock::now();
        store->set_int("Cash", i);
        const auto t1 = Clock::now();
        ASSERT_EQ(::pwrite(fd, block, sizeof block, 0), static_cast<ssize_t>(sizeof block));
        commits += t1 - t0;
        syncs += Clock::now() - t1;
    }
    ::close(fd);
    if (syncs < std::chrono::microseconds(30) * kWrites) GTEST_SKIP() << "synced writes cost nothing here";
    EXPECT_LT(commits, syncs) << "commits "
                              << std::chrono::duration<double, std::micro>(commits).count() / kWrites
                              << " us, synced writes "
                              << std::chrono::duration<double, std::micro>(syncs).count() / kWrites << " us";
}

}  // namespace
}  // namespace tp
