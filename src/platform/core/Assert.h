// TP_ASSERT: a check for a programmer's mistake (a service the host did not wire, a slot index out
// of range, a scene that was never registered), never for bad input, which gets a log line. The
// handler decides what a failed check does: by default it writes "Assert: MESSAGE (CONDITION at
// FILE:LINE)" to the log and the program goes on with the caller's safe fallback; the tests install
// one that fails the running test. TP_ASSERT is an expression: `if (!TP_ASSERT(p, "...")) return;`.
#pragma once

#include <string_view>

namespace tp {

struct AssertFailure {
    std::string_view condition;
    std::string_view message;
    std::string_view file;
    int line;
};

using AssertHandler = void (*)(const AssertFailure& failure);

// Replaces the handler (nullptr: the default one) and returns the previous one.
AssertHandler set_assert_handler(AssertHandler handler);

// Calls the handler; returns false, the value of the failed check.
bool assert_failed(std::string_view condition, std::string_view message, std::string_view file, int line);

}  // namespace tp

#define TP_ASSERT(condition, message) \
    (static_cast<bool>(condition) || ::tp::assert_failed(#condition, (message), __FILE__, __LINE__))
