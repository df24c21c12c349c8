#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resources/organizer_base.h"

namespace pellinor {

// The reader of CCH Axcess Tax and CCH ProSystem fx Tax organizers: printed
// pages whose form label stands in a box near the top right corner and
// whose values stand in the boxes mappings/cch.json gives. The product
// ("Axcess" or "Pro System") decides only how the client number and the
// year are taken from the file name.
class cch_organizer : public OrganizerBase, public ReaderMapping<cch_organizer> {
  public:
    static constexpr const char* logger_name = "resources.qvn_cch_organizer";
    static constexpr const char* mapping_file_name = "cch.json";
    static constexpr const char* label_member = "form_label";

    // Throws PdfError, MappingError, or OrganizerError (a file name without
    // the organizer's identity, a ticked entry without " | ").
    cch_organizer(StatusLine* parent, std::string pdf_file, std::string organizer_file_path,
                  std::string product, const std::vector<std::string>& select_pages_from_checkbox_list,
                  bool record_pages = false);

    // The gap threshold of the reader's merged lines.
    static constexpr double line_gap = 4;

    // The text in the label box: the merged lines wholly within x 497 to
    // 593 and top 32 to bottom 68 (the box x 500-590, top 35-65, widened by
    // 3 points), ordered by x0 and joined by spaces; "" when none. Logs
    // "Searching for data" through `log` when given.
    static std::string label_of(const PageRecord& page, spdlog::logger* log = nullptr);
    // True when the page's label box holds a label of `mapping`: the page
    // looks like one of a CCH organizer.
    static bool looks_like(const PageRecord& page, const MappingFile& mapping);

    // The client number and year a file name gives for a product (both
    // absent for another product). "Axcess": pieces at single spaces, the
    // year the first four characters of the first piece, the number the
    // second piece without its first character ("2024 X1001 Organizer.pdf");
    // "Pro System": pieces at "_", "20" and the first two characters of the
    // first piece, and the second piece ("24_1001_Organizer.pdf"). Throws
    // OrganizerError, with the reason and a name as the product gives it,
    // when the year's characters are not all digits or the number is empty.
    struct Identity {
        std::optional<std::string> client_number;
        std::optional<std::string> year;
    };
    static Identity identity_from_file_name(const std::string& pdf_file, const std::string& product);
    // True when the file name carries an identity of `product`.
    static bool named_as(const std::string& pdf_file, const std::string& product);

    Classification search_page_for_form_type(const PageRecord& page_info) override;
    // The field's name when its type is "ConditionalPresence" and its box
    // holds text, the box text for other types, absent for an empty box.
    std::optional<std::string> process_conditional_presence_fields(const std::string& field_type,
                                                                   const std::string& field_name,
                                                                   const std::string& box_text);

    // Joins each row whose `blank_column` holds exactly the empty text to
    // the row above it (the `rollup_column` texts joined by a space),
    // walking upwards; row 0 never joins. Returns the joined table.
    DataTable roll_up_data(const DataTable& table, const std::string& blank_column,
                           const std::string& rollup_column);
    DataTable create_export_dataframe(bool single_row = true, bool suppress_doc_label = false,
                                      const std::optional<std::string>& year = std::nullopt) override;

    DataTable dataframe_form_info{{"Section", "Item Description", "Prior Year"}};
    DataTable dataframe_wages_pension_gambling{{"Section", "Type", "TSJ", "Source Name"}};
    DataTable dataframe_interest_dividends{{"Section", "Type", "TSJ", "Source Name"}};
    DataTable dataframe_brokerage_statement{{"Section", "Type", "Source Name"}};
    DataTable dataframe_schedule_c{
        {"Section", "Entity Description", "Item Category", "Item Description", "Prior Year"}};
    DataTable dataframe_schedule_e{
        {"Section", "Description of Property", "Item Category", "Item Description", "Prior Year"}};
    DataTable dataframe_k1{{"Section", "Type", "Name of Entity"}};
    DataTable dataframe_schedule_f{
        {"Section", "Principal Product", "Item Category", "Item Description", "Prior Year"}};
    DataTable dataframe_misc_income{{"Section", "Type", "Source Name"}};
    DataTable dataframe_deductions{{"Section", "Type", "Source Name"}};
    DataTable dataframe_misc_items{{"Section", "Type", "Source Name"}};
    DataTable dataframe_tax_payments{{"Section", "Name"}};

  protected:
    double gap_threshold() const override { return line_gap; }
    std::vector<BBox> label_boxes() const override;
    void log_found(const std::string& label, const std::optional<std::string>& form_name) override;
    void log_not_mapped(const std::string& label) override;
    // The text in the field's box (logging "Searching for data").
    FieldValue read_field(const FormPage& form, const MappingField& field) override;

  private:
    // Conditional presence fields: each field's conditional presence value,
    // with the field's name as the "Type" unless it is "ConditionalPresence"
    // (misc income), or alone (`typed` false: tax payments).
    void write_presence(const FormPage& form, DataTable& table, bool typed);
    // Lines of a "TSJ" owner marker and a source field: a row at each source
    // field whose box holds text, with the marker read last before it.
    void write_pairs(const FormPage& form, DataTable& table, bool (*is_source)(const std::string&));
    // Pairs of "Payer Name" and "Account No" (in either order).
    void write_brokerage(const FormPage& form);
    // 1099-R lines, each split off its owner marker.
    void write_pensions(const FormPage& form);
};

// The sort key of a section label: its leading digits as a number, then the
// letters that follow them ("9A" -> 9, "A"; "14A" -> 14, "A").
struct SectionKey {
    std::string digits;  // without leading zeros
    std::string letters;
    friend bool operator<(const SectionKey& a, const SectionKey& b);
};
SectionKey section_key(const std::string& label);

}  // namespace pellinor
