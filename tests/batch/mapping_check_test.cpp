/*
 * Runs suggested_shift over a table of nearby readings, each with its count of empty readings, and
 * compares the optional offset and text it returns with the expected ones.
 */
#include "inspect/mapping_check.h"

#include <gtest/gtest.h>

namespace pellinor {
namespace {

// A shift is suggested only where most empty readings found text at one
// offset, and that text changes from organizer to organizer.
TEST(MappingCheck, AShiftIsSuggestedOnlyForAConsistentOffsetOfChangingTexts) {
    struct Case {
        const char* what;
        std::vector<NearbyText> near;
        // Can exceed near.size(), as an empty reading may have found no text nearby: two hits out
        // of 5 are a minority.
        int empty;
        std::optional<std::pair<double, double>> shift;
    };
    // The expected shift is the median on each axis: dx 0.2, -0.1, 0 gives 0. With two agreeing
    // readings it is their midpoint, (-9 - 9.5) / 2 = -9.25, and the stray NOTE has no part in it.
    const std::vector<Case> cases{
        {"one offset, three clients",
         {{0.2, -9, "ACME"}, {-0.1, -8.6, "BETA"}, {0, -9.3, "GAMMA"}},
         3,
         std::make_pair(0.0, -9.0)},
        {"most of the empty readings",
         {{0, -9, "ACME"}, {0.5, -9.5, "BETA"}, {30, 12, "NOTE"}},
         3,
         std::make_pair(0.25, -9.25)},
        {"a minority of them", {{0, -9, "ACME"}, {0.5, -9.5, "BETA"}}, 5, std::nullopt},
        {"offsets that disagree", {{0, -9, "ACME"}, {0, 9, "BETA"}, {15, 0, "GAMMA"}}, 3, std::nullopt},
        {"the form's own print",
         {{0, -12, "Employer"}, {0, -12, "Employer"}, {0, -12, "Employer"}},
         3,
         std::nullopt},
        {"a single reading", {{0, -9, "ACME"}}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<NearbyText> s = suggested_shift(c.near, c.empty);
        // Stops here on a mismatch, so *c.shift below is never read while empty.
        ASSERT_EQ(s.has_value(), c.shift.has_value()) << c.what;
        if (s) {
            EXPECT_EQ(std::make_pair(s->dx, s->dy), *c.shift) << c.what;
            EXPECT_EQ(s->text, "ACME") << c.what;
        }
    }
}

}  // namespace
}  // namespace pellinor
