#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "letters/office_details.h"

namespace pellinor {

// What a reminder run is asked for: no organizer is read, only a tracked
// list an office kept.
struct ReminderRequest {
    std::filesystem::path list;                             // a tracked list (xlsx or csv)
    std::optional<std::filesystem::path> letters_template;  // reminder letters from it, when given
    bool letters_each = false;                              // one letter file per client
    OfficeDetails office;                                   // what the letters print of the office
    std::string tax_year;   // "" for the list's own (or this year's when it keeps none)
    std::int64_t now = 0;   // seconds since 1970: the letters' and the reminders' date
    bool timestamp = true;  // " {now}" after the files' names
};

// What it wrote.
struct Reminders {
    std::vector<std::string> written;                     // the files (native text)
    std::vector<std::pair<std::string, int>> per_client;  // each client's outstanding lines, in list order
    int lines = 0;                                        // outstanding in all
    std::string message;  // "Reminders written to {path}: 12 lines outstanding for 4 clients" ...
};

// Writes "Reminders {stamp}.xlsx" beside the list: its lines still
// outstanding (any status but Received and Not needed, whatever its
// capitals), one row each, with the list's columns; with a template,
// reminder letters beside it ("Reminder Letters {stamp}.docx", or "{File
// Name} Reminder Letter {stamp}.docx" each) whose {Documents} are those
// lines, none for a client with nothing outstanding (no stamp without
// `timestamp`); and "Reminded On" set to the day on those lines of the list
// itself, whose earlier file is kept in "Previous Lists" (as is a reminders
// file replaced). Nothing is written when no line is outstanding, nor when
// one file cannot be. Throws UserError (a list that is missing, no tracked
// list, cannot be read or is open in another program, one whose File Name
// would leave its folder, a template that cannot be used: nothing written
// then; a file that cannot be written).
Reminders write_reminders(const ReminderRequest& request);

// "Ann Lee 3, Carlos and Maria Ortiz 1": the outstanding lines per client.
std::string reminder_counts(const Reminders& reminders);

}  // namespace pellinor
