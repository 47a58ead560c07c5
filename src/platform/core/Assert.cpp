/*
 * Passes a failed check to one replaceable handler, which writes to the log unless
 * set_assert_handler() has put another in its place.
 */
#include "platform/core/Assert.h"

#include <string>

#include "platform/core/Log.h"

namespace tp {
namespace {

void log_failure(const AssertFailure& f) {
    log("Assert: " + std::string(f.message) + " (" + std::string(f.condition) + " at " + std::string(f.file) +
        ":" + std::to_string(f.line) + ")");
}

AssertHandler& handler() {
    static AssertHandler h = log_failure;
    return h;
}

}  // namespace

AssertHandler set_assert_handler(AssertHandler h) {
    AssertHandler previous = handler();
    handler() = h ? h : log_failure;
    // The default is reported as nullptr, which sets it again when passed back in.
    return previous == log_failure ? nullptr : previous;
}

bool assert_failed(std::string_view condition, std::string_view message, std::string_view file, int line) {
    handler()({condition, message, file, line});
    return false;
}

}  // namespace tp
