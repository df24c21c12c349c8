// What clients send, for a tracked list, with the answer each document
// should get; and the score of a matching run against those answers.
//
//   bench_make_received make LIST SCAN_PERCENT SEED OUT_FOLDER ANSWERS.tsv
//     For every client of the tracked list LIST, documents for about two
//     in three of its lines (those whose form a payer prints), in a folder
//     "{Client Number} {Last}, {First}" per client: text PDFs, or scans (a scanned PDF or a
//     phone-like JPEG, a little skewed and noisy) for SCAN_PERCENT of them;
//     now and then two documents in one file, and for one client in five a
//     document from a payer the list does not name; all for the list's tax
//     year. The answers go to
//     ANSWERS.tsv: file, pages, client, the line it is ("" for one not
//     requested). The same for the same seed.
//   bench_make_received score ANSWERS.tsv "Received Documents.xlsx"
//     Prints the documents ticked right, ticked wrong (a false tick), left
//     to review, and the not requested found as such.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "intake/raster.h"
#include "letters/tracked_list.h"
#include "organizer_builder/tax_documents.h"
#include "random.h"
#include "support/paths.h"
#include "workbook/xlsx_reader.h"

namespace {

using pellinor::builder::TaxDocument;

// The document a line asks for, by the start of its text; none for the
// lines no payer prints a form for (a business, a farm).
std::optional<std::string> kind_of_line(const std::string& documents) {
    static const std::vector<std::pair<std::string, std::string>> kinds{
        {"W-2", "W-2"},
        {"1099-INT", "1099-INT"},
        {"1099-DIV", "1099-DIV"},
        {"1099-B", "1099-B"},
        {"1099-R", "1099-R"},
        {"1099-MISC", "1099-MISC"},
        {"1099-NEC", "1099-NEC"},
        {"1099-G", "1099-G"},
        {"SSA-1099", "SSA-1099"},
        {"1098-T", "1098-T"},
        {"1098-E", "1098-E"},
        {"1098", "1098"},
        {"K-1", "K-1"},
        {"Real Estate Taxes", "Property tax"},
        {"Charitable Contributions", "Contribution"},
        {"Child Care Provider", "Child care"},
        {"Brokerage 1099", "Consolidated 1099"},
    };
    for (const auto& [start, kind] : kinds) {
        if (documents.starts_with(start)) {
            return kind;
        }
    }
    return std::nullopt;
}

struct Client {
    std::string file_name;
    std::string number;
    std::string first;
    std::string last;
    std::vector<std::string> lines;
};

// The client's number: the list's, else the last number of its File Name
// ("2024_ORG_10072_DRK_IND_Client_10072").
std::string number_of(const std::string& client_number, const std::string& file_name) {
    if (!client_number.empty()) {
        return client_number;
    }
    std::string number;
    std::stringstream parts(file_name);
    for (std::string part; std::getline(parts, part, '_');) {
        if (!part.empty() && part.find_first_not_of("0123456789") == std::string::npos) {
            number = part;
        }
    }
    return number;
}

// The clients of a tracked list, and the tax year it keeps.
std::vector<Client> clients_of(const std::filesystem::path& list, std::string& tax_year) {
    const std::optional<pellinor::TrackedList> read = pellinor::TrackedList::read(list);
    if (!read) {
        throw std::runtime_error(pellinor::path_text(list) + " is not a tracked list");
    }
    tax_year = read->tax_year.empty() ? "2025" : read->tax_year;
    std::vector<Client> clients;
    for (std::size_t r = 0; r < read->rows.size(); ++r) {
        const std::string file = read->at(r, "File Name").to_string();
        if (clients.empty() || clients.back().file_name != file) {
            clients.push_back({file, number_of(read->at(r, "Client Number").to_string(), file),
                               read->at(r, "Taxpayer First Name").to_string(),
                               read->at(r, "Taxpayer Last Name").to_string(), {}});
        }
        clients.back().lines.push_back(read->at(r, "Documents").to_string());
    }
    return clients;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the documents as a file of `folder` named `name`: a text PDF, or
// a scan (a PDF of every page, or a JPEG of a one-page document).
std::string write_file(const std::filesystem::path& folder, const std::string& name,
                       const std::vector<TaxDocument>& documents, bool scan, Random& random) {
    std::filesystem::create_directories(folder);
    const pellinor::builder::DocumentSpec spec = pellinor::builder::tax_documents(documents);
    if (!scan) {
        pellinor::builder::write_pdf(spec, folder / (name + ".pdf"));
        return name + ".pdf";
    }
    const std::filesystem::path text = folder / ("." + name + ".pdf");
    pellinor::builder::write_pdf(spec, text);
    const pellinor::builder::ScanStyle style{
        .dpi = 200, .skew = random.real(-2, 2), .noise = random.real(2, 10), .dim = random.real(0, 0.2)};
    std::vector<pellinor::Raster> pages;
    for (std::size_t p = 0; p < spec.pages.size(); ++p) {
        pages.push_back(pellinor::builder::scanned_page(text, static_cast<int>(p), style));
    }
    std::filesystem::remove(text);
    if (pages.size() == 1 && random.percent() < 40) {
        write_bytes(folder / (name + ".jpg"), pellinor::encode_jpeg(pages.front(), 75));
        return name + ".jpg";
    }
    write_bytes(folder / (name + ".pdf"), pellinor::builder::scanned_pdf(pages, 60));
    return name + ".pdf";
}

std::string pages_text(int first, int last) {
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

int make(const std::filesystem::path& list, int scan_percent, unsigned long long seed,
         const std::filesystem::path& out, const std::filesystem::path& answers) {
    Random random(seed);
    std::filesystem::create_directories(out);
    std::ofstream expected(answers);
    int files = 0;
    int documents = 0;
    int client_number = 0;
    std::string year;
    for (const Client& client : clients_of(list, year)) {
        ++client_number;  // one in five gets a document not requested
        const std::string folder_name = (client.number.empty() ? "" : client.number + " ") + client.last + ", " + client.first;
        const std::filesystem::path folder = out / folder_name;
        std::map<std::string, int> seen;
        for (const std::string& line : client.lines) {
            ++seen[line];
        }
        // The documents of the client, each with its answer.
        std::vector<std::pair<TaxDocument, std::string>> sent;
        for (const std::string& line : client.lines) {
            const std::optional<std::string> kind = kind_of_line(line);
            const std::size_t colon = line.find(": ");
            if (!kind || colon == std::string::npos || seen[line] > 1 || random.percent() >= 67) {
                continue;  // no form for it, two lines alike, or not sent yet
            }
            const int pages = *kind == "K-1" || *kind == "Consolidated 1099" ? 2 : 1;
            sent.push_back({{*kind, line.substr(colon + 2), client.first + " " + client.last, year, pages}, line});
        }
        if (client_number % 5 == 0) {
            sent.push_back({{"1099-INT", "Harbor Point Savings Bank", client.first + " " + client.last, year}, ""});
        }
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const bool scan = random.percent() < scan_percent;
            // Now and then two documents scanned or saved as one file.
            const bool two = i + 1 < sent.size() && random.percent() < 20;
            std::vector<TaxDocument> in_file{sent[i].first};
            if (two) {
                in_file.push_back(sent[i + 1].first);
            }
            const std::string name = write_file(folder, "document " + std::to_string(i + 1), in_file, scan, random);
            ++files;
            int page = 1;
            for (std::size_t d = 0; d < in_file.size(); ++d) {
                const int last = page + in_file[d].pages - 1;
                expected << folder_name << "/" << name << "\t" << pages_text(page, last) << "\t" << client.file_name
                         << "\t" << sent[i + d].second << "\n";
                page = last + 1;
                ++documents;
            }
            i += two ? 1 : 0;
        }
    }
    std::printf("%d files, %d documents written to %s\n", files, documents, pellinor::path_text(out).c_str());
    return 0;
}

std::string cell_text(const pellinor::SheetValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* d = std::get_if<double>(&v)) {
        return std::to_string(static_cast<long long>(*d));
    }
    return "";
}

int score(const std::filesystem::path& expected_path, const std::filesystem::path& workbook) {
    std::map<std::string, std::string> expected;  // "file|pages": line
    std::ifstream in(expected_path);
    for (std::string row; std::getline(in, row);) {
        std::vector<std::string> fields;
        std::stringstream parts(row);
        for (std::string f; std::getline(parts, f, '\t');) {
            fields.push_back(f);
        }
        fields.resize(4);
        expected[fields[0] + "|" + fields[1]] = fields[3];
    }
    std::vector<std::vector<std::string>> rows;
    const std::vector<pellinor::SheetData> sheets = pellinor::read_xlsx_sheets(workbook);
    for (const pellinor::SheetCell& cell : sheets.at(0).cells) {
        rows.resize(std::max<std::size_t>(rows.size(), cell.row + 1));
        rows[cell.row].resize(std::max<std::size_t>(rows[cell.row].size(), cell.column + 1u));
        rows[cell.row][cell.column] = cell_text(cell.value);
    }
    int right = 0, wrong = 0, review = 0, requested = 0, not_requested = 0, not_requested_found = 0, unknown = 0;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        std::vector<std::string> row = rows[r];
        row.resize(7);
        const auto answer = expected.find(row[0] + "|" + row[1]);
        if (answer == expected.end()) {
            ++unknown;  // split where the answers do not split
            continue;
        }
        const bool ticked = row[6] == "Received";
        if (answer->second.empty()) {
            ++not_requested;
            not_requested_found += row[6] == "Not requested" ? 1 : 0;
            wrong += ticked ? 1 : 0;
        } else {
            ++requested;
            right += ticked && row[5] == answer->second ? 1 : 0;
            wrong += ticked && row[5] != answer->second ? 1 : 0;
            review += ticked ? 0 : 1;
        }
    }
    std::printf("requested documents %d: ticked right %d (%.1f%%), left to review or unrecognised %d\n", requested,
                right, requested > 0 ? 100.0 * right / requested : 0.0, review);
    std::printf("not requested %d: found as such %d\nfalse ticks %d\nrows split otherwise than the answers %d\n",
                not_requested, not_requested_found, wrong, unknown);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 7 && std::string(argv[1]) == "make") {
            return make(argv[2], std::atoi(argv[3]), std::strtoull(argv[4], nullptr, 10), argv[5], argv[6]);
        }
        if (argc == 4 && std::string(argv[1]) == "score") {
            return score(argv[2], argv[3]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_make_received: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "Usage: bench_make_received make LIST SCAN_PERCENT SEED OUT_FOLDER ANSWERS.tsv\n"
                 "       bench_make_received score ANSWERS.tsv RECEIVED_WORKBOOK\n");
    return 64;
}
