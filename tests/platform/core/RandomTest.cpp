// The portable draws give what this desktop's standard library gives (so its city is the one it
// was), from any seed and range; the browser's library would give others, and draws these instead.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/core/Random.h"

TEST(PortableRandom, draws_the_same_numbers_as_the_standard_distributions_here) {
    for (uint32_t seed : {1u, 7u, 20261222u}) {
        std::mt19937 ours(seed), theirs(seed);
        for (int i = 0; i < 20000; ++i) {
            const float lo = static_cast<float>(i % 7) - 3.0f, hi = lo + 0.25f + static_cast<float>(i % 13);
            const float a = tp::uniform_float(ours, lo, hi);
            const float b = std::uniform_real_distribution<float>(lo, hi)(theirs);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << seed << " " << i;
            // Ranges of one value, small ones, one past a power of two and near 2^32.
            const size_t ranges[] = {0, 1, 2, 5, 6, 100, 1u << 16, (1u << 31) + 1u, 0xfffffffeu};
            const size_t n = ranges[i % 9], from = static_cast<size_t>(i % 3);
            ASSERT_EQ(tp::uniform_index(ours, from, from + n),
                      std::uniform_int_distribution<size_t>(from, from + n)(theirs))
                << seed << " " << i;
        }
    }
}
