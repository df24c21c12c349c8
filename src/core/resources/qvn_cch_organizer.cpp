#include "resources/qvn_cch_organizer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "support/installation.h"
#include "support/logging.h"
#include "support/text.h"

namespace pellinor {

namespace {

constexpr const char* label_member = "form_label";
constexpr BBox label_box{500, 35, 590, 65};

}  // namespace

bool operator<(const SectionKey& a, const SectionKey& b) {
    // Numbers of any length: fewer digits is smaller, then digit by digit.
    if (a.digits.size() != b.digits.size()) {
        return a.digits.size() < b.digits.size();
    }
    if (a.digits != b.digits) {
        return a.digits < b.digits;
    }
    return a.letters < b.letters;
}

SectionKey section_key(const std::string& label) {
    std::size_t i = 0;
    while (i < label.size() && std::isdigit(static_cast<unsigned char>(label[i]))) {
        ++i;
    }
    std::size_t j = i;
    while (j < label.size() && std::isalpha(static_cast<unsigned char>(label[j]))) {
        ++j;
    }
    std::string digits = label.substr(0, i);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return {digits, label.substr(i, j - i)};
}

cch_organizer::cch_organizer(StatusLine* parent, std::string pdf_file, std::string organizer_file_path,
                             std::string product,
                             const std::vector<std::string>& select_pages_from_checkbox_list)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name)) {
    open_pdf();
    load_mapping(mapping_file_name, label_member);
    select_labels(select_pages_from_checkbox_list);
    const Identity identity = identity_from_file_name(pdf_file_, product);
    client_number_ = identity.client_number;
    year_ = identity.year;

    dispatch_ = {{"3", writer(this, &cch_organizer::write_info_to_table)},
                 {"3A", writer(this, &cch_organizer::write_wages_to_table)},
                 {"5A", writer(this, &cch_organizer::write_interest_dividends_to_table)},
                 {"5B", writer(this, &cch_organizer::write_interest_dividends_to_table)},
                 {"5EA", writer(this, &cch_organizer::write_brokerage_to_table)},
                 {"6", writer(this, &cch_organizer::write_schedule_c_data_to_table)},
                 {"9", writer(this, &cch_organizer::write_pensions_to_table)},
                 {"9A", writer(this, &cch_organizer::write_pensions_to_table)},
                 {"10", writer(this, &cch_organizer::write_schedule_e_data_to_table)},
                 {"11", writer(this, &cch_organizer::write_k1_to_table)},
                 {"12", writer(this, &cch_organizer::write_schedule_f_data_to_table)},
                 {"13", writer(this, &cch_organizer::write_misc_income_to_table)},
                 {"14", writer(this, &cch_organizer::write_itemized_deductions_to_table)},
                 {"14A", writer(this, &cch_organizer::write_itemized_deductions_to_table)},
                 {"15", writer(this, &cch_organizer::write_itemized_deductions_to_table)},
                 {"16", writer(this, &cch_organizer::write_itemized_deductions_to_table)},
                 {"18", writer(this, &cch_organizer::write_misc_items_to_table)},
                 {"20", writer(this, &cch_organizer::write_tax_payments)},
                 {"20A", writer(this, &cch_organizer::write_tax_payments)}};
}

namespace {

// The identity a file name gives for a product, or why it gives none.
struct NamedIdentity {
    cch_organizer::Identity identity;
    std::string problem;  // "" when the name carries the identity
};

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

NamedIdentity identity_in_name(const std::string& pdf_file, const std::string& product) {
    const std::string name = text::without_extension(pdf_file);
    const bool axcess = product == "Axcess";
    if (!axcess && product != "Pro System") {
        return {};
    }
    // Axcess: "2024 X1001 Organizer.pdf"; Pro System: "24_1001_Organizer.pdf".
    const std::vector<std::string> pieces = text::split(name, axcess ? " " : "_");
    const std::string year_part = text::first_code_points(pieces[0], axcess ? 4 : 2);
    const std::string example = axcess ? "\"2024 X1001 Organizer.pdf\"" : "\"24_1001_Organizer.pdf\"";
    if (year_part.size() != (axcess ? 4U : 2U) || !all_digits(year_part)) {
        return {{}, "the file name does not start with the organizer year, as in " + example};
    }
    std::string client;
    if (pieces.size() > 1) {
        client = axcess ? text::without_first_code_points(pieces[1], 1) : pieces[1];
    }
    if (client.empty()) {
        return {{}, "the file name has no client number after the organizer year, as in " + example};
    }
    return {{client, axcess ? year_part : "20" + year_part}, ""};
}

}  // namespace

cch_organizer::Identity cch_organizer::identity_from_file_name(const std::string& pdf_file,
                                                               const std::string& product) {
    NamedIdentity named = identity_in_name(pdf_file, product);
    if (!named.problem.empty()) {
        throw OrganizerError(named.problem);
    }
    return named.identity;
}

