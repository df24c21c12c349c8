// Page records per second for a builder-made 600-page document, side by
// side with `pdftotext -bbox` on the same file, as a ratio of times.
//
//   bench_page_records [pages] [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "organizer_builder/pdf_builder.h"
#include "pdf/pdf_text_document.h"
#include "resources/page_record.h"

using Clock = std::chrono::steady_clock;

namespace {

pellinor::builder::DocumentSpec busy_document(int pages) {
    pellinor::builder::DocumentSpec spec;
    for (int p = 0; p < pages; ++p) {
        pellinor::builder::PageSpec page;
        // Every fifth page, from index 4 on, is Letter turned on its side, 792 by 612 points; 600
        // pages include 120 of them.
        if (p % 5 == 4) {
            page.width = 792;
            page.height = 612;
        }
        page.texts.push_back({"S_INC.LD", 500, 30, 9});
        for (int line = 0; line < 50; ++line) {
            const double top = 60 + line * 13.5;
            page.texts.push_back({"Employer name and address " + std::to_string(line), 36, top, 9});
            page.texts.push_back({"ABC Corporation " + std::to_string(p * 100 + line), 250, top, 9});
            page.texts.push_back({"12,345.00", 450, top, 9});
        }
        spec.pages.push_back(std::move(page));
    }
    return spec;
}

// Takes a copy, so sorting leaves the caller's order alone. `v` must not be empty; of an even
// number of values it returns the upper middle one, the third smallest of four.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::atoi(argv[1]) : 600;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    const auto path = std::filesystem::temp_directory_path() / "pellinor-bench-600.pdf";
    // Written before any clock starts, so building the document is not part of either time.
    pellinor::builder::write_pdf(busy_document(pages), path);

    std::vector<double> ours;
    std::vector<double> theirs;
    std::size_t words = 0;
    for (int r = 0; r < repetitions; ++r) {
        // Opening the document is timed too, since pdftotext also has to open the file on each
        // run.
        const auto start = Clock::now();
        pellinor::PdfTextDocument pdf(path);
        // Reset on each pass, so the count printed is that of one pass and not the sum.
        words = 0;
        for (int i = 0; i < pdf.page_count(); ++i) {
            words += pellinor::build_page_record(pdf, i, 4).words.size();
        }
        ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());

        const auto other = Clock::now();
        // The output is thrown away to keep disk writes out of the time, though starting the shell
        // and the process stays in it.
        const std::string command = "pdftotext -bbox '" + path.string() + "' /dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "pdftotext failed (is poppler-utils installed?)\n");
            return 1;
        }
        theirs.push_back(std::chrono::duration<double>(Clock::now() - other).count());
    }
    const double a = median(ours);
    const double b = median(theirs);
    std::printf("%d pages, %zu words per pass, %d repetitions (medians)\n", pages, words, repetitions);
    std::printf("page records:    %8.1f pages/s\n", pages / a);
    std::printf("pdftotext -bbox: %8.1f pages/s\n", pages / b);
    // Below 1 means the page records were faster: 2 s against 4 s gives 0.50.
    std::printf("ratio of times (ours / pdftotext): %.2f\n", a / b);
    std::filesystem::remove(path);
    return 0;
}
