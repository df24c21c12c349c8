#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "batch/reading_use.h"
#include "resources/page_record.h"
#include "table/data_table.h"

namespace pellinor {

// Where the text of an empty field was found on one page: the shift that
// would bring the field's box onto it (points, as the box would move, y
// growing downwards), and the text.
struct NearbyText {
    double dx = 0;
    double dy = 0;
    std::string text;
};

// The run of words (a merged line of `page`) that the empty box `box` most
// likely missed, when one stands within 40 points of it and the box, moved
// by no more than 40 points either way, could hold it: lines that another
// field's box on the page holds (`taken`) are not considered. The shift
// keeps the line where the page's fields that gave text hold theirs
// (`typical`: the line's left edge and top minus its box's, as those fields
// give them); without such fields the line's left edge meets the box's and
// their middles meet. The nearest candidate wins.
std::optional<NearbyText> nearby_text(const PageRecord& page, const BBox& box, const std::vector<BBox>& taken,
                                      const std::optional<std::pair<double, double>>& typical);

// The shift to suggest for a field that was empty `empty` times, given
// what was found near it: the largest group of shifts lying within 2 points
// of each other, when it holds most of the empty readings (and two at the
// least) and more than one text (a text printed on every page is part of
// the form, not a value). Its shift is the group's median, rounded to a
// quarter point; its example is its first text.
std::optional<NearbyText> suggested_shift(const std::vector<NearbyText>& found_near, int empty);

// The check of a package's mapping file over a run's organizers: for every
// form and field of the mapping file, in its order, how many organizers had
// the form, how often the field gave text and how often nothing, and, for a
// field whose box missed its text, the shift that would find it.
class MappingCheckUse : public ReadingUse {
  public:
    static constexpr const char* file_name = "Mapping Check";

    bool needs_pages() const override { return true; }
    void read(const OrganizerReading& reading) override;
    // Writes the check into the organizer folder, as the run's file type
    // says ("Mapping Check.xlsx" or ".csv"): columns "Form", "Label", "Field", "Organizers With
    // The Form", "Values Found", "Empty", "Suggested Shift X", "Suggested
    // Shift Y", "Example Value"; a form no organizer had says so in
    // "Example Value". The message names the file; the summary says "{n}
    // fields read everywhere, {m} sometimes empty, {k} with a suggested
    // shift".
    End finish(const Finish& run) override;

    // The check as a table, from what use() gathered.
    DataTable table() const;

  private:
    // What one organizer showed of one field of the mapping file.
    struct FieldSeen {
        int found = 0;
        int empty = 0;
        std::vector<NearbyText> near;  // for empty boxes where text stood nearby
    };
    // What one organizer showed of the mapping's forms, keyed by form name
    // and field place in the form.
    struct OrganizerSeen {
        std::map<std::string, bool> forms;  // the forms it had
        std::map<std::pair<std::string, std::size_t>, FieldSeen> fields;
    };
    OrganizerSeen seen_in(const OrganizerReading& reading) const;

    std::optional<Package> package_;
    mutable std::mutex mutex_;
    std::map<std::size_t, OrganizerSeen> seen_;  // by the organizer's place in the run
};

}  // namespace pellinor