bool cch_organizer::named_as(const std::string& pdf_file, const std::string& product) {
    return identity_in_name(pdf_file, product).problem.empty();
}

MappingFile cch_organizer::mapping() {
    return MappingFile::load(mapping_path(mapping_file_name), label_member);
}

std::vector<std::string> cch_organizer::extract_keys_mappings_list() {
    return pellinor::extract_keys_mappings_list(mapping());
}

std::string cch_organizer::label_of(const PageRecord& page, spdlog::logger* log) {
    return get_data_at_bbox_coordinates(page, label_box, 3, 3, log);
}

bool cch_organizer::looks_like(const PageRecord& page, const MappingFile& mapping) {
    const std::string label = label_of(page);
    return !label.empty() && mapping.first_with_label(label) != nullptr;
}

Classification cch_organizer::search_page_for_form_type(const PageRecord& page_info) {
    log_.info("Searching for form type");
    Classification found;
    found.label = label_of(page_info, &log_);
    if (!found.label->empty()) {
        if (const MappingForm* form = form_mapping_.first_with_label(*found.label)) {
            found.form_name = form->name;
        }
    }
    return found;
}

void cch_organizer::log_found(const std::string& label, const std::optional<std::string>& form_name) {
    log_.info("Found Form ID: {} -> {}", label, shown(form_name));
}

void cch_organizer::log_not_mapped(const std::string& label) {
    log_.info("Form ID {} not mapped for data extraction.", label);
}

std::optional<std::string> cch_organizer::process_conditional_presence_fields(const std::string& field_type,
                                                                              const std::string& field_name,
                                                                              const std::string& box_text) {
    if (box_text.empty()) {
        return std::nullopt;
    }
    if (field_type == "ConditionalPresence") {
        log_.info("Processing conditional presence fields");
        return field_name;
    }
    return box_text;
}

std::string cch_organizer::box_text(const MappingField& field, const PageRecord& page) {
    return get_data_at_bbox_coordinates(page, field.bbox(), 3, 3, &log_);
}

void cch_organizer::write_rows(const std::string& form_id, const std::string& form_name,
                               const PageRecord& page, DataTable& table) {
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        table.append_row({form_id, field.name(), box_text(field, page)});
    }
}

void cch_organizer::write_info_to_table(const std::string& form_id, const std::string& form_name,
                                        const PageRecord& page) {
    log_.info("Writing {} to info dataframe", form_name);
    write_rows(form_id, form_name, page, dataframe_form_info);
}

void cch_organizer::write_k1_to_table(const std::string& form_id, const std::string& form_name,
                                      const PageRecord& page) {
    log_.info("Writing {} to k1 dataframe", form_name);
    write_rows(form_id, form_name, page, dataframe_k1);
}

void cch_organizer::write_itemized_deductions_to_table(const std::string& form_id,
                                                       const std::string& form_name, const PageRecord& page) {
    log_.info("Writing {} to deductions dataframe", form_name);
    write_rows(form_id, form_name, page, dataframe_deductions);
}

void cch_organizer::write_misc_items_to_table(const std::string& form_id, const std::string& form_name,
                                              const PageRecord& page) {
    log_.info("Writing {} to misc items dataframe", form_name);
    write_rows(form_id, form_name, page, dataframe_misc_items);
}

void cch_organizer::write_misc_income_to_table(const std::string& form_id, const std::string& form_name,
                                               const PageRecord& page) {
    log_.info("Writing {} to misc income dataframe", form_name);
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        const std::optional<std::string> value =
            process_conditional_presence_fields(field.type(), field.name(), box_text(field, page));
        const std::string type = field.type() == "ConditionalPresence" ? "" : field.name();
        dataframe_misc_income.append_row({form_id, type, value ? Cell(*value) : Cell()});
    }
}

void cch_organizer::write_tax_payments(const std::string& form_id, const std::string& form_name,
                                       const PageRecord& page) {
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        const std::optional<std::string> value =
            process_conditional_presence_fields(field.type(), field.name(), box_text(field, page));
        dataframe_tax_payments.append_row({form_id, value ? Cell(*value) : Cell()});
    }
}

void cch_organizer::write_pairs(const std::string& form_id, const std::string& form_name,
                                const PageRecord& page, DataTable& table,
                                const std::function<bool(const std::string&)>& is_source) {
    Cell marker;
    Cell source;
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        if (field.name() == "TSJ") {
            marker = box_text(field, page);
        } else if (is_source(field.name())) {
            source = box_text(field, page);
        }
        if (source.is_text() && !source.text().empty()) {
            table.append_row({form_id, field.name(), marker, source});
            marker = Cell();
            source = Cell();
        }
    }
}

