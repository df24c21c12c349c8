#include "resources/organizer_common.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "resources/qvn_document_list.h"
#include "support/installation.h"
#include "support/logging.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

std::vector<std::string> extract_keys_mappings_list(const MappingFile& mapping) {
    struct Entry {
        std::string text;
        double order;
    };
    std::vector<Entry> entries;
    for (const MappingForm& form : mapping.forms()) {
        if (!form.required) {
            throw MappingError(
                "Required value for key '" + form.name +
                "' does not exist in the mapping. Please make sure it is added correctly to the json "
                "mappings files.");
        }
        if (*form.required) {
            continue;
        }
        if (!form.order) {
            fail_mapping(*form.place, "order", "is missing; every form offered in the checklist needs one");
        }
        if (!form.label) {
            fail_mapping(*form.place, "", "the form has no label to offer in the checklist");
        }
        entries.push_back({form.name + " | " + *form.label, *form.order});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
    std::vector<std::string> texts;
    for (Entry& e : entries) {
        texts.push_back(std::move(e.text));
    }
    return texts;
}

std::vector<std::string> selected_labels(const std::vector<std::string>& entries) {
    std::vector<std::string> labels;
    for (const std::string& entry : entries) {
        const std::vector<std::string> pieces = text::split(entry, " | ");
        if (pieces.size() < 2) {
            throw OrganizerError("The selected item '" + entry + "' has no ' | ' before its label");
        }
        labels.push_back(pieces[1]);
    }
    return labels;
}

FormFields read_organizer_form_fields(const std::filesystem::path& pdf, std::string_view package) {
    FormFields fields = FormFields::read(pdf);
    if (fields.empty()) {
        throw OrganizerError(
            "the organizer has no form fields; it may be a printed or flattened copy, so read the "
            "original from " +
            std::string(package));
    }
    return fields;
}

std::string list_text(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i > 0 ? ", '" : "'") + text::replace_all(items[i], "'", "\\'") + "'";
    }
    return out + "]";
}

std::string shown(const std::optional<std::string>& value) {
    return value ? *value : "None";
}

std::string apply_label_rule(const std::string& text, bool suppress_doc_label) {
    if (suppress_doc_label) {
        const std::size_t at = text.find("| ");
        return at == std::string::npos ? text : text.substr(at + 2);
    }
    return text::replace_all(text, "|", ":");
}

std::string format_row(const DataTable& table, std::size_t row, std::string_view pattern) {
    std::string out;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
        if (close == std::string_view::npos) {
            out += pattern.substr(at);
            break;
        }
        out += pattern.substr(at, open - at);
        out += table.at(row, pattern.substr(open + 1, close - open - 1)).to_string();
        at = close + 1;
    }
    return out;
}

void add_entries(std::vector<DocumentEntry>& entries, const DataTable& table, std::string_view pattern,
                 std::string_view section_column) {
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        entries.push_back({section_column.empty() ? std::string() : table.at(r, section_column).to_string(),
                           format_row(table, r, pattern)});
    }
}

void drop_rows_without_value(std::initializer_list<std::pair<DataTable*, const char*>> tables) {
    for (const auto& [table, column] : tables) {
        table->drop_absent({column});
    }
    for (const auto& [table, column] : tables) {
        table->keep_non_blank(column);
    }
}

OrganizerBase::OrganizerBase(StatusLine* parent, const std::string& pdf_file,
                             const std::string& organizer_file_path, spdlog::logger& log)
    : parent_(parent),
      pdf_file_(shown_text(pdf_file)),
      pdf_path_(path_of(organizer_file_path + pdf_file)),
      file_name_without_extension_(text::without_extension(pdf_file_)),
      log_(log) {}

void OrganizerBase::open_pdf() {
    pdf_doc_ = std::make_unique<PdfTextDocument>(pdf_path_);
    summary_.pages = pdf_doc_->page_count();
}

void OrganizerBase::load_mapping(const std::string& file_name, std::string_view label_member) {
    form_mapping_ = MappingFile::load(mapping_path(file_name), label_member);
}

