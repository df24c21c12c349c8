#pragma once

#include <gtest/gtest.h>

#include <string>

#include "organizer_builder/pdf_builder.h"
#include "support/installation.h"
#include "support/temp_dir.h"

namespace pellinor::testing {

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
