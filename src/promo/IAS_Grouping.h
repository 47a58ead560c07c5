// IAS_Grouping: one screen of the main promotion set while its slots are grouped: the screen number
// and one entry per eligible slot (only the count is used).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct IAS_Grouping {
    int32_t ScreenID = 0;
    std::vector<std::string> SlotIDs;
};

}  // namespace game
