/*
 * Reads an organizer whose form-field names are built from a prefix, a section, an instance number
 * and an id. The constructor takes year and client number from the first fitting field name and
 * forms the prefix from them, which even the client's name needs. search_page_for_form_type then
 * finds a page's label and counts it; the count tells build_form_field_name which copy of the form
 * is being read, so a page must be searched before its fields are read. The writers fill the
 * tables from form fields, page boxes or both, and create_export_dataframe lists the rows that
 * have a name.
 */
#include "resources/qvn_ultratax_organizer.h"

#include "resources/qvn_document_list.h"

#include <algorithm>
#include <stdexcept>

#include "resources/document_lines.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/text.h"

namespace pellinor {

namespace {

// The label sits at the same height in both layouts; the landscape box is the portrait one moved
// 175 points to the right.
constexpr SearchArea portrait_label_area{{570, 16, 586, 27}};
constexpr SearchArea landscape_label_area{{745, 16, 761, 27}};
// Labels whose pages are counted. A label needs an entry here before fields of its form can be
// looked up, because count_of throws for others; form "1" alone does without its count. The list
// covers the labels that have a writer and also holds a few that have none.
const char* const counted_labels[] = {"1",  "2",  "10", "11", "12", "13", "14", "17b", "24", "28", "29",
                                      "31", "33", "34", "38", "54", "55", "57", "58",  "59", "80"};

}  // namespace

ultratax_organizer::ultratax_organizer(StatusLine* parent, std::string pdf_file,
                                       std::string organizer_file_path,
                                       const std::vector<std::string>& select_pages_from_checkbox_list,
                                       bool record_pages)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name),
                    record_pages) {
    form_mapping_ = mapping();
    client_number_dumped_ = false;
    select_labels(select_pages_from_checkbox_list);
    // The counts start at zero and go up as pages are found, so the first page with a label
    // becomes instance 1.
    for (const char* label : counted_labels) {
        form_list_with_counts_.emplace_back(label, 0);
    }
    open_pdf();
    // The order from here to get_client_name is fixed: the identity comes from the form fields,
    // the prefix from the identity, and the name is looked up through field names that begin with
    // the prefix.
    form_fields_data_ = read_organizer_form_fields(pdf_path_, "UltraTax", record_pages);
    auto [year, client_number] = get_client_number_and_year_from_form_fields_data();
    year_ = std::move(year);
    client_number_ = std::move(client_number);
    // Puts back together the start of the field names, such as "CSIEORG2020_1001" for year 2020
    // and client 1001.
    field_prefix_ = "CSIEORG" + *year_ + "_" + *client_number_;
    // This works before any page has been searched, because form "1" uses a fixed instance number
    // and the lookup is made without a page.
    client_name_ = get_client_name();

    auto items_of = [this](DataTable& table, ItemRow row) { return items(table, row); };
    // Several forms write to the same interest and dividends table; the fixed "Form Type" tells
    // their rows apart and becomes the label of the export line.
    auto payer = [&](const char* form_type) {
        return items_of(dataframe_interest_dividends,
                        {.value_column = "Name", .fixed = {"Form Type", form_type}});
    };
    // Forms that need more than one row per field list have their own write methods: numbered
    // groups, K-1 entities, a business with its items, and a broker joined with an account. The
    // others use the shared items writer.
    set_form_writers({
        {{"1", "2"},
         "info",
         items_of(dataframe_form_info, {.name_column = "Item Description", .value_column = "Prior Year"}),
         false},
        {{"10"},
         "income summary",
         [this](const FormPage& f) { write_groups(f, dataframe_income_summary, 50); },
         false},
        {{"11"},
         "interest dividends summary",
         [this](const FormPage& f) { write_groups(f, dataframe_interest_dividends_summary, 50); },
         false},
        {{"12"}, "w2", items_of(dataframe_w2, {.value_column = "Employer Name"}), false},
        {{"13"}, "int div", payer("1099INT"), false},
        {{"14"}, "int div", payer("1099DIV"), false},
        {{"17b"}, "int div", [this](const FormPage& f) { write_broker(f); }, false},
        {{"24"}, "int div", payer("1099R"), false},
        {{"28"}, "sch c", [this](const FormPage& f) { write_business(f); }},
        {{"38"}, "k1", [this](const FormPage& f) { write_k1(f); }},
        {{"54"}, "education", items_of(dataframe_education, {.value_column = "Description"}), false},
        {{"55"}, "int div", payer("1099Q"), false},
        {{"57", "58", "59"},
         "sch a",
         items_of(dataframe_schedule_a, {.value_column = "Item Description", .box_column = "Prior Year"}),
         false},
        {{"80"}, nullptr, items_of(dataframe_dependent_care, {.value_column = "Description"}), false},
    });
    // The entries point at members of this object, so it must not change its place while they are
    // in use.
    set_tables({
        {.name = "dataframe_form_info", .table = &dataframe_form_info},
        {.name = "dataframe_k1", .table = &dataframe_k1},
        entity_table("dataframe_schedule_c", dataframe_schedule_c),
        {.name = "dataframe_w2", .table = &dataframe_w2},
        {.name = "dataframe_interest_dividends", .table = &dataframe_interest_dividends},
        {.name = "dataframe_schedule_a", .table = &dataframe_schedule_a},
        {.name = "dataframe_education", .table = &dataframe_education},
        {.name = "dataframe_dependent_care", .table = &dataframe_dependent_care},
        {.name = "dataframe_income_summary", .table = &dataframe_income_summary},
        {.name = "dataframe_interest_dividends_summary", .table = &dataframe_interest_dividends_summary},
    });
}

