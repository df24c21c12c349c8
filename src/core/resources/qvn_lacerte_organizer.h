#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resources/organizer_base.h"

namespace pellinor {

// The reader of Lacerte organizers: printed pages whose form id ("10, 13.1,
// 13.2", "25 p2") stands in a box at the top right and whose values stand
// in the boxes mappings/lacerte.json gives. Documents are ordered by the
// form number of the page they came from.
class lacerte_organizer : public OrganizerBase, public ReaderMapping<lacerte_organizer> {
  public:
    static constexpr const char* logger_name = "resources.qvn_lacerte_organizer";
    static constexpr const char* mapping_file_name = "lacerte.json";
    static constexpr const char* label_member = "form_id";

    // The client number is the second piece of the file name (without its
    // extension) split at "-". Throws MappingError, PdfError, or
    // OrganizerError (a ticked entry without " | ", a file name without a
    // client number).
    lacerte_organizer(StatusLine* parent, std::string pdf_file, std::string organizer_file_path,
                      const std::vector<std::string>& select_pages_from_checkbox_list,
                      bool record_pages = false);

    // The gap threshold of the reader's merged lines.
    static constexpr double line_gap = 7;

    // The form id in the label box: the merged lines wholly within x 505 to
    // 610 and top 35 to bottom 63, or, when none, within x 480 to 610 (the
    // box x 525 or 500 to 590, top 38-60, widened by 20 points across and 3
    // down); "" when neither holds any.
    static std::string form_id_of(const PageRecord& page);
    // True when the page's label box holds a form id of `mapping`: the page
    // looks like one of a Lacerte organizer (merged lines of line_gap).
    static bool looks_like(const PageRecord& page, const MappingFile& mapping);

    // The second piece of the file name, without its extension, split at
    // "-" ("Org-1001-Smith.pdf" gives "1001"). Throws OrganizerError when
    // that piece is missing or empty.
    static std::string client_number_from_file_name(const std::string& pdf_file);
    // True when the file name has that piece.
    static bool named_as(const std::string& pdf_file);

    // The reader reads no year: the year is the empty text, which no year
    // gate skips.
    void set_year_of_organizer();
    Classification search_page_for_form_type(const PageRecord& page_info) override;
    // The sort number of a form id: "10, 13.1, 13.2" 10, "20.1,20.2" 20.1,
    // "25 p2" 25.2, "25 p3 cont" 25.31, "13.1 cont" 13.01.
    double extract_first_number_from_form_id(const std::string& form_id);

    // `year` (the tax year of the run) replaces "[[YEAR]]"; this calendar
    // year when not given.
    DataTable create_export_dataframe(bool single_row = true, bool suppress_doc_label = false,
                                      const std::optional<std::string>& year = std::nullopt) override;

    DataTable dataframe_form_info{{"Form ID", "Item Description", "Prior Year"}};
    DataTable dataframe_direct_deposits{{"Form ID", "Type", "Source Name"}};
    DataTable dataframe_wages_pension_gambling{{"Form ID", "Type", "Source Name"}};
    DataTable dataframe_interest_dividends{{"Form ID", "Type", "Source Name"}};
    DataTable dataframe_misc_income{{"Form ID", "Type", "Source Name"}};
    DataTable dataframe_k1{{"Form ID", "Type", "Name of Entity"}};
    DataTable dataframe_itemized_deductions{{"Form ID", "Type", "Source Name"}};
    DataTable dataframe_schedule_c{{"Form ID", "Entity Number", "Entity Description", "Item Category",
                                    "Item Description", "Prior Year"}};
    DataTable dataframe_schedule_e{{"Form ID", "Entity Number", "Description of Property", "Item Category",
                                    "Item Description", "Prior Year"}};
    DataTable dataframe_schedule_f{
        {"Form ID", "Entity Number", "Principal Product", "Item Category", "Item Description", "Prior Year"}};

  protected:
    double gap_threshold() const override { return line_gap; }
    std::vector<BBox> label_boxes() const override;
    void log_found(const std::string& label, const std::optional<std::string>& form_name) override;
    void log_not_mapped(const std::string& label) override;
    // The text in the field's box.
    FieldValue read_field(const FormPage& form, const MappingField& field) override;
};

}  // namespace pellinor
