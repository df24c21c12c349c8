#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pdf/form_fields.h"
#include "resources/organizer_base.h"

namespace pellinor {

// The reader of UltraTax organizers: fillable forms whose fields are named
// "CSIEORG{year}_{client}_{section}_{instance}_{field}" and hold the
// prior-year values as default values ("/DV"). Each page's form label is
// printed in a box at the top right; the n-th page of a label is instance n
// of its fields (label "1" is always instance 1).
class ultratax_organizer : public OrganizerBase, public ReaderMapping<ultratax_organizer> {
  public:
    static constexpr const char* logger_name = "resources.qvn_ultratax_organizer";
    static constexpr const char* mapping_file_name = "ultratax.json";
    static constexpr const char* label_member = "form_label";

    // The three values of the field check: the field's name, its form value
    // (the form field's default value) and its box value; and the form-field
    // name it looked up ("" for a field without "Form").
    struct FieldCheck {
        std::string name;
        std::string form_value;
        std::string box_value;
        std::string form_field;
    };

    // Throws MappingError, PdfError, or OrganizerError (a ticked entry
    // without " | ", a PDF without form fields, or "Client number and year
    // not found in form fields data"). The PDF is released on failure.
    ultratax_organizer(StatusLine* parent, std::string pdf_file, std::string organizer_file_path,
                       const std::vector<std::string>& select_pages_from_checkbox_list,
                       bool record_pages = false);

    // The gap threshold of the reader's merged lines.
    static constexpr double line_gap = 4;

    // The text in the portrait label box (x 570-586, top 16-27, widened by 3
    // points), or, when that is empty, in the landscape one (x 745-761);
    // "" when both are. Logs "Searching for data" through `log` per box.
    static std::string label_of(const PageRecord& page, spdlog::logger* log = nullptr);
    // True when the page's label box holds a label of `mapping`: the page
    // looks like one of an UltraTax organizer.
    static bool looks_like(const PageRecord& page, const MappingFile& mapping);

    // (year, client number) from the first form-field name that contains
    // "CSIEORG" and a "_": the first piece (at "_") without its first seven
    // characters, and the second piece. Throws OrganizerError "Client
    // number and year not found in form fields data" (a ForeignOrganizerError)
    // when none does.
    std::pair<std::string, std::string> get_client_number_and_year_from_form_fields_data() const;
    static std::pair<std::string, std::string> identity_from_field_names(const FormFields& fields);
    std::string get_client_name();
    std::string build_form_field_name(const std::string& form, const MappingField& field) const;
    FieldCheck check_if_form_field_has_value(const std::string& form_found, const MappingField& field,
                                             const PageRecord* page_info);
    // The fields of the first section with this label; empty, with a
    // warning, when there are none.
    const std::vector<MappingField>& get_form_fields(const std::string& form_found);
    static const MappingField* get_field_by_name_and_group(const std::vector<MappingField>& form_fields,
                                                           const std::string& field_name, int group_id);

    Classification search_page_for_form_type(const PageRecord& dic_text) override;
    // The client's name as people write it ("Ann Lee", not "Lee , Ann").
    ReadingSummary reading_summary() const override;

    DataTable create_export_dataframe(bool single_row = true, bool suppress_doc_label = false,
                                      const std::optional<std::string>& year = std::nullopt) override;
    void close_files() override { pdf_doc_.reset(); }

    const std::string& field_prefix() const { return field_prefix_; }
    int count_of(const std::string& label) const;

    DataTable dataframe_form_info{{"Item Description", "Prior Year"}};
    DataTable dataframe_w2{{"Employer Name"}};
    DataTable dataframe_interest_dividends{{"Form Type", "Name"}};
    DataTable dataframe_schedule_a{{"Item Description", "Prior Year"}};
    DataTable dataframe_schedule_c{
        {"Entity Number", "Entity Description", "Item Category", "Item Description", "Prior Year"}};
    DataTable dataframe_k1{{"Entity Number", "EIN", "Name of Entity"}};
    DataTable dataframe_education{{"Description"}};
    DataTable dataframe_dependent_care{{"Description"}};
    DataTable dataframe_income_summary{{"Form Type", "Description"}};
    DataTable dataframe_interest_dividends_summary{{"Form Type", "Description"}};

  protected:
    double gap_threshold() const override { return line_gap; }
    std::vector<BBox> label_boxes() const override;
    void log_found(const std::string& label, const std::optional<std::string>& form_name) override;
    void log_not_mapped(const std::string& label) override;
    // The field check, on the page where the writer reads it.
    FieldValue read_field(const FormPage& form, const MappingField& field) override;
    // The fields of the first section with the page's label (its form name
    // is the label: sections are found by label).
    const std::vector<MappingField>& fields_of_form(const std::string& label,
                                                    const std::string& form_name) override;

  private:
    // Summary pages: for each group 1 to `groups`, one row of the group's
    // "Form Type" and "Description".
    void write_groups(const FormPage& form, DataTable& table, int groups);
    // K-1 pages: for each group 1 to 3, its "Entity Number" (box), "EIN"
    // and "Name of Entity".
    void write_k1(const FormPage& form);
    // Business pages: the entity's number (box) and description, then one
    // row per other field, each carrying them.
    void write_business(const FormPage& form);
    // Brokerage pages: "{broker} - {last four of the account}".
    void write_broker(const FormPage& form);

    FormFields form_fields_data_;
    std::vector<std::pair<std::string, int>> form_list_with_counts_;
    std::string field_prefix_;
};

}  // namespace pellinor
