#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "workbook/csv_writer.h"

namespace pellinor {
namespace {

// What a spreadsheet would run as a formula is kept as text behind an
// apostrophe, and comes back as it was; numbers and other text stay.
TEST(CsvGuard, FormulasAreWrittenAsTextAndReadBackAsTheyWere) {
    struct Case {
        const char* field;
        const char* written;
    };
    for (const Case& c : std::vector<Case>{{"=HYPERLINK(\"http://x\",\"John\")", "'=HYPERLINK(\"http://x\",\"John\")"},
                                           {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
                                           {"-2+3+cmd|x", "'-2+3+cmd|x"},
                                           {"@SUM(A1)", "'@SUM(A1)"},
                                           {"\tTab", "'\tTab"},
                                           {"\rReturn", "'\rReturn"},
                                           {"-", "'-"},
                                           {"-12", "-12"},
                                           {"-12.50", "-12.50"},
                                           {"+3", "+3"},
                                           {"'quoted'", "'quoted'"},
                                           {"Acme = Co", "Acme = Co"},
                                           {"", ""}}) {
        EXPECT_EQ(csv_guarded(c.field), c.written) << c.field;
        EXPECT_EQ(csv_unguarded(csv_guarded(c.field)), c.field) << c.field;
    }
}

}  // namespace
}  // namespace pellinor