void cch_organizer::write_wages_to_table(const std::string& form_id, const std::string& form_name,
                                         const PageRecord& page) {
    log_.info("Writing {} to wage pension gambling dataframe", form_name);
    write_pairs(form_id, form_name, page, dataframe_wages_pension_gambling,
                [](const std::string& name) { return name == "W2"; });
}

void cch_organizer::write_interest_dividends_to_table(const std::string& form_id,
                                                      const std::string& form_name, const PageRecord& page) {
    log_.info("Writing {} to int div dataframe", form_name);
    write_pairs(form_id, form_name, page, dataframe_interest_dividends,
                [](const std::string& name) { return name.starts_with("1099"); });
}

void cch_organizer::write_brokerage_to_table(const std::string& form_id, const std::string& form_name,
                                             const PageRecord& page) {
    std::string payer;
    std::string account;
    bool have_payer = false;
    bool have_account = false;
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        if (field.name() == "Payer Name") {
            payer = box_text(field, page);
            have_payer = true;
        } else if (field.name() == "Account No") {
            account = text::last_code_points(box_text(field, page), 4);
            have_account = true;
        }
        if (have_payer && have_account) {
            const std::string source = account.empty() ? payer : payer + " - " + account;
            dataframe_brokerage_statement.append_row({form_id, field.name(), source});
            payer.clear();
            account.clear();
            have_payer = have_account = false;
        }
    }
}

void cch_organizer::write_pensions_to_table(const std::string& form_id, const std::string& form_name,
                                            const PageRecord& page) {
    log_.info("Writing {} to wage pension gambling dataframe", form_name);
    for (const MappingField& field : form_mapping_.fields_of(form_name)) {
        std::string source = field.name() == "1099R" ? box_text(field, page) : "";
        std::string marker;
        if (source.size() >= 2 && source[1] == ' ' &&
            (source[0] == 'T' || source[0] == 'J' || source[0] == 'S')) {
            marker = source.substr(0, 1);
            source = source.substr(2);
        } else if (form_id == "9") {
            marker = "T";
        }
        dataframe_wages_pension_gambling.append_row({form_id, field.name(), marker, source});
    }
}

void cch_organizer::write_schedule(const std::string& form_id, const std::string& form_name,
                                   const PageRecord& page, DataTable& table, const std::string& name_text) {
    const std::vector<MappingField>& fields = form_mapping_.fields_of(form_name);
    std::optional<std::string> name;
    for (const MappingField& field : fields) {
        if (text::contains(field.name(), name_text)) {
            name = box_text(field, page);
            if (!name->empty()) {
                break;
            }
        }
    }
    const Cell name_cell = name ? Cell(*name) : Cell();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        table.append_row({form_id, name_cell, "", "", ""});
    }
}

void cch_organizer::write_schedule_c_data_to_table(const std::string& form_id, const std::string& form_name,
                                                   const PageRecord& page) {
    log_.info("Writing {} to sch c dataframe", form_name);
    write_schedule(form_id, form_name, page, dataframe_schedule_c, "Business Name");
}

void cch_organizer::write_schedule_e_data_to_table(const std::string& form_id, const std::string& form_name,
                                                   const PageRecord& page) {
    log_.info("Writing {} to sch e dataframe", form_name);
    write_schedule(form_id, form_name, page, dataframe_schedule_e, "Description of Property");
}

void cch_organizer::write_schedule_f_data_to_table(const std::string& form_id, const std::string& form_name,
                                                   const PageRecord& page) {
    log_.info("Writing {} to sch f dataframe", form_name);
    write_schedule(form_id, form_name, page, dataframe_schedule_f, "Principal Product");
}

void cch_organizer::remove_rows_with_empty_values(const std::vector<std::string>&) {
    log_.info("Removing rows with empty values");
    for (DataTable* t : {&dataframe_schedule_e, &dataframe_schedule_c, &dataframe_schedule_f}) {
        t->drop_absent({"Prior Year"});
    }
    drop_rows_without_value({{&dataframe_wages_pension_gambling, "Source Name"},
                             {&dataframe_interest_dividends, "Source Name"},
                             {&dataframe_k1, "Name of Entity"},
                             {&dataframe_brokerage_statement, "Source Name"},
                             {&dataframe_deductions, "Source Name"},
                             {&dataframe_tax_payments, "Name"},
                             {&dataframe_misc_income, "Source Name"},
                             {&dataframe_misc_items, "Source Name"}});
}

void cch_organizer::remove_schedule_columns() {
    log_.info("Removing schedule columns");
    for (DataTable* t : {&dataframe_schedule_e, &dataframe_schedule_c, &dataframe_schedule_f}) {
        t->drop_columns({"Item Category", "Item Description", "Prior Year"});
    }
}

