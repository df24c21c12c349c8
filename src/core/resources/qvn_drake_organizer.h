#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/form_fields.h"
#include "resources/organizer_base.h"

namespace pellinor {

// The reader of Drake organizers: fillable forms whose pages print a form
// label such as "S_TPINFO.LD" and whose values stand in form fields. A page
// is recognised by the labels of mappings/drake.json in its text; every
// value comes from the form fields by name, nothing from page positions.
class DrakeOrganizer : public OrganizerBase, public ReaderMapping<DrakeOrganizer> {
  public:
    static constexpr const char* logger_name = "resources.qvn_drake_organizer";
    static constexpr const char* mapping_file_name = "drake.json";
    static constexpr const char* label_member = "form_label";

    // What the lookup of one mapping field found: the form-field key tried,
    // the one form field that holds it ("" when none or several do) and
    // that field's value ("" when not found).
    struct FormFieldLookup {
        std::string key;
        std::string form_field;
        std::string form_value;
    };

    // Loads the mapping, keeps the selected labels, builds form_list, opens
    // the PDF and reads its form fields once. Throws MappingError (mapping
    // missing, invalid, or a form without `form_label`), PdfError, or
    // OrganizerError (a ticked entry without " | ", a PDF without form
    // fields: a printed or flattened copy).
    DrakeOrganizer(StatusLine* parent, std::string pdf_file, std::string organizer_file_path,
                   const std::vector<std::string>& select_pages_from_checkbox_list,
                   bool record_pages = false);

    // The gap threshold of the reader's merged lines.
    static constexpr double line_gap = 4;

    // The labels searched for on every page: every form's `form_label` in
    // file order, then the same labels with every "S_" made "C_". Throws
    // MappingError naming a form without `form_label`.
    static std::vector<std::string> form_list_of(const MappingFile& mapping);
    // True when the page's text holds a label of `mapping` (in either
    // variant): the page looks like one of a Drake organizer.
    static bool looks_like(const PageRecord& page, const MappingFile& mapping);

    // The client name of a file name: its pieces between "_" from the sixth
    // on, joined by spaces (the extension stays: "P1_P2_P3_P4_P5_Jane_Doe.pdf"
    // gives "Jane Doe.pdf"); "" when there are fewer than six.
    static std::string client_name_from_file_name(const std::string& pdf_file);

    // The client name as the file name gives it, without the extension.
    ReadingSummary reading_summary() const override;

    Classification search_page_for_form_type(const PageRecord& page_info) override;
    // The value of a mapping field: the "S_" variant of its id, or else the
    // id as written, must be part of exactly one form field's name, whose
    // "/V" is the value; a type without "Form" reads nothing.
    FormFieldLookup check_if_form_field_has_value(const std::string& form_name, const MappingField& field);

    // Rows with "Client Counter" as first column (empty text, which the
    // batch run overwrites).
    DataTable create_export_dataframe(bool single_row = true, bool suppress_doc_label = false,
                                      const std::optional<std::string>& year = std::nullopt) override;

    const std::vector<std::string>& form_list() const { return form_list_; }

    DataTable dataframe_form_info{{"Item Description", "Prior Year"}};
    DataTable dataframe_w2{{"Type", "Source Name"}};
    DataTable dataframe_interest_dividends{{"Type", "Source Name"}};
    DataTable dataframe_k1{{"Type", "Name of Entity"}};
    DataTable dataframe_deductions{{"Type", "Source Name"}};
    DataTable dataframe_schedule_c{
        {"Entity Number", "Entity Description", "Item Category", "Item Description", "Prior Year"}};
    DataTable dataframe_schedule_e{
        {"Entity Number", "Description of Property", "Item Category", "Item Description", "Prior Year"}};
    DataTable dataframe_schedule_f{
        {"Entity Number", "Principal Product", "Item Category", "Item Description", "Prior Year"}};

  protected:
    double gap_threshold() const override { return line_gap; }
    std::string fold_label(const std::string& label) const override;
    void log_found(const std::string& label, const std::optional<std::string>& form_name) override;
    void log_not_mapped(const std::string& label) override;
    FieldValue read_field(const FormPage& form, const MappingField& field) override;

  private:
    // The form-field names that contain `fragment`, in form order (each
    // fragment is searched once per file).
    const std::vector<const FormFields::Field*>& fields_containing(const std::string& fragment);

    FormFields form_fields_data_;
    std::vector<std::string> form_list_;
    std::unordered_map<std::string, std::vector<const FormFields::Field*>> candidates_;
};

}  // namespace pellinor
