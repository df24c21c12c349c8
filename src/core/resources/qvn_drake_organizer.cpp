/*
 * Reads an organizer whose pages are recognised by labels found anywhere in their text and whose
 * values come from the PDF's form fields. The constructor prepares what the page pass relies on:
 * the mapping, the doubled label list, the form fields, and the writers that send a label's values
 * to a table. For a page, search_page_for_form_type picks a label, fold_label brings it to the
 * "S_" spelling the writers are keyed by, and read_field looks values up through
 * check_if_form_field_has_value. Once the tables are filled, create_export_dataframe turns them
 * into document lines.
 */
#include "resources/qvn_drake_organizer.h"

#include "resources/document_lines.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/text.h"

namespace pellinor {

namespace {

// A label from its third character on: "S_" and "C_" are variant prefixes.
std::string after_prefix(std::string_view label) {
    return text::without_first_code_points(label, 2);
}

// Splits a full name at its last space: ("Mary Ann", "Smith"); a name
// without a space is all first name.
std::pair<Cell, Cell> split_name(const Cell& name) {
    // A cell that holds no text gives two empty cells, so both name columns stay blank.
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
                               const std::vector<std::string>& select_pages_from_checkbox_list,
                               bool record_pages)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name),
                    record_pages) {
    // The mapping comes first because the label list and the later lookups read it. form_list_of
    // also rejects a form without a label at this point, before the PDF is opened.
    form_mapping_ = mapping();
    client_number_dumped_ = false;
    form_list_ = form_list_of(form_mapping_);
    select_labels(select_pages_from_checkbox_list);
    client_name_ = client_name_from_file_name(pdf_file_);
    open_pdf();
    // fields_containing keeps pointers to these fields, so form_fields_data_ must not be assigned
    // again once a value has been looked up.
    form_fields_data_ = read_organizer_form_fields(pdf_path_, "Drake", record_pages);

    const ItemRow typed{.name_column = "Type", .value_column = "Source Name"};
    // The column has to be a heading of the table it is paired with. The text may differ from it:
    // for "S_C.LD" the column is "Entity Description" and the text "Business Name".
    auto entity_named = [](const char* column, const char* text) {
        return EntityRow{.label_column = nullptr,
                         .name_column = column,
                         .name_text = text,
                         .stops_when_found = false,
                         .read_for_each_row = true};
    };
    // The keys use the "S_" spelling alone; a "C_" label has to pass through fold_label to match
    // one. "S_A.LD" and "S_OTHER.LD" share a writer, so their rows collect in one table.
    set_form_writers({
        {{"S_TPINFO.LD"},
         "info",
         items(dataframe_form_info, {.name_column = "Item Description", .value_column = "Prior Year"})},
        {{"S_INC.LD"}, "w2", items(dataframe_w2, typed)},
        {{"S_INC2.LD"},
         "int div",
         items(dataframe_interest_dividends,
               {.name_column = "Type", .value_column = "Source Name", .logged = true})},
        {{"S_C.LD"},
         "sch c",
         entity(dataframe_schedule_c, entity_named("Entity Description", "Business Name"))},
        {{"S_E.LD"},
         "sch e",
         entity(dataframe_schedule_e, entity_named("Description of Property", "Property description"))},
        {{"S_F.LD"},
         "sch f",
         entity(dataframe_schedule_f, entity_named("Principal Product", "Principal Product"))},
        {{"S_E2.LD"}, "k1", items(dataframe_k1, {.name_column = "Type", .value_column = "Name of Entity"})},
        {{"S_A.LD", "S_OTHER.LD"}, "deductions", items(dataframe_deductions, typed)},
    });
    // The entries hold addresses of this object's members and are good only while the object stays
    // where it was built. dataframe_deductions is marked as not dumped, yet
    // create_export_dataframe still uses its rows.
    set_tables({
        {.name = "dataframe_form_info",
         .table = &dataframe_form_info,
         .value_column = "Prior Year",
         .deduplicated = true},
        entity_table("dataframe_schedule_e", dataframe_schedule_e),
        {.name = "dataframe_k1",
         .table = &dataframe_k1,
         .value_column = "Name of Entity",
         .deduplicated = true},
        entity_table("dataframe_schedule_c", dataframe_schedule_c),
        entity_table("dataframe_schedule_f", dataframe_schedule_f),
        {.name = "dataframe_w2", .table = &dataframe_w2, .value_column = "Source Name", .deduplicated = true},
        {.name = "dataframe_interest_dividends",
         .table = &dataframe_interest_dividends,
         .value_column = "Source Name",
         .deduplicated = true},
        {.name = "dataframe_deductions",
         .table = &dataframe_deductions,
         .dumped = false,
         .value_column = "Source Name",
         .deduplicated = true},
    });
}

std::vector<std::string> DrakeOrganizer::form_list_of(const MappingFile& mapping) {
    std::vector<std::string> labels;
    for (const MappingForm& form : mapping.forms()) {
        if (!form.label) {
            fail_mapping(*form.place, label_member, "is missing");
        }
        labels.push_back(*form.label);
    }
    // Each label can be dereferenced here because the first pass has already failed on a missing
    // one. With "S_INC.LD" and "S_C.LD" the list becomes "S_INC.LD", "S_C.LD", "C_INC.LD",
    // "C_C.LD".
    for (const MappingForm& form : mapping.forms()) {
        labels.push_back(text::replace_all(*form.label, "S_", "C_"));
    }
    return labels;
}

// Unlike form_list_of, this passes over a form without a label instead of failing. It is static,
// so a page can be tested before a reader is built.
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
    // client_name_from_file_name leaves the extension on the name, so it is taken off here, for
    // the summary only.
    summary.client_name = text::without_extension(summary.client_name);
    return summary;
}

