// What the window's page view costs after a run: for each organizer of a
// folder, opening its pages and drawing the page it opens at (what a click
// on its row waits for), then the next page (what paging waits for), at
// the zoom that fits a Letter page into 600 pixels.
//
//   bench_page_preview FOLDER PACKAGE [repetitions]
//   (PACKAGE as pellinor-batch names it: drake, cch-axcess, ...)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "inspect/organizer_pages.h"
#include "support/installation.h"
#include "support/logging.h"

using Clock = std::chrono::steady_clock;

namespace {

// Keeps what a run shows of each organizer, as the window does.
class KeptResults : public pellinor::RunPanel {
  public:
    void set_text(const std::string&) override {}
    void show_message(const std::string&, pellinor::Emphasis) override {}
    void set_closing_message(const std::string&) override {}
    void set_run_buttons_enabled(bool) override {}
    void set_progress(int, int) override {}
    void show_run_summary(const std::string&, pellinor::Emphasis) override {}
    void show_result(const pellinor::OrganizerResult& result) override { results.push_back(result); }
    std::vector<pellinor::OrganizerResult> results;
};

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: bench_page_preview FOLDER PACKAGE [repetitions]\n");
        return 64;
    }
    pellinor::locate_installation(argv[0]);
    pellinor::set_root_level(spdlog::level::err);
    const std::optional<pellinor::Package> package = pellinor::package_from_name(argv[2]);
    if (!package) {
        std::fprintf(stderr, "unknown package %s\n", argv[2]);
        return 64;
    }
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    pellinor::RunSettings settings{.package = pellinor::package_info(*package).name,
                                   .organizer_location = std::string(argv[1]) + "/",
                                   .ticked_entries = *pellinor::checklist_for(*package),
                                   .year_version = "2025"};
    KeptResults panel;
    pellinor::BatchRun(settings, panel, {}).handler_preparing_data();

    constexpr double zoom = 600.0 / 612;  // pixels a point
    std::vector<double> first, next;
    int pages = 0;
    for (const pellinor::OrganizerResult& result : panel.results) {
        for (int r = 0; r < repetitions; ++r) {
            const auto clicked = Clock::now();
            pellinor::OrganizerPages view(result);
            const int shown = std::min(pellinor::first_page_shown(result), view.page_count() - 1);
            const pellinor::OrganizerPages::Page page = view.page(shown, zoom);
            first.push_back(milliseconds_since(clicked));
            if (page.image.width == 0) {
                std::fprintf(stderr, "page %d of %s was not drawn\n", shown, result.pdf_path.c_str());
                return 1;
            }
            const auto turned = Clock::now();
            view.page((shown + 1) % view.page_count(), zoom);
            next.push_back(milliseconds_since(turned));
            pages = std::max(pages, view.page_count());
        }
    }
    std::printf(
        "%zu organizers (up to %d pages): first page %.0f ms (median), %.0f ms (most); next page %.0f ms\n",
        panel.results.size(), pages, median(first),
        first.empty() ? 0 : *std::max_element(first.begin(), first.end()), median(next));
    return 0;
}
