/*
 * Tells which tax package PDFs look like by letting each reader's check vote on a sample of pages.
 * The constructor groups the packages that share a check, so that they cast one vote together, and
 * recognise() picks the group with a clear lead, using the file's name to choose within it.
 * recognise_folder() repeats this over a sample of files and names a package only when it holds a
 * majority of the recognised ones. The same spreading function picks both the pages and the files.
 */
#include "batch/package_recognition.h"

#include <algorithm>
#include <map>

#include "pdf/pdf_text_document.h"
#include "support/paths.h"
#include "support/text.h"

namespace pellinor {

namespace {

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
    // The subtraction is unsigned, so leading must not exceed wanted; the callers pass 3 of 8 and
    // 1 of 12.
    const std::size_t slots = wanted - leading;
    for (std::size_t j = 1; j <= slots; ++j) {
        // Multiplying before dividing makes the last slot land exactly on count - 1. For 20 pages
        // with 3 leading and 8 wanted, rest is 17 and slots is 5, which gives 5, 8, 12, 15 and 19
        // after 0, 1 and 2. As rest is larger than slots here, no position repeats.
        positions.push_back(leading + j * rest / slots - 1);
    }
    return positions;
}

}  // namespace

PackageRecogniser::PackageRecogniser() {
    for (const PackageInfo& p : packages()) {
        if (p.looks_like == nullptr) {
            continue;
        }
        // Packages belong together when they point to the same check function. The first of a
        // group then supplies the mapping and the line gap for the whole group, so if its mapping
        // cannot be read, the others in the group are not recognised either.
        const auto same = std::find_if(readers_.begin(), readers_.end(), [&](const Reader& r) {
            return r.packages.front()->looks_like == p.looks_like;
        });
        if (same != readers_.end()) {
            same->packages.push_back(&p);
            continue;
        }
        Reader reader{{&p}, std::nullopt};
        try {
            reader.mapping = p.mapping();
        } catch (const MappingError&) {
            // never recognised
        }
        readers_.push_back(std::move(reader));
    }
}

std::optional<Package> PackageRecogniser::recognise(const std::filesystem::path& pdf,
                                                    const std::string& file_name) const {
    std::optional<PdfTextDocument> document;
    try {
        document.emplace(pdf);
    } catch (const PdfError&) {
        return std::nullopt;
    }
    std::vector<int> recognised(readers_.size(), 0);
    // The loop below takes the line gap of readers_.front(), which needs at least one reader.
    if (readers_.empty()) {
        return std::nullopt;
    }
    const auto pages = static_cast<std::size_t>(std::max(document->page_count(), 0));
    std::vector<std::size_t> looked_at = spread_positions(pages, leading_pages, max_pages);
    // Moves the leading pages to the end: 0, 1, 2, 5, 8, 12, 15, 19 becomes 5, 8, 12, 15, 19, 0,
    // 1, 2. With three pages or fewer the rotation is by the full length and changes nothing.
    std::rotate(looked_at.begin(),
                looked_at.begin() + static_cast<std::ptrdiff_t>(std::min(leading_pages, looked_at.size())),
                looked_at.end());
    for (const std::size_t i : looked_at) {
        const double first_gap = readers_.front().packages.front()->line_gap;
        PageRecord page = build_page_record(*document, static_cast<int>(i), first_gap);
        // Each reader's lines, merged once per gap.
        std::map<double, std::vector<MergedLine>> lines_by_gap{{first_gap, page.lines}};
        int looking = 0;
        std::vector<bool> looks(readers_.size(), false);
        for (std::size_t r = 0; r < readers_.size(); ++r) {
            const PackageInfo& first = *readers_[r].packages.front();
            if (!readers_[r].mapping) {
                continue;
            }
            auto lines = lines_by_gap.find(first.line_gap);
            if (lines == lines_by_gap.end()) {
                lines = lines_by_gap.emplace(first.line_gap, merge_lines_pdf_text(page.words, first.line_gap))
                            .first;
            }
            // Set anew for each reader, the first gap included, because the reader before may have
            // left lines merged with another gap in the page.
            page.lines = lines->second;
            looks[r] = first.looks_like(page, *readers_[r].mapping);
            recognised[r] += looks[r] ? 1 : 0;
            looking += looks[r] ? 1 : 0;
        }
        // Votes from earlier pages still count. If two readers both claimed one page and one of
        // them alone claims this one, it wins 2 to 1; if a third reader claims this one, all stand
        // at 1 and the tie gives nothing.
        if (looking == 1) {
            break;
        }
    }
    const auto best = std::max_element(recognised.begin(), recognised.end());
    if (best == recognised.end() || *best == 0 ||
        std::count(recognised.begin(), recognised.end(), *best) > 1) {
        return std::nullopt;
    }
    const std::vector<const PackageInfo*>& candidates =
        readers_[static_cast<std::size_t>(best - recognised.begin())].packages;
    std::vector<const PackageInfo*> named;
    for (const PackageInfo* p : candidates) {
        if (p->named_as != nullptr && p->named_as(file_name)) {
            named.push_back(p);
        }
    }
    // The name decides only when it fits exactly one candidate; with none or several, the first in
    // table order is taken.
    return (named.size() == 1 ? named.front() : candidates.front())->id;
}

FolderRecognition recognise_folder(const std::string& folder, const std::vector<std::string>& pdf_files) {
    // One recogniser serves the whole folder, so the mapping files are not read again for each
    // PDF.
    const PackageRecogniser recogniser;
    FolderRecognition result;
    result.files = static_cast<int>(pdf_files.size());
    std::vector<int> per_package(packages().size(), 0);
    for (const std::size_t i : spread_positions(pdf_files.size(), 1, max_files_looked_at)) {
        const std::string& file = pdf_files[i];
        ++result.looked_at;
        if (const auto package = recogniser.recognise(path_of(folder + file), shown_text(file))) {
            // The package's enum value is the index, so the values must run from 0 without gaps,
            // below the number of packages.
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
    // counts was filled in table order, and a stable sort keeps that order among equal numbers.
    std::stable_sort(result.counts.begin(), result.counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const int recognised = result.looked_at - result.unrecognised;
    // Files that were not recognised are left out of the majority: 3 of one package and 7
    // unrecognised gives 6 > 3 and names it. An even split of 2 and 2 gives 4 > 4, which is false,
    // and names none.
    if (!result.counts.empty() && 2 * result.counts.front().second > recognised) {
        result.package = result.counts.front().first;
    }
    return result;
}

std::string FolderRecognition::line() const {
    if (!package) {
        return "";
    }
    // recognise_folder() sets package from counts.front(), so whenever a package is set that entry
    // exists and holds its number.
    const std::string line = "Recognised as " + package_info(*package).name +
                             " organizers: " + std::to_string(counts.front().second) + " of ";
    if (looked_at == files) {
        return line + std::to_string(files);
    }
    return line + "the " + std::to_string(looked_at) + " looked at (" + std::to_string(files) + " PDFs)";
}

std::string FolderRecognition::counts_text() const {
    // With no files there would be no parts to join and the text would be empty, so this case has
    // its own words.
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
