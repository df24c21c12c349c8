#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "organizer_builder/pdf_builder.h"
#include "support/installation.h"
#include "support/temp_dir.h"

namespace pellinor::testing {

// A mapping file of printed forms as a test writes it, forms in the order
// they are added, each required. A form's fields stand one per line from
// top 100, 20 points apart, x 300 to 580; the package's marker column
// (`marker`: "TSJ", "No.") stands at x 250 to `marker_x1`.
class PrintedMapping {
  public:
    struct Field {
        Field(const char* name, std::string type = "") : name(name), type(std::move(type)) {}
        std::string name;
        std::string type;  // its field_type; "" for none
    };

    PrintedMapping(std::string label_member, std::string marker, int marker_x1)
        : label_member_(std::move(label_member)), marker_(std::move(marker)), marker_x1_(marker_x1) {}

    PrintedMapping& form(const std::string& name, const std::string& label,
                         const std::vector<Field>& fields) {
        nlohmann::ordered_json listed = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            listed.push_back(field(fields[i], 100 + 20 * static_cast<int>(i)));
        }
        json_[name] = {{label_member_, label}, {"required", true}, {"fields", listed}};
        return *this;
    }

    std::string text() const { return json_.dump(2); }

  private:
    nlohmann::ordered_json field(const Field& f, int top) const {
        const bool marker = f.name == marker_;
        nlohmann::ordered_json json = {{"field_name", f.name}};
        if (!f.type.empty()) {
            json["field_type"] = f.type;
        }
        json["Label"] = {{"bbox_x0", marker ? 250 : 300},
                         {"bbox_top", top},
                         {"bbox_x1", marker ? marker_x1_ : 580},
                         {"bbox_bottom", top + 12}};
        return json;
    }

    std::string label_member_;
    std::string marker_;
    int marker_x1_;
    nlohmann::ordered_json json_ = nlohmann::ordered_json::object();
};

// A folder that is both the installation (its mappings/) and the organizer
// folder of a reader test.
class ReaderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir / "mappings");
        set_installation_base(dir.path());
    }
    void TearDown() override { set_installation_base(PELLINOR_BUILD_DATA_DIR); }

    void write_mapping(const std::string& file_name, const std::string& json) {
        write_file(dir / "mappings" / file_name, json);
    }
    void write_mapping(const std::string& file_name, const PrintedMapping& mapping) {
        write_mapping(file_name, mapping.text());
    }
    void write_pdf(const std::string& file_name, const builder::DocumentSpec& spec) {
        builder::write_pdf(spec, dir / file_name);
    }
    // A document of pages that print the given texts at the top.
    static builder::DocumentSpec pages(const std::vector<std::string>& texts) {
        builder::DocumentSpec spec;
        for (const std::string& t : texts) {
            spec.pages.push_back({612, 792, 0, {{t, 400, 24, 9}}});
        }
        return spec;
    }

    TempDir dir;
};

}  // namespace pellinor::testing