void cch_organizer::remove_duplicates() {
    log_.info("Removing duplicates");
    for (DataTable* t : {&dataframe_schedule_e, &dataframe_schedule_c, &dataframe_schedule_f}) {
        t->drop_duplicates();
    }
}

DataTable cch_organizer::roll_up_data(const DataTable& table, const std::string& blank_column,
                                      const std::string& rollup_column) {
    log_.info("Rolling up multi line data");
    print_all_data_in_self();
    // Walking upwards joins runs of continuation rows in reading order;
    // walking downwards and joining each to the last kept row does the same.
    DataTable joined(table.columns());
    for (std::size_t i = 0; i < table.row_count(); ++i) {
        const Cell& blank = table.at(i, blank_column);
        if (i > 0 && blank.is_text() && blank.text().empty()) {
            const std::size_t last = joined.row_count() - 1;
            joined.set(
                last, rollup_column,
                joined.at(last, rollup_column).to_string() + " " + table.at(i, rollup_column).to_string());
        } else {
            joined.append_row(table.row(i));
        }
    }
    return joined;
}

void cch_organizer::print_all_data_in_self() {
    const std::optional<std::string> file_name = file_name_without_extension_;
    dump_state({{"file_name_without_extension", &file_name},
                {"client_number", &client_number_},
                {"client_name", &client_name_},
                {"year", &year_}},
               {{"dataframe_form_info", &dataframe_form_info},
                {"dataframe_schedule_e", &dataframe_schedule_e},
                {"dataframe_k1", &dataframe_k1},
                {"dataframe_schedule_c", &dataframe_schedule_c},
                {"dataframe_schedule_f", &dataframe_schedule_f},
                {"dataframe_wages_pension_gambling", &dataframe_wages_pension_gambling},
                {"dataframe_interest_dividends", &dataframe_interest_dividends},
                {"dataframe_brokerage_statement", &dataframe_brokerage_statement},
                {"dataframe_deductions", &dataframe_deductions},
                {"dataframe_misc_items", &dataframe_misc_items},
                {"dataframe_tax_payments", &dataframe_tax_payments},
                {"dataframe_misc_income", &dataframe_misc_income}});
}

DataTable cch_organizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                 const std::optional<std::string>&) {
    log_.info("Creating export dataframe");
    auto item = [&](const char* name) {
        return dataframe_form_info.first_value_where("Item Description", name, "Prior Year");
    };
    dataframe_wages_pension_gambling = roll_up_data(dataframe_wages_pension_gambling, "TSJ", "Source Name");
    dataframe_interest_dividends = roll_up_data(dataframe_interest_dividends, "TSJ", "Source Name");

    std::vector<DocumentEntry> entries;
    add_entries(entries, dataframe_k1, "{Type}: {Name of Entity}", "Section");
    add_entries(entries, dataframe_wages_pension_gambling, "{Type}| {Source Name}", "Section");
    add_entries(entries, dataframe_interest_dividends, "{Type}| {Source Name}", "Section");
    add_entries(entries, dataframe_schedule_c, "Business| {Entity Description}", "Section");
    add_entries(entries, dataframe_schedule_e, "Rent & Royalties| {Description of Property}", "Section");
    add_entries(entries, dataframe_schedule_f, "Farm| {Principal Product}", "Section");
    add_entries(entries, dataframe_brokerage_statement, "Brokerage 1099| {Source Name}", "Section");
    add_entries(entries, dataframe_deductions, "Deductions - {Type}| {Source Name}", "Section");
    add_entries(entries, dataframe_tax_payments, "Estimate Payment| {Name}", "Section");
    add_entries(entries, dataframe_misc_income, "Misc Income| {Type} {Source Name}", "Section");
    add_entries(entries, dataframe_misc_items, "Misc Items| {Type} {Source Name}", "Section");

    print_all_data_in_self();
    for (DocumentEntry& e : entries) {
        e.text = text::replace_all(e.text, "[[YEAR]]", year_.value_or(""));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const DocumentEntry& a, const DocumentEntry& b) {
        const SectionKey ka = section_key(a.section);
        const SectionKey kb = section_key(b.section);
        if (ka < kb || kb < ka) {
            return ka < kb;
        }
        return a.text < b.text;
    });
    std::vector<std::string> lines;
    for (const DocumentEntry& e : entries) {
        lines.push_back(apply_label_rule(e.text, suppress_doc_label));
    }
    return compose_rows({client_number_ ? Cell(*client_number_) : Cell(), file_name_without_extension_,
                         item("TP First name and initial"), item("TP Last name"), item("TP E-mail address"),
                         item("SP First name and initial"), item("SP Last name"), item("SP E-mail address")},
                        lines, single_row);
}

}  // namespace pellinor
