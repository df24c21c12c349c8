#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace pellinor {

// A new xlsx workbook being written to `file`, a thin layer over
// libxlsxwriter that turns its error codes into WriteError exceptions
// naming `shown_path` (the output as the user knows it; `file` may be a
// temporary file). Rows and columns count from 0; rows must be written in
// order, each row's cells before the next row's (rows are flushed to disk
// as they are left behind).
class XlsxWriter {
  public:
    // `top`: at the top of a row taller than one line; `wrapped`: its lines
    // shown as lines, at the top; `highlighted`: a fill colour that makes a
    // row stand out; `heading`: bold, its lines shown as lines; `date`: a
    // number shown as the date it counts ("2026-12-16").
    enum class Style { plain, bold, top, wrapped, highlighted, heading, date };

    XlsxWriter(const std::filesystem::path& file, std::string shown_path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Adds a sheet and makes it the target of the writes that follow.
    void add_sheet(const std::string& name);

    // A text as cell_text() makes it (control characters left out, cut to
    // what a cell holds). Throws WriteError for text that is not UTF-8.
    void write_text(std::uint32_t row, std::uint16_t column, const std::string& text,
                    Style style = Style::plain);
    void write_number(std::uint32_t row, std::uint16_t column, double value, Style style = Style::plain);
    // A number shown in `number_format` ("m/d/yyyy", "0.00%"), with the style's other looks.
    void write_number(std::uint32_t row, std::uint16_t column, double value, const std::string& number_format,
                      Style style);
    void write_boolean(std::uint32_t row, std::uint16_t column, bool value);
    // A cell without a value that still shows its style.
    void write_blank(std::uint32_t row, std::uint16_t column, Style style);
    // Rich text of three runs: `head` in bold, then `middle` and `tail`
    // plain; all three must be non-empty. `style` sets the cell's own format.
    void write_bold_head(std::uint32_t row, std::uint16_t column, const std::string& head,
                         const std::string& middle, const std::string& tail, Style style = Style::plain);

    // The column's width, and the style its cells take where none is written.
    void set_column_width(std::uint16_t column, double width, Style style = Style::plain);
    // The cells of the column from `first_row` to `last_row` offer
    // `options` in a drop-down list; with `others`, other texts may still be
    // typed, else only those.
    void set_choices(std::uint16_t column, std::uint32_t first_row, std::uint32_t last_row,
                     const std::vector<std::string>& options, bool others = false);
    // Hides the current sheet from the workbook's tabs.
    void hide_sheet();
    // A custom document property of the workbook ("Tax Year").
    void set_property(const std::string& name, const std::string& value);
    // The row's height in points; before any of its cells is written.
    void set_row_height(std::uint32_t row, double height);
    void freeze_first_row();
    // Printed landscape, one page wide, the first row repeated on each page;
    // with `narrow_margins`, a quarter inch left and right.
    void set_print_layout(bool narrow_margins = false);
    void set_autofilter(std::uint32_t last_row, std::uint16_t last_column);

    // Completes the file on disk. Throws WriteError.
    void close();

  private:
    // The style's format, with `number_format` when given; made once.
    lxw_format* format(Style style, const std::string& number_format = "");
    void check(int error, std::string_view what) const;

    std::string shown_path_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::map<std::pair<Style, std::string>, lxw_format*> formats_;  // owned by the workbook
};

}  // namespace pellinor
