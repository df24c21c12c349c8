#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "e2e/e2e_support.h"

namespace pellinor {
namespace {

using testing::TempDir;

// The installed mapping file `file` with the box of the first field named
// `field` of the form labelled `label` moved 9 points down.
std::string drifted_mapping(const std::string& file, const std::string& label, const std::string& field) {
    std::ifstream in(std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "mappings" / file);
    nlohmann::ordered_json mapping = nlohmann::ordered_json::parse(in);
    for (auto& [name, form] : mapping.items()) {
        if (form.value("form_label", form.value("form_id", "")) != label) {
            continue;
        }
        for (auto& f : form.at("fields")) {
            if (f.at("field_name") == field) {
                nlohmann::ordered_json& box = f.contains("Label") ? f.at("Label") : f;
                box["bbox_top"] = box.at("bbox_top").get<double>() + 9;
                box["bbox_bottom"] = box.at("bbox_bottom").get<double>() + 9;
                return mapping.dump(2);
            }
        }
    }
    throw std::runtime_error("no field " + field + " in " + file);
}

// A box that drifted is found with the shift that brings it back, through
// the office's mapping folder given on the command line and through the
// user's own; boxes that read well get no suggestion.
TEST(MappingCheck, ADriftedBoxIsNamedWithTheShiftThatFindsItsText) {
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
        testing::write_file(mappings / c.mapping_file, drifted_mapping(c.mapping_file, c.label, c.field));
        const testing::ScopedEnvironment user_data(testing::user_data_variable, office.path());
        std::vector<std::string> options{"--package", c.sample, "--check-mapping", "--year", "2025"};
        if (!c.user_folder) {
            options.insert(options.end(), {"--mappings", native_text(office.path())});
        }
        const testing::ProgramResult r = testing::batch(folder.path(), options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_THAT(r.err, ::testing::HasSubstr(" sometimes empty, 1 with a suggested shift\n"));
        EXPECT_EQ(r.out, "Mapping check written to " + folder.folder() + "Mapping Check.xlsx\n");

        const auto rows = testing::workbook_rows(folder / "Mapping Check.xlsx");
        ASSERT_EQ(rows.at(0), (std::vector<std::string>{"Form", "Label", "Field", "Organizers With The Form",
                                                        "Values Found", "Empty", "Suggested Shift X",
                                                        "Suggested Shift Y", "Example Value"}));
        std::vector<std::vector<std::string>> suggested;
        for (const auto& row : rows) {
            if (row.size() > 7 && !row[6].empty() && row[0] != "Form") {
                suggested.push_back(row);
            }
        }
        ASSERT_EQ(suggested.size(), 1u);
        const auto& drifted = suggested[0];
        EXPECT_EQ(drifted[1], c.label);
        EXPECT_EQ(drifted[2], c.field);
        EXPECT_EQ(drifted[4], "0#");  // a number: no value found
        EXPECT_NE(drifted[5], "0#");
        EXPECT_NEAR(std::stod(drifted[6]), 0, 2);
        EXPECT_NEAR(std::stod(drifted[7]), -9, 2);
        EXPECT_FALSE(drifted[8].empty());
    }
}

}  // namespace
}  // namespace pellinor
