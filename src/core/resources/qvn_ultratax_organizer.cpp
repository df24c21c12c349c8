#include "resources/qvn_ultratax_organizer.h"

#include "resources/qvn_document_list.h"

#include <algorithm>
#include <stdexcept>

#include "support/installation.h"
#include "support/logging.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr const char* label_member = "form_label";
constexpr BBox portrait_label_box{570, 16, 586, 27};
constexpr BBox landscape_label_box{745, 16, 761, 27};
const char* const counted_labels[] = {"1",  "2",  "10", "11", "12", "13", "14", "17b", "24", "28", "29",
                                      "31", "33", "34", "38", "54", "55", "57", "58",  "59", "80"};

}  // namespace

ultratax_organizer::ultratax_organizer(StatusLine* parent, std::string pdf_file,
                                       std::string organizer_file_path,
                                       const std::vector<std::string>& select_pages_from_checkbox_list)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name)) {
    load_mapping(mapping_file_name, label_member);
    select_labels(select_pages_from_checkbox_list);
    for (const char* label : counted_labels) {
        form_list_with_counts_.emplace_back(label, 0);
    }
    open_pdf();
    form_fields_data_ = read_organizer_form_fields(pdf_path_, "UltraTax");
    auto [year, client_number] = get_client_number_and_year_from_form_fields_data();
    year_ = std::move(year);
    client_number_ = std::move(client_number);
    field_prefix_ = "CSIEORG" + *year_ + "_" + *client_number_;
    client_name_ = get_client_name();

    auto page_writer =
        [this](void (ultratax_organizer::*method)(const std::string&, const PageRecord&)) -> Writer {
        return [this, method](const std::string& label, const std::optional<std::string>&,
                              const PageRecord& page) { (this->*method)(label, page); };
    };
    auto label_writer = [this](void (ultratax_organizer::*method)(const std::string&)) -> Writer {
        return [this, method](const std::string& label, const std::optional<std::string>&,
                              const PageRecord&) { (this->*method)(label); };
    };
    dispatch_ = {{"1", label_writer(&ultratax_organizer::write_info_to_table)},
                 {"2", label_writer(&ultratax_organizer::write_info_to_table)},
                 {"10", label_writer(&ultratax_organizer::write_income_summary_to_table)},
                 {"11", label_writer(&ultratax_organizer::write_interest_dividends_summary_to_table)},
                 {"12", label_writer(&ultratax_organizer::write_w2_to_table)},
                 {"13", label_writer(&ultratax_organizer::write_1099_data_to_table)},
                 {"14", label_writer(&ultratax_organizer::write_1099_data_to_table)},
                 {"17b", label_writer(&ultratax_organizer::write_broker_data_to_table)},
                 {"24", label_writer(&ultratax_organizer::write_1099_data_to_table)},
                 {"28", page_writer(&ultratax_organizer::write_schedule_c_data_to_table)},
                 {"38", page_writer(&ultratax_organizer::write_k1_to_table)},
                 {"54", label_writer(&ultratax_organizer::write_education_data_to_table)},
                 {"55", label_writer(&ultratax_organizer::write_1099_data_to_table)},
                 {"57", label_writer(&ultratax_organizer::write_schedule_a_data_to_table)},
                 {"58", label_writer(&ultratax_organizer::write_schedule_a_data_to_table)},
                 {"59", label_writer(&ultratax_organizer::write_schedule_a_data_to_table)},
                 {"80", label_writer(&ultratax_organizer::write_dependent_care_data_to_table)}};
}

MappingFile ultratax_organizer::mapping() {
    return MappingFile::load(mapping_path(mapping_file_name), label_member);
}

std::vector<std::string> ultratax_organizer::extract_keys_mappings_list() {
    return pellinor::extract_keys_mappings_list(mapping());
}

std::string ultratax_organizer::label_of(const PageRecord& page, spdlog::logger* log) {
    std::string label = get_data_at_bbox_coordinates(page, portrait_label_box, 3, 3, log);
    return label.empty() ? get_data_at_bbox_coordinates(page, landscape_label_box, 3, 3, log) : label;
}

