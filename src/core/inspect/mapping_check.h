#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "batch/reading_use.h"
#include "resources/page_record.h"
#include "table/data_table.h"

namespace pellinor {

// Where the text of an empty field was found on one page: the shift that
// would bring the field's box onto it (points, as the box would move, y
// growing downwards), the text, and which merged line of the page it is.
struct NearbyText {
    double dx = 0;
    double dy = 0;
    std::string text;
    std::size_t line = 0;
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

// Of the empty boxes of one page and the line each most likely missed
// (nearby_text), the ones that keep their line: a line explains at most one
// box, the one it lies nearest to (the smallest shift); the others' places
// in `claims` are returned as taken by another field's text.
std::set<std::size_t> lines_claimed_by_others(const std::vector<NearbyText>& claims);

// The check of a package's mapping file over a run's organizers: for every
// field of every form of the mapping file, in its order, where it stands,
// in how many organizers with the form it gave text, was empty or was not
// read; for a box that missed its text, the shift that would find it; and
// whether it reads the text of another field.
class MappingCheckUse : public ReadingUse {
  public:
    static constexpr const char* file_name = "Mapping Check";

    bool needs_pages() const override { return true; }
    void read(const OrganizerReading& reading) override;
    // Writes the check into the organizer folder, as the run's file type
    // says ("Mapping Check.xlsx" or ".csv"). The message names the file;
    // the summary names the mapping file used and says "{n} fields read
    // everywhere, {m} sometimes empty, {k} with a suggested shift, {r}
    // reading another field's text". When no field of the mapping file gave
    // text in any organizer, nothing is written and the run has no data.
    End finish(const Finish& run) override;

    // The check as a table, from what read() gathered: "Form", "Label",
    // "Field", "Row" (its place among the form's fields of its name, from
    // 1), "Box X0", "Box Top", "Box X1", "Box Bottom", "Organizers With The
    // Form", and of those "Gave Text", "Empty" and "Not Read" (they add up),
    // "Suggested Shift X", "Suggested Shift Y", "Example Value" (the text a
    // suggested shift finds, "unclear, another field's text" when the text
    // near it is nearer another empty box, "form not found in these
    // organizers"), "Reads Another Field's Text" ("reads the same text as
    // {field} in {n} of {m} organizers").
    DataTable table() const;

  private:
    // A field of the mapping file: its form's name and its place in the form.
    using FieldKey = std::pair<std::string, std::size_t>;
    // What one organizer showed of one field.
    struct FieldSeen {
        bool gave_text = false;
        bool read = false;
        int empty_readings = 0;        // pages where it was read and empty
        std::vector<NearbyText> near;  // for empty boxes, the text they most likely missed
        int claimed_by_others = 0;     // empty boxes whose nearest text is nearer another's box
        std::string text;              // its first text
        std::string source;            // where that text was read: the page and line, or the form field
    };
    // What one organizer showed of the mapping's forms.
    struct OrganizerSeen {
        std::set<std::string> forms;  // the forms it had
        std::map<FieldKey, FieldSeen> fields;
    };
    OrganizerSeen seen_in(const OrganizerReading& reading) const;
    // "reads the same text as {field} in {n} of {m} organizers", or "".
    std::string same_text(const MappingForm& form, std::size_t field) const;

    std::optional<Package> package_;
    mutable std::mutex mutex_;
    std::map<std::size_t, OrganizerSeen> seen_;  // by the organizer's place in the run
};

}  // namespace pellinor
