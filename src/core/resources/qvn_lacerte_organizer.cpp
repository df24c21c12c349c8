/*
 * Reads an organizer from text at fixed places on the page: the form id from a label box, the
 * values from the boxes in the mapping. The constructor takes the client number from the file
 * name, opens the PDF and ties whole form ids to the tables their values go to.
 * search_page_for_form_type finds a page's id with form_id_of, and read_field then supplies the
 * text of each box it is asked for. The rows keep their form id, which create_export_dataframe
 * turns into a sort number so that the documents follow the order of the forms.
 */
#include "resources/qvn_lacerte_organizer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "resources/document_lines.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/tax_year.h"
#include "support/text.h"

namespace pellinor {

namespace {

// The narrow box first, then the wide one; a form id may stand 20 points
// beyond either across.
constexpr SearchArea narrow_label_area{{525, 38, 590, 60}, 20, 3};
// This box starts 25 points further left and can take in more neighbouring text, which is why it
// serves only as the second try.
constexpr SearchArea wide_label_area{{500, 38, 590, 60}, 20, 3};

}  // namespace

lacerte_organizer::lacerte_organizer(StatusLine* parent, std::string pdf_file,
                                     std::string organizer_file_path,
                                     const std::vector<std::string>& select_pages_from_checkbox_list,
                                     bool record_pages)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name),
                    record_pages) {
    form_mapping_ = mapping();
    cleanup_level_ = spdlog::level::debug;
    select_labels(select_pages_from_checkbox_list);
    // This runs before open_pdf, so a file name without a client number fails before the PDF is
    // opened.
    client_number_ = client_number_from_file_name(pdf_file_);
    open_pdf();
    set_year_of_organizer();

    // Keep::presence goes with the two tables that are exported by their type alone, direct
    // deposits and misc income. The tables filled with Keep::value are exported with the name
    // beside the type.
    auto kept = [](Keep keep, bool skip_numbers) {
        return ItemRow{.label_column = "Form ID",
                       .name_column = "Type",
                       .value_column = "Source Name",
                       .keep = keep,
                       .skip_numbers = skip_numbers};
    };
    // The "Form ID" column is filled here as well, because create_export_dataframe needs it to
    // place the schedules among the other documents.
    auto entity_named = [](const char* column, const char* text) {
        return EntityRow{
            .label_column = "Form ID", .name_column = column, .name_text = text, .number_text = "No."};
    };
    // Each string is one whole form id as the page prints it, not a list: "10, 13.1, 13.2" is a
    // single key, commas and spaces included. Only separate strings, such as "25", "25 p2" and "25
    // p3", are alternatives that share a writer.
    set_form_writers({
        {{"1", "1 p2"},
         "info",
         items(dataframe_form_info,
               {.label_column = "Form ID", .name_column = "Item Description", .value_column = "Prior Year"})},
        {{"3, 6"}, "direct deposit", items(dataframe_direct_deposits, kept(Keep::presence, true))},
        {{"10, 13.1, 13.2"},
         "wages pension gambling",
         items(dataframe_wages_pension_gambling, kept(Keep::value, true))},
        {{"11, 12"}, "int div", items(dataframe_interest_dividends, kept(Keep::value, false))},
        {{"14.1"}, "misc income", items(dataframe_misc_income, kept(Keep::presence, false))},
        {{"16"}, "sch c", entity(dataframe_schedule_c, entity_named("Entity Description", "Business Name"))},
        {{"18"},
         "sch e",
         entity(dataframe_schedule_e, entity_named("Description of Property", "Description of Property"))},
        {{"19"},
         "sch f",
         entity(dataframe_schedule_f, entity_named("Principal Product", "Principal Product"))},
        {{"20.1,20.2", "20.3,20.4"},
         "k1",
         items(dataframe_k1, {.label_column = "Form ID",
                              .name_column = "Type",
                              .value_column = "Name of Entity",
                              .keep = Keep::value,
                              .skip_numbers = true})},
        {{"25", "25 p2", "25 p3"},
         "itemized deductions",
         items(dataframe_itemized_deductions, kept(Keep::value, true))},
    });
    // The tables are registered by address, so this object must stay in place while they are in
    // use. Their flags differ on purpose of content: interest and dividends are not marked as
    // deduplicated, while wages and K-1 rows are.
    set_tables({
        {.name = "dataframe_form_info", .table = &dataframe_form_info, .deduplicated = true},
        {.name = "dataframe_wages_pension_gambling",
         .table = &dataframe_wages_pension_gambling,
         .value_column = "Source Name",
         .deduplicated = true},
        {.name = "dataframe_interest_dividends",
         .table = &dataframe_interest_dividends,
         .value_column = "Source Name"},
        {.name = "dataframe_misc_income", .table = &dataframe_misc_income},
        {.name = "dataframe_k1",
         .table = &dataframe_k1,
         .value_column = "Name of Entity",
         .blank_only = true,
         .deduplicated = true},
        entity_table("dataframe_schedule_c", dataframe_schedule_c),
        entity_table("dataframe_schedule_e", dataframe_schedule_e),
        entity_table("dataframe_schedule_f", dataframe_schedule_f),
        {.name = "dataframe_itemized_deductions", .table = &dataframe_itemized_deductions},
        {.name = "dataframe_direct_deposits", .table = &dataframe_direct_deposits},
    });
}

