#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch/batch_run.h"
#include "e2e/e2e_support.h"
#include "inspect/inspection.h"
#include "inspect/organizer_pages.h"
#include "organizer_builder/damage.h"
#include "organizer_builder/organizers.h"
#include "pdf/pdf_syntax.h"
#include "pdf/pdf_text_document.h"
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

bool overlap(const BBox& a, const BBox& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.top < b.bottom && b.top < a.bottom;
}

bool contains(const BBox& outer, const BBox& inner) {
    return inner.x0 >= outer.x0 - 0.01 && inner.x1 <= outer.x1 + 0.01 && inner.top >= outer.top - 0.01 &&
           inner.bottom <= outer.bottom + 0.01;
}

// What an inspection page draws, checked against the page it is drawn on:
// the banner and captions at their least sizes; every caption clear of the
// page's words and of every box but its own (inside which it may stand);
// a red underline only under a word no box holds.
void expect_readable(const PageOverlay& o, const std::vector<Word>& words, const std::string& where) {
    ASSERT_FALSE(o.texts.empty()) << where;
    EXPECT_GE(o.texts[0].size, 8) << where;  // the banner
    std::vector<BBox> boxes;
    for (const PageOverlay::Rect& r : o.rects) {
        if (!r.filled) {
            boxes.push_back(r.box);
        }
    }
    for (std::size_t t = 1; t < o.texts.size(); ++t) {
        const PageOverlay::Text& caption = o.texts[t];
        EXPECT_GE(caption.size, 7) << where;
        const BBox at{caption.x0, caption.top,
                      caption.x0 + helvetica_width(win_ansi(caption.text), caption.size),
                      caption.top + caption.size};
        for (const Word& w : words) {
            EXPECT_FALSE(overlap(at, {w.x0, w.top, w.x1, w.bottom}))
                << caption.text << " covers " << w.text << " on " << where;
        }
        for (const BBox& b : boxes) {
            EXPECT_TRUE(!overlap(at, b) || contains(b, at)) << caption.text << " crosses a box on " << where;
        }
    }
    for (const PageOverlay::Line& l : o.lines) {
        if (l.colour.r < 0.8) {
            continue;  // a leader line, not an underline
        }
        for (const Word& w : words) {
            if (w.x0 != l.x0 || std::abs(w.bottom + 0.6 - l.y0) > 0.01) {
                continue;  // not the word underlined
            }
            const double x = (w.x0 + w.x1) / 2, y = (w.top + w.bottom) / 2;
            for (const BBox& b : boxes) {
                EXPECT_FALSE(x >= b.x0 && x <= b.x1 && y >= b.top && y <= b.bottom)
                    << w.text << ", inside a box, is underlined on " << where;
            }
        }
    }
}

// The window's view of an organizer after a run that kept no pages draws
// on each page what its inspection draws, over the page as it prints.
void expect_drawn_as_inspected(const OrganizerResult& result, const std::vector<PageOverlay>& inspected) {
    OrganizerPages pages(result);
    ASSERT_EQ(static_cast<std::size_t>(pages.page_count()), inspected.size());
    for (int i = 0; i < pages.page_count(); ++i) {
        const OrganizerPages::Page page = pages.page(i, 0.5);
        const PageOverlay& expected = inspected[static_cast<std::size_t>(i)];
        const std::string where = result.row.file_name + " page " + std::to_string(i);
        EXPECT_NEAR(page.image.width, expected.frame.width() * 0.5, 1) << where;
        EXPECT_NEAR(page.image.height, expected.frame.height() * 0.5, 1) << where;
        ASSERT_EQ(page.overlay.rects.size(), expected.rects.size()) << where;
        for (std::size_t r = 0; r < expected.rects.size(); ++r) {
            EXPECT_EQ(page.overlay.rects[r].box, expected.rects[r].box) << where;
        }
        std::vector<std::string> texts, expected_texts;
        for (const PageOverlay::Text& t : page.overlay.texts) {
            texts.push_back(t.text);
        }
        for (const PageOverlay::Text& t : expected.texts) {
            expected_texts.push_back(t.text);
        }
        EXPECT_EQ(texts, expected_texts) << where;
        EXPECT_EQ(page.overlay.lines.size(), expected.lines.size()) << where;
    }
}

