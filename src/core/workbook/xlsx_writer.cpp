/*
 * Builds one xlsx file through libxlsxwriter, from creating the workbook to closing it. The
 * constructor opens the workbook, add_sheet() sets the sheet that the cell, column and print calls
 * then act on, and close() completes the file. Those calls therefore need a sheet first, and none
 * may follow close(). Styles become library formats through format(), which caches them for the
 * whole workbook, and the library's error codes pass through check(), which turns them into
 * WriteError.
 */
#include "workbook/xlsx_writer.h"

#include <xlsxwriter.h>

#include "support/paths.h"
#include "support/text.h"
#include "workbook/cell_text.h"
#include "support/replacing_file.h"

namespace pellinor {

// A throw from here means the destructor does not run, which is fine because it happens only when
// there is no workbook to close.
XlsxWriter::XlsxWriter(const std::filesystem::path& file, std::string shown_path)
    : shown_path_(std::move(shown_path)) {
    lxw_workbook_options options{};
    // Rows go to disk as they are written: memory stays flat however long the list.
    options.constant_memory = LXW_TRUE;
    // ZIP64 lifts the 4 GB limits of the plain zip format, which a long list could reach.
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(native_text(file).c_str(), &options);
    if (workbook_ == nullptr) {
        throw WriteError("Cannot write " + shown_path_ + ": the workbook could not be created");
    }
}

// Reached with a workbook only when close() was not called, as when an exception unwinds a
// half-written file. workbook_close() also frees the workbook; its error code is dropped because a
// destructor must not throw.
XlsxWriter::~XlsxWriter() {
    if (workbook_ != nullptr) {
        workbook_close(workbook_);
    }
}

// Returns nullptr for a plain cell without a number format, which the library takes as its default
// format. The same style with two number formats makes two entries, since both are part of the
// key.
lxw_format* XlsxWriter::format(Style style, const std::string& number_format) {
    if (style == Style::plain && number_format.empty()) {
        return nullptr;
    }
    // The lookup inserts a null entry for a new key, and `made` refers to that entry, so the
    // assignment below also fills the cache.
    lxw_format*& made = formats_[{style, number_format}];
    if (made != nullptr) {
        return made;
    }
    made = workbook_add_format(workbook_);
    switch (style) {
        case Style::bold:
            format_set_bold(made);
            break;
        case Style::heading:
            format_set_bold(made);
            format_set_text_wrap(made);
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
            break;
        case Style::wrapped:
            format_set_text_wrap(made);
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
            break;
        case Style::highlighted:
            format_set_bg_color(made, 0xFFE699);
            format_set_pattern(made, LXW_PATTERN_SOLID);
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
            break;
        case Style::date:
            format_set_num_format(made, "yyyy-mm-dd");
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
            break;
        case Style::top:
            format_set_align(made, LXW_ALIGN_VERTICAL_TOP);
            break;
        case Style::plain:
            break;
    }
    // Comes after the switch so that a given number format wins over the style's own: Style::date
    // with "m/d/yyyy" shows "m/d/yyyy" but keeps the top alignment.
    if (!number_format.empty()) {
        format_set_num_format(made, number_format.c_str());
    }
    return made;
}

void XlsxWriter::check(int error, std::string_view what) const {
    if (error != LXW_NO_ERROR) {
        throw WriteError("Cannot write " + shown_path_ + ": " + std::string(what) + ": " +
                         lxw_strerror(static_cast<lxw_error>(error)));
    }
}

// The name is validated after cleaning, so the check sees the text that is really used. Validating
// first gives the library's reason (too long, a forbidden character, a duplicate), where adding
// the sheet would only return null.
void XlsxWriter::add_sheet(const std::string& given) {
    require_valid_utf8(given, shown_path_);
    const std::string name = text::xml_safe(given);
    check(workbook_validate_sheet_name(workbook_, name.c_str()), "sheet '" + name + "'");
    sheet_ = workbook_add_worksheet(workbook_, name.c_str());
    if (sheet_ == nullptr) {
        throw WriteError("Cannot write " + shown_path_ + ": the sheet '" + name + "' could not be added");
    }
}

void XlsxWriter::write_text(std::uint32_t row, std::uint16_t column, const std::string& text, Style style) {
    require_valid_utf8(text, shown_path_);
    check(worksheet_write_string(sheet_, row, column, cell_text(text).c_str(), format(style)), "a cell");
}

void XlsxWriter::write_number(std::uint32_t row, std::uint16_t column, double value, Style style) {
    check(worksheet_write_number(sheet_, row, column, value, format(style)), "a cell");
}

// The number format is cleaned before it reaches format(), so the cache key and the format written
// are the same text.
void XlsxWriter::write_number(std::uint32_t row, std::uint16_t column, double value, const std::string& number_format,
                              Style style) {
    require_valid_utf8(number_format, shown_path_);
    check(worksheet_write_number(sheet_, row, column, value, format(style, text::xml_safe(number_format))), "a cell");
}

// The library skips a blank cell that has no format, so Style::plain writes nothing here.
void XlsxWriter::write_blank(std::uint32_t row, std::uint16_t column, Style style) {
    check(worksheet_write_blank(sheet_, row, column, format(style)), "a cell");
}

void XlsxWriter::write_boolean(std::uint32_t row, std::uint16_t column, bool value) {
    check(worksheet_write_boolean(sheet_, row, column, value ? 1 : 0, nullptr), "a cell");
}

// Bold applies only if cell_text() leaves the joined text unchanged. Otherwise the whole goes
// through write_text(), cleaned and cut but without the bold head, because cutting three runs
// separately could not keep the total within a cell's limit.
void XlsxWriter::write_bold_head(std::uint32_t row, std::uint16_t column, const std::string& head,
                                 const std::string& middle, const std::string& tail, Style style) {
    const std::string whole = head + middle + tail;
    if (cell_text(whole) != whole) {  // a cell's own limits come before its formatting
        write_text(row, column, whole, style);
        return;
    }
    for (const std::string* run : {&head, &middle, &tail}) {
        require_valid_utf8(*run, shown_path_);
    }
    // The library's struct wants char*, hence the casts. A null format leaves a run in the cell's
    // default font.
    lxw_rich_string_tuple first{format(Style::bold), const_cast<char*>(head.c_str())};
    lxw_rich_string_tuple second{nullptr, const_cast<char*>(middle.c_str())};
    lxw_rich_string_tuple third{nullptr, const_cast<char*>(tail.c_str())};
    // The library finds the end of the runs by the closing null pointer.
    lxw_rich_string_tuple* runs[] = {&first, &second, &third, nullptr};
    check(worksheet_write_rich_string(sheet_, row, column, runs, format(style)), "a cell");
}

void XlsxWriter::set_column_width(std::uint16_t column, double width, Style style) {
    check(worksheet_set_column(sheet_, column, column, width, format(style)), "a column width");
}

void XlsxWriter::set_choices(std::uint16_t column, std::uint32_t first_row, std::uint32_t last_row,
                             const std::vector<std::string>& options, bool others) {
    // The library takes the texts as char** and only reads them.
    std::vector<char*> list;
    // Filled completely before any pointer is taken: growing the vector moves its strings, and a
    // short string keeps its characters inside itself, so an earlier c_str() would dangle.
    std::vector<std::string> safe;
    for (const std::string& o : options) {
        safe.push_back(cell_text(o));
    }
    for (const std::string& o : safe) {
        list.push_back(const_cast<char*>(o.c_str()));
    }
    list.push_back(nullptr);
    lxw_data_validation validation{};
    validation.validate = LXW_VALIDATION_TYPE_LIST;
    validation.value_list = list.data();
    // Turning the error off lets Excel accept a text outside the list; the zeroed default refuses
    // it.
    if (others) {
        validation.show_error = LXW_VALIDATION_OFF;
    }
    // Excel holds such a list as one comma-separated text of at most 255 characters; a longer one
    // comes back as an error and throws.
    check(worksheet_data_validation_range(sheet_, first_row, column, last_row, column, &validation),
          "the choices of a column");
}

void XlsxWriter::hide_sheet() {
    worksheet_hide(sheet_);
}

void XlsxWriter::set_property(const std::string& name, const std::string& value) {
    require_valid_utf8(value, shown_path_);
    check(workbook_set_custom_property_string(workbook_, name.c_str(), text::xml_safe(value).c_str()),
          "the property " + name);
}

void XlsxWriter::set_row_height(std::uint32_t row, double height) {
    check(worksheet_set_row(sheet_, row, height, nullptr), "a row height");
}

void XlsxWriter::freeze_first_row() {
    worksheet_freeze_panes(sheet_, 1, 0);
}

// The margins are in inches, in the order left, right, top, bottom. Fitting to 1 by 0 pages means
// one page wide and as many pages tall as the rows need.
void XlsxWriter::set_print_layout(bool narrow_margins) {
    worksheet_set_landscape(sheet_);
    if (narrow_margins) {
        worksheet_set_margins(sheet_, 0.25, 0.25, 0.5, 0.5);
    }
    worksheet_fit_to_pages(sheet_, 1, 0);
    check(worksheet_repeat_rows(sheet_, 0, 0), "the rows printed on every page");
}

void XlsxWriter::set_autofilter(std::uint32_t last_row, std::uint16_t last_column) {
    check(worksheet_autofilter(sheet_, 0, 0, last_row, last_column), "the filter");
}

// The member is cleared before the call because workbook_close() frees the workbook even when it
// fails; if check() then throws, the destructor must not close it again. The cached formats go
// with the workbook.
void XlsxWriter::close() {
    lxw_workbook* wb = workbook_;
    workbook_ = nullptr;
    check(workbook_close(wb), "closing the workbook");
}

}  // namespace pellinor
