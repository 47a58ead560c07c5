// Inspectable: a component that can report its state as key=value pairs (the runner's `get`).
#pragma once

#include <string>
#include <vector>

namespace tp {

struct StateField {
    std::string key;
    std::string value;  // already formatted
};

class Inspectable {
public:
    virtual ~Inspectable() = default;
    virtual void inspect(std::vector<StateField>& out) const = 0;
};

// Plain decimal, up to six digits after the point, trailing zeros dropped: 0.983333, 0, 12.5.
std::string format_number(double v);
// Double quotes around, with " and \ escaped by a backslash.
std::string quote(std::string_view text);

}  // namespace tp
