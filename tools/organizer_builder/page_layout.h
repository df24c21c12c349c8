#pragma once

#include <optional>
#include <string>

#include "pdf_builder.h"

namespace pellinor::builder {

// Pages without a form label: a cover with a title and the client's
// name, then pages of questions.
void add_cover_pages(DocumentSpec& spec, int count, const std::string& title, const std::string& client_name);

// Writes the pages of one form: each page carries the package's header,
// the form's title and its label at (label_x0, label_top); lines of
// captions follow down the page, and a new page of the same label starts
// when one is full.
class FormPages {
  public:
    FormPages(DocumentSpec& spec, std::string header, std::string title, std::string label, double label_x0,
              double label_top, double width = 612, double height = 792);

    // A caption at the left and, to its right, a text field holding the
    // value as /V (`value`) or /DV (`default_value`).
    void caption_with_field(const std::string& caption, const std::string& field_name,
                            const std::optional<std::string>& value,
                            const std::optional<std::string>& default_value);

    // A caption at the left and printed text at `value_x0` on the same line.
    void caption_with_text(const std::string& caption, const std::string& value, double value_x0 = 300);

    // The top of the next line, starting a new page when the page is full;
    // then moves on by `step`.
    double next_line(double step = 22);

    PageSpec& page() { return spec_.pages.back(); }
    int page_index() const { return static_cast<int>(spec_.pages.size()) - 1; }
    double label_top() const { return label_top_; }

  private:
    void start_page();

    DocumentSpec& spec_;
    std::string header_;
    std::string title_;
    std::string label_;
    double label_x0_;
    double label_top_;
    double width_;
    double height_;
    double top_ = 0;
};

}  // namespace pellinor::builder
