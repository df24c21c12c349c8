#include "resources/qvn_lacerte_organizer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "support/installation.h"
#include "support/logging.h"
#include "support/tax_year.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr const char* label_member = "form_id";
constexpr BBox narrow_label_box{525, 38, 590, 60};
constexpr BBox wide_label_box{500, 38, 590, 60};
constexpr double label_x_tolerance = 20;

}  // namespace

lacerte_organizer::lacerte_organizer(StatusLine* parent, std::string pdf_file,
                                     std::string organizer_file_path,
                                     const std::vector<std::string>& select_pages_from_checkbox_list)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name)) {
    load_mapping(mapping_file_name, label_member);
    select_labels(select_pages_from_checkbox_list);
    client_number_ = client_number_from_file_name(pdf_file_);
    open_pdf();
    set_year_of_organizer();

    dispatch_ = {{"1", writer(this, &lacerte_organizer::write_info_to_table)},
                 {"1 p2", writer(this, &lacerte_organizer::write_info_to_table)},
                 {"3, 6", writer(this, &lacerte_organizer::write_direct_deposit_to_table)},
                 {"10, 13.1, 13.2", writer(this, &lacerte_organizer::write_wages_pension_gambling_to_table)},
                 {"11, 12", writer(this, &lacerte_organizer::write_interest_dividends_to_table)},
                 {"14.1", writer(this, &lacerte_organizer::write_misc_income_to_table)},
                 {"16", writer(this, &lacerte_organizer::write_schedule_c_data_to_table)},
                 {"18", writer(this, &lacerte_organizer::write_schedule_e_data_to_table)},
                 {"19", writer(this, &lacerte_organizer::write_schedule_f_data_to_table)},
                 {"20.1,20.2", writer(this, &lacerte_organizer::write_k1_to_table)},
                 {"20.3,20.4", writer(this, &lacerte_organizer::write_k1_to_table)},
                 {"25", writer(this, &lacerte_organizer::write_itemized_deductions_data_to_table)},
                 {"25 p2", writer(this, &lacerte_organizer::write_itemized_deductions_data_to_table)},
                 {"25 p3", writer(this, &lacerte_organizer::write_itemized_deductions_data_to_table)}};
}

MappingFile lacerte_organizer::mapping() {
    return MappingFile::load(mapping_path(mapping_file_name), label_member);
}

std::vector<std::string> lacerte_organizer::extract_keys_mappings_list() {
    return pellinor::extract_keys_mappings_list(mapping());
}

std::string lacerte_organizer::form_id_of(const PageRecord& page) {
    for (const BBox& box : {narrow_label_box, wide_label_box}) {
        std::string form_id = get_data_at_bbox_coordinates(page, box, label_x_tolerance, 3);
        if (!form_id.empty()) {
            return form_id;
        }
    }
    return {};
}

bool lacerte_organizer::looks_like(const PageRecord& page, const MappingFile& mapping) {
    const std::string form_id = form_id_of(page);
    return !form_id.empty() && mapping.first_with_label(form_id) != nullptr;
}

std::string lacerte_organizer::client_number_from_file_name(const std::string& pdf_file) {
    const std::vector<std::string> pieces = text::split(text::without_extension(pdf_file), "-");
    if (pieces.size() < 2 || pieces[1].empty()) {
        throw OrganizerError(
            "the file name has no client number after its first \"-\", as in \"Org-1001-Smith.pdf\"");
    }
    return pieces[1];
}

void lacerte_organizer::set_year_of_organizer() {
    log_.info("Setting year of organizer for {}", pdf_file_);
    year_ = "";
}

Classification lacerte_organizer::search_page_for_form_type(const PageRecord& page_info) {
    log_.info("Searching page for form type");
    Classification found{form_id_of(page_info), std::nullopt};
    if (!found.label->empty()) {
        if (const MappingForm* form = form_mapping_.first_with_label(*found.label)) {
            found.form_name = form->name;
        }
    }
    return found;
}

void lacerte_organizer::log_found(const std::string& label, const std::optional<std::string>& form_name) {
    log_.info("Found Form Form ID: {} -> {}", label, shown(form_name));
}

void lacerte_organizer::log_not_mapped(const std::string& label) {
    log_.warn("Form ID {} not mapped to any processing function.", label);
}

