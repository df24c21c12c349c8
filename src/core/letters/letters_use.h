#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/reading_use.h"
#include "letters/office_details.h"
#include "letters/tracking.h"
#include "letters/word_template.h"

namespace pellinor {

// "December 16, 2026": the local date of `seconds` since 1970, written out.
std::string written_date(std::int64_t seconds);

// A client's document lines as a letter lists them: each shown line once
// (equal lines collapse to the first), a line whose label is empty as its
// text alone, an empty line left out.
std::vector<std::string> letter_lines(const DocumentLines& lines);

// The letter of a client: the identity of its rows' first row (the list's
// columns; a run that numbers its clients gives the number in the first
// column), the names as people write them (name_as_written; the list keeps
// them as the organizers have them), its document lines, the tax year, the
// date and the office's details.
Letter letter_for(const DataTable& rows, const std::vector<std::string>& documents, const std::string& tax_year,
                  const std::string& date, const OfficeDetails& office);

// Letters files to write: each one's path (native text) and its letters.
using LetterFiles = std::vector<std::pair<std::string, std::vector<Letter>>>;

// Writes the files from the template, all or none: each is written whole
// to a temporary file first, and they are put in place only once every one
// is. Throws WriteError naming the file that could not be written (another
// program holds it open, its folder is not writable ...); none of the
// files is then changed.
void write_letter_files(const WordTemplate& letters_template, const LetterFiles& files);

// Throws TemplateError when the template is a letters file the programs
// write in `folder` ("... Request Letter.docx", "Reminder Letters.docx" ...,
// or a link to one), which a run would write its letters over.
void require_not_a_letters_file(const std::filesystem::path& template_path, const std::filesystem::path& folder);

// "The letters print no {Office Phone}, {Signed By}: ..." when the template
// holds office details that `office` leaves empty; "" otherwise.
std::string office_details_note(const WordTemplate& letters_template, const OfficeDetails& office);

// The request letters of a run: one letter per client with something to
// request, from the template (the bundled one unless the office names its
// own), in the list's order: "Request Letters.docx" beside the list, or with
// `each` "{File Name} Request Letter.docx" per client (the run's name
// override before "Request Letters", its stamp after either).
class LettersUse : public ReadingUse {
  public:
    // `tracked`: the tracked list of the run, when it has one (a use of the
    // same run that finishes first): a letter then asks only for the lines
    // still outstanding, and a client with none gets no letter.
    LettersUse(std::filesystem::path template_path, bool each, OfficeDetails office,
               const TrackedListUse* tracked = nullptr);

    // Reads and checks the template; a TemplateError stops the run before
    // anything is read or written (also a template that is a letters file
    // the run would write over).
    void start(const RunSettings& settings) override;
    void take(const OrganizerReading& reading) override;
    // Writes the letters, all files or none; a file that cannot be written
    // is said in error colour, naming it.
    End finish(const Finish& run) override;

    // The templates installed with the program.
    static std::filesystem::path bundled_template();
    static std::filesystem::path bundled_reminder_template();

  private:
    struct Client {
        DataTable rows;
        DocumentLines documents;
    };
    // The clients in the order the list has them.
    std::vector<const Client*> in_list_order(const std::string& layout) const;

    std::filesystem::path template_path_;
    bool each_;
    OfficeDetails office_;
    const TrackedListUse* tracked_;
    std::optional<WordTemplate> template_;
    std::vector<Client> clients_;
};

}  // namespace pellinor
