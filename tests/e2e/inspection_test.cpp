#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "batch/batch_run.h"
#include "e2e/e2e_support.h"
#include "inspect/inspection.h"
#include "organizer_builder/organizers.h"
#include "resources/page_record.h"
#include "support/fake_panel.h"
#include "support/installation.h"

namespace pellinor {
namespace {

using testing::TempDir;

// Writes the inspections and keeps what each organizer's reading was.
class KeptInspections : public InspectionUse {
  public:
    using InspectionUse::InspectionUse;
    void read(const OrganizerReading& reading) override {
        InspectionUse::read(reading);
        std::lock_guard lock(mutex);
        readings.push_back(reading);
    }
    std::mutex mutex;
    std::vector<OrganizerReading> readings;
};

// The first client of a sample folder as the organizer builder prints it,
// every page turned a quarter (its MediaBox laid sideways, so it still
// shows upright) and its MediaBox origin moved.
void write_turned_organizer(const std::string& sample, const std::string& package, const char* mapping_file,
                            const std::filesystem::path& folder) {
    std::ifstream clients_file(std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" / sample /
                               "clients.json");
    const builder::Client client = builder::Client::parse(clients_file).at("clients").at(0);
    const MappingFile mapping =
        MappingFile::load(mapping_path(mapping_file), package == "lacerte" ? "form_id" : "form_label");
    builder::DocumentSpec spec = builder::organizer(package, mapping, client);
    for (builder::PageSpec& page : spec.pages) {
        std::swap(page.width, page.height);
        page.rotation = 90;
        page.x0 = -200;
        page.y0 = 300;
    }
    builder::write_pdf(spec, folder / client.at("file").get<std::string>());
}

// `s` as page text reads back: words joined by single spaces.
std::string as_read(const std::string& s) {
    std::istringstream in(s);
    std::string word, out;
    while (in >> word) {
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// The merged line of `page` that starts right above `box` at its left
// edge, its bottom within 3 points of the box's top.
const MergedLine* caption_above(const PageRecord& page, const BBox& box) {
    for (const MergedLine& line : page.lines) {
        if (std::abs(line.x0 - box.x0) < 0.5 && line.bottom <= box.top + 0.01 && line.bottom >= box.top - 3) {
            return &line;
        }
    }
    return nullptr;
}

// The caption shows the field's name and what it gave, cut short with "...".
void expect_caption(const PageRecord& page, const BBox& box, const std::string& name, const std::string& text,
                    const std::string& where) {
    const MergedLine* caption = caption_above(page, box);
    ASSERT_NE(caption, nullptr) << "no caption above " << name << " on " << where;
    const std::string full = as_read(name + " = " + (text.empty() ? "(empty)" : text));
    const std::string shown =
        caption->text.ends_with("...") ? caption->text.substr(0, caption->text.size() - 3) : caption->text;
    EXPECT_TRUE(caption->text == full || (caption->text.ends_with("...") && full.starts_with(shown)))
        << caption->text << " for " << full << " on " << where;
}

// Every sample folder, and organizers whose pages are turned and whose
// MediaBox origin is moved: each organizer gets an inspection whose pages
// carry each field's caption right above its box (or its form field's
// widget), and whose summary lists the document lines of the list.
TEST(Inspection, EachFieldIsCaptionedAtItsBoxOnEveryPackagesOrganizers) {
    set_installation_base(PELLINOR_BUILD_DATA_DIR);
    struct Case {
        const char* name;
        Package package;
        std::function<void(const std::filesystem::path&)> organizers;
    };
    auto samples = [](const char* folder) {
        return [folder](const std::filesystem::path& to) { testing::copy_samples(folder, to); };
    };
    for (const Case& c :
         std::vector<Case>{{"drake", Package::drake, samples("drake")},
                           {"cch-axcess", Package::cch_axcess, samples("cch-axcess")},
                           {"cch-prosystem", Package::cch_prosystem, samples("cch-prosystem")},
                           {"lacerte", Package::lacerte, samples("lacerte")},
                           {"ultratax", Package::ultratax, samples("ultratax")},
                           {"turned cch", Package::cch_axcess,
                            [](const std::filesystem::path& to) {
                                write_turned_organizer("cch-axcess", "cch", "cch.json", to);
                            }},
                           {"turned ultratax", Package::ultratax, [](const std::filesystem::path& to) {
                                write_turned_organizer("ultratax", "ultratax", "ultratax.json", to);
                            }}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.organizers(dir.path());
        std::filesystem::create_directory(dir / "out");
        const RunSettings settings{.package = package_info(c.package).name,
                                   .organizer_location = dir.folder(),
                                   .ticked_entries = *checklist_for(c.package),
                                   .year_version = "2025"};
        testing::FakePanel panel;
        auto kept = std::make_unique<KeptInspections>(native_text(dir / "out"));
        KeptInspections& inspections = *kept;
        ReadingUses uses;
        uses.push_back(std::move(kept));
        BatchRun run(settings, panel, std::move(uses));
        run.handler_preparing_data();
        ASSERT_FALSE(inspections.readings.empty());

        for (const OrganizerReading& reading : inspections.readings) {
            const std::filesystem::path inspection =
                inspection_path(reading.pdf_path, native_text(dir / "out"));
            ASSERT_TRUE(std::filesystem::exists(inspection)) << inspection;
            PdfTextDocument organizer(path_of(reading.pdf_path));
            PdfTextDocument inspected(inspection);
            ASSERT_GT(inspected.page_count(), organizer.page_count());  // and the summary
            const FormFields fields = FormFields::read(path_of(reading.pdf_path), true);
            for (const PageReading& page : reading.pages) {
                const PageRecord drawn = build_page_record(inspected, page.page_number, 4);
                const std::string where =
                    shown_text(reading.pdf_path) + " page " + std::to_string(page.page_number);
                for (const FieldReading& f : page.fields) {
                    if (f.box) {
                        expect_caption(drawn, *f.box, f.field_name, f.box_text, where);
                    }
                    const FormFields::Field* field =
                        f.form_field.empty() ? nullptr : fields.find(f.form_field);
                    for (const auto& w : field ? field->widgets : std::vector<FormFields::Field::Widget>{}) {
                        const PageRecord on = build_page_record(inspected, w.page, 4);
                        expect_caption(
                            on,
                            organizer.frame(w.page).to_display(w.rect[0], w.rect[1], w.rect[2], w.rect[3]),
                            f.field_name, f.form_text, where);
                    }
                }
            }
            std::string summary;
            for (int p = organizer.page_count(); p < inspected.page_count(); ++p) {
                summary += inspected.page(p).text + "\n";
            }
            for (const DocumentLine& line : reading.documents) {
                EXPECT_THAT(summary, ::testing::HasSubstr(as_read(line.shown())));
            }
            if (reading.failure) {
                EXPECT_THAT(summary, ::testing::HasSubstr("Failed: " + *reading.failure));
            }
        }
    }
}

}  // namespace
}  // namespace pellinor