double lacerte_organizer::extract_first_number_from_form_id(const std::string& form_id) {
    log_.debug("Extracting first number from form id: {}", form_id);
    const std::string part = form_id.substr(0, form_id.find(','));
    const bool has_letter = std::any_of(
        part.begin(), part.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    if (!has_letter) {
        return text::leading_number(part);
    }
    auto digit_run = [&](std::size_t from) {
        std::size_t end = from;
        while (end < part.size() && std::isdigit(static_cast<unsigned char>(part[end]))) {
            ++end;
        }
        return part.substr(from, end - from);
    };
    double number = 0;
    const std::size_t first_digit = part.find_first_of("0123456789");
    if (first_digit != std::string::npos) {
        number = text::leading_number(digit_run(first_digit));
    }
    for (std::size_t p = part.find('p'); p != std::string::npos; p = part.find('p', p + 1)) {
        const std::string run = digit_run(p + 1);
        if (!run.empty()) {
            number += text::leading_number(run) / 10;
            break;
        }
    }
    if (text::contains(part, "cont")) {
        number += 0.01;
    }
    return number;
}

void lacerte_organizer::write_items(const std::string& form_id, const std::string& form_name,
                                    const PageRecord& page, DataTable& table, Keep keep, bool skip_numbers) {
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        const std::string value = get_data_at_bbox_coordinates(page, field.bbox());
        if (keep != Keep::always && (value.empty() || (skip_numbers && field.name() == "No."))) {
            continue;
        }
        table.append_row({form_id, field.name(), keep == Keep::presence ? std::string() : value});
    }
}

void lacerte_organizer::write_info_to_table(const std::string& form_id, const std::string& form_name,
                                            const PageRecord& page) {
    log_.info("Writing {} to info dataframe", form_name);
    write_items(form_id, form_name, page, dataframe_form_info, Keep::always, false);
}

void lacerte_organizer::write_wages_pension_gambling_to_table(const std::string& form_id,
                                                              const std::string& form_name,
                                                              const PageRecord& page) {
    log_.info("Writing {} to wages pension gambling dataframe", form_name);
    write_items(form_id, form_name, page, dataframe_wages_pension_gambling, Keep::value, true);
}

void lacerte_organizer::write_interest_dividends_to_table(const std::string& form_id,
                                                          const std::string& form_name,
                                                          const PageRecord& page) {
    log_.info("Writing {} to int div dataframe", form_name);
    write_items(form_id, form_name, page, dataframe_interest_dividends, Keep::value, false);
}

void lacerte_organizer::write_misc_income_to_table(const std::string& form_id, const std::string& form_name,
                                                   const PageRecord& page) {
    log_.info("Writing {} to misc income dataframe", form_name);
    write_items(form_id, form_name, page, dataframe_misc_income, Keep::presence, false);
}

void lacerte_organizer::write_k1_to_table(const std::string& form_id, const std::string& form_name,
                                          const PageRecord& page) {
    log_.info("Writing {} to k1 dataframe", form_name);
    write_items(form_id, form_name, page, dataframe_k1, Keep::value, true);
}

void lacerte_organizer::write_itemized_deductions_data_to_table(const std::string& form_id,
                                                                const std::string& form_name,
                                                                const PageRecord& page) {
    log_.info("Writing {} to itemized deductions dataframe", form_name);
    write_items(form_id, form_name, page, dataframe_itemized_deductions, Keep::value, true);
}

void lacerte_organizer::write_direct_deposit_to_table(const std::string& form_id,
                                                      const std::string& form_name, const PageRecord& page) {
    log_.info("Writing {} to direct deposit dataframe", form_name);
    write_items(form_id, form_name, page, dataframe_direct_deposits, Keep::presence, true);
}

void lacerte_organizer::write_entity(const std::string& form_id, const std::string& form_name,
                                     const PageRecord& page, DataTable& table, const std::string& name_text) {
    const std::vector<MappingField>& fields = form_mapping_.fields_of(form_name);
    Cell number;
    Cell name;
    for (const MappingField& field : fields) {
        const std::string value = get_data_at_bbox_coordinates(page, field.bbox());
        if (text::contains(field.name(), "No.")) {
            number = value;
        }
        if (text::contains(field.name(), name_text)) {
            name = value;
        }
        if (!number.to_string().empty() && !name.to_string().empty()) {
            break;
        }
    }
    for (const MappingField& field : fields) {
        get_data_at_bbox_coordinates(page, field.bbox());
        table.append_row({form_id, number, name, "", "", ""});
    }
}

void lacerte_organizer::write_schedule_c_data_to_table(const std::string& form_id,
                                                       const std::string& form_name, const PageRecord& page) {
    log_.info("Writing {} to sch c dataframe", form_name);
    write_entity(form_id, form_name, page, dataframe_schedule_c, "Business Name");
}

void lacerte_organizer::write_schedule_e_data_to_table(const std::string& form_id,
                                                       const std::string& form_name, const PageRecord& page) {
    log_.info("Writing {} to sch e dataframe", form_name);
    write_entity(form_id, form_name, page, dataframe_schedule_e, "Description of Property");
}

