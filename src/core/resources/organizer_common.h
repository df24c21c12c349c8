#pragma once

#include <spdlog/logger.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/form_fields.h"
#include "pdf/pdf_text_document.h"
#include "resources/mapping_file.h"
#include "resources/page_record.h"
#include "support/installation.h"
#include "support/text.h"
#include "support/user_error.h"
#include "table/data_table.h"

// What the four organizer readers have in common: the status line they
// write to, the reader contract the batch run drives, the items checklist,
// and the page loop.
namespace pellinor {

// An organizer that its reader cannot read: the file is not named as the
// package names its organizers, has no form fields, ... The message says
// why, in words a user can act on.
class OrganizerError : public UserError {
  public:
    using UserError::UserError;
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
    std::string client_number;            // "" when none was read
    std::string client_name;              // "" when none was read
    int pages = 0;                        // of the PDF
    int pages_recognised = 0;             // read pages whose label the mapping file knows
    int pages_without_text = 0;           // read pages without words (scanned, image only)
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
    int page_number = 0;                   // 0-based
    bool without_text = false;             // no words: scanned or image only
    std::vector<BBox> label_boxes;         // where the label was looked for (none for Drake: the page's text)
    std::string label;                     // the label found, "" for none
    std::optional<std::string> form_name;  // the mapping form the label belongs to
    Outcome outcome = Outcome::no_label;
    std::vector<FieldReading> fields;  // each field read, once, in the order first read
};

// The operations the batch run calls on a reader, in the order each
// package's loop gives. Operations a package does not have do nothing.
class OrganizerReader {
  public:
    virtual ~OrganizerReader() = default;

    // What the reader has read so far (its identity, and the pages its page
    // loop went through).
    virtual ReadingSummary reading_summary() const { return {}; }
    // What the page loop did with each page so far, in page order.
    virtual const std::vector<PageReading>& pages_read() const;

    // The organizer's year as text (absent for Drake), read by the year gate.
    virtual const std::optional<std::string>& year() const = 0;

