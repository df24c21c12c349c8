/*
 * Turns the pages of an open PDF into rows of the category tables. The page loop builds a record
 * of each page, classifies it and hands a required or selected one to the writer registered for
 * its label; the writers made by items() and entity() then read the form's mapping fields through
 * the reader's read_field(). Each page leaves an entry in pages_read_, which later steps complete
 * through its last element and the summary counts. The PDF must be open and the writers registered
 * before the loop runs; compose_rows() builds a separate table from document lines.
 */
#include "resources/organizer_base.h"

#include <algorithm>

#include "resources/qvn_document_list.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

// The path is joined without a separator, so the folder must bring its own: "in/" and "a.pdf" give
// "in/a.pdf", but "in" gives "ina.pdf". The path uses the native text, not the shown form of the
// name.
OrganizerBase::OrganizerBase(StatusLine* parent, const std::string& pdf_file,
                             const std::string& organizer_file_path, spdlog::logger& log, bool record_pages)
    : parent_(parent),
      pdf_file_(shown_text(pdf_file)),
      pdf_path_(path_of(organizer_file_path + pdf_file)),
      file_name_without_extension_(text::without_extension(pdf_file_)),
      log_(log),
      record_pages_(record_pages) {}

// Frames are appended, so frames_[i] belongs to page i only if this runs once per reader.
void OrganizerBase::open_pdf() {
    pdf_doc_ = std::make_unique<PdfTextDocument>(pdf_path_);
    if (record_pages_) {
        for (int i = 0; i < pdf_doc_->page_count(); ++i) {
            frames_.push_back(pdf_doc_->frame(i));
        }
    }
}

void OrganizerBase::select_labels(const std::vector<std::string>& entries) {
    selected_ = selected_labels(entries);
}

void OrganizerBase::set_status(const std::string& text) {
    if (parent_ != nullptr) {
        parent_->set_text(text);
    }
}

void OrganizerBase::process_document_from_organizer() {
    const int pages = pdf_doc_->page_count();
    for (int i = 0; i < pages; ++i) {
        set_status("Org: " + file_name_without_extension_ + " | Processing page " + std::to_string(i + 1) +
                   " of " + std::to_string(pages));
        process_page_from_organizer(i);
    }
}

void OrganizerBase::process_page_from_organizer(int page_num) {
    log_.info("Processing page {}", page_num);
    set_status("Org: " + file_name_without_extension_ + " | Reading page " + std::to_string(page_num + 1) +
               " of " + std::to_string(pdf_doc_->page_count()));
    const PageRecord page = build_page_record(*pdf_doc_, page_num, gap_threshold());
    if (debug_enabled()) {
        write_page_dump(page, pdf_path_.parent_path());
    }
    const Classification found = search_page_for_form_type(page);
    // Added before any return below, so skipped pages have an entry too, and write_form() and
    // record() can reach the current page as the last element.
    pages_read_.push_back(page_reading(page, found));
    if (!found.label) {
        return;
    }
    // From here on the folded label counts: the required test, selected_ and the writers' labels
    // are all compared with it.
    const std::string label = fold_label(*found.label);
    if (!page_is_required(label) && std::find(selected_.begin(), selected_.end(), label) == selected_.end()) {
        return;  // not ticked, or a label no form has (as page_reading says)
    }
    log_found(label, found.form_name);
    // record() keeps values only while this is set, which ties them to the entry just added.
    reading_page_ = true;
    // Without a form name the label stands in for it, and the base fields_of_form() then needs a
    // form of that name.
    write_form(label, found.form_name.value_or(label), page);
    reading_page_ = false;
}

void OrganizerBase::write_form(const std::string& label, const std::string& form_name,
                               const PageRecord& page) {
    const auto writer = writer_of_label_.find(label);
    if (writer == writer_of_label_.end()) {
        log_not_mapped(label);
        // This method is public and may run before a page was read, when back() would have no
        // element to return.
        if (!pages_read_.empty()) {
            pages_read_.back().outcome = PageReading::Outcome::no_writer;
        }
        return;
    }
    if (writer->second->log_table != nullptr) {
        log_.info("Writing {} to {} dataframe", form_name, writer->second->log_table);
    }
    // Set before the fields are fetched and the writer runs, so the outcome says that the page was
    // dispatched, not that values were found.
    if (!pages_read_.empty()) {
        pages_read_.back().outcome = PageReading::Outcome::read;
    }
    // The form page holds references and lives only for this call; a writer must not keep it.
    writer->second->write(
        {label, form_name, writer->second->reads_page ? &page : nullptr, fields_of_form(label, form_name)});
}

