// Linked into every test program: a failed TP_ASSERT fails the running test where it fired,
// instead of only writing a log line.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Assert.h"

namespace {

void fail_test(const tp::AssertFailure& f) {
    ADD_FAILURE_AT(std::string(f.file).c_str(), f.line)
        << "TP_ASSERT(" << f.condition << ") failed: " << f.message;
}

const bool installed = (tp::set_assert_handler(fail_test), true);

}  // namespace
