// require: what a fixture helper does with something it looked up. The helpers hand back
// references, so a missing object, component or controller cannot be passed on: it stops the
// running test with a message that names what was missing (GoogleTest reports the exception as
// the test's failure and goes on with the next test) instead of being dereferenced.
#pragma once

#include <stdexcept>
#include <string>

namespace tp::test {

struct MissingInFixture : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T>
T& require(T* found, const std::string& what) {
    if (!found) throw MissingInFixture("the fixture found no " + what);
    return *found;
}

}  // namespace tp::test