bool ultratax_organizer::looks_like(const PageRecord& page, const MappingFile& mapping) {
    const std::string label = label_of(page);
    return !label.empty() && mapping.first_with_label(label) != nullptr;
}

std::pair<std::string, std::string> ultratax_organizer::get_client_number_and_year_from_form_fields_data()
    const {
    return identity_from_field_names(form_fields_data_);
}

std::pair<std::string, std::string> ultratax_organizer::identity_from_field_names(const FormFields& fields) {
    for (const FormFields::Field& field : fields.in_form_order()) {
        if (text::contains(field.name, "CSIEORG") && text::contains(field.name, "_")) {
            const std::vector<std::string> pieces = text::split(field.name, "_");
            return {text::without_first_code_points(pieces[0], 7), pieces[1]};
        }
    }
    throw OrganizerError("Client number and year not found in form fields data");
}

std::string ultratax_organizer::get_client_name() {
    std::string first;
    std::string last;
    for (const MappingForm& form : form_mapping_.forms()) {
        if (form.label != "1" || !form.fields) {
            continue;
        }
        for (const MappingField& field : *form.fields) {
            if (field.field_name != "Taxpayer First Name" && field.field_name != "Taxpayer Last Name") {
                continue;
            }
            const std::string value = check_if_form_field_has_value("1", field, nullptr).form_value;
            (*field.field_name == "Taxpayer First Name" ? first : last) = value;
            if (!first.empty() && !last.empty()) {
                return last + " , " + first;
            }
        }
    }
    if (!first.empty()) {
        log_.warn("Last Name not found.");
        return "NoLastName , " + first;
    }
    if (!last.empty()) {
        log_.warn("First Name not found.");
        return last + " , NoFirstName";
    }
    log_.warn("Both First Name and Last Name not found.");
    return "NoLastName, NoFirstName";
}

int ultratax_organizer::count_of(const std::string& label) const {
    for (const auto& [l, count] : form_list_with_counts_) {
        if (l == label) {
            return count;
        }
    }
    throw std::out_of_range("The form label " + label + " has no page count");
}

std::string ultratax_organizer::build_form_field_name(const std::string& form,
                                                      const MappingField& field) const {
    const std::string instance = form == "1" ? "1" : std::to_string(count_of(form));
    return field_prefix_ + "_" + field.section() + "_" + instance + "_" + field.id();
}

ultratax_organizer::FieldValue ultratax_organizer::check_if_form_field_has_value(
    const std::string& form_found, const MappingField& field, const PageRecord* page_info) {
    log_.info("Checking if form field has value: {}", field.name());
    FieldValue result{field.name(), "", ""};
    if (text::contains(field.type(), "Form")) {
        const std::string n = build_form_field_name(form_found, field);
        const std::vector<const FormFields::Field*> a = form_fields_data_.with_prefix(n);
        const FormFields::Field* chosen = nullptr;
        if (a.size() == 1) {
            chosen = a.front();
        } else if (const auto b = form_fields_data_.with_prefix(n + "_"); b.size() == 1) {
            chosen = b.front();
        } else if (a.size() > 1) {
            chosen = form_fields_data_.find(n);
        }
        if (chosen != nullptr) {
            if (const std::string* value = chosen->entry("/DV")) {
                result.form_value = *value;
            }
        }
    }
    if (text::contains(field.type(), "Data") && page_info != nullptr) {
        result.box_value = get_data_at_bbox_coordinates(*page_info, field.bbox(), 3, 3, &log_);
    }
    return result;
}

const std::vector<MappingField>& ultratax_organizer::get_form_fields(const std::string& form_found) {
    static const std::vector<MappingField> none;
    const MappingForm* form = form_mapping_.first_with_label(form_found);
    if (form == nullptr || !form->fields || form->fields->empty()) {
        log_.warn("No form fields found for {}", form_found);
        return none;
    }
    return *form->fields;
}