// The landscape box is read only when the portrait box is empty. The logger is passed on to both
// reads; looks_like calls this without one.
std::string ultratax_organizer::label_of(const PageRecord& page, spdlog::logger* log) {
    std::string label = text_in(page, portrait_label_area, log);
    return label.empty() ? text_in(page, landscape_label_area, log) : label;
}

bool ultratax_organizer::looks_like(const PageRecord& page, const MappingFile& mapping) {
    return mapping.knows_label(label_of(page));
}

std::pair<std::string, std::string> ultratax_organizer::get_client_number_and_year_from_form_fields_data()
    const {
    return identity_from_field_names(form_fields_data_);
}

std::pair<std::string, std::string> ultratax_organizer::identity_from_field_names(const FormFields& fields) {
    for (const FormFields::Field& field : fields.in_form_order()) {
        // Testing for "_" guarantees that the split below has at least two pieces, so pieces[1]
        // exists.
        if (text::contains(field.name, "CSIEORG") && text::contains(field.name, "_")) {
            const std::vector<std::string> pieces = text::split(field.name, "_");
            // "CSIEORG" has seven characters, so "CSIEORG2020_1001_..." gives the year "2020" and
            // the client number "1001". The first fitting field decides; later ones are not
            // compared with it.
            return {text::without_first_code_points(pieces[0], 7), pieces[1]};
        }
    }
    throw ForeignOrganizerError("Client number and year not found in form fields data");
}

ReadingSummary ultratax_organizer::reading_summary() const {
    ReadingSummary summary = OrganizerBase::reading_summary();
    // get_client_name joins the parts as "last , first", with a space on both sides of the comma,
    // and this split depends on that exact separator. "Smith , Jane" becomes "Jane Smith".
    const std::vector<std::string> pieces = text::split(summary.client_name, " , ");
    if (pieces.size() == 2) {
        const std::string last = pieces[0] == "NoLastName" ? "" : pieces[0];
        const std::string first = pieces[1] == "NoFirstName" ? "" : pieces[1];
        // With one part missing, the placeholder has become empty text and strip removes the space
        // left over: "NoLastName , Jane" gives "Jane".
        summary.client_name = text::strip(first + " " + last);
    }
    return summary;
}

