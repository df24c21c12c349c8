#include "resources/qvn_drake_organizer.h"

#include "support/installation.h"
#include "support/logging.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr const char* label_member = "form_label";

// A label from its third character on: "S_" and "C_" are variant prefixes.
std::string after_prefix(std::string_view label) {
    return text::without_first_code_points(label, 2);
}

// Splits a full name at its last space: ("Mary Ann", "Smith"); a name
// without a space is all first name.
std::pair<Cell, Cell> split_name(const Cell& name) {
    if (!name.is_text()) {
        return {Cell(), Cell()};
    }
    const std::string& full = name.text();
    const std::size_t space = full.rfind(' ');
    if (space == std::string::npos) {
        return {full, ""};
    }
    return {full.substr(0, space), full.substr(space + 1)};
}

}  // namespace

DrakeOrganizer::DrakeOrganizer(StatusLine* parent, std::string pdf_file, std::string organizer_file_path,
                               const std::vector<std::string>& select_pages_from_checkbox_list)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name)) {
    load_mapping(mapping_file_name, label_member);
    form_list_ = form_list_of(form_mapping_);
    select_labels(select_pages_from_checkbox_list);
    client_name_ = client_name_from_file_name(pdf_file_);
    open_pdf();
    form_fields_data_ = read_organizer_form_fields(pdf_path_, "Drake");

    dispatch_ = {{"S_TPINFO.LD", writer(this, &DrakeOrganizer::write_info_to_table)},
                 {"S_INC.LD", writer(this, &DrakeOrganizer::write_income_to_table)},
                 {"S_INC2.LD", writer(this, &DrakeOrganizer::write_income_2_to_table)},
                 {"S_C.LD", writer(this, &DrakeOrganizer::write_schedule_c_data_to_table)},
                 {"S_E.LD", writer(this, &DrakeOrganizer::write_schedule_e_data_to_table)},
                 {"S_F.LD", writer(this, &DrakeOrganizer::write_schedule_f_data_to_table)},
                 {"S_E2.LD", writer(this, &DrakeOrganizer::write_k1_to_table)},
                 {"S_A.LD", writer(this, &DrakeOrganizer::write_deductions_to_table)},
                 {"S_OTHER.LD", writer(this, &DrakeOrganizer::write_deductions_to_table)}};
}

MappingFile DrakeOrganizer::mapping() {
    return MappingFile::load(mapping_path(mapping_file_name), label_member);
}

std::vector<std::string> DrakeOrganizer::extract_keys_mappings_list() {
    return pellinor::extract_keys_mappings_list(mapping());
}

std::vector<std::string> DrakeOrganizer::form_list_of(const MappingFile& mapping) {
    std::vector<std::string> labels;
    for (const MappingForm& form : mapping.forms()) {
        if (!form.label) {
            fail_mapping(*form.place, label_member, "is missing");
        }
        labels.push_back(*form.label);
    }
    for (const MappingForm& form : mapping.forms()) {
        labels.push_back(text::replace_all(*form.label, "S_", "C_"));
    }
    return labels;
}

bool DrakeOrganizer::looks_like(const PageRecord& page, const MappingFile& mapping) {
    for (const MappingForm& form : mapping.forms()) {
        if (form.label && (text::contains(page.text, *form.label) ||
                           text::contains(page.text, text::replace_all(*form.label, "S_", "C_")))) {
            return true;
        }
    }
    return false;
}

std::string DrakeOrganizer::client_name_from_file_name(const std::string& pdf_file) {
    const std::vector<std::string> pieces = text::split(pdf_file, "_");
    return pieces.size() > 5 ? text::join({pieces.begin() + 5, pieces.end()}, " ") : "";
}

ReadingSummary DrakeOrganizer::reading_summary() const {
    ReadingSummary summary = OrganizerBase::reading_summary();
    summary.client_name = text::without_extension(summary.client_name);
    return summary;
}

