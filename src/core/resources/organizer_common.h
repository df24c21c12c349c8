#pragma once

#include <spdlog/logger.h>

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

// The operations the batch run calls on a reader, in the order each
// package's loop gives. Operations a package does not have do nothing.
class OrganizerReader {
  public:
    virtual ~OrganizerReader() = default;

    // What the reader has read so far (its identity, and the pages its page
    // loop went through).
    virtual ReadingSummary reading_summary() const { return {}; }

    // The organizer's year as text (absent for Drake), read by the year gate.
    virtual const std::optional<std::string>& year() const = 0;

    virtual void process_document_from_organizer() = 0;
    virtual void print_all_data_in_self() = 0;
    // `columns`: the Lacerte reader's argument; the others take none.
    virtual void remove_rows_with_empty_values(const std::vector<std::string>& columns = {}) {
        (void)columns;
    }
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

// For each (table, value column): drops the rows whose value is absent,
// then (after all tables) the rows whose value is blank text.
void drop_rows_without_value(std::initializer_list<std::pair<DataTable*, const char*>> tables);

// A document line on its way out: the label of the page it came from (CCH,
// Lacerte), and its text.
struct DocumentEntry {
    std::string section;
    std::string text;
};

// Appends one entry per row of `table`, its text made by format_row and
// its section taken from `section_column` ("" when none is given).
void add_entries(std::vector<DocumentEntry>& entries, const DataTable& table, std::string_view pattern,
                 std::string_view section_column = "");

// The label found on a page and the name of the mapping form it belongs to.
struct Classification {
    std::optional<std::string> label;
    std::optional<std::string> form_name;
};

// The shared part of every reader: identity from the file name, the open
// PDF, the mapping file, the selected labels and the page loop. A reader
// supplies its classification and dispatch table.
class OrganizerBase : public OrganizerReader {
  public:
    // A form writer: (label, form name, page record).
    using Writer =
        std::function<void(const std::string&, const std::optional<std::string>&, const PageRecord&)>;

    const std::optional<std::string>& year() const override { return year_; }
    ReadingSummary reading_summary() const override;

    // Sets "Org: {file} | Processing page {n} of {N}" and reads every page.
    void process_document_from_organizer() override;

    // Reads page `page_num` (0-based): logs "Processing page {page_num}",
    // sets "Org: {file} | Reading page {n} of {N}", builds the page record
    // (dumped at debug level), classifies it and hands a required or
    // selected page to the writer of its label.
    virtual void process_page_from_organizer(int page_num);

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
    void load_mapping(const std::string& file_name, std::string_view label_member);
    void select_labels(const std::vector<std::string>& entries);

    virtual double gap_threshold() const = 0;
    virtual Classification search_page_for_form_type(const PageRecord& page_info) = 0;
    // The label the page is judged and dispatched by (Drake folds "C_").
    virtual std::string fold_label(const std::string& label) const { return label; }
    virtual bool page_is_required(const std::string& label) const { return form_mapping_.required(label); }
    virtual void log_found(const std::string& label, const std::optional<std::string>& form_name) = 0;
    virtual void log_not_mapped(const std::string& label) = 0;
    virtual const std::map<std::string, Writer, std::less<>>& dispatch_table() const = 0;

    // A dispatch table entry calling `method` with the label, the form name
    // ("" when absent) and the page record.
    template <typename Reader>
    static Writer writer(Reader* self,
                         void (Reader::*method)(const std::string&, const std::string&, const PageRecord&)) {
        return [self, method](const std::string& label, const std::optional<std::string>& name,
                              const PageRecord& page) { (self->*method)(label, name.value_or(""), page); };
    }

    // The debug dump, at debug level: "Outputing data in self", a line of 45
    // "+", one "{name} = {value}" line per value ("None" when absent), the
    // name and the text of each table, and the "+" line again.
    struct Dumped {
        const char* name;
        const DataTable* table;
    };
    void dump_state(std::initializer_list<std::pair<const char*, const std::optional<std::string>*>> values,
                    std::initializer_list<Dumped> tables);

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

  private:
    void set_status(const std::string& text);
    // Counts the page into summary_: recognised when its label is in the
    // mapping file.
    void count_page(const PageRecord& page, const Classification& found);

    ReadingSummary summary_;
};

}  // namespace pellinor
