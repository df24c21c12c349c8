#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/reading_use.h"
#include "letters/word_template.h"

namespace pellinor {

// "December 16, 2026": the local date of `seconds` since 1970, written out.
std::string written_date(std::int64_t seconds);

// A client's document lines as a letter lists them: each shown line once
// (equal lines collapse to the first), a line whose label is empty as its
// text alone.
std::vector<std::string> letter_lines(const DocumentLines& lines);

// The letter of a client: the identity of its rows' first row (the list's
// columns; a run that numbers its clients gives the number in the first
// column), its document lines, the tax year and the date.
Letter letter_for(const DataTable& rows, const std::vector<std::string>& documents,
                  const std::string& tax_year, const std::string& date);

// The request letters of a run: one letter per client with something to
// request, from the template (the bundled one unless the office names its
// own), in the list's order: "Request Letters.docx" beside the list, or with
// `each` "{File Name} Request Letter.docx" per client (the run's name
// override before "Request Letters", its stamp after either).
class LettersUse : public ReadingUse {
  public:
    LettersUse(std::filesystem::path template_path, bool each);

    // Reads and checks the template; a TemplateError stops the run before
    // anything is read or written.
    void start(const RunSettings& settings) override;
    void take(const OrganizerReading& reading) override;
    // Writes the letters; a letter file another program holds open is the
    // file-in-use answer (in error colour), the other files still written.
    End finish(const Finish& run) override;

    // The template installed with the program.
    static std::filesystem::path bundled_template();

  private:
    struct Client {
        DataTable rows;
        DocumentLines documents;
    };
    // The clients in the order the list has them.
    std::vector<const Client*> in_list_order(const std::string& layout) const;

    std::filesystem::path template_path_;
    bool each_;
    std::optional<WordTemplate> template_;
    std::vector<Client> clients_;
};

}  // namespace pellinor
