#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"

namespace tp::testing {
namespace {

// A clip asked for again with the same generator, name and arguments is the one made before; any
// difference makes a clip of its own, under its own name.
TEST(AudioClip, each_distinct_clip_is_made_once_a_run_and_shared) {
    const AudioClipPtr low = clips::engine("engine_low", 55.0f, 0.35f);
    EXPECT_EQ(clips::engine("engine_low", 55.0f, 0.35f), low);
    const AudioClipPtr differ[] = {
        clips::engine("engine_low", 55.0f, 0.95f), clips::engine("engine_low", 90.0f, 0.35f),
        clips::engine("engine_other", 55.0f, 0.35f), clips::tone("engine_low", 55.0f, 1.0f)};
    for (const AudioClipPtr& c : differ) {
        EXPECT_NE(c, low);
        EXPECT_FALSE(c->samples.empty());
    }
    EXPECT_EQ(differ[2]->name, "engine_other");
    EXPECT_NE(differ[0]->samples, low->samples) << "a brighter engine sounds harder";
    EXPECT_EQ(clips::wind("wind"), clips::wind("wind"));
    EXPECT_NE(clips::wind("wind"), clips::wind("turbine"));
}

}  // namespace
}  // namespace tp::testing