std::string ultratax_organizer::get_client_name() {
    std::string first;
    std::string last;
    for (const MappingForm& form : form_mapping_.forms()) {
        // A form without a label also differs from "1" and is skipped. More than one form may
        // carry the label "1", so the search goes on until both names are filled.
        if (form.label != "1" || !form.fields) {
            continue;
        }
        for (const MappingField& field : *form.fields) {
            if (field.field_name != "Taxpayer First Name" && field.field_name != "Taxpayer Last Name") {
                continue;
            }
            // No page is passed, so only the form field is read, even if the mapping also gives a
            // box for the name.
            const std::string value = check_if_form_field_has_value("1", field, nullptr).form_value;
            (*field.field_name == "Taxpayer First Name" ? first : last) = value;
            if (!first.empty() && !last.empty()) {
                return last + " , " + first;
            }
        }
    }
    // One name alone is still returned, with a placeholder for the other, so that the text keeps
    // its two parts for reading_summary.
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
    // Reached for a label that is not in counted_labels. A missing count is an error and not zero,
    // since zero would give the name of an instance that no page has.
    throw std::out_of_range("The form label " + label + " has no page count");
}

// The second page found with label "28" and a field with section "X" and id "7" give the prefix
// followed by "_X_2_7". The number is the count at the moment of the call, so a page's fields have
// to be read before the next page with that label is searched.
std::string ultratax_organizer::build_form_field_name(const std::string& form,
                                                      const MappingField& field) const {
    const std::string instance = form == "1" ? "1" : std::to_string(count_of(form));
    return field_prefix_ + "_" + field.section() + "_" + instance + "_" + field.id();
}