PageReading OrganizerBase::page_reading(const PageRecord& page, const Classification& found) const {
    PageReading reading;
    reading.page_number = page.page_number;
    reading.without_text = page.words.empty();
    reading.label_boxes = label_boxes();
    reading.label = found.label.value_or("");
    reading.form_name = found.form_name;
    // The label is kept as found on the page, but the lookup uses its folded form.
    if (!reading.form_name && !reading.label.empty()) {
        if (const MappingForm* form = form_mapping_.first_with_label(fold_label(reading.label))) {
            reading.form_name = form->name;
        }
    }
    // A provisional outcome: a page with a known form counts as not ticked until write_form()
    // replaces that with read or no_writer.
    reading.outcome = reading.label.empty() ? PageReading::Outcome::no_label
                      : reading.form_name   ? PageReading::Outcome::not_ticked
                                            : PageReading::Outcome::unknown_label;
    if (record_pages_) {
        reading.record = page;
    }
    return reading;
}

// A page is recognised by its form name, whatever its outcome. Pages with forms A, B, A and one
// without a form give three recognised pages and the forms A, B, in order of first appearance.
ReadingSummary OrganizerBase::reading_summary() const {
    ReadingSummary summary;
    summary.client_number = client_number_.value_or("");
    summary.client_name = client_name_.value_or("");
    summary.pages = pdf_doc_ ? pdf_doc_->page_count() : 0;
    for (const PageReading& page : pages_read_) {
        summary.pages_without_text += page.without_text ? 1 : 0;
        if (!page.form_name) {
            continue;
        }
        ++summary.pages_recognised;
        std::vector<std::string>& forms = summary.forms_read;
        if (std::find(forms.begin(), forms.end(), *page.form_name) == forms.end()) {
            forms.push_back(*page.form_name);
        }
    }
    return summary;
}

void OrganizerBase::record(FieldReading reading) {
    if (!reading_page_) {
        return;  // read outside the page loop (UltraTax's client name): no page to show it on
    }
    std::vector<FieldReading>& fields = pages_read_.back().fields;
    // A reading is the same when both names agree and the boxes are both absent or share x0 and
    // top. Replacing it in place keeps the reading order; the same field at another position gets
    // its own entry.
    for (FieldReading& earlier : fields) {
        if (earlier.field_name == reading.field_name && earlier.form_field == reading.form_field &&
            earlier.box.has_value() == reading.box.has_value() &&
            (!earlier.box || (earlier.box->x0 == reading.box->x0 && earlier.box->top == reading.box->top))) {
            earlier = std::move(reading);
            return;
        }
    }
    fields.push_back(std::move(reading));
}

const std::vector<MappingField>& OrganizerBase::fields_of_form(const std::string&,
                                                               const std::string& form_name) {
    return form_mapping_.fields_of(form_name);
}

void OrganizerBase::set_form_writers(std::vector<FormWriter> writers) {
    // The map points into writers_, so the vector must be in its final place before indexing and
    // must not change afterwards. If two writers claim a label, the first keeps it.
    writers_ = std::move(writers);
    for (const FormWriter& writer : writers_) {
        for (const std::string& label : writer.labels) {
            writer_of_label_.emplace(label, &writer);
        }
    }
}

namespace {

// A row of `table` with `cells` in the columns they name and `rest` in the others.
DataTable::Row row_of(const DataTable& table, std::initializer_list<std::pair<const char*, Cell>> cells,
                      const Cell& rest = Cell()) {
    DataTable::Row row(table.columns().size(), rest);
    for (const auto& [column, cell] : cells) {
        // A null column name drops its cell, which lets callers list optional columns without
        // branching.
        if (column != nullptr) {
            row[table.column_index(column)] = cell;
        }
    }
    return row;
}

}  // namespace

// The writer keeps its own copy of the row settings but refers to the table and this reader, so
// both must outlive it.
OrganizerBase::WriteForm OrganizerBase::items(DataTable& table, ItemRow row) {
    return [this, &table, row](const FormPage& form) {
        for (const MappingField& field : form.fields) {
            // Read before the skip test, so a field that gives no row is still read.
            const FieldValue value = read_field(form, field);
            if (row.logged) {
                log_.debug("{}: {}", field.name(), value.text);
            }
            // Under Keep::always neither test applies: empty values and a "No." field get rows
            // even with skip_numbers on.
            if (row.keep != Keep::always &&
                (value.text.empty() || (row.skip_numbers && field.name() == "No."))) {
                continue;
            }
            table.append_row(
                row_of(table, {{row.label_column, form.label},
                               {row.name_column, field.name()},
                               {row.value_column, row.keep == Keep::presence ? "" : value.text},
                               {row.box_column, value.box_text},
                               {row.fixed.first, row.fixed.second ? Cell(row.fixed.second) : Cell()}}));
        }
    };
}