    virtual void process_document_from_organizer() = 0;
    virtual void print_all_data_in_self() = 0;
    // The Lacerte loop passes the column list {"Prior Year"}, the others
    // none; the list changes nothing of what is removed.
    virtual void remove_rows_with_empty_values(const std::vector<std::string>& /*columns*/ = {}) {}
    virtual void remove_duplicates() = 0;
    virtual void remove_schedule_columns() {}
    virtual void removed_sch_columns() {}
    // The reader's rows of the document request list. `year`: the text
    // that replaces "[[YEAR]]" where the reader takes it from outside
    // (Lacerte); the others ignore it.
    virtual DataTable create_export_dataframe(bool single_row = true, bool suppress_doc_label = false,
                                              const std::optional<std::string>& year = std::nullopt) = 0;
    virtual void close_files() {}
};

// The items checklist of a mapping file: "{form name} | {label}" for every
// form whose `required` is false, ordered by `order` (equal orders keep
// file order).
//
// Throws MappingError with "Required value for key '{key}' does not exist
// in the mapping. Please make sure it is added correctly to the json
// mappings files." when a form's `required` is missing or null, and a
// MappingError naming the member when an offered form lacks `order` or
// its label.
std::vector<std::string> extract_keys_mappings_list(const MappingFile& mapping);

// The labels of ticked checklist entries: each entry split at " | ", the
// second piece kept. Throws OrganizerError naming the entry when
// it holds no " | ".
std::vector<std::string> selected_labels(const std::vector<std::string>& entries);

// The form fields of an organizer that keeps its values in them. Throws
// OrganizerError "the organizer has no form fields; it may be a printed or
// flattened copy, so read the original from {package}" when the file has
// none at all, and PdfError when it cannot be read.
FormFields read_organizer_form_fields(const std::filesystem::path& pdf, std::string_view package);

// "[]" or "['a', 'b']": a list of texts as the logs show it.
std::string list_text(const std::vector<std::string>& items);

// Text for a value that may be absent: "None" when absent.
std::string shown(const std::optional<std::string>& value);

// A document line: "{label}| {source}" turned into its shown form. With
// labels suppressed, the text after the first "| " (the whole text when
// there is none); otherwise every "|" becomes ":".
std::string apply_label_rule(const std::string& text, bool suppress_doc_label);

// `pattern` with each "{Column}" replaced by the text of that cell of the
// row ("" for an absent cell): format_row(t, 0, "{Type}| {Source Name}").
std::string format_row(const DataTable& table, std::size_t row, std::string_view pattern);

// A document line on its way out: the label of the page it came from (CCH,
// Lacerte), and its text.
struct DocumentEntry {
    std::string section;
    std::string text;
};

// Puts `year` in place of each "[[YEAR]]" in the entries' texts, then orders
// the entries by the key `key_of` gives their section (computed once for
// each, in entry order), then by text by character code; equal entries keep
// their order.
template <typename KeyOf>
void order_entries(std::vector<DocumentEntry>& entries, const std::string& year, KeyOf key_of) {
    struct Keyed {
        decltype(key_of(std::string())) key;
        DocumentEntry entry;
    };
    std::vector<Keyed> keyed;
    for (DocumentEntry& e : entries) {
        auto key = key_of(e.section);
        e.text = text::replace_all(e.text, "[[YEAR]]", year);
        keyed.push_back({std::move(key), std::move(e)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key < b.key || b.key < a.key) {
            return a.key < b.key;
        }
        return a.entry.text < b.entry.text;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = std::move(keyed[i].entry);
    }
}

// The entries' texts as document lines (apply_label_rule), in order.
std::vector<std::string> shown_lines(const std::vector<DocumentEntry>& entries, bool suppress_doc_label);

// The form-information items of the taxpayer's and the spouse's names and
// e-mail addresses, as CCH and Lacerte organizers name them, in the order
// of the list's columns.
inline constexpr std::array<const char*, 6> taxpayer_and_spouse_items{
    "TP First name and initial", "TP Last name", "TP E-mail address",
    "SP First name and initial", "SP Last name", "SP E-mail address"};

// Appends one entry per row of `table`, its text made by format_row and
// its section taken from `section_column` ("" when none is given).
void add_entries(std::vector<DocumentEntry>& entries, const DataTable& table, std::string_view pattern,
                 std::string_view section_column = "");

// The label found on a page and the name of the mapping form it belongs to.
struct Classification {
    std::optional<std::string> label;
    std::optional<std::string> form_name;
};

// The mapping file of a reader class, from its `mapping_file_name` and
// `label_member`. Throws MappingError.
template <typename Reader>
struct ReaderMapping {
    static MappingFile mapping() {
        return MappingFile::load(mapping_path(Reader::mapping_file_name), Reader::label_member);
    }
};

// The shared part of every reader: identity from the file name, the open
// PDF, the mapping file, the selected labels, the page loop, its forms'
// writers and its category tables. A reader supplies its classification,
// how it reads a field's value, and its forms and tables as data.
class OrganizerBase : public OrganizerReader {
  public:
    const std::optional<std::string>& year() const override { return year_; }
    ReadingSummary reading_summary() const override;
    const std::vector<PageReading>& pages_read() const override { return pages_read_; }

    // Sets "Org: {file} | Processing page {n} of {N}" and reads every page.
    void process_document_from_organizer() override;

    // Reads page `page_num` (0-based): logs "Processing page {page_num}",
    // sets "Org: {file} | Reading page {n} of {N}", builds the page record
    // (dumped at debug level), classifies it and hands a required or
    // selected page to the writer of its label.
    virtual void process_page_from_organizer(int page_num);

    void print_all_data_in_self() override;
    // The clean-up operations, each logged by its name ("Removing
    // duplicates") at the reader's clean-up level, over the category tables
    // as they are declared.
    void remove_rows_with_empty_values(const std::vector<std::string>& columns = {}) override;
    void remove_duplicates() override;
    void remove_schedule_columns() override;
    void removed_sch_columns() override;

    // Hands `page` to the writer of `label` (logging "Writing {form} to ...
    // dataframe" as the writer's table names it), or logs that the label has
    // none. `form_name` selects the form's fields (UltraTax: the label does).
    void write_form(const std::string& label, const std::string& form_name, const PageRecord& page);

    const std::string& pdf_file() const { return pdf_file_; }
    const std::string& file_name_without_extension() const { return file_name_without_extension_; }
    const std::optional<std::string>& client_number() const { return client_number_; }
    const std::optional<std::string>& client_name() const { return client_name_; }
    const std::vector<std::string>& selected_pages() const { return selected_; }
    const MappingFile& form_mapping() const { return form_mapping_; }

  protected:
    // `pdf_file` and `organizer_file_path` are native text (support/paths.h):
    // the file opened is their concatenation; the reader shows, logs and
    // reads identities from the file name as valid UTF-8.
    OrganizerBase(StatusLine* parent, const std::string& pdf_file, const std::string& organizer_file_path,
                  spdlog::logger& log);

    // Construction steps, in the order each reader calls them.
    void open_pdf();
    void select_labels(const std::vector<std::string>& entries);

    // A page of a form as its writer gets it: the page record only where the
    // writer reads the page (UltraTax's writers mostly do not).
    struct FormPage {
        const std::string& label;
        const std::string& form_name;
        const PageRecord* page;
        const std::vector<MappingField>& fields;
    };
    using WriteForm = std::function<void(const FormPage&)>;

    // A reader's forms as data: the labels a writer takes, what the writer's
    // log line calls its table ("Writing {form} to {log_table} dataframe";
    // no line for nullptr), whether it reads the page, and the writer.
    struct FormWriter {
        std::vector<std::string> labels;
        const char* log_table;
        WriteForm write;
        bool reads_page = true;
    };

    // The item writer: one row per field of the form, in field order. Each
    // row gets the label, the field's name, its value and its box text in
    // the columns named for them, and a fixed text in `fixed.first`.
    enum class Keep {
        always,    // a row for every field
        value,     // a row for a field whose value is not empty
        presence,  // the same, with empty text for the value
    };
    struct ItemRow {
        const char* label_column = nullptr;
        const char* name_column = nullptr;
        const char* value_column = nullptr;
        const char* box_column = nullptr;
        std::pair<const char*, const char*> fixed = {nullptr, nullptr};
        Keep keep = Keep::always;
        bool skip_numbers = false;  // a field named exactly "No." gives no row
        bool logged = false;        // each value also as the debug line "{field name}: {value}"
    };
    WriteForm items(DataTable& table, ItemRow row);

    // The entity writer (the business, rental property or farm a page
    // describes): its name is the value of a field whose name contains
    // `name_text` (a later one replaces an earlier one), its number likewise
    // with `number_text`; the scan stops once both are found (non-empty)
    // when `stops_when_found`. Then one row per field of the form, each with
    // the label, the number (absent without `number_text`) and the name,
    // and empty text in the other columns; the repeats are removed later.
    // `read_for_each_row`: each field is looked up again as its row is
    // written (Drake, whose lookups leave log lines).
    struct EntityRow {
        const char* label_column;
        const char* name_column;
        const char* name_text;
        const char* number_text = nullptr;
        bool stops_when_found = true;
        bool read_for_each_row = false;
    };
    WriteForm entity(DataTable& table, EntityRow row);

    // What a reader reads for a field: its value and, for UltraTax's "Data"
    // fields, the text in its box.
    struct FieldValue {
        std::string text;
        std::string box_text;
    };
    // Reads a field of the form on its page, and records the reading.
    virtual FieldValue read_field(const FormPage& form, const MappingField& field) = 0;
    // The fields of the form a page is written by.
    virtual const std::vector<MappingField>& fields_of_form(const std::string& label,
                                                            const std::string& form_name);
    // Adds what was read for a field to the page being read (replacing an
    // earlier reading of the same field there).
    void record(FieldReading reading);

    // The form writers of the reader, and its category tables in the order of
    // its debug dump, each set once at construction.
    void set_form_writers(std::vector<FormWriter> writers);
    struct CategoryTable {
        const char* name;  // as the debug dump shows it: "dataframe_k1"
        DataTable* table;
        bool dumped = true;
        const char* value_column =
            nullptr;              // remove_rows_with_empty_values drops the rows without a value here,
        bool blank_only = false;  // or only those whose text is blank
        bool entity = false;      // an entity table: rows without "Prior Year" go, and later its item columns
        bool deduplicated = false;
    };
    void set_tables(std::vector<CategoryTable> tables);
    // An entity table (deduplicated too).
    static CategoryTable entity_table(const char* name, DataTable& table) {
        return {.name = name, .table = &table, .entity = true, .deduplicated = true};
    }

    virtual double gap_threshold() const = 0;
    virtual Classification search_page_for_form_type(const PageRecord& page_info) = 0;
    // Where the reader looks for a page's label (none for Drake).
    virtual std::vector<BBox> label_boxes() const { return {}; }
    // The label the page is judged and dispatched by (Drake folds "C_").
    virtual std::string fold_label(const std::string& label) const { return label; }
    virtual bool page_is_required(const std::string& label) const { return form_mapping_.required(label); }
    virtual void log_found(const std::string& label, const std::optional<std::string>& form_name) = 0;
    virtual void log_not_mapped(const std::string& label) = 0;

    // The page's label, and the first form of the mapping file with it.
    Classification classified(std::string label) const;

    // The "Prior Year" of the first form-information row whose "Item
    // Description" is `item`; absent when none is.
    static Cell info_item(const DataTable& form_info, std::string_view item);
    // The identity cells of the reader's rows: its client number (absent
    // when it has none), its file name, and the form-information items
    // named, for the list's name and e-mail columns.
    std::vector<Cell> identity_cells(const DataTable& form_info,
                                     const std::array<const char*, 6>& items) const;

    // Composition's last step: one row of identity cells per document line,
    // or one row with all lines joined by "\n" when `single_row` is on
    // ("" without lines); no rows (and no columns) when `single_row` is off
    // and there is no line.
    DataTable compose_rows(const std::vector<Cell>& identity, const std::vector<std::string>& lines,
                           bool single_row, std::string_view first_column = "Client Number") const;

    StatusLine* parent_;
    std::string pdf_file_;  // as shown: valid UTF-8
    std::filesystem::path pdf_path_;
    std::string file_name_without_extension_;
    spdlog::logger& log_;
    std::unique_ptr<PdfTextDocument> pdf_doc_;
    MappingFile form_mapping_;
    std::vector<std::string> selected_;
    std::optional<std::string> client_number_;
    std::optional<std::string> client_name_;
    std::optional<std::string> year_;
    // The debug dump (print_all_data_in_self) shows the client number (CCH,
    // Lacerte); the clean-up operations log at this level.
    bool client_number_dumped_ = true;
    spdlog::level::level_enum cleanup_level_ = spdlog::level::info;

  private:
    // Clean-up over the tables: rows without a value (entity tables without
    // "Prior Year", then the value columns: absent, then blank values); the
    // entity tables' item columns; repeated rows.
    void drop_rows_without_values();
    void drop_entity_item_columns();
    void drop_repeated_rows();
    void set_status(const std::string& text);
    // The page's reading so far: its label and form (a form of its label in
    // the mapping file when the classification names none).
    PageReading page_reading(const PageRecord& page, const Classification& found) const;

    std::vector<FormWriter> writers_;
    std::map<std::string, const FormWriter*, std::less<>> writer_of_label_;
    std::vector<CategoryTable> tables_;
    std::vector<PageReading> pages_read_;
    bool reading_page_ = false;  // a page's writer is under way: what it reads is recorded
};

}  // namespace pellinor
