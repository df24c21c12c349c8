/*
 * Turns the printed pages of a CCH organizer into document request rows. The constructor opens the
 * PDF, takes client number and year from the file name and registers, for groups of form labels, a
 * writer that reads the form's mapped boxes and appends rows to one of the member tables. A page
 * is classified by the text in its label box, and that label also becomes the first cell of the
 * rows the writers here build. create_export_dataframe comes last: it joins continuation rows,
 * turns the tables into entries, orders them by section and composes the result.
 */
#include "resources/qvn_cch_organizer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "resources/document_lines.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/text.h"

namespace pellinor {

namespace {

// The tolerances stay at SearchArea's default of 3. label_of and label_boxes both use this
// constant, so the area reported is the area searched.
constexpr SearchArea label_area{{500, 35, 590, 65}};

}  // namespace

// Compares the numbers as text, so no label is too long for an integer type. This holds only while
// `digits` has no leading zeros, which section_key ensures: "9" sorts before "14" because it is
// shorter. A label without a number has empty digits and comes first.
bool operator<(const SectionKey& a, const SectionKey& b) {
    // Numbers of any length: fewer digits is smaller, then digit by digit.
    if (a.digits.size() != b.digits.size()) {
        return a.digits.size() < b.digits.size();
    }
    // The lengths are equal here, so character order is also numeric order: "14" before "18".
    if (a.digits != b.digits) {
        return a.digits < b.digits;
    }
    // An empty suffix is smallest, so "9" comes before "9A" and "5A" before "5B".
    return a.letters < b.letters;
}

// Takes two adjoining runs from the start of the label, digits and then letters, and ignores the
// rest: "014A-2" gives "14" and "A". Either run may be empty.
SectionKey section_key(const std::string& label) {
    std::size_t i = 0;
    // The cast matters for bytes above 127: a negative char passed to std::isdigit or std::isalpha
    // is undefined behaviour.
    while (i < label.size() && std::isdigit(static_cast<unsigned char>(label[i]))) {
        ++i;
    }
    std::size_t j = i;
    while (j < label.size() && std::isalpha(static_cast<unsigned char>(label[j]))) {
        ++j;
    }
    std::string digits = label.substr(0, i);
    // find_first_not_of gives npos when there is no digit other than 0. The min turns that into
    // the full length, so "000" becomes "" while "007" loses two characters and becomes "7".
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return {digits, label.substr(i, j - i)};
}

cch_organizer::cch_organizer(StatusLine* parent, std::string pdf_file, std::string organizer_file_path,
                             std::string product,
                             const std::vector<std::string>& select_pages_from_checkbox_list,
                             bool record_pages)
    : OrganizerBase(parent, std::move(pdf_file), std::move(organizer_file_path), named_logger(logger_name),
                    record_pages) {
    open_pdf();
    form_mapping_ = mapping();
    select_labels(select_pages_from_checkbox_list);
    // Reads the base's pdf_file_, because the parameter pdf_file was already moved from in the
    // initializer list. A file name without an identity throws here, after the PDF has been
    // opened.
    const Identity identity = identity_from_file_name(pdf_file_, product);
    client_number_ = identity.client_number;
    year_ = identity.year;

    // Row layout shared by the deductions and misc items writers below; its column names must be
    // those of both tables.
    const ItemRow typed{.label_column = "Section", .name_column = "Type", .value_column = "Source Name"};
    auto entity_named = [](const char* column, const char* text) {
        return EntityRow{.label_column = "Section", .name_column = column, .name_text = text};
    };
    // Several labels may feed one table: "3A", "9" and "9A" all add to
    // dataframe_wages_pension_gambling, so its rows must keep the same four columns whichever
    // writer makes them. The lambdas hold `this` and therefore work only while this object lives
    // at its present address.
    set_form_writers({
        {{"3"},
         "info",
         items(dataframe_form_info,
               {.label_column = "Section", .name_column = "Item Description", .value_column = "Prior Year"})},
        {{"3A"},
         "wage pension gambling",
         [this](const FormPage& f) {
             write_pairs(f, dataframe_wages_pension_gambling,
                         [](const std::string& name) { return name == "W2"; });
         }},
        {{"5A", "5B"},
         "int div",
         [this](const FormPage& f) {
             write_pairs(f, dataframe_interest_dividends,
                         [](const std::string& name) { return name.starts_with("1099"); });
         }},
        {{"5EA"}, nullptr, [this](const FormPage& f) { write_brokerage(f); }},
        {{"6"}, "sch c", entity(dataframe_schedule_c, entity_named("Entity Description", "Business Name"))},
        {{"9", "9A"}, "wage pension gambling", [this](const FormPage& f) { write_pensions(f); }},
        {{"10"},
         "sch e",
         entity(dataframe_schedule_e, entity_named("Description of Property", "Description of Property"))},
        {{"11"},
         "k1",
         items(dataframe_k1,
               {.label_column = "Section", .name_column = "Type", .value_column = "Name of Entity"})},
        {{"12"},
         "sch f",
         entity(dataframe_schedule_f, entity_named("Principal Product", "Principal Product"))},
        {{"13"},
         "misc income",
         [this](const FormPage& f) { write_presence(f, dataframe_misc_income, true); }},
        {{"14", "14A", "15", "16"}, "deductions", items(dataframe_deductions, typed)},
        {{"18"}, "misc items", items(dataframe_misc_items, typed)},
        {{"20", "20A"},
         nullptr,
         [this](const FormPage& f) { write_presence(f, dataframe_tax_payments, false); }},
    });
    // The entries point at the member tables themselves. Assigning a new value to a member, as the
    // roll-up in create_export_dataframe does, keeps these pointers valid, but moving the object
    // would not.
    set_tables({
        {.name = "dataframe_form_info", .table = &dataframe_form_info},
        entity_table("dataframe_schedule_e", dataframe_schedule_e),
        {.name = "dataframe_k1", .table = &dataframe_k1, .value_column = "Name of Entity"},
        entity_table("dataframe_schedule_c", dataframe_schedule_c),
        entity_table("dataframe_schedule_f", dataframe_schedule_f),
        {.name = "dataframe_wages_pension_gambling",
         .table = &dataframe_wages_pension_gambling,
         .value_column = "Source Name"},
        {.name = "dataframe_interest_dividends",
         .table = &dataframe_interest_dividends,
         .value_column = "Source Name"},
        {.name = "dataframe_brokerage_statement",
         .table = &dataframe_brokerage_statement,
         .value_column = "Source Name"},
        {.name = "dataframe_deductions", .table = &dataframe_deductions, .value_column = "Source Name"},
        {.name = "dataframe_misc_items", .table = &dataframe_misc_items, .value_column = "Source Name"},
        {.name = "dataframe_tax_payments", .table = &dataframe_tax_payments, .value_column = "Name"},
        {.name = "dataframe_misc_income", .table = &dataframe_misc_income, .value_column = "Source Name"},
    });
}

namespace {

// The identity a file name gives for a product, or why it gives none.
struct NamedIdentity {
    // Both values are absent whenever `problem` is set.
    cch_organizer::Identity identity;
    std::string problem;  // "" when the name carries the identity
};

// True for an empty text as well, so the caller has to check the length separately. Only ASCII
// digits count, whatever the locale.
bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The one parser behind both identity_from_file_name and named_as. It returns the reason for a
// failure instead of throwing, so that named_as can test a name without exceptions.
NamedIdentity identity_in_name(const std::string& pdf_file, const std::string& product) {
    const std::string name = text::without_extension(pdf_file);
    const bool axcess = product == "Axcess";
    // Another product is not an error: both values stay absent and `problem` stays empty, so
    // identity_from_file_name returns normally.
    if (!axcess && product != "Pro System") {
        return {};
    }
    // Axcess: "2024 X1001 Organizer.pdf"; Pro System: "24_1001_Organizer.pdf".
    const std::vector<std::string> pieces = text::split(name, axcess ? " " : "_");
    // Only the leading characters are judged, so a first piece "2024b" still gives the year "2024"
    // for Axcess.
    const std::string year_part = text::first_code_points(pieces[0], axcess ? 4 : 2);
    const std::string example = axcess ? "\"2024 X1001 Organizer.pdf\"" : "\"24_1001_Organizer.pdf\"";
    // The length check catches pieces that are too short, such as "24" for Axcess, which
    // all_digits alone would accept.
    if (year_part.size() != (axcess ? 4U : 2U) || !all_digits(year_part)) {
        return {{}, "the file name does not start with the organizer year, as in " + example};
    }
    std::string client;
    // A name without the separator has no second piece; `client` then stays empty and is reported
    // below.
    if (pieces.size() > 1) {
        // For Axcess "X1001" gives "1001", and a lone "X" gives an empty number, which is refused.
        // Pro System takes the piece whole.
        client = axcess ? text::without_first_code_points(pieces[1], 1) : pieces[1];
    }
    if (client.empty()) {
        return {{}, "the file name has no client number after the organizer year, as in " + example};
    }
    // The two-digit Pro System year is placed in the 2000s: "24" becomes "2024".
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

// True exactly when identity_from_file_name would not throw an OrganizerError for the same
// arguments.
bool cch_organizer::named_as(const std::string& pdf_file, const std::string& product) {
    return identity_in_name(pdf_file, product).problem.empty();
}

// Static, so a page can be tested through looks_like before any reader is constructed.
std::string cch_organizer::label_of(const PageRecord& page, spdlog::logger* log) {
    return text_in(page, label_area, log);
}

bool cch_organizer::looks_like(const PageRecord& page, const MappingFile& mapping) {
    return mapping.knows_label(label_of(page));
}

// Uses the same label lookup as looks_like, but passes the reader's logger so that the search is
// logged.
Classification cch_organizer::search_page_for_form_type(const PageRecord& page_info) {
    log_.info("Searching for form type");
    return classified(label_of(page_info, &log_));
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
    // Tested before the type, so an empty conditional box gives an absent value and not the
    // field's name. With "X" in the box, a ConditionalPresence field named "Gifts" gives "Gifts",
    // and a field of another type gives "X".
    if (box_text.empty()) {
        return std::nullopt;
    }
    if (field_type == "ConditionalPresence") {
        log_.info("Processing conditional presence fields");
        return field_name;
    }
    return box_text;
}

// Returns the widened box, x 497 to 593 and top 32 to bottom 68, not the narrower one in
// label_area.
std::vector<BBox> cch_organizer::label_boxes() const {
    return {label_area.searched()};
}

// A form without a page reads as empty text. The reading is recorded in either case, and before
// `text` is moved into the result.
OrganizerBase::FieldValue cch_organizer::read_field(const FormPage& form, const MappingField& field) {
    std::string text = form.page ? get_data_at_bbox_coordinates(*form.page, field.bbox(), 3, 3, &log_) : "";
    record({.field_name = field.name(), .box = field.bbox(), .box_text = text});
    return {std::move(text), ""};
}

// Appends a row for every field, also for an empty box, whose value cell is then absent. `typed`
// must suit the table: true gives three cells (Section, Type, Source Name), false gives two
// (Section, Name).
void cch_organizer::write_presence(const FormPage& form, DataTable& table, bool typed) {
    for (const MappingField& field : form.fields) {
        const std::optional<std::string> value =
            process_conditional_presence_fields(field.type(), field.name(), read_field(form, field).text);
        DataTable::Row row{form.label};
        if (typed) {
            // For a ConditionalPresence field the value already is the field's name; repeating it
            // as the type would print it twice in the "{Type} {Source Name}" entry.
            row.emplace_back(field.type() == "ConditionalPresence" ? std::string() : field.name());
        }
        row.push_back(value ? Cell(*value) : Cell());
        table.append_row(std::move(row));
    }
}

// Depends on the order of form.fields: a marker applies to the next filled source after it. A
// marker box that was read but empty gives the text "", which roll_up_data takes as a continuation
// line, whereas a source with no marker field before it gets an absent cell and is never joined.
void cch_organizer::write_pairs(const FormPage& form, DataTable& table,
                                bool (*is_source)(const std::string&)) {
    Cell marker;
    Cell source;
    for (const MappingField& field : form.fields) {
        if (field.name() == "TSJ") {
            marker = read_field(form, field).text;
        } else if (is_source(field.name())) {
            source = read_field(form, field).text;
        }
        // Runs after each field, but `source` is cleared once used, so the row is written at the
        // source field itself and field.name() is the source's name. An empty source writes
        // nothing and leaves the marker in place.
        if (source.is_text() && !source.text().empty()) {
            table.append_row({form.label, field.name(), marker, source});
            marker = Cell();
            source = Cell();
        }
    }
}

// Flags, not the texts, tell whether both halves were read, since either box may be empty. The row
// is written at whichever field completes the pair, and that field's name becomes the type; a half
// without its partner writes no row.
void cch_organizer::write_brokerage(const FormPage& form) {
    std::string payer;
    std::string account;
    bool have_payer = false;
    bool have_account = false;
    for (const MappingField& field : form.fields) {
        if (field.name() == "Payer Name") {
            payer = read_field(form, field).text;
            have_payer = true;
        } else if (field.name() == "Account No") {
            account = text::last_code_points(read_field(form, field).text, 4);
            have_account = true;
        }
        if (have_payer && have_account) {
            // Only the last four characters of the account are kept: "Acme" and "12345678" give
            // "Acme - 5678". With no account the payer stands alone, without the dash.
            const std::string source = account.empty() ? payer : payer + " - " + account;
            dataframe_brokerage_statement.append_row({form.label, field.name(), source});
            payer.clear();
            account.clear();
            have_payer = have_account = false;
        }
    }
}

// Appends a row for every field of the form; fields other than "1099R" are not read and get an
// empty source.
void cch_organizer::write_pensions(const FormPage& form) {
    for (const MappingField& field : form.fields) {
        std::string source = field.name() == "1099R" ? read_field(form, field).text : "";
        std::string marker;
        // The size test must come first, as it guards source[1]. The space is required so that a
        // name like "TIAA" is not split, while "T Acme Pension" gives the marker "T" and "Acme
        // Pension".
        if (source.size() >= 2 && source[1] == ' ' &&
            (source[0] == 'T' || source[0] == 'J' || source[0] == 'S')) {
            marker = source.substr(0, 1);
            source = source.substr(2);
        } else if (form.label == "9") {
            // On form "9" a line without a marker counts as "T", so the roll-up never joins it to
            // another row. On "9A" the marker stays "", which makes the line a continuation of the
            // row above.
            marker = "T";
        }
        dataframe_wages_pension_gambling.append_row({form.label, field.name(), marker, source});
    }
}

DataTable cch_organizer::roll_up_data(const DataTable& table, const std::string& blank_column,
                                      const std::string& rollup_column) {
    log_.info("Rolling up multi line data");
    print_all_data_in_self();
    // Walking upwards joins runs of continuation rows in reading order;
    // walking downwards and joining each to the last kept row does the same.
    DataTable joined(table.columns());
    // Row 0 is kept even when blank, so `joined` has a row before the first join and row_count() -
    // 1 cannot wrap around.
    for (std::size_t i = 0; i < table.row_count(); ++i) {
        const Cell& blank = table.at(i, blank_column);
        // An absent cell is not text and therefore starts a row of its own.
        if (i > 0 && blank.is_text() && blank.text().empty()) {
            const std::size_t last = joined.row_count() - 1;
            // Only the rollup column is carried over; the continuation row's other cells are
            // dropped. Markers "T", "", "" with "First", "National", "Bank" leave one "T" row with
            // "First National Bank".
            joined.set(
                last, rollup_column,
                joined.at(last, rollup_column).to_string() + " " + table.at(i, rollup_column).to_string());
        } else {
            joined.append_row(table.row(i));
        }
    }
    return joined;
}

DataTable cch_organizer::create_export_dataframe(bool single_row, bool suppress_doc_label,
                                                 const std::optional<std::string>&) {
    log_.info("Creating export dataframe");
    // The roll-up must come before the entries are made, or each continuation line would become a
    // document of its own. It overwrites the member tables; a second export finds nothing left to
    // join, so it does not alter them again.
    dataframe_wages_pension_gambling = roll_up_data(dataframe_wages_pension_gambling, "TSJ", "Source Name");
    dataframe_interest_dividends = roll_up_data(dataframe_interest_dividends, "TSJ", "Source Name");

    std::vector<DocumentEntry> entries;
    // Names in braces are columns of the table in the same call, so renaming a column in the
    // header means changing its template here too. dataframe_form_info makes no entries; it
    // supplies the identity cells below.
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
    // section_key makes the order numeric, so section "9" precedes "14". This must happen before
    // document_lines turns the entries into text.
    order_entries(entries, year_.value_or(""), section_key);
    return compose_rows(identity_cells(dataframe_form_info, taxpayer_and_spouse_items),
                        document_lines(entries, suppress_doc_label), single_row);
}

}  // namespace pellinor