// Every sample folder, and organizers whose pages are turned and whose
// MediaBox origin is moved: each organizer gets an inspection that opens
// with the key, draws on each page a caption for each field that hides
// nothing, and ends with a summary that lists the document lines.
TEST(Inspection, EveryPackagesOrganizersAreDrawnReadably) {
    set_installation_base(PELLINOR_BUILD_DATA_DIR);
    struct Case {
        const char* name;
        Package package;
        std::function<void(const std::filesystem::path&)> organizers;
        bool drifted = false;  // the CCH last-name box moved 9 points down, onto the e-mail's caption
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
                           {"turned ultratax", Package::ultratax,
                            [](const std::filesystem::path& to) {
                                write_turned_organizer("ultratax", "ultratax", "ultratax.json", to);
                            }},
                           {"drifted cch", Package::cch_axcess, samples("cch-axcess"), true}}) {
        SCOPED_TRACE(c.name);
        TempDir office;
        if (c.drifted) {
            nlohmann::ordered_json mapping =
                nlohmann::ordered_json::parse(testing::read_file(mapping_path("cch.json")));
            for (auto& [name, form] : mapping.items()) {
                for (auto& f : form.at("fields")) {
                    if (form.at("form_label") == "3" && f.at("field_name") == "TP Last name") {
                        f["Label"]["bbox_top"] = f["Label"]["bbox_top"].get<double>() + 9;
                        f["Label"]["bbox_bottom"] = f["Label"]["bbox_bottom"].get<double>() + 9;
                    }
                }
            }
            testing::write_file(office / "cch.json", mapping.dump(2));
        }
        set_user_mapping_folder(c.drifted ? office.path() : std::filesystem::path());
        TempDir dir;
        c.organizers(dir.path());
        std::filesystem::create_directory(dir / "out");
        const RunSettings settings{.package = package_info(c.package).name,
                                   .organizer_location = dir.folder(),
                                   .ticked_entries = *checklist_for(c.package),
                                   .year_version = "2025"};
        testing::FakePanel panel, window;
        auto kept = std::make_unique<KeptInspections>(native_text(dir / "out"));
        KeptInspections& inspections = *kept;
        ReadingUses uses;
        uses.push_back(std::move(kept));
        BatchRun run(settings, panel, std::move(uses));
        run.handler_preparing_data();
        ASSERT_FALSE(inspections.readings.empty());
        BatchRun(settings, window, {}).handler_preparing_data();  // as the window runs: no pages kept

        for (const OrganizerReading& reading : inspections.readings) {
            const std::filesystem::path inspection =
                inspection_path(reading.pdf_path, native_text(dir / "out"));
            ASSERT_TRUE(std::filesystem::exists(inspection)) << inspection;
            PdfTextDocument organizer(path_of(reading.pdf_path));
            PdfTextDocument inspected(inspection);
            ASSERT_GT(inspected.page_count(), organizer.page_count() + 1);  // the key and the summary
            EXPECT_THAT(inspected.page(0).text, ::testing::HasSubstr("How to read this inspection"));
            EXPECT_THAT(inspected.page(0).text, ::testing::HasSubstr("Tax year: 2025"));
            // The tax software as messages name it ("UltraTax", not the window's "Ultratax").
            EXPECT_THAT(inspected.page(0).text,
                        ::testing::HasSubstr("Tax software: " + package_info(c.package).prose_name));
            const std::vector<PageOverlay> overlays = inspection_overlays(reading, inspected_frames(reading));
            const auto result =
                std::find_if(window.results.begin(), window.results.end(),
                             [&](const OrganizerResult& r) { return r.pdf_path == reading.pdf_path; });
            ASSERT_NE(result, window.results.end());
            expect_drawn_as_inspected(*result, overlays);
            for (const PageReading& page : reading.pages) {
                const std::string where =
                    shown_text(reading.pdf_path) + " page " + std::to_string(page.page_number);
                expect_readable(overlays.at(static_cast<std::size_t>(page.page_number)), page.record.words,
                                where);
                const std::string drawn = as_read(inspected.page(page.page_number + 1).text);
                for (const FieldReading& f : page.fields) {
                    // Each field's name is on its page (its caption, cut or whole).
                    EXPECT_THAT(drawn, ::testing::HasSubstr(as_read(f.field_name))) << where;
                }
            }
            std::string summary;
            for (int p = organizer.page_count() + 1; p < inspected.page_count(); ++p) {
                summary += inspected.page(p).text + "\n";
            }
            for (const DocumentLine& line : reading.documents) {
                EXPECT_THAT(summary, ::testing::HasSubstr(as_read(line.shown())));
            }
            if (reading.failure) {
                EXPECT_THAT(as_read(summary), ::testing::HasSubstr(as_read(*reading.failure)));
                EXPECT_THAT(summary,
                            ::testing::HasSubstr(std::to_string(organizer.page_count()) + " pages, "));
            }
        }
    }
    set_user_mapping_folder({});
}

// A PDF whose page tree is damaged gets no inspection, and the run says
// that it is damaged; nothing says an inspection was written.
TEST(Inspection, ADamagedPageTreeGetsNoInspection) {
    TempDir dir;
    const std::string good = testing::read_file(std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples" /
                                                "drake" / "2024_ORG_1001_DRK_IND_John_Smith.pdf");
    testing::write_file(dir / "no page tree.pdf", builder::without_page_tree(good));
    testing::write_file(dir / "null page.pdf", builder::with_null_page(good));
    const testing::ProgramResult r = testing::batch(dir.path(), {"--package", "drake", "--inspect"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, ::testing::HasSubstr("No inspection was written"));
    EXPECT_THAT(r.out, ::testing::HasSubstr("no page tree.pdf is damaged: it has no pages"));
    EXPECT_THAT(r.out,
                ::testing::HasSubstr("null page.pdf is damaged: page 2 of 5 is missing from its page tree"));
    EXPECT_THAT(r.out, ::testing::Not(::testing::HasSubstr("Inspection written")));
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_FALSE(e.path().filename().string().ends_with("Inspection.pdf")) << e.path();
    }
}

}  // namespace
}  // namespace pellinor