const MappingField* ultratax_organizer::get_field_by_name_and_group(
    const std::vector<MappingField>& form_fields, const std::string& field_name, int group_id) {
    for (const MappingField& field : form_fields) {
        if (field.field_name == field_name && field.group_id == group_id) {
            return &field;
        }
    }
    return nullptr;
}

Classification ultratax_organizer::search_page_for_form_type(const PageRecord& dic_text) {
    log_.info("Searching for form type");
    const std::string label = label_of(dic_text, &log_);
    if (label.empty()) {
        log_.info("No form type found on page.");
    }
    for (auto& [l, count] : form_list_with_counts_) {
        if (l == label) {
            ++count;
        }
    }
    return {label, std::nullopt};
}

void ultratax_organizer::log_found(const std::string& label, const std::optional<std::string>&) {
    log_.info("Found Form ID: {}", label);
}

void ultratax_organizer::log_not_mapped(const std::string& label) {
    log_.info("Form ID: {} not mapped for extraction.", label);
}

void ultratax_organizer::write_items(const std::string& form_found, DataTable& table,
                                     const std::function<DataTable::Row(const FieldValue&)>& row) {
    for (const MappingField& field : get_form_fields(form_found)) {
        table.append_row(row(check_if_form_field_has_value(form_found, field, nullptr)));
    }
}

void ultratax_organizer::write_info_to_table(const std::string& form_found) {
    log_.info("Writing {} to info dataframe", form_found);
    write_items(form_found, dataframe_form_info, [](const FieldValue& v) {
        return DataTable::Row{v.name, v.form_value};
    });
}

void ultratax_organizer::write_w2_to_table(const std::string& form_found) {
    log_.info("Writing {} to w2 dataframe", form_found);
    write_items(form_found, dataframe_w2, [](const FieldValue& v) { return DataTable::Row{v.form_value}; });
}

void ultratax_organizer::write_1099_data_to_table(const std::string& form_found) {
    log_.info("Writing {} to int div dataframe", form_found);
    static const std::map<std::string, std::string, std::less<>> form_types{
        {"13", "1099INT"}, {"14", "1099DIV"}, {"24", "1099R"}, {"55", "1099Q"}};
    const auto type = form_types.find(form_found);
    const Cell form_type = type == form_types.end() ? Cell() : Cell(type->second);
    write_items(form_found, dataframe_interest_dividends, [&](const FieldValue& v) {
        return DataTable::Row{form_type, v.form_value};
    });
}

void ultratax_organizer::write_schedule_a_data_to_table(const std::string& form_found) {
    log_.info("Writing {} to sch a dataframe", form_found);
    write_items(form_found, dataframe_schedule_a, [](const FieldValue& v) {
        return DataTable::Row{v.form_value, v.box_value};
    });
}

void ultratax_organizer::write_education_data_to_table(const std::string& form_found) {
    log_.info("Writing {} to education dataframe", form_found);
    write_items(form_found, dataframe_education,
                [](const FieldValue& v) { return DataTable::Row{v.form_value}; });
}

void ultratax_organizer::write_dependent_care_data_to_table(const std::string& form_found) {
    write_items(form_found, dataframe_dependent_care,
                [](const FieldValue& v) { return DataTable::Row{v.form_value}; });
}

void ultratax_organizer::write_groups(const std::string& form_found, DataTable& table, int groups) {
    const std::vector<MappingField>& fields = get_form_fields(form_found);
    if (fields.empty()) {
        return;
    }
    auto form_value = [&](const char* name, int group) {
        const MappingField* field = get_field_by_name_and_group(fields, name, group);
        return field ? check_if_form_field_has_value(form_found, *field, nullptr).form_value : std::string();
    };
    for (int g = 1; g <= groups; ++g) {
        const std::string form_type = form_value("Form Type", g);
        table.append_row({form_type, form_value("Description", g)});
    }
}

void ultratax_organizer::write_income_summary_to_table(const std::string& form_found) {
    log_.info("Writing {} to income summary dataframe", form_found);
    write_groups(form_found, dataframe_income_summary, 50);
}

