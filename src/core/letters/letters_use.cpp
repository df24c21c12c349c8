/*
 * Turns the organizers read during a run into Word request letters. start() checks and loads the
 * template, take() collects the clients that have documents, and finish() orders them, builds a
 * Letter for each and writes the files, so the calls must come in that order. With a tracked list
 * in use, finish() first narrows each client's documents to those still outstanding. Files are
 * prepared in full under temporary names before the first takes its place, and the outcome goes
 * back as a message in End.
 */
#include "letters/letters_use.h"

#include <algorithm>
#include <array>
#include <memory>

#include "batch/client_names.h"
#include "batch/list_use.h"
#include "letters/placeholders.h"
#include "resources/qvn_document_list.h"
#include "support/installation.h"
#include "support/paths.h"
#include "support/platform.h"
#include "support/replacing_file.h"
#include "support/text.h"

namespace pellinor {

// The day is that of the local time zone. tm_mon counts from 0, which suits the array, and tm_year
// from 1900; the day has no leading zero, as in "March 5, 2024".
std::string written_date(std::int64_t seconds) {
    static constexpr std::array<const char*, 12> months{"January",   "February", "March",    "April",
                                                        "May",       "June",     "July",     "August",
                                                        "September", "October",  "November", "December"};
    const std::tm t = local_time(static_cast<std::time_t>(seconds));
    return std::string(months[static_cast<std::size_t>(t.tm_mon)]) + " " + std::to_string(t.tm_mday) + ", " +
           std::to_string(t.tm_year + 1900);
}

// Keeps the documents' order and the first of equal lines. Equality is judged with the label in
// front, so the same text under two labels gives two lines.
std::vector<std::string> letter_lines(const DocumentLines& lines) {
    std::vector<std::string> out;
    for (const DocumentLine& line : lines) {
        std::string shown = line.label && !line.label->empty() ? *line.label + ": " + line.text : line.text;
        if (!text::strip(shown).empty() && std::find(out.begin(), out.end(), shown) == out.end()) {
            out.push_back(std::move(shown));
        }
    }
    return out;
}

// The office's fields go in first, so a client field of the same name would replace one of them.
// The count is taken from the same lines the letter prints, so the two agree.
Letter letter_for(const DataTable& rows, const std::vector<std::string>& documents, const std::string& tax_year,
                  const std::string& date, const OfficeDetails& office) {
    // Reads the first row only. A missing column or an empty table gives an empty text, so that a
    // field is still set and not left out.
    auto cell = [&](const std::string& column) {
        return rows.empty() || !rows.has_column(column) ? std::string() : rows.at(0, column).to_string();
    };
    Letter letter;
    letter.fields = office.fields();
    for (const char* column : {"Taxpayer First Name", "Taxpayer Last Name", "Spouse First Name", "Spouse Last Name"}) {
        letter.fields[column] = name_as_written(cell(column));
    }
    for (const char* column : {"Taxpayer Email", "Spouse Email", "File Name"}) {
        letter.fields[column] = cell(column);
    }
    // The number is whatever the table's first column holds, under any heading, so the order of
    // the columns matters here.
    letter.fields["Client Number"] = rows.columns().empty() ? "" : cell(rows.columns().front());
    letter.fields["Salutation"] = salutation(cell("Taxpayer First Name"), cell("Spouse First Name"));
    letter.fields["Tax Year"] = tax_year;
    letter.fields["Date"] = date;
    letter.fields["Document Count"] = std::to_string(documents.size());
    letter.documents = documents;
    return letter;
}

// Works in three passes: check every target, write every temporary file, then commit. A failure in
// the first two comes before any commit().
void write_letter_files(const WordTemplate& letters_template, const LetterFiles& files) {
    for (const auto& [path, letters] : files) {
        // Asked of all targets first, so that a letter open in Word is reported before time goes
        // into writing.
        if (held_open(path_of(path))) {
            throw WriteError(document_list::file_in_use(shown_text(path)));
        }
    }
    std::vector<std::unique_ptr<ReplacingFile>> written;
    for (const auto& [path, letters] : files) {
        written.push_back(std::make_unique<ReplacingFile>(path_of(path)));
        letters_template.write(letters, written.back()->temporary(), shown_text(path));
    }
    // All are whole: now they take their places. One that cannot (another
    // program took it meanwhile) takes back the new files already placed.
    std::vector<std::filesystem::path> placed_new;
    for (const auto& file : written) {
        std::error_code ec;
        // Must be asked before commit(), after which the target exists either way.
        const bool existed = std::filesystem::exists(file->target(), ec);
        try {
            file->commit();
        } catch (const WriteError&) {
            for (const auto& p : placed_new) {
                // The error code form does not throw, so a file that cannot be removed does not
                // displace the WriteError passed on below.
                std::filesystem::remove(p, ec);
            }
            throw;
        }
        if (!existed) {
            placed_new.push_back(file->target());
        }
    }
}

// Compares files on disk and not the spelling of paths, so a link to a letters file or another way
// of writing its path is found too. Only files already in the folder are looked at, and a folder
// that cannot be listed ends the loop without an error.
void require_not_a_letters_file(const std::filesystem::path& template_path, const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = native_text(it->path().filename());
        // The extension may be in any case, but the phrases must be written as here. "Request
        // Letter" also covers the combined file's "Request Letters", with any prefix or stamp
        // around it.
        const bool letters = text::ascii_lower(name).ends_with(".docx") &&
                             (text::contains(name, "Request Letter") || text::contains(name, "Reminder Letter"));
        // Kept apart from `ec`, which the loop tests: a file that cannot be compared must not end
        // the search.
        std::error_code same;
        if (letters && std::filesystem::equivalent(template_path, it->path(), same)) {
            throw TemplateError("The Word template " + path_text(template_path) + " is " +
                                (name == native_text(template_path.filename()) ? "" : "a link to ") +
                                "a letters file the program writes (" + shown_text(name) +
                                "), so a run would write its letters over it: copy the template under another "
                                "name and name the copy as the template");
        }
    }
}

