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
        int empty;
        std::optional<std::pair<double, double>> shift;
    };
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
        ASSERT_EQ(s.has_value(), c.shift.has_value()) << c.what;
        if (s) {
            EXPECT_EQ(std::make_pair(s->dx, s->dy), *c.shift) << c.what;
            EXPECT_EQ(s->text, "ACME") << c.what;
        }
    }
}

// A line explains at most one empty box: the one it lies nearest to keeps
// it, any other box that would reach it is left without it.
TEST(MappingCheck, ALineGoesToTheNearestOfTheBoxesThatWouldReachIt) {
    struct Case {
        const char* what;
        std::vector<NearbyText> claims;
        std::set<std::size_t> others;
    };
    const std::vector<Case> cases{
        {"two lines, two boxes", {{0, -9, "SMITH", 4}, {0, -9, "LEE", 5}}, {}},
        {"one line, the nearer box keeps it", {{0, -9, "SMITH", 4}, {0, -22, "SMITH", 4}}, {1}},
        {"the nearer box second", {{0, -22, "SMITH", 4}, {3, 0, "SMITH", 4}, {0, 5, "X", 7}}, {0}},
        {"equally near: the first", {{0, 9, "SMITH", 4}, {0, -9, "SMITH", 4}}, {1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_claimed_by_others(c.claims), c.others) << c.what;
    }
}

}  // namespace
}  // namespace pellinor