void ultratax_organizer::write_interest_dividends_summary_to_table(const std::string& form_found) {
    log_.info("Writing {} to interest dividends summary dataframe", form_found);
    write_groups(form_found, dataframe_interest_dividends_summary, 50);
}

void ultratax_organizer::write_k1_to_table(const std::string& form_found, const PageRecord& page_info) {
    log_.info("Writing {} to k1 dataframe", form_found);
    const std::vector<MappingField>& fields = get_form_fields(form_found);
    if (fields.empty()) {
        return;
    }
    for (int g = 1; g <= 3; ++g) {
        std::string values[3];
        const char* names[3] = {"Entity Number", "EIN", "Name of Entity"};
        for (int i = 0; i < 3; ++i) {
            if (const MappingField* field = get_field_by_name_and_group(fields, names[i], g)) {
                const FieldValue v =
                    check_if_form_field_has_value(form_found, *field, i == 0 ? &page_info : nullptr);
                values[i] = i == 0 ? v.box_value : v.form_value;
            }
        }
        dataframe_k1.append_row({values[0], values[1], values[2]});
    }
}

void ultratax_organizer::write_entity(const std::string& form_found, const PageRecord& page_info,
                                      DataTable& table, bool stop_when_set) {
    const std::vector<MappingField>& fields = get_form_fields(form_found);
    Cell number;
    Cell description;
    for (const MappingField& field : fields) {
        if (text::contains(field.name(), "Entity Number")) {
            number = check_if_form_field_has_value(form_found, field, &page_info).box_value;
        }
        if (text::contains(field.name(), "Entity Description")) {
            description = check_if_form_field_has_value(form_found, field, &page_info).form_value;
        }
        const bool done = stop_when_set ? !number.is_absent() && !description.is_absent()
                                        : !number.to_string().empty() && !description.to_string().empty();
        if (done) {
            break;
        }
    }
    for (const MappingField& field : fields) {
        if (field.name() == "Entity Number" || field.name() == "Entity Description") {
            continue;
        }
        const FieldValue v = check_if_form_field_has_value(form_found, field, &page_info);
        table.append_row({number, description, field.name(), v.form_value, v.box_value});
    }
}

void ultratax_organizer::write_schedule_c_data_to_table(const std::string& form_found,
                                                        const PageRecord& page_info) {
    log_.info("Writing {} to sch c dataframe", form_found);
    write_entity(form_found, page_info, dataframe_schedule_c, false);
}

void ultratax_organizer::write_rent_data_to_table(const std::string& form_found,
                                                  const PageRecord& page_info) {
    log_.info("Writing {} to sch e dataframe", form_found);
    write_entity(form_found, page_info, dataframe_rent, true);
}

void ultratax_organizer::write_schedule_f_data_to_table(const std::string& form_found,
                                                        const PageRecord& page_info) {
    log_.info("Writing {} to sch f dataframe", form_found);
    write_entity(form_found, page_info, dataframe_schedule_f, true);
}

void ultratax_organizer::write_broker_data_to_table(const std::string& form_found) {
    log_.info("Writing {} to int div dataframe", form_found);
    std::optional<std::string> broker;
    std::string account;
    for (const MappingField& field : get_form_fields(form_found)) {
        if (text::contains(field.name(), "Broker Name")) {
            broker = check_if_form_field_has_value(form_found, field, nullptr).form_value;
        }
        if (text::contains(field.name(), "Account Number")) {
            account = check_if_form_field_has_value(form_found, field, nullptr).form_value;
        }
    }
    // An empty broker name gives no entry: it would read " - 1234".
    if (!broker || broker->empty()) {
        return;
    }
    const std::string trimmed(text::strip(account));
    dataframe_interest_dividends.append_row(
        {"1099CONS", *broker + " - " + text::last_code_points(trimmed, 4)});
}

