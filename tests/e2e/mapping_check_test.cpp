#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

#include "e2e/e2e_support.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// The check's columns, by name.
enum Column {
    form_name,
    label,
    field,
    row,
    box_x0,
    box_top,
    box_x1,
    box_bottom,
    organizers,
    gave_text,
    empty,
    not_read,
    shift_x,
    shift_y,
    example,
    reads_another
};

const std::vector<std::string> check_columns{"Form",
                                             "Label",
                                             "Field",
                                             "Row",
                                             "Box X0",
                                             "Box Top",
                                             "Box X1",
                                             "Box Bottom",
                                             "Organizers With The Form",
                                             "Gave Text",
                                             "Empty",
                                             "Not Read",
                                             "Suggested Shift X",
                                             "Suggested Shift Y",
                                             "Example Value",
                                             "Reads Another Field's Text"};

nlohmann::ordered_json read_json(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::ordered_json::parse(in);
}

// The box of the `row`-th field named `field` (from 1) of the form
// labelled `label`, as the mapping file holds it.
nlohmann::ordered_json& box_of(nlohmann::ordered_json& mapping, const std::string& label,
                               const std::string& field, int row = 1) {
    for (auto& [name, form] : mapping.items()) {
        if (form.value("form_label", form.value("form_id", "")) != label) {
            continue;
        }
        for (auto& f : form.at("fields")) {
            if (f.at("field_name") == field && --row == 0) {
                return f.contains("Label") ? f.at("Label") : f;
            }
        }
    }
    throw std::runtime_error("no field " + field + " on " + label);
}

// Moves a box as the docs say: the shift added to bbox_x0 and bbox_x1, and
// to bbox_top and bbox_bottom.
void move_box(nlohmann::ordered_json& box, double dx, double dy) {
    for (const char* x : {"bbox_x0", "bbox_x1"}) {
        box[x] = box.at(x).get<double>() + dx;
    }
    for (const char* y : {"bbox_top", "bbox_bottom"}) {
        box[y] = box.at(y).get<double>() + dy;
    }
}

// The installed mapping file `file` with one box moved 9 points down.
nlohmann::ordered_json drifted_mapping(const std::string& file, const std::string& label,
                                       const std::string& field) {
    nlohmann::ordered_json mapping =
        read_json(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "mappings" / file);
    move_box(box_of(mapping, label, field), 0, 9);
    return mapping;
}

// The check's rows that suggest a shift or find another field's text.
std::vector<std::vector<std::string>> findings(const std::filesystem::path& check) {
    std::vector<std::vector<std::string>> out;
    const auto rows = testing::workbook_rows(check);
    EXPECT_EQ(rows.at(0), check_columns);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        std::vector<std::string> cells = rows[r];
        cells.resize(check_columns.size());
        if (!cells[shift_x].empty() || !cells[reads_another].empty()) {
            out.push_back(cells);
        }
    }
    return out;
}