// The outer loop runs through the whole list without stopping, so the last label found on the page
// wins. As the "C_" labels stand in the second half of form_list_, a page that prints both
// "S_E.LD" and "C_E.LD" is classified as "C_E.LD". A page without a known label gives an empty
// Classification.
Classification DrakeOrganizer::search_page_for_form_type(const PageRecord& page_info) {
    Classification found;
    for (const std::string& label : form_list_) {
        if (!text::contains(page_info.text, label)) {
            continue;
        }
        for (const MappingForm& form : form_mapping_.forms()) {
            // The mapping is written with one spelling, so the labels are compared without their
            // prefixes: "C_E.LD" and "S_E.LD" both leave "E.LD". The break ends only this inner
            // search, which makes the first form in file order supply the name.
            if (after_prefix(*form.label) == after_prefix(label)) {
                found = {label, form.name};
                break;
            }
        }
    }
    return found;
}

std::string DrakeOrganizer::fold_label(const std::string& label) const {
    // "C_E.LD" becomes "S_E.LD"; a label with another beginning is returned as it is.
    return label.starts_with("C_") ? "S_" + label.substr(2) : label;
}

void DrakeOrganizer::log_found(const std::string& label, const std::optional<std::string>& form_name) {
    log_.info("Found Form ID: {} -> {}", label, shown(form_name));
}

void DrakeOrganizer::log_not_mapped(const std::string& label) {
    log_.info("Form ID: {} not mapped for data extraction.", label);
}

const std::vector<const FormFields::Field*>& DrakeOrganizer::fields_containing(const std::string& fragment) {
    // try_emplace leaves an existing entry alone, so the scan over the form fields runs only for a
    // new fragment. A fragment without matches is remembered too, as an empty list. References to
    // the elements of an unordered_map survive later insertions, so a returned list stays usable
    // while others are added.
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

DrakeOrganizer::FormFieldLookup DrakeOrganizer::check_if_form_field_has_value(const std::string&,
                                                                              const MappingField& field) {
    log_.info("Checking if form field has value: {}", field.name());
    FormFieldLookup result{field.id(), "", ""};
    if (!text::contains(field.type(), "Form")) {
        return result;
    }
    // The first two characters of the id are replaced whatever they are: "C_AB1" is tried as
    // "S_AB1", and an id that already starts with "S_" stays the same.
    const std::string s_variant = "S_" + std::string(after_prefix(field.id()));
    const std::vector<const FormFields::Field*>* candidates = &fields_containing(s_variant);
    if (!candidates->empty()) {
        result.key = s_variant;
    } else {
        // The id as written is tried only when no field name contains the "S_" variant. Several
        // matches for the variant do not lead here, and result.key keeps the plain id.
        candidates = &fields_containing(field.id());
    }
    // Only a single match gives a value. The search is by substring, so "S_AB1" also matches a
    // field named "S_AB10"; with both in the file the result stays empty. A single field without
    // "/V" still reports its name, with an empty value.
    if (candidates->size() == 1) {
        result.form_field = candidates->front()->name;
        if (const std::string* value = candidates->front()->entry("/V")) {
            result.form_value = *value;
        }
    } else if (candidates->size() > 1 && log_.should_log(spdlog::level::debug)) {
        // The names are gathered only when debug logging is on, since they serve the message
        // alone.
        std::vector<std::string> names;
        for (const FormFields::Field* f : *candidates) {
            names.push_back(f->name);
        }
        log_.debug("Multiple form fields found {}", list_text(names));
    }
    return result;
}

OrganizerBase::FieldValue DrakeOrganizer::read_field(const FormPage& form, const MappingField& field) {
    FormFieldLookup lookup = check_if_form_field_has_value(form.form_name, field);
    // The record copies the value, so it has to be made before the return moves it away. Without a
    // single matching field it shows the key that was tried, so the record still tells what was
    // searched for.
    record({.field_name = field.name(),
            .form_field = lookup.form_field.empty() ? lookup.key : lookup.form_field,
            .form_text = lookup.form_value,
            .widgets = widgets_of(form_fields_data_, lookup.form_field)});
    return {std::move(lookup.form_value), ""};
}

DataTable DrakeOrganizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                  const std::optional<std::string>&) {
    log_.info("Creating export dataframe");
    // The form holds each full name in one item, while the export has separate first and last name
    // columns.
    const auto [tp_first, tp_last] = split_name(info_item(dataframe_form_info, "Taxpayer Name"));
    const auto [sp_first, sp_last] = split_name(info_item(dataframe_form_info, "Spouse Name"));

    // The entries are not sorted afterwards, so the order of these calls sets the order in which
    // they reach document_lines. The names in braces must be column headings of the table passed
    // with them.
    std::vector<DocumentEntry> entries;
    add_entries(entries, dataframe_k1, "{Type}| {Name of Entity}");
    add_entries(entries, dataframe_w2, "{Type}| {Source Name}");
    add_entries(entries, dataframe_interest_dividends, "{Type}| {Source Name}");
    add_entries(entries, dataframe_schedule_e, "Rent & Royalties| {Description of Property}");
    add_entries(entries, dataframe_schedule_c, "Business| {Entity Description}");
    add_entries(entries, dataframe_schedule_f, "Farm| {Principal Product}");
    add_entries(entries, dataframe_deductions, "{Type}| {Source Name}");

    return compose_rows({"", file_name_without_extension_, tp_first, tp_last,
                         info_item(dataframe_form_info, "Taxpayer Email"), sp_first, sp_last,
                         info_item(dataframe_form_info, "Spouse Email")},
                        document_lines(entries, suppress_doc_label), single_row, "Client Counter");
}

}  // namespace pellinor
