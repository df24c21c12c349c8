#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/form_fields.h"
#include "resources/mapping_file.h"
#include "resources/page_record.h"
#include "support/user_error.h"
#include "table/data_table.h"

// The reader contract: what the batch run drives and what it learns of an
// organizer, the status line readers write to, and the items checklist.
// The common code that carries it out is OrganizerBase (organizer_base.h).
namespace pellinor {

// An organizer that its reader cannot read: the file is not named as the
// package names its organizers, has no form fields, ... The message says
// why, in words a user can act on.
class OrganizerError : public UserError {
  public:
    using UserError::UserError;
};

// A file whose content is not what the package's organizers hold (an
// UltraTax reader finds no UltraTax client number in the form fields): it is
// likely no organizer of the package at all.
class ForeignOrganizerError : public OrganizerError {
  public:
    using OrganizerError::OrganizerError;
};

// The panel's status line as readers see it: they replace its text and
// leave its colour alone. Implementations hand the change to the window's
// thread; set_text may be called from any thread.
class StatusLine {
  public:
    virtual ~StatusLine() = default;
    virtual void set_text(const std::string& text) = 0;
};

// What a reader read of its organizer, for the run report.
struct ReadingSummary {
    std::string client_number;   // "" when none was read
    std::string client_name;     // as people write it ("Carlos and Maria Ortiz"), "" when none was read
    int pages = 0;               // of the PDF
    int pages_recognised = 0;    // read pages whose label the mapping file knows
    int pages_without_text = 0;  // read pages without words (scanned, image only)
    std::vector<std::string> forms_read;  // the recognised pages' form names, in page order, each once
};

// What a reader read for one mapping field on one page: where it looked and
// what it found there.
struct FieldReading {
    std::string field_name;
    std::string form_field;   // the form field looked up (Drake, UltraTax), "" for none
    std::string form_text;    // its value, "" when none was found
    std::optional<BBox> box;  // the box looked in on the page (CCH, Lacerte, UltraTax "Data")
    std::string box_text;     // the text in that box, "" when none
    // Where the form field shows (its widgets), when the reader keeps its pages.
    std::vector<FormFields::Field::Widget> widgets;
};

// What a reader did with one page of its organizer.
struct PageReading {
    enum class Outcome {
        no_label,       // no label where the reader looks for one
        unknown_label,  // a label that no form of the mapping file has
        not_ticked,     // a form that is neither required nor ticked in the items checklist
        no_writer,      // a form the reader has no writer for
        read,
    };
    int page_number = 0;        // 0-based
    bool without_text = false;  // no words: scanned or image only
    // The areas searched for the label, tolerances included (none for
    // Drake: the page's text).
    std::vector<BBox> label_boxes;
    std::string label;                     // the label found, "" for none
    std::optional<std::string> form_name;  // the mapping form the label belongs to
    Outcome outcome = Outcome::no_label;
    std::vector<FieldReading> fields;  // each field read, once, in the order first read
    // The page's words and merged lines, when the reader keeps its pages.
    PageRecord record;
};

// The operations the batch run calls on a reader, in the order of the
// package's plan (package_table.h). Operations a package does not have do
// nothing. One reader reads one organizer on one thread.
class OrganizerReader {
  public:
    virtual ~OrganizerReader() = default;

    // What the reader has read so far (its identity, and the pages its page
    // loop went through).
    virtual ReadingSummary reading_summary() const { return {}; }
    // What the page loop did with each page so far, in page order.
    virtual const std::vector<PageReading>& pages_read() const;
    // How every page of the organizer shows (its frame), when the reader
    // keeps its pages and opened the PDF; else none.
    virtual const std::vector<PageFrame>& page_frames() const;

    // The organizer's year as text, read by the year gate; absent when the
    // reader reads none.
    virtual const std::optional<std::string>& year() const = 0;

    // Reads every page, filling the category tables. Throws PdfError when
    // the file cannot be read, MappingError for a mapping file a page needs
    // that is unusable.
    virtual void process_document_from_organizer() = 0;
    // The category tables as debug lines.
    virtual void print_all_data_in_self() = 0;
    // Clean-up of the category tables, each logged by its name.
    virtual void remove_rows_with_empty_values() {}
    virtual void remove_duplicates() = 0;
    virtual void remove_schedule_columns() {}
    // The reader's rows of the document request list, its document lines in
    // the Documents column (Cell::lines). `year`: the text that replaces
    // "[[YEAR]]" where the reader takes it from outside (Lacerte); the
    // others ignore it.
    virtual DataTable create_export_dataframe(bool single_row = true, bool suppress_doc_label = false,
                                              const std::optional<std::string>& year = std::nullopt) = 0;
    // Releases the PDF early (UltraTax).
    virtual void close_files() {}
};

// The items checklist of a mapping file: "{form name} | {label}" for every
// form whose `required` is false, ordered by `order` (equal orders keep
// file order).
//
// Throws MappingError with "Mapping file {file}: Required value for key
// '{key}' does not exist in the mapping. Please make sure it is added
// correctly to the json mappings files." when a form's `required` is missing or null, and a
// MappingError naming the member when an offered form lacks `order` or
// its label.
std::vector<std::string> extract_keys_mappings_list(const MappingFile& mapping);

// The labels of ticked checklist entries: each entry split at " | ", the
// second piece kept. Throws OrganizerError naming the entry when
// it holds no " | ".
std::vector<std::string> selected_labels(const std::vector<std::string>& entries);

// The form fields of an organizer that keeps its values in them (with
// their widgets when `with_widgets`). Throws OrganizerError "the organizer
// has no form fields; it may be a printed or flattened copy, so read the
// original from {package}" when the file has none at all, and PdfError
// when it cannot be read.
FormFields read_organizer_form_fields(const std::filesystem::path& pdf, std::string_view package,
                                      bool with_widgets = false);

// The widgets of the field named `name` ("" or not a field: none).
std::vector<FormFields::Field::Widget> widgets_of(const FormFields& fields, std::string_view name);

// "[]" or "['a', 'b']": a list of texts as the logs show it.
std::string list_text(const std::vector<std::string>& items);

// Text for a value that may be absent: "None" when absent.
std::string shown(const std::optional<std::string>& value);

}  // namespace pellinor