Classification DrakeOrganizer::search_page_for_form_type(const PageRecord& page_info) {
    Classification found;
    for (const std::string& label : form_list_) {
        if (!text::contains(page_info.text, label)) {
            continue;
        }
        for (const MappingForm& form : form_mapping_.forms()) {
            if (after_prefix(*form.label) == after_prefix(label)) {
                found = {label, form.name};
                break;
            }
        }
    }
    return found;
}

std::string DrakeOrganizer::fold_label(const std::string& label) const {
    return label.starts_with("C_") ? "S_" + label.substr(2) : label;
}

void DrakeOrganizer::log_found(const std::string& label, const std::optional<std::string>& form_name) {
    log_.info("Found Form ID: {} -> {}", label, shown(form_name));
}

void DrakeOrganizer::log_not_mapped(const std::string& label) {
    log_.info("Form ID: {} not mapped for data extraction.", label);
}

const std::vector<const FormFields::Field*>& DrakeOrganizer::fields_containing(const std::string& fragment) {
    auto [it, added] = candidates_.try_emplace(fragment);
    if (added) {
        for (const FormFields::Field& f : form_fields_data_.in_form_order()) {
            if (text::contains(f.name, fragment)) {
                it->second.push_back(&f);
            }
        }
    }
    return it->second;
}

DrakeOrganizer::FieldValue DrakeOrganizer::check_if_form_field_has_value(const std::string&,
                                                                         const MappingField& field) {
    log_.info("Checking if form field has value: {}", field.name());
    FieldValue result{field.id(), "", ""};
    if (!text::contains(field.type(), "Form")) {
        return result;
    }
    const std::string s_variant = "S_" + std::string(after_prefix(field.id()));
    const std::vector<const FormFields::Field*>* candidates = &fields_containing(s_variant);
    if (!candidates->empty()) {
        result.key = s_variant;
    } else {
        candidates = &fields_containing(field.id());
    }
    if (candidates->size() == 1) {
        if (const std::string* value = candidates->front()->entry("/V")) {
            result.form_value = *value;
        }
    } else if (candidates->size() > 1 && log_.should_log(spdlog::level::debug)) {
        std::vector<std::string> names;
        for (const FormFields::Field* f : *candidates) {
            names.push_back(f->name);
        }
        log_.debug("Multiple form fields found {}", list_text(names));
    }
    return result;
}

void DrakeOrganizer::write_items(const std::string& form_name, DataTable& table, bool echo) {
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        const std::string value = check_if_form_field_has_value(form_name, field).form_value;
        if (echo) {
            log_.debug("{}: {}", field.name(), value);
        }
        table.append_row({field.name(), value});
    }
}

void DrakeOrganizer::write_entity(const std::string& form_name, DataTable& table,
                                  const std::string& name_text) {
    const std::vector<MappingField>& fields = form_mapping_.fields_of(form_name);
    Cell name;
    for (const MappingField& field : fields) {
        if (text::contains(field.name(), name_text)) {
            name = check_if_form_field_has_value(form_name, field).form_value;
        }
    }
    for (const MappingField& field : fields) {
        check_if_form_field_has_value(form_name, field);
        table.append_row({Cell(), name, "", "", ""});
    }
}

void DrakeOrganizer::write_info_to_table(const std::string&, const std::string& form_name,
                                         const PageRecord&) {
    log_.info("Writing {} to info dataframe", form_name);
    write_items(form_name, dataframe_form_info, false);
}

void DrakeOrganizer::write_income_to_table(const std::string&, const std::string& form_name,
                                           const PageRecord&) {
    log_.info("Writing {} to w2 dataframe", form_name);
    write_items(form_name, dataframe_w2, false);
}

void DrakeOrganizer::write_income_2_to_table(const std::string&, const std::string& form_name,
                                             const PageRecord&) {
    log_.info("Writing {} to int div dataframe", form_name);
    write_items(form_name, dataframe_interest_dividends, true);
}

void DrakeOrganizer::write_k1_to_table(const std::string&, const std::string& form_name, const PageRecord&) {
    log_.info("Writing {} to k1 dataframe", form_name);
    write_items(form_name, dataframe_k1, false);
}

void DrakeOrganizer::write_deductions_to_table(const std::string&, const std::string& form_name,
                                               const PageRecord&) {
    log_.info("Writing {} to deductions dataframe", form_name);
    write_items(form_name, dataframe_deductions, false);
}