// Works in two passes, since the rows of the first fields need a name and number that may stand in
// later ones. With three fields, name "X" and number "2", it writes three equal rows, which
// remove_duplicates() is there to reduce.
OrganizerBase::WriteForm OrganizerBase::entity(DataTable& table, EntityRow row) {
    return [this, &table, row](const FormPage& form) {
        Cell number;
        Cell name;
        for (const MappingField& field : form.fields) {
            // One field may match both texts and then supplies both cells.
            const bool numbers = row.number_text != nullptr && text::contains(field.name(), row.number_text);
            const bool names = text::contains(field.name(), row.name_text);
            if (numbers || names) {
                const std::string value = read_field(form, field).text;
                number = numbers ? Cell(value) : number;
                name = names ? Cell(value) : name;
            }
            // Until both are found, later matches still replace earlier ones: names "X" and "Y"
            // followed by number "3" give "Y" and "3", and the scan stops there.
            const bool found =
                !name.to_string().empty() && (row.number_text == nullptr || !number.to_string().empty());
            if (row.stops_when_found && found) {
                break;
            }
        }
        for (const MappingField& field : form.fields) {
            // Called for its side effects; the value is dropped. If the lookup is recorded again,
            // record() replaces the earlier entry.
            if (row.read_for_each_row) {
                read_field(form, field);
            }
            table.append_row(row_of(table,
                                    {{row.label_column, form.label},
                                     {table.has_column("Entity Number") ? "Entity Number" : nullptr,
                                      row.number_text ? number : Cell()},
                                     {row.name_column, name}},
                                    ""));
        }
    };
}

void OrganizerBase::print_all_data_in_self() {
    // Leaves early so that the tables are not dumped for a log level that would discard the lines.
    if (!log_.should_log(spdlog::level::debug)) {
        return;
    }
    log_.debug("Outputing data in self");
    log_.debug("{}", std::string(45, '+'));
    log_.debug("file_name_without_extension = {}", file_name_without_extension_);
    if (client_number_dumped_) {
        log_.debug("client_number = {}", shown(client_number_));
    }
    log_.debug("client_name = {}", shown(client_name_));
    log_.debug("year = {}", shown(year_));
    tables_.dump(log_);
    log_.debug("{}", std::string(45, '+'));
}

void OrganizerBase::remove_rows_with_empty_values() {
    log_.log(cleanup_level_, "Removing rows with empty values");
    tables_.drop_rows_without_values();
}

void OrganizerBase::remove_duplicates() {
    log_.log(cleanup_level_, "Removing duplicates");
    tables_.drop_repeated_rows();
}

void OrganizerBase::remove_schedule_columns() {
    log_.log(cleanup_level_, "Removing schedule columns");
    tables_.drop_entity_item_columns();
}

// Looks up the label as given, without folding; page_reading() tries the folded label when no form
// is found here.
Classification OrganizerBase::classified(std::string label) const {
    Classification found{std::move(label), std::nullopt};
    if (!found.label->empty()) {
        if (const MappingForm* form = form_mapping_.first_with_label(*found.label)) {
            found.form_name = form->name;
        }
    }
    return found;
}

Cell OrganizerBase::info_item(const DataTable& form_info, std::string_view item) {
    return form_info.first_value_where("Item Description", item, "Prior Year");
}

std::vector<Cell> OrganizerBase::identity_cells(const DataTable& form_info,
                                                const std::array<const char*, 6>& items) const {
    // The order is fixed, because compose_rows() places cells by position: two cells here and six
    // items make eight, and the documents cell follows as the ninth.
    std::vector<Cell> cells{client_number_ ? Cell(*client_number_) : Cell(), file_name_without_extension_};
    for (const char* item : items) {
        cells.push_back(info_item(form_info, item));
    }
    return cells;
}

// Three lines give three rows of one line each, or one row holding all three with `single_row` on.
DataTable OrganizerBase::compose_rows(const std::vector<Cell>& identity, DocumentLines lines, bool single_row,
                                      std::string_view first_column) const {
    if (!single_row && lines.empty()) {
        return DataTable();
    }
    std::vector<std::string> columns = document_list::column_names();
    // The caller's heading replaces the first column's name, above the first identity cell.
    columns[0] = first_column;
    DataTable rows(columns);
    auto add = [&](DocumentLines documents) {
        // Copied, since each row needs its own set of identity cells.
        DataTable::Row row = identity;
        row.emplace_back(std::move(documents));
        rows.append_row(std::move(row));
    };
    if (single_row) {
        add(std::move(lines));
    } else {
        for (DocumentLine& line : lines) {
            add({std::move(line)});
        }
    }
    return rows;
}

}  // namespace pellinor
