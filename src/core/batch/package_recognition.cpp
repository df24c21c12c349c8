#include "batch/package_recognition.h"

#include <algorithm>
#include <array>

#include "pdf/pdf_text_document.h"
#include "resources/qvn_cch_organizer.h"
#include "resources/qvn_drake_organizer.h"
#include "resources/qvn_lacerte_organizer.h"
#include "resources/qvn_ultratax_organizer.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

template <typename Reader>
std::optional<MappingFile> mapping_of() {
    try {
        return Reader::mapping();
    } catch (const MappingError&) {
        return std::nullopt;
    }
}

// The readers, as the packages whose organizers they read.
enum Reader { drake, cch, lacerte, ultratax, readers };

// Up to `wanted` of the positions 0..count-1: the first `leading`, then the
// others spread evenly over the rest, the last position among them.
std::vector<std::size_t> spread_positions(std::size_t count, std::size_t leading, std::size_t wanted) {
    std::vector<std::size_t> positions;
    if (count <= wanted) {
        for (std::size_t i = 0; i < count; ++i) {
            positions.push_back(i);
        }
        return positions;
    }
    for (std::size_t i = 0; i < leading; ++i) {
        positions.push_back(i);
    }
    const std::size_t rest = count - leading;
    const std::size_t slots = wanted - leading;
    for (std::size_t j = 1; j <= slots; ++j) {
        positions.push_back(leading + j * rest / slots - 1);
    }
    return positions;
}

}  // namespace

PackageRecogniser::PackageRecogniser()
    : drake_(mapping_of<DrakeOrganizer>()),
      cch_(mapping_of<cch_organizer>()),
      lacerte_(mapping_of<lacerte_organizer>()),
      ultratax_(mapping_of<ultratax_organizer>()) {}

std::optional<Package> PackageRecogniser::recognise(const std::filesystem::path& pdf,
                                                    const std::string& file_name) const {
    std::optional<PdfTextDocument> document;
    try {
        document.emplace(pdf);
    } catch (const PdfError&) {
        return std::nullopt;
    }
    std::array<int, readers> recognised{};
    const auto pages = static_cast<std::size_t>(std::max(document->page_count(), 0));
    std::vector<std::size_t> looked_at = spread_positions(pages, leading_pages, max_pages);
    std::rotate(looked_at.begin(),
                looked_at.begin() + static_cast<std::ptrdiff_t>(std::min(leading_pages, looked_at.size())),
                looked_at.end());
    for (const std::size_t i : looked_at) {
        const PageRecord page = build_page_record(*document, static_cast<int>(i), cch_organizer::line_gap);
        PageRecord lacerte_page = page;
        lacerte_page.lines = merge_lines_pdf_text(page.words, lacerte_organizer::line_gap);
        const std::array<bool, readers> looks{
            drake_ && DrakeOrganizer::looks_like(page, *drake_),
            cch_ && cch_organizer::looks_like(page, *cch_),
            lacerte_ && lacerte_organizer::looks_like(lacerte_page, *lacerte_),
            ultratax_ && ultratax_organizer::looks_like(page, *ultratax_)};
        for (int r = 0; r < readers; ++r) {
            recognised[r] += looks[r] ? 1 : 0;
        }
        if (std::count(looks.begin(), looks.end(), true) == 1) {
            break;
        }
    }
    const auto best = std::max_element(recognised.begin(), recognised.end());
    if (*best == 0 || std::count(recognised.begin(), recognised.end(), *best) > 1) {
        return std::nullopt;
    }
    switch (static_cast<Reader>(best - recognised.begin())) {
        case drake:
            return Package::drake;
        case lacerte:
            return Package::lacerte;
        case ultratax:
            return Package::ultratax;
        default:
            break;
    }
    return cch_organizer::named_as(file_name, "Pro System") && !cch_organizer::named_as(file_name, "Axcess")
               ? Package::cch_prosystem
               : Package::cch_axcess;
}

FolderRecognition recognise_folder(const std::string& folder, const std::vector<std::string>& pdf_files) {
    const PackageRecogniser recogniser;
    FolderRecognition result;
    result.files = static_cast<int>(pdf_files.size());
    std::vector<int> per_package(packages().size(), 0);
    for (const std::size_t i : spread_positions(pdf_files.size(), 1, max_files_looked_at)) {
        const std::string& file = pdf_files[i];
        ++result.looked_at;
        if (const auto package = recogniser.recognise(path_of(folder + file), shown_text(file))) {
            ++per_package[static_cast<std::size_t>(*package)];
        } else {
            ++result.unrecognised;
        }
    }
    for (const PackageInfo& p : packages()) {
        if (const int n = per_package[static_cast<std::size_t>(p.id)]; n > 0) {
            result.counts.emplace_back(p.id, n);
        }
    }
    std::stable_sort(result.counts.begin(), result.counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const int recognised = result.looked_at - result.unrecognised;
    if (!result.counts.empty() && 2 * result.counts.front().second > recognised) {
        result.package = result.counts.front().first;
    }
    return result;
}

std::string FolderRecognition::line() const {
    if (!package) {
        return "";
    }
    const std::string line = "Recognised as " + package_info(*package).name +
                             " organizers: " + std::to_string(counts.front().second) + " of ";
    if (looked_at == files) {
        return line + std::to_string(files);
    }
    return line + "the " + std::to_string(looked_at) + " looked at (" + std::to_string(files) + " PDFs)";
}

std::string FolderRecognition::counts_text() const {
    if (files == 0) {
        return "no PDF files";
    }
    std::vector<std::string> parts;
    for (const auto& [package, n] : counts) {
        parts.push_back(std::to_string(n) + " " + package_info(package).name);
    }
    if (unrecognised > 0) {
        parts.push_back(std::to_string(unrecognised) + " not recognised");
    }
    return text::join(parts, ", ");
}

std::string wrong_package_hint(Package package) {
    const std::string& name = package_info(package).name;
    return "These organizers look like " + name + " organizers: choose \"" + name + "\" as the tax software.";
}

}  // namespace pellinor