std::string lacerte_organizer::form_id_of(const PageRecord& page) {
    // The first box that yields text decides, even if the mapping does not know that text; the
    // wide box is read only after an empty result from the narrow one.
    for (const SearchArea& area : {narrow_label_area, wide_label_area}) {
        std::string form_id = text_in(page, area);
        if (!form_id.empty()) {
            return form_id;
        }
    }
    return {};
}

bool lacerte_organizer::looks_like(const PageRecord& page, const MappingFile& mapping) {
    return mapping.knows_label(form_id_of(page));
}

bool lacerte_organizer::named_as(const std::string& pdf_file) {
    // The extension goes first; otherwise "Org-1001.pdf" would give "1001.pdf" as its second
    // piece. "Org--Smith.pdf" does have a second piece, but an empty one, and is refused.
    const std::vector<std::string> pieces = text::split(text::without_extension(pdf_file), "-");
    return pieces.size() >= 2 && !pieces[1].empty();
}

std::string lacerte_organizer::client_number_from_file_name(const std::string& pdf_file) {
    if (!named_as(pdf_file)) {
        throw OrganizerError(
            "the file name has no client number after its first \"-\", as in \"Org-1001-Smith.pdf\"");
    }
    // Index 1 exists here because named_as has just made the same split and found a second piece
    // that is not empty.
    return text::split(text::without_extension(pdf_file), "-")[1];
}

void lacerte_organizer::set_year_of_organizer() {
    log_.info("Setting year of organizer for {}", pdf_file_);
    year_ = "";
}

Classification lacerte_organizer::search_page_for_form_type(const PageRecord& page_info) {
    log_.info("Searching page for form type");
    return classified(form_id_of(page_info));
}

void lacerte_organizer::log_found(const std::string& label, const std::optional<std::string>& form_name) {
    log_.info("Found Form Form ID: {} -> {}", label, shown(form_name));
}

void lacerte_organizer::log_not_mapped(const std::string& label) {
    log_.warn("Form ID {} not mapped to any processing function.", label);
}

// Gives the pages of one form neighbouring sort numbers, so that "25", "25 p2" and "25 p3" become
// 25, 25.2 and 25.3. Only the part before the first comma counts; without a comma, find returns
// npos and substr takes the whole id.
double lacerte_organizer::extract_first_number_from_form_id(const std::string& form_id) {
    log_.debug("Extracting first number from form id: {}", form_id);
    const std::string part = form_id.substr(0, form_id.find(','));
    const bool has_letter = std::any_of(
        part.begin(), part.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    // An id without letters is read as a decimal number, so "20.1,20.2" keeps its fraction and
    // gives 20.1. With a letter, the steps below build the number from runs of digits.
    if (!has_letter) {
        return text::leading_number(part);
    }
    // The cast to unsigned char keeps isdigit defined for bytes outside ASCII. A start at the very
    // end of the text is allowed and gives an empty run.
    auto digit_run = [&](std::size_t from) {
        std::size_t end = from;
        while (end < part.size() && std::isdigit(static_cast<unsigned char>(part[end]))) {
            ++end;
        }
        return part.substr(from, end - from);
    };
    double number = 0;
    // The run stops at a point, so "13.1 cont" contributes 13 here. An id with letters but no
    // digit starts from 0.
    const std::size_t first_digit = part.find_first_of("0123456789");
    if (first_digit != std::string::npos) {
        number = text::leading_number(digit_run(first_digit));
    }
    // Looks for a "p" with a digit directly after it and passes over any other "p". The page
    // number is added in tenths, so pages 1 to 9 stay below the next whole form number: "25 p3"
    // gives 25 + 0.3.
    for (std::size_t p = part.find('p'); p != std::string::npos; p = part.find('p', p + 1)) {
        const std::string run = digit_run(p + 1);
        if (!run.empty()) {
            number += text::leading_number(run) / 10;
            break;
        }
    }
    // A continuation sorts just behind the page it continues: "25 p3 cont" gives 25.3 + 0.01 =
    // 25.31, still before "25 p4" at 25.4.
    if (text::contains(part, "cont")) {
        number += 0.01;
    }
    return number;
}

std::vector<BBox> lacerte_organizer::label_boxes() const {
    // These are the boxes after widening, the areas form_id_of really searches, not the plain
    // constants.
    return {narrow_label_area.searched(), wide_label_area.searched()};
}

OrganizerBase::FieldValue lacerte_organizer::read_field(const FormPage& form, const MappingField& field) {
    // Without a page there is nothing to read, and the value is empty. The record takes a copy, so
    // it must come before the move in the return.
    std::string text = form.page ? get_data_at_bbox_coordinates(*form.page, field.bbox()) : "";
    record({.field_name = field.name(), .box = field.bbox(), .box_text = text});
    return {std::move(text), ""};
}

DataTable lacerte_organizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                     const std::optional<std::string>& year) {
    log_.info("Creating export dataframe");
    // The last argument names the column that goes along with an entry for sorting. The names in
    // braces must be headings of the same table.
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

    // Sorting has to come before document_lines, because the form id is a property of the entries.
    // Documents from "20.1,20.2" thus stand between those from "19" and "25", whatever the order
    // of the calls above.
    order_entries(entries, year ? *year : default_tax_year(),
                  [this](const std::string& form_id) { return extract_first_number_from_form_id(form_id); });
    return compose_rows(identity_cells(dataframe_form_info, taxpayer_and_spouse_items),
                        document_lines(entries, suppress_doc_label), single_row);
}

}  // namespace pellinor
