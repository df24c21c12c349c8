#include "letters/letters_use.h"

#include <algorithm>
#include <array>

#include "batch/client_names.h"
#include "batch/list_use.h"
#include "resources/qvn_document_list.h"
#include "support/installation.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/replacing_file.h"
#include "support/text.h"

namespace pellinor {

std::string written_date(std::int64_t seconds) {
    static constexpr std::array<const char*, 12> months{"January",   "February", "March",    "April",
                                                        "May",       "June",     "July",     "August",
                                                        "September", "October",  "November", "December"};
    const std::tm t = local_time(static_cast<std::time_t>(seconds));
    return std::string(months[static_cast<std::size_t>(t.tm_mon)]) + " " + std::to_string(t.tm_mday) + ", " +
           std::to_string(t.tm_year + 1900);
}

std::vector<std::string> letter_lines(const DocumentLines& lines) {
    std::vector<std::string> out;
    for (const DocumentLine& line : lines) {
        std::string shown = line.label && !line.label->empty() ? *line.label + ": " + line.text : line.text;
        if (std::find(out.begin(), out.end(), shown) == out.end()) {
            out.push_back(std::move(shown));
        }
    }
    return out;
}

Letter letter_for(const DataTable& rows, const std::vector<std::string>& documents,
                  const std::string& tax_year, const std::string& date) {
    auto cell = [&](const std::string& column) {
        return rows.empty() || !rows.has_column(column) ? std::string() : rows.at(0, column).to_string();
    };
    Letter letter;
    for (const char* column : {"Taxpayer First Name", "Taxpayer Last Name", "Spouse First Name",
                               "Spouse Last Name", "Taxpayer Email", "Spouse Email", "File Name"}) {
        letter.fields[column] = cell(column);
    }
    letter.fields["Client Number"] = rows.columns().empty() ? "" : cell(rows.columns().front());
    letter.fields["Salutation"] = salutation(cell("Taxpayer First Name"), cell("Spouse First Name"));
    letter.fields["Tax Year"] = tax_year;
    letter.fields["Date"] = date;
    letter.fields["Document Count"] = std::to_string(documents.size());
    letter.documents = documents;
    return letter;
}

LettersUse::LettersUse(std::filesystem::path template_path, bool each)
    : template_path_(std::move(template_path)), each_(each) {}

std::filesystem::path LettersUse::bundled_template() {
    return resource_path("templates/Request Letter.docx");
}

void LettersUse::start(const RunSettings&) {
    template_.emplace(template_path_);
}

void LettersUse::take(const OrganizerReading& reading) {
    if (reading.rows && !reading.failure && !reading.documents.empty()) {
        clients_.push_back({*reading.rows, reading.documents});
    }
}

std::vector<const LettersUse::Client*> LettersUse::in_list_order(const std::string& layout) const {
    std::vector<const Client*> order;
    for (const Client& c : clients_) {
        order.push_back(&c);
    }
    if (layout == layout_one_line_per_organizer) {
        // As the list sorts its rows: the longest Documents text first.
        std::stable_sort(order.begin(), order.end(), [](const Client* a, const Client* b) {
            return text::code_point_count(shown_text_of(a->documents)) >
                   text::code_point_count(shown_text_of(b->documents));
        });
    } else if (layout == layout_separate_files) {
        std::stable_sort(order.begin(), order.end(), [](const Client* a, const Client* b) {
            return a->rows.at(0, "File Name") < b->rows.at(0, "File Name");
        });
    }
    return order;
}

ReadingUse::End LettersUse::finish(const Finish& run) {
    End end;
    const RunSettings& s = run.settings;
    const std::string date = written_date(run.now);
    std::vector<std::pair<std::string, Letter>> letters;  // each client's file name and letter
    for (const Client* c : in_list_order(s.output_format)) {
        letters.emplace_back(c->rows.at(0, "File Name").to_string(),
                             letter_for(c->rows, letter_lines(c->documents), s.year_version, date));
    }
    if (letters.empty()) {
        end.message = "No request letter was written: no client has a document to ask for";
        end.emphasis = Emphasis::neutral;
        return end;
    }
    const std::string base = s.name_override.empty() ? "" : export_prefix(s.name_override) + " ";
    auto write = [&](const std::vector<Letter>& these, const std::string& path) {
        if (held_open(path_of(path))) {
            end.message = document_list::file_in_use(shown_text(path));
            end.emphasis = Emphasis::error;
            end.write_failed = true;
            return;
        }
        template_->write(these, path_of(path));
        end.written.push_back(path);
    };
    if (each_) {
        for (const auto& [file_name, letter] : letters) {
            if (run.stopped()) {
                return end;
            }
            write({letter}, run.naming.folder + base + safe_file_name(file_name) + " Request Letter" +
                                run.naming.stamp + ".docx");
        }
        if (!end.write_failed) {
            end.message = std::to_string(end.written.size()) + " request letters written to " +
                          shown_text(run.naming.folder);
        }
        return end;
    }
    std::vector<Letter> all;
    for (auto& [file_name, letter] : letters) {
        all.push_back(std::move(letter));
    }
    const std::string path = run.naming.folder + base + "Request Letters" + run.naming.stamp + ".docx";
    write(all, path);
    if (!end.write_failed) {
        end.message = "Request letters written to " + shown_text(path);
    }
    return end;
}

}  // namespace pellinor
