#include "inspect/organizer_pages.h"

#include <gtest/gtest.h>

namespace pellinor {
namespace {

PageReading page(int number, PageReading::Outcome outcome, std::vector<std::string> texts) {
    PageReading p;
    p.page_number = number;
    p.outcome = outcome;
    for (const std::string& t : texts) {
        FieldReading f;
        f.field_name = "Name";
        f.box_text = t;
        p.fields.push_back(f);
    }
    return p;
}

// A view opens at the page that gave the first document line's text, else
// the first page a field gave text on, else the first page read; pages
// not read (not ticked, no label) do not count, whatever their fields.
TEST(OrganizerPages, TheFirstPageShownIsTheOneThatGaveTheFirstLine) {
    using O = PageReading::Outcome;
    struct Case {
        const char* what;
        std::vector<PageReading> pages;
        DocumentLines documents;
        int shown;
    };
    for (const Case& c : std::vector<Case>{
             {"the line's page",
              {page(0, O::read, {"John Smith"}), page(3, O::read, {" ABC Corp "})},
              {{"W-2", "ABC Corp"}},
              3},
             {"a client's name alone does not stand for a line that holds it",
              {page(0, O::read, {"Ortiz"}), page(3, O::read, {"Ortiz Consulting"})},
              {{"W-2", "Ortiz Consulting"}},
              3},
             {"a line with more than its field: the longest field it holds",
              {page(1, O::read, {"Lakeview"}), page(2, O::read, {"Lakeview Partners"})},
              {{"K-1", "Lakeview Partners LP"}},
              2},
             {"a page not read gives no line",
              {page(1, O::not_ticked, {"ABC Corp"}), page(2, O::read, {"ABC"})},
              {{"W-2", "ABC Corp"}},
              2},
             {"no line: the first page with text", {page(0, O::read, {""}), page(4, O::read, {"X"})}, {}, 4},
             {"no text: the first page read", {page(0, O::no_label, {}), page(5, O::read, {""})}, {}, 5},
             {"nothing read", {page(0, O::no_label, {}), page(1, O::unknown_label, {})}, {}, 0},
             {"a failed organizer", {}, {}, 0}}) {
        OrganizerResult result;
        result.pages = c.pages;
        result.documents = c.documents;
        EXPECT_EQ(first_page_shown(result), c.shown) << c.what;
    }
}

}  // namespace
}  // namespace pellinor