void DrakeOrganizer::write_schedule_c_data_to_table(const std::string&, const std::string& form_name,
                                                    const PageRecord&) {
    log_.info("Writing {} to sch c dataframe", form_name);
    write_entity(form_name, dataframe_schedule_c, "Business Name");
}

void DrakeOrganizer::write_schedule_e_data_to_table(const std::string&, const std::string& form_name,
                                                    const PageRecord&) {
    log_.info("Writing {} to sch e dataframe", form_name);
    write_entity(form_name, dataframe_schedule_e, "Property description");
}

void DrakeOrganizer::write_schedule_f_data_to_table(const std::string&, const std::string& form_name,
                                                    const PageRecord&) {
    log_.info("Writing {} to sch f dataframe", form_name);
    write_entity(form_name, dataframe_schedule_f, "Principal Product");
}

void DrakeOrganizer::print_all_data_in_self() {
    const std::optional<std::string> file_name = file_name_without_extension_;
    dump_state(
        {{"file_name_without_extension", &file_name}, {"client_name", &client_name_}, {"year", &year_}},
        {{"dataframe_form_info", &dataframe_form_info},
         {"dataframe_schedule_e", &dataframe_schedule_e},
         {"dataframe_k1", &dataframe_k1},
         {"dataframe_schedule_c", &dataframe_schedule_c},
         {"dataframe_schedule_f", &dataframe_schedule_f},
         {"dataframe_w2", &dataframe_w2},
         {"dataframe_interest_dividends", &dataframe_interest_dividends}});
}

void DrakeOrganizer::remove_rows_with_empty_values(const std::vector<std::string>&) {
    log_.info("Removing rows with empty values");
    for (DataTable* t : {&dataframe_schedule_e, &dataframe_schedule_c, &dataframe_schedule_f}) {
        t->drop_absent({"Prior Year"});
    }
    drop_rows_without_value({{&dataframe_w2, "Source Name"},
                             {&dataframe_interest_dividends, "Source Name"},
                             {&dataframe_deductions, "Source Name"},
                             {&dataframe_form_info, "Prior Year"},
                             {&dataframe_k1, "Name of Entity"}});
}

void DrakeOrganizer::remove_duplicates() {
    log_.info("Removing duplicates");
    for (DataTable* t :
         {&dataframe_form_info, &dataframe_w2, &dataframe_interest_dividends, &dataframe_k1,
          &dataframe_deductions, &dataframe_schedule_c, &dataframe_schedule_e, &dataframe_schedule_f}) {
        t->drop_duplicates();
    }
}

DataTable DrakeOrganizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                  const std::optional<std::string>&) {
    log_.info("Creating export dataframe");
    auto item = [&](const char* name) {
        return dataframe_form_info.first_value_where("Item Description", name, "Prior Year");
    };
    const auto [tp_first, tp_last] = split_name(item("Taxpayer Name"));
    const auto [sp_first, sp_last] = split_name(item("Spouse Name"));

    std::vector<DocumentEntry> entries;
    add_entries(entries, dataframe_k1, "{Type}| {Name of Entity}");
    add_entries(entries, dataframe_w2, "{Type}| {Source Name}");
    add_entries(entries, dataframe_interest_dividends, "{Type}| {Source Name}");
    add_entries(entries, dataframe_schedule_e, "Rent & Royalties| {Description of Property}");
    add_entries(entries, dataframe_schedule_c, "Business| {Entity Description}");
    add_entries(entries, dataframe_schedule_f, "Farm| {Principal Product}");
    add_entries(entries, dataframe_deductions, "{Type}| {Source Name}");
    std::vector<std::string> lines;
    for (const DocumentEntry& e : entries) {
        lines.push_back(apply_label_rule(e.text, suppress_doc_label));
    }

    return compose_rows({"", file_name_without_extension_, tp_first, tp_last, item("Taxpayer Email"),
                         sp_first, sp_last, item("Spouse Email")},
                        lines, single_row, "Client Counter");
}

}  // namespace pellinor
