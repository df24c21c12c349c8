/*
 * Adds pages to a DocumentSpec and keeps track of where the next line goes. Cover pages are
 * complete when made, while FormPages opens a page in its constructor and then fills it line by
 * line. Its next_line is the one place that moves down the page and breaks to a new one, so the
 * caption methods ask it for a position before they touch the page. Positions are measured from
 * the top.
 */
#include "page_layout.h"

namespace pellinor::builder {

// The first page is the cover and the others are question pages; a count of 0 adds nothing.
void add_cover_pages(DocumentSpec& spec, int count, const std::string& title,
                     const std::string& client_name) {
    static const char* const questions[] = {"Did your marital status change during the year?",
                                            "Did you buy, sell or refinance a home or other real estate?",
                                            "Did you receive any income not reported on a W-2 or 1099?",
                                            "Did you make contributions to a retirement plan or IRA?",
                                            "Did you have any debts cancelled or forgiven?",
                                            "Did you pay anyone for household work or child care?",
                                            "Did you receive a letter from the IRS or a state agency?",
                                            "Did you have an interest in a foreign bank account?",
                                            "Did you make gifts of more than the annual exclusion?",
                                            "Did you buy an electric vehicle or energy equipment?"};
    for (int i = 0; i < count; ++i) {
        PageSpec page;
        if (i == 0) {
            page.texts.push_back({title, 72, 200, 20});
            page.texts.push_back({"Prepared for " + client_name, 72, 240, 12});
            page.texts.push_back(
                {"Please review the prior-year amounts and bring the documents listed.", 72, 270, 10});
        } else {
            // A page of questions, as organizers print between their forms.
            page.texts.push_back({title, 36, 24, 8});
            page.texts.push_back({"Questions (continued)", 36, 60, 14});
            for (int line = 0; line < 40; ++line) {
                // The fortieth line stands at 90 + 39 x 16.5 = 733.5.
                const double top = 90 + line * 16.5;
                // The ten questions repeat down the page, and the page number shifts where they
                // start, so page 1 begins with the second question and no two neighbouring pages
                // are alike.
                page.texts.push_back(
                    {std::to_string(line + 1) + ". " + questions[(line + i) % 10], 36, top, 9});
                page.texts.push_back({"Yes", 480, top, 9});
                page.texts.push_back({"No", 520, top, 9});
            }
        }
        spec.pages.push_back(std::move(page));
    }
}

FormPages::FormPages(DocumentSpec& spec, std::string header, std::string title, std::string label,
                     double label_x0, double label_top, double width, double height)
    : spec_(spec),
      header_(std::move(header)),
      title_(std::move(title)),
      label_(std::move(label)),
      label_x0_(label_x0),
      label_top_(label_top),
      width_(width),
      height_(height) {
    // Runs after all members are set, as the page needs its size and texts. From here on page()
    // has a page of this form to return.
    start_page();
}

void FormPages::start_page() {
    PageSpec page;
    page.width = width_;
    page.height = height_;
    page.texts.push_back({header_, 36, 24, 8});
    // An empty label leaves the page without one.
    if (!label_.empty()) {
        page.texts.push_back({label_, label_x0_, label_top_, 9});
    }
    page.texts.push_back({title_, 36, 80, 14});
    spec_.pages.push_back(std::move(page));
    top_ = 110;
}

double FormPages::next_line(double step) {
    // Keeps 50 free at the bottom. At height 792 and step 22, lines run from 110 to 704, which is
    // 28 lines; the next, at 726, would end at 748, beyond 742, and so goes to 110 on a new page.
    if (top_ + step > height_ - 50) {
        start_page();
    }
    const double top = top_;
    top_ += step;
    return top;
}

void FormPages::caption_with_field(const std::string& caption, const std::string& field_name,
                                   const std::optional<std::string>& value,
                                   const std::optional<std::string>& default_value) {
    // Must come before page() and page_index(), since it may add a page; a reference to a page
    // taken earlier could also be invalid after that.
    const double top = next_line();
    page().texts.push_back({caption, 36, top, 9});
    FieldSpec field;
    field.name = field_name;
    field.value = value;
    field.default_value = default_value;
    field.page = page_index();
    field.x0 = 300;
    // Starts 2 above the text, so that the 14 high box surrounds the caption's line.
    field.top = top - 2;
    // Ends the box 36 from the right edge: on a page 612 wide it spans 300 to 576.
    field.width = width_ - 336;
    field.height = 14;
    spec_.fields.push_back(std::move(field));
}

void FormPages::caption_with_text(const std::string& caption, const std::string& value, double value_x0) {
    const double top = next_line();
    page().texts.push_back({caption, 36, top, 9});
    // The line is used up even when there is no value to print.
    if (!value.empty()) {
        page().texts.push_back({value, value_x0, top, 9});
    }
}

}  // namespace pellinor::builder