void OrganizerBase::select_labels(const std::vector<std::string>& entries) {
    selected_ = selected_labels(entries);
}

void OrganizerBase::set_status(const std::string& text) {
    if (parent_ != nullptr) {
        parent_->set_text(text);
    }
}

void OrganizerBase::process_document_from_organizer() {
    const int pages = pdf_doc_->page_count();
    for (int i = 0; i < pages; ++i) {
        set_status("Org: " + file_name_without_extension_ + " | Processing page " + std::to_string(i + 1) +
                   " of " + std::to_string(pages));
        process_page_from_organizer(i);
    }
}

void OrganizerBase::process_page_from_organizer(int page_num) {
    log_.info("Processing page {}", page_num);
    set_status("Org: " + file_name_without_extension_ + " | Reading page " + std::to_string(page_num + 1) +
               " of " + std::to_string(pdf_doc_->page_count()));
    const PageRecord page = build_page_record(*pdf_doc_, page_num, gap_threshold());
    if (debug_enabled()) {
        write_page_dump(page, pdf_path_.parent_path());
    }
    const Classification found = search_page_for_form_type(page);
    count_page(page, found);
    if (!found.label) {
        return;
    }
    const std::string label = fold_label(*found.label);
    if (!page_is_required(label) && std::find(selected_.begin(), selected_.end(), label) == selected_.end()) {
        return;
    }
    log_found(label, found.form_name);
    const auto& table = dispatch_table();
    const auto writer = table.find(label);
    if (writer == table.end()) {
        log_not_mapped(label);
        return;
    }
    writer->second(label, found.form_name, page);
}

ReadingSummary OrganizerBase::reading_summary() const {
    ReadingSummary summary = summary_;
    summary.client_number = client_number_.value_or("");
    summary.client_name = client_name_.value_or("");
    return summary;
}

void OrganizerBase::count_page(const PageRecord& page, const Classification& found) {
    if (page.words.empty()) {
        ++summary_.pages_without_text;
    }
    if (!found.label || found.label->empty()) {
        return;
    }
    std::optional<std::string> form_name = found.form_name;
    if (!form_name) {
        if (const MappingForm* form = form_mapping_.first_with_label(fold_label(*found.label))) {
            form_name = form->name;
        }
    }
    if (!form_name) {
        return;
    }
    ++summary_.pages_recognised;
    std::vector<std::string>& forms = summary_.forms_read;
    if (std::find(forms.begin(), forms.end(), *form_name) == forms.end()) {
        forms.push_back(*form_name);
    }
}

void OrganizerBase::dump_state(
    std::initializer_list<std::pair<const char*, const std::optional<std::string>*>> values,
    std::initializer_list<Dumped> tables) {
    if (!log_.should_log(spdlog::level::debug)) {
        return;
    }
    log_.debug("Outputing data in self");
    log_.debug("{}", std::string(45, '+'));
    for (const auto& [name, value] : values) {
        log_.debug("{} = {}", name, shown(*value));
    }
    for (const Dumped& t : tables) {
        log_.debug("{}", t.name);
        log_.debug("{}", t.table->to_text());
    }
    log_.debug("{}", std::string(45, '+'));
}

DataTable OrganizerBase::compose_rows(const std::vector<Cell>& identity,
                                      const std::vector<std::string>& lines, bool single_row,
                                      std::string_view first_column) const {
    if (!single_row && lines.empty()) {
        return DataTable();
    }
    std::vector<std::string> columns = document_list::column_names();
    columns[0] = first_column;
    DataTable rows(columns);
    auto add = [&](std::string documents) {
        DataTable::Row row = identity;
        row.emplace_back(std::move(documents));
        rows.append_row(std::move(row));
    };
    if (single_row) {
        add(text::join(lines, "\n"));
    } else {
        for (const std::string& line : lines) {
            add(line);
        }
    }
    return rows;
}

}  // namespace pellinor