void ultratax_organizer::print_all_data_in_self() {
    const std::optional<std::string> file_name = file_name_without_extension_;
    dump_state(
        {{"file_name_without_extension", &file_name}, {"client_name", &client_name_}, {"year", &year_}},
        {{"dataframe_form_info", &dataframe_form_info},
         {"dataframe_rent", &dataframe_rent},
         {"dataframe_k1", &dataframe_k1},
         {"dataframe_schedule_c", &dataframe_schedule_c},
         {"dataframe_schedule_f", &dataframe_schedule_f},
         {"dataframe_w2", &dataframe_w2},
         {"dataframe_interest_dividends", &dataframe_interest_dividends},
         {"dataframe_schedule_a", &dataframe_schedule_a},
         {"dataframe_education", &dataframe_education},
         {"dataframe_dependent_care", &dataframe_dependent_care},
         {"dataframe_income_summary", &dataframe_income_summary},
         {"dataframe_interest_dividends_summary", &dataframe_interest_dividends_summary}});
}

void ultratax_organizer::removed_sch_columns() {
    log_.info("Removing columns");
    for (DataTable* t : {&dataframe_rent, &dataframe_schedule_c, &dataframe_schedule_f}) {
        t->drop_columns({"Item Category", "Item Description", "Prior Year"});
    }
}

void ultratax_organizer::remove_duplicates() {
    log_.info("Removing duplicates");
    for (DataTable* t : {&dataframe_rent, &dataframe_schedule_c, &dataframe_schedule_f}) {
        t->drop_duplicates();
    }
}

DataTable ultratax_organizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                      const std::optional<std::string>&) {
    log_.info("Creating export dataframe");
    if (dataframe_form_info.empty()) {
        log_.warn("No form info data found. Cannot create export dataframe.");
        DataTable notice(document_list::column_names());
        notice.append_row({client_number_.value_or(""), file_name_without_extension_,
                           "Could not extract data. Check Organizer Format", "", "", "", "", "", ""});
        return notice;
    }
    auto item = [&](const char* name) {
        return dataframe_form_info.first_value_where("Item Description", name, "Prior Year");
    };
    struct Category {
        const DataTable* table;
        const char* value_column;
        const char* label;         // a fixed label, or
        const char* label_column;  // the column that holds it
    };
    const Category categories[] = {
        {&dataframe_income_summary, "Description", nullptr, "Form Type"},
        {&dataframe_interest_dividends_summary, "Description", nullptr, "Form Type"},
        {&dataframe_w2, "Employer Name", "W-2", nullptr},
        {&dataframe_interest_dividends, "Name", nullptr, "Form Type"},
        {&dataframe_rent, "Entity Description", "Rent & Royalties", nullptr},
        {&dataframe_schedule_c, "Entity Description", "Business", nullptr},
        {&dataframe_schedule_f, "Entity Description", "Farm", nullptr},
        {&dataframe_education, "Description", "1098-T", nullptr},
        {&dataframe_schedule_a, "Item Description", "Deductions", nullptr},
        {&dataframe_dependent_care, "Description", "Dependent Care", nullptr},
        {&dataframe_k1, "Name of Entity", "K-1", nullptr}};
    std::vector<std::string> lines;
    for (const Category& c : categories) {
        for (std::size_t r = 0; r < c.table->row_count(); ++r) {
            const std::string value = c.table->at(r, c.value_column).to_string();
            if (value.empty()) {
                continue;
            }
            const std::string label = c.label ? c.label : c.table->at(r, c.label_column).to_string();
            const std::string entry = label + "| " + value;
            lines.push_back(suppress_doc_label ? entry.substr(entry.find("| ") + 2)
                                               : text::replace_all(entry, "| ", ": "));
        }
    }
    return compose_rows({client_number_.value_or(""), file_name_without_extension_,
                         item("Taxpayer First Name"), item("Taxpayer Last Name"), item("Taxpayer Email"),
                         item("Spouse First Name"), item("Spouse Last Name"), item("Spouse Email")},
                        lines, single_row);
}

}  // namespace pellinor