void lacerte_organizer::write_schedule_f_data_to_table(const std::string& form_id,
                                                       const std::string& form_name, const PageRecord& page) {
    log_.info("Writing {} to sch f dataframe", form_name);
    write_entity(form_id, form_name, page, dataframe_schedule_f, "Principal Product");
}

void lacerte_organizer::remove_duplicates() {
    log_.debug("Removing duplicates");
    for (DataTable* t : {&dataframe_schedule_e, &dataframe_k1, &dataframe_schedule_c, &dataframe_schedule_f,
                         &dataframe_wages_pension_gambling, &dataframe_form_info}) {
        t->drop_duplicates();
    }
}

void lacerte_organizer::remove_rows_with_empty_values(const std::vector<std::string>&) {
    log_.debug("Removing rows with empty values");
    for (DataTable* t : {&dataframe_schedule_e, &dataframe_schedule_c, &dataframe_schedule_f}) {
        t->drop_absent({"Prior Year"});
    }
    drop_rows_without_value(
        {{&dataframe_wages_pension_gambling, "Source Name"}, {&dataframe_interest_dividends, "Source Name"}});
    dataframe_k1.keep_non_blank("Name of Entity");
}

void lacerte_organizer::remove_schedule_columns() {
    log_.debug("Removing schedule columns");
    for (DataTable* t : {&dataframe_schedule_c, &dataframe_schedule_e, &dataframe_schedule_f}) {
        t->drop_columns({"Item Category", "Item Description", "Prior Year"});
    }
}

DataTable lacerte_organizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                     const std::optional<std::string>& year) {
    log_.info("Creating export dataframe");
    std::vector<DocumentEntry> entries;
    add_entries(entries, dataframe_k1, "{Type}| {Name of Entity}", "Form ID");
    add_entries(entries, dataframe_wages_pension_gambling, "{Type}| {Source Name}", "Form ID");
    add_entries(entries, dataframe_interest_dividends, "{Type}| {Source Name}", "Form ID");
    add_entries(entries, dataframe_misc_income, "{Type}", "Form ID");
    add_entries(entries, dataframe_schedule_e, "Rent & Royalties| {Description of Property}", "Form ID");
    add_entries(entries, dataframe_schedule_c, "Business: {Entity Description}", "Form ID");
    add_entries(entries, dataframe_schedule_f, "Farm: {Principal Product}", "Form ID");
    add_entries(entries, dataframe_direct_deposits, "{Type}", "Form ID");
    add_entries(entries, dataframe_itemized_deductions, "{Type}| {Source Name}", "Form ID");

    struct Sorted {
        double number;
        std::string text;
    };
    const std::string year_text = year ? *year : default_tax_year();
    std::vector<Sorted> sorted;
    for (const DocumentEntry& e : entries) {
        sorted.push_back(
            {extract_first_number_from_form_id(e.section), text::replace_all(e.text, "[[YEAR]]", year_text)});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        return a.number != b.number ? a.number < b.number : a.text < b.text;
    });
    std::vector<std::string> lines;
    for (const Sorted& s : sorted) {
        lines.push_back(apply_label_rule(s.text, suppress_doc_label));
    }
    auto item = [&](const char* name) {
        return dataframe_form_info.first_value_where("Item Description", name, "Prior Year");
    };
    return compose_rows({client_number_ ? Cell(*client_number_) : Cell(), file_name_without_extension_,
                         item("TP First name and initial"), item("TP Last name"), item("TP E-mail address"),
                         item("SP First name and initial"), item("SP Last name"), item("SP E-mail address")},
                        lines, single_row);
}

void lacerte_organizer::print_all_data_in_self() {
    const std::optional<std::string> file_name = file_name_without_extension_;
    dump_state({{"file_name_without_extension", &file_name},
                {"client_number", &client_number_},
                {"client_name", &client_name_},
                {"year", &year_}},
               {{"dataframe_form_info", &dataframe_form_info},
                {"dataframe_wages_pension_gambling", &dataframe_wages_pension_gambling},
                {"dataframe_interest_dividends", &dataframe_interest_dividends},
                {"dataframe_misc_income", &dataframe_misc_income},
                {"dataframe_k1", &dataframe_k1},
                {"dataframe_schedule_c", &dataframe_schedule_c},
                {"dataframe_schedule_e", &dataframe_schedule_e},
                {"dataframe_schedule_f", &dataframe_schedule_f},
                {"dataframe_itemized_deductions", &dataframe_itemized_deductions},
                {"dataframe_direct_deposits", &dataframe_direct_deposits}});
}

}  // namespace pellinor