// Reads a field from up to two sources, chosen by its type: "Form" asks for the form field, "Data"
// for the box on the page. A type that contains both words fills both values, and one with neither
// leaves them empty.
ultratax_organizer::FieldCheck ultratax_organizer::check_if_form_field_has_value(
    const std::string& form_found, const MappingField& field, const PageRecord* page_info) {
    log_.info("Checking if form field has value: {}", field.name());
    FieldCheck result{field.name(), "", "", ""};
    if (text::contains(field.type(), "Form")) {
        const std::string n = build_form_field_name(form_found, field);
        // The built name is reported even when no such form field exists, so a record shows what
        // was looked for.
        result.form_field = n;
        // The name is tried as a prefix, since a field may carry a further suffix. One match is
        // taken at once. With several, as for "_7" beside "_70", a single field that continues
        // with "_" is preferred, and failing that the field with exactly the built name. If
        // nothing fits, chosen stays null and the value empty.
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
            // The text comes from "/DV", the default value of a PDF field, and not from "/V",
            // which holds its current value. A field without "/DV" gives empty text.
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
    // The method returns a reference, so the empty result needs an object that outlives the call.
    static const std::vector<MappingField> none;
    const MappingForm* form = form_mapping_.first_with_label(form_found);
    if (form == nullptr || !form->fields || form->fields->empty()) {
        log_.warn("No form fields found for {}", form_found);
        return none;
    }
    return *form->fields;
}

// Returns the first match, or null when the group lacks that field. The pointer leads into the
// vector passed in and is good only as long as that vector is unchanged.
const MappingField* ultratax_organizer::get_field_by_name_and_group(
    const std::vector<MappingField>& form_fields, const std::string& field_name, int group_id) {
    for (const MappingField& field : form_fields) {
        if (field.field_name == field_name && field.group_id == group_id) {
            return &field;
        }
    }
    return nullptr;
}

// This has a lasting effect: each call raises the count of the label it finds. Searching the same
// page twice would make the later lookups use the next instance number.
Classification ultratax_organizer::search_page_for_form_type(const PageRecord& dic_text) {
    log_.info("Searching for form type");
    const std::string label = label_of(dic_text, &log_);
    if (label.empty()) {
        log_.info("No form type found on page.");
    }
    // An empty or uncounted label changes nothing here and is still returned. The form name stays
    // unset, and fields_of_form works from the label instead.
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

std::vector<BBox> ultratax_organizer::label_boxes() const {
    return {portrait_label_area.searched(), landscape_label_area.searched()};
}

OrganizerBase::FieldValue ultratax_organizer::read_field(const FormPage& form, const MappingField& field) {
    FieldCheck check = check_if_form_field_has_value(form.label, field, form.page);
    // The same two conditions decide in check_if_form_field_has_value whether the box is read, so
    // the record shows a box only if its text was really taken from it.
    const bool boxed = form.page != nullptr && text::contains(field.type(), "Data");
    record({.field_name = field.name(),
            .form_field = check.form_field,
            .form_text = check.form_value,
            .box = boxed ? std::optional<BBox>(field.bbox()) : std::nullopt,
            .box_text = check.box_value,
            .widgets = widgets_of(form_fields_data_, check.form_field)});
    // The two texts are moved out only now, after the record has copied them.
    return {std::move(check.form_value), std::move(check.box_value)};
}

const std::vector<MappingField>& ultratax_organizer::fields_of_form(const std::string& label,
                                                                    const std::string&) {
    // The form name is ignored because search_page_for_form_type gives none.
    return get_form_fields(label);
}

// Writes one row for each group number from 1 to groups, including those the mapping lacks or
// whose fields are empty. The table can therefore hold many blank rows, which
// create_export_dataframe leaves out.
void ultratax_organizer::write_groups(const FormPage& form, DataTable& table, int groups) {
    if (form.fields.empty()) {
        return;
    }
    auto form_value = [&](const char* name, int group) {
        // A group without this field gives empty text, so the row keeps its two cells.
        const MappingField* field = get_field_by_name_and_group(form.fields, name, group);
        return field ? read_field(form, *field).text : std::string();
    };
    for (int g = 1; g <= groups; ++g) {
        std::string form_type = form_value("Form Type", g);
        table.append_row({std::move(form_type), form_value("Description", g)});
    }
}

void ultratax_organizer::write_k1(const FormPage& form) {
    if (form.fields.empty()) {
        return;
    }
    // The entity number is read in its box; EIN and name come from the form fields alone.
    const FormPage without_page{form.label, form.form_name, nullptr, form.fields};
    // Three entities fit on a page, and each gives a row even when it is blank. Those without a
    // name are dropped at export.
    for (int g = 1; g <= 3; ++g) {
        std::string values[3];
        const char* names[3] = {"Entity Number", "EIN", "Name of Entity"};
        for (int i = 0; i < 3; ++i) {
            if (const MappingField* field = get_field_by_name_and_group(form.fields, names[i], g)) {
                // Only the first item gets the real page. For the other two the null page turns
                // off the box reading, so their values and records hold form-field text alone.
                const FieldValue v = read_field(i == 0 ? form : without_page, *field);
                values[i] = i == 0 ? v.box_text : v.text;
            }
        }
        dataframe_k1.append_row({values[0], values[1], values[2]});
    }
}

void ultratax_organizer::write_business(const FormPage& form) {
    Cell number;
    Cell description;
    // Number and description are needed in every row, so they are collected first, wherever they
    // stand in the field list. The search ends as soon as both hold text; until then a later match
    // replaces an earlier one.
    for (const MappingField& field : form.fields) {
        if (text::contains(field.name(), "Entity Number")) {
            number = read_field(form, field).box_text;
        }
        if (text::contains(field.name(), "Entity Description")) {
            description = read_field(form, field).text;
        }
        if (!number.to_string().empty() && !description.to_string().empty()) {
            break;
        }
    }
    for (const MappingField& field : form.fields) {
        // Only exact names are left out here, while the pass above accepts names that merely
        // contain them. A field with a longer name thus also gets a row of its own.
        if (field.name() == "Entity Number" || field.name() == "Entity Description") {
            continue;
        }
        const FieldValue v = read_field(form, field);
        // A row is added for an empty field as well, with the form-field text and the box text in
        // separate columns.
        dataframe_schedule_c.append_row({number, description, field.name(), v.text, v.box_text});
    }
}

void ultratax_organizer::write_broker(const FormPage& form) {
    std::optional<std::string> broker;
    std::string account;
    for (const MappingField& field : form.fields) {
        if (text::contains(field.name(), "Broker Name")) {
            broker = read_field(form, field).text;
        }
        if (text::contains(field.name(), "Account Number")) {
            account = read_field(form, field).text;
        }
    }
    // An empty broker name gives no entry: it would read " - 1234".
    if (!broker || broker->empty()) {
        return;
    }
    // Spaces at the end would otherwise count among the last four characters: "00123456 " has to
    // give "3456" and not "456 ".
    const std::string trimmed(text::strip(account));
    dataframe_interest_dividends.append_row(
        {"1099CONS", *broker + " - " + text::last_code_points(trimmed, 4)});
}

DataTable ultratax_organizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                      const std::optional<std::string>&) {
    log_.info("Creating export dataframe");
    // Without form info there are no identity cells to fill, so a single row with a notice takes
    // the place of the normal result. It still carries the client number and the file name, which
    // tell which organizer failed.
    if (dataframe_form_info.empty()) {
        log_.warn("No form info data found. Cannot create export dataframe.");
        DataTable notice(document_list::column_names());
        // The cells follow document_list::column_names() by position, so a change to those columns
        // means changing this row too.
        notice.append_row({client_number_.value_or(""), file_name_without_extension_,
                           "Could not extract data. Check Organizer Format", "", "", "", "", "", ""});
        return notice;
    }
    struct Category {
        const DataTable* table;
        const char* value_column;
        const char* label;         // a fixed label, or
        const char* label_column;  // the column that holds it
    };
    // The order of this list is the order of the exported lines, as nothing is sorted later. Each
    // entry sets exactly one of label and label_column; the loop reads the column only when the
    // fixed label is null.
    const Category categories[] = {
        {&dataframe_income_summary, "Description", nullptr, "Form Type"},
        {&dataframe_interest_dividends_summary, "Description", nullptr, "Form Type"},
        {&dataframe_w2, "Employer Name", "W-2", nullptr},
        {&dataframe_interest_dividends, "Name", nullptr, "Form Type"},
        {&dataframe_schedule_c, "Entity Description", "Business", nullptr},
        {&dataframe_education, "Description", "1098-T", nullptr},
        {&dataframe_schedule_a, "Item Description", "Deductions", nullptr},
        {&dataframe_dependent_care, "Description", "Dependent Care", nullptr},
        {&dataframe_k1, "Name of Entity", "K-1", nullptr}};
    DocumentLines lines;
    for (const Category& c : categories) {
        for (std::size_t r = 0; r < c.table->row_count(); ++r) {
            const std::string value = c.table->at(r, c.value_column).to_string();
            // This drops the blank rows that write_groups and write_k1 leave for unused groups.
            if (value.empty()) {
                continue;
            }
            const std::string label = c.label ? c.label : c.table->at(r, c.label_column).to_string();
            // A W-2 row for "Employer A" is passed on as "W-2| Employer A"; an interest row takes
            // its first part from "Form Type", as in "1099INT| Bank A".
            lines.push_back(document_line(label + "| " + value, suppress_doc_label, false));
        }
    }
    return compose_rows(
        identity_cells(dataframe_form_info, {"Taxpayer First Name", "Taxpayer Last Name", "Taxpayer Email",
                                             "Spouse First Name", "Spouse Last Name", "Spouse Email"}),
        lines, single_row);
}

}  // namespace pellinor