// A box that drifted is found with the shift that brings it back, through
// the office's mapping folder given on the command line and through the
// user's own; boxes that read well get no suggestion; every row's counts
// add up to the organizers with the form.
TEST(MappingCheck, ADriftedBoxIsNamedWithItsPlaceAndTheShiftThatFindsItsText) {
    struct Case {
        const char* sample;
        const char* mapping_file;
        const char* label;
        const char* field;
        bool user_folder;  // the moved file in the user's folder, not --mappings
    };
    for (const Case& c : {Case{"cch-axcess", "cch.json", "3A", "W2", false},
                          Case{"lacerte", "lacerte.json", "1", "TP Last name", true}}) {
        SCOPED_TRACE(c.sample);
        TempDir folder;
        TempDir office;
        testing::copy_samples(c.sample, folder);
        const std::filesystem::path mappings =
            c.user_folder ? office / "Quorvane" / "Pellinor" / "mappings" : office.path();
        std::filesystem::create_directories(mappings);
        testing::write_file(mappings / c.mapping_file,
                            drifted_mapping(c.mapping_file, c.label, c.field).dump(2));
        const testing::ScopedEnvironment user_data(testing::user_data_variable, office.path());
        std::vector<std::string> options{"--package", c.sample, "--check-mapping", "--year", "2025"};
        if (!c.user_folder) {
            options.insert(options.end(), {"--mappings", native_text(office.path())});
        }
        const testing::ProgramResult r = testing::batch(folder.path(), options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_THAT(r.err, HasSubstr("Mapping file used: " + native_text(mappings / c.mapping_file) + "\n"));
        EXPECT_THAT(r.err, HasSubstr(" with a suggested shift, 0 reading another field's text\n"));
        EXPECT_EQ(r.out, "Mapping check written to " + folder.folder() + "Mapping Check.xlsx\n");

        const auto rows = testing::workbook_rows(folder / "Mapping Check.xlsx");
        for (std::size_t i = 1; i < rows.size(); ++i) {
            auto number = [&](Column col) { return std::stoi(rows[i][col]); };
            EXPECT_EQ(number(organizers), number(gave_text) + number(empty) + number(not_read))
                << rows[i][field];
        }
        const auto found = findings(folder / "Mapping Check.xlsx");
        ASSERT_EQ(found.size(), 1u);
        const auto& drifted = found[0];
        EXPECT_EQ(drifted[label], c.label);
        EXPECT_EQ(drifted[field], c.field);
        EXPECT_EQ(drifted[row], "1#");  // numbers, not text
        EXPECT_EQ(drifted[gave_text], "0#");
        EXPECT_NE(drifted[empty], "0#");
        EXPECT_NEAR(std::stod(drifted[shift_x]), 0, 2);
        EXPECT_NEAR(std::stod(drifted[shift_y]), -9, 2);
        EXPECT_TRUE(drifted[shift_y].ends_with("#"));
        EXPECT_FALSE(drifted[example].empty());
    }
}

// The docs' calibration steps, followed literally on a box moved 9 points:
// the check names the installed file's copy in use and the one shift that
// brings the box back (not the neighbouring empty box that the missed text
// now stands near), the box moved by it gives back the list byte for byte,
// and the check then finds nothing. A shift that made a box read its
// neighbour's text is found as such.
TEST(MappingCheck, TheDocsStepsOnABoxMovedNinePointsRestoreTheList) {
    TempDir folder;
    TempDir office;
    testing::copy_samples("cch-axcess", folder);
    const std::vector<std::string> list_run{"--package",      "cch-axcess", "--year",
                                            "2025",           "--type",     "csv",
                                            "--no-timestamp", "--mappings", native_text(office.path())};
    const std::vector<std::string> check_run{"--package",
                                             "cch-axcess",
                                             "--year",
                                             "2025",
                                             "--check-mapping",
                                             "--mappings",
                                             native_text(office.path())};
    ASSERT_EQ(testing::batch(folder.path(), list_run).exit_code, 0);
    const std::string original = testing::read_file(folder / "Document Request List.csv");

    // The layout drifts: the office's copy of the installed file no longer fits.
    testing::write_file(office / "cch.json", drifted_mapping("cch.json", "3", "TP Last name").dump(2));
    ASSERT_EQ(testing::batch(folder.path(), list_run).exit_code, 0);
    ASSERT_NE(testing::read_file(folder / "Document Request List.csv"), original);

    // Step 2: the check of the whole folder.
    testing::ProgramResult r = testing::batch(folder.path(), check_run);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Mapping file used: " + native_text(office / "cch.json") + "\n"));
    std::vector<std::vector<std::string>> found = findings(folder / "Mapping Check.xlsx");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][field], "TP Last name");
    for (const auto& row : testing::workbook_rows(folder / "Mapping Check.xlsx")) {
        if (row.size() > example && row[field] == "TP E-mail address") {
            EXPECT_EQ(row[example], "unclear, another field's text");
        }
    }

    // Step 3: each suggested shift added to its box, in the file the check named.
    nlohmann::ordered_json mapping = read_json(office / "cch.json");
    for (const auto& f : found) {
        move_box(box_of(mapping, f[label], f[field], std::stoi(f[row])), std::stod(f[shift_x]),
                 std::stod(f[shift_y]));
    }
    testing::write_file(office / "cch.json", mapping.dump(2));

    // Step 4: the check again, and the list.
    r = testing::batch(folder.path(), check_run);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr(" 0 with a suggested shift, 0 reading another field's text\n"));
    EXPECT_TRUE(findings(folder / "Mapping Check.xlsx").empty());
    ASSERT_EQ(testing::batch(folder.path(), list_run).exit_code, 0);
    EXPECT_EQ(testing::read_file(folder / "Document Request List.csv"), original);

    // The shift the check no longer suggests, applied by hand: the e-mail box
    // now reads the last name, and the check says so.
    move_box(box_of(mapping, "3", "TP E-mail address"), 0, -22);
    testing::write_file(office / "cch.json", mapping.dump(2));
    r = testing::batch(folder.path(), check_run);
    EXPECT_THAT(r.err, HasSubstr(" 1 reading another field's text\n"));
    found = findings(folder / "Mapping Check.xlsx");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][field], "TP E-mail address");
    EXPECT_EQ(found[0][reads_another], "reads the same text as TP Last name in 4 of 4 organizers");
}

// Organizers where no field of the mapping file gives text: nothing to
// check, said plainly, and the run found nothing (exit 1).
TEST(MappingCheck, NoFieldReadAnywhereIsSaid) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        std::filesystem::rename(e.path(), folder / ("2024 X1" + e.path().filename().string()));
    }
    const testing::ProgramResult r =
        testing::batch(folder.path(), {"--package", "cch-axcess", "--check-mapping", "--year", "2025"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_THAT(r.out, HasSubstr("gave text in these organizers, so there is nothing to check"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Mapping Check.xlsx"));
}

}  // namespace
}  // namespace pellinor
