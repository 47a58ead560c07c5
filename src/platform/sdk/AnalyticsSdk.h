// AnalyticsSdk: the analytics SDK as the game sees it: log an event by name with an ordered list of
// (name, text value) parameters. JsonlAnalytics is the desktop implementation: each event becomes
// one JSON line in DATA_DIR/analytics/events.jsonl and is also kept in memory for the runner.
// Depends on: core (Log); the JSON writing lives in the .cpp.
// Limits: one thread (the main thread). The limits analytics services enforce (event name 1 to 40
// letters, digits or underscores starting with a letter; at most 25 parameters; values at most 100
// characters) are checked: a breaking event gets one log line and is still recorded, as the service
// would be the one to drop it. A directory that cannot be written gives one log line; events are then
// kept in memory only. A line cut short (a full disk) is taken off at open and after a failed write,
// so the file holds whole lines only. Nothing throws.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tp {

using AnalyticsParam = std::pair<std::string, std::string>;  // parameter name, text value
using AnalyticsParams = std::vector<AnalyticsParam>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsParams params;
    double time = 0.0;  // seconds on the clock the host gave, 0 without one
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void log_event(std::string_view name, const AnalyticsParams& params) = 0;
};

inline constexpr size_t kMaxEventNameLength = 40;
inline constexpr size_t kMaxEventParams = 25;
inline constexpr size_t kMaxParamValueLength = 100;  // characters (UTF-8 code points)

// What an event breaks of the service's limits, one phrase each; empty when it keeps to them.
std::vector<std::string> analytics_limit_problems(std::string_view name, const AnalyticsParams& params);

class JsonlAnalytics : public AnalyticsSdk {
public:
    // Events go to data_dir/analytics/events.jsonl; an empty data_dir keeps them in memory only.
    explicit JsonlAnalytics(std::filesystem::path data_dir);
    ~JsonlAnalytics() override;
    JsonlAnalytics(const JsonlAnalytics&) = delete;
    JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

    void log_event(std::string_view name, const AnalyticsParams& params) override;

    // Stamps each event with this clock's reading (the host passes its real-time clock).
    void set_clock(std::function<double()> clock) { clock_ = std::move(clock); }

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    const std::filesystem::path& file_path() const { return path_; }
    bool writing() const { return fd_ >= 0; }

private:
    void open_file();
    void end_with_whole_line();
    void write_failed(std::string_view reason);

    std::filesystem::path path_;
    int fd_ = -1;          // appending; whole lines go out in one write each
    bool failed_ = false;  // the file could not be written: memory only from then on
    std::function<double()> clock_;
    std::vector<AnalyticsEvent> events_;
};

}  // namespace tp
