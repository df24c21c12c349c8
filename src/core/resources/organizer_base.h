#pragma once

#include <spdlog/logger.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pdf_text_document.h"
#include "resources/category_tables.h"
#include "resources/mapping_file.h"
#include "resources/organizer_common.h"
#include "support/installation.h"

// The common part of the four readers: the page loop (label lookup and
// dispatch to the form writers), the item and entity writers, the category
// tables' clean-up and the last step of composition.
namespace pellinor {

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

    const std::vector<PageFrame>& page_frames() const override { return frames_; }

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
    void remove_rows_with_empty_values() override;
    void remove_duplicates() override;
    void remove_schedule_columns() override;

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
    // reads identities from the file name as valid UTF-8. With
    // `record_pages`, each page's record and every page's frame are kept
    // in what the reader read (page_frames(), pages_read()).
    OrganizerBase(StatusLine* parent, const std::string& pdf_file, const std::string& organizer_file_path,
                  spdlog::logger& log, bool record_pages);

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
    using CategoryTable = CategoryTables::Table;
    void set_tables(std::vector<CategoryTable> tables) { tables_.set(std::move(tables)); }
    static CategoryTable entity_table(const char* name, DataTable& table) {
        return CategoryTables::entity_table(name, table);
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
    // or one row with all the lines when `single_row` is on (shown as "" for
    // none); no rows (and no columns) when `single_row` is off and there is
    // no line.
    DataTable compose_rows(const std::vector<Cell>& identity, DocumentLines lines, bool single_row,
                           std::string_view first_column = "Client Number") const;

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
    void set_status(const std::string& text);
    // The page's reading so far: its label and form (a form of its label in
    // the mapping file when the classification names none), and its record
    // when the reader keeps its pages.
    PageReading page_reading(const PageRecord& page, const Classification& found) const;

    std::vector<FormWriter> writers_;
    std::map<std::string, const FormWriter*, std::less<>> writer_of_label_;
    CategoryTables tables_;
    bool record_pages_ = false;
    std::vector<PageFrame> frames_;
    std::vector<PageReading> pages_read_;
    bool reading_page_ = false;  // a page's writer is under way: what it reads is recorded
};

}  // namespace pellinor