// Names only details the template uses, so an empty one that it never prints raises no note. An
// empty result means there is nothing to tell.
std::string office_details_note(const WordTemplate& letters_template, const OfficeDetails& office) {
    std::vector<std::string> used;
    for (const std::string& name : OfficeDetails::names()) {
        if (letters_template.uses(name)) {
            used.push_back(name);
        }
    }
    const std::vector<std::string> empty = empty_details(office, used);
    if (empty.empty()) {
        return "";
    }
    return "The letters print no " + text::join(empty, ", ") +
           ": set the office's details (Office Details... in the window, or pellinor-batch --office FILE)";
}

// `tracked` may be null for a run without a tracked list; otherwise it must stay valid until
// finish() has asked it.
LettersUse::LettersUse(std::filesystem::path template_path, bool each, OfficeDetails office,
                       const TrackedListUse* tracked)
    : template_path_(std::move(template_path)), each_(each), office_(std::move(office)), tracked_(tracked) {}

std::filesystem::path LettersUse::bundled_template() {
    return resource_path("templates/Request Letter.docx");
}

std::filesystem::path LettersUse::bundled_reminder_template() {
    return resource_path("templates/Reminder Letter.docx");
}

void LettersUse::start(const RunSettings& settings) {
    // Comes before loading, so a refused template leaves template_ unset. finish() dereferences
    // template_ and relies on this call having succeeded.
    require_not_a_letters_file(template_path_, path_of(output_folder(settings)));
    template_.emplace(template_path_);
}

void LettersUse::take(const OrganizerReading& reading) {
    // A reading that failed, or that has no rows or no documents, is passed over without a
    // message.
    if (reading.rows && !reading.failure && !reading.documents.empty()) {
        clients_.push_back({*reading.rows, reading.documents});
    }
}

// The pointers lead into clients_, so they hold only while no client is added. Both sorts are
// stable and leave equal clients in the order take() received them; other layouts keep that order
// throughout.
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
    const std::string base = s.name_override.empty() ? "" : export_prefix(s.name_override) + " ";
    LetterFiles files;
    int nothing_outstanding = 0;
    // Without a written tracked list every document is asked for.
    const bool tracked = tracked_ != nullptr && tracked_->written();
    for (const Client* c : in_list_order(s.output_format)) {
        DocumentLines asked = c->documents;
        if (tracked) {  // only what the client has not sent
            const std::vector<std::string> open = tracked_->outstanding(c->rows.at(0, "File Name").to_string());
            std::erase_if(asked, [&](const DocumentLine& line) {
                // The line's shown text must equal an outstanding entry exactly; a difference in
                // wording would leave the document out of the letter.
                return std::find(open.begin(), open.end(), line.shown()) == open.end();
            });
        }
        const std::vector<std::string> lines = letter_lines(asked);
        if (lines.empty()) {
            // Counts a client only when the tracked list is the reason for the empty letter: one
            // whose documents are all blank would have had no letter anyway.
            nothing_outstanding += tracked && !letter_lines(c->documents).empty() ? 1 : 0;
            continue;
        }
        Letter letter = letter_for(c->rows, lines, s.year_version, date, office_);
        if (each_) {
            // With no name override and an empty stamp, File Name "Smith John" gives "Smith John
            // Request Letter.docx", provided safe_file_name() leaves the name as it is.
            files.emplace_back(run.naming.folder + base + safe_file_name(c->rows.at(0, "File Name").to_string()) +
                                   " Request Letter" + run.naming.stamp + ".docx",
                               std::vector<Letter>{std::move(letter)});
        } else {
            // The shared file is added with its first letter, so an empty `files` means that no
            // client got one, in either mode.
            if (files.empty()) {
                files.emplace_back(run.naming.folder + base + "Request Letters" + run.naming.stamp + ".docx",
                                   std::vector<Letter>{});
            }
            files.front().second.push_back(std::move(letter));
        }
    }
    const std::string left_out =
        nothing_outstanding == 0
            ? ""
            : "\n" + counted(nothing_outstanding, "client") + " with nothing outstanding in the tracked list got no letter";
    if (files.empty()) {
        end.message = "No request letter was written: no client has a document to ask for" + left_out;
        end.emphasis = Emphasis::neutral;
        return end;
    }
    // The last point at which a stop is heeded: nothing is on disk yet, and the End returned names
    // no files and carries no message.
    if (run.stopped()) {
        return end;
    }
    try {
        // Only a WriteError becomes a message here; other exceptions pass on to the caller.
        write_letter_files(*template_, files);
    } catch (const WriteError& e) {
        end.message = std::string(e.what()) + "\nNo request letter was written";
        end.emphasis = Emphasis::error;
        end.write_failed = true;
        return end;
    }
    for (const auto& [path, letters] : files) {
        end.written.push_back(path);
    }
    // One shared file or a single letter is named by its path, several letters by their number and
    // folder.
    end.message = !each_            ? "Request letters written to " + shown_text(files.front().first)
                  : files.size() == 1 ? "1 request letter written to " + shown_text(files.front().first)
                                      : std::to_string(files.size()) + " request letters written to " +
                                            shown_text(run.naming.folder);
    end.message += left_out;
    if (const std::string note = office_details_note(*template_, office_); !note.empty()) {
        end.message += "\n" + note;
    }
    return end;
}

}  // namespace pellinor
