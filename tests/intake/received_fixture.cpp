/*
 * Builds the inputs of the receiving tests and reads their results back. A test writes a tracked
 * list from client records, puts text PDFs or scans into a received folder, runs the program, then
 * looks at the list through line_states. Scans start as text PDFs from the same builder, so both
 * kinds carry the same content. List rows are found by a LineKey of File Name and Documents text,
 * for editing as for reading. A list that cannot be written throws, which ends the test at its
 * setup.
 */
#include "intake/received_fixture.h"

#include <fstream>
#include <map>
#include <stdexcept>

#include "intake/binder.h"
#include "resources/qvn_document_list.h"
#include "support/paths.h"
#include "support/run_program.h"
#include "table/data_table.h"

namespace pellinor::testing {

namespace {

// The OCR models the build carries, for the tests that read scans: a
// Windows build has no system ones (elsewhere the folder holds none, and
// the system's are taken).
const ScopedEnvironment trained_data("TESSDATA_PREFIX", std::filesystem::path(PELLINOR_BUILD_DATA_DIR) / "tessdata");

}  // namespace

// The tests lean on details here. Nguyen has the same Evergreen line twice, so one W-2 from that
// payer fits two lines, and has no spouse. Vanguard stands under Smith as a 1099-DIV, to which a
// test adds a 1099-B.
std::vector<ListedClient> sample_clients() {
    return {
        {"2025_ORG_1001_John_Smith", "John A", "Smith", "Mary", "Smith",
         {"W-2: Acme Manufacturing Inc", "W-2: Blue River School District", "1099-INT: First National Bank",
          "1099-DIV: Vanguard Brokerage Services", "1098 Mortgage Interest: Wells Home Loans",
          "Real Estate Taxes: Polk County Treasurer"}},
        {"2025_ORG_1003_Robert_Garcia", "Robert", "Garcia", "Linda", "Garcia",
         {"W-2: Hillside Medical Group", "K-1: Riverbend Partners LP", "Charitable Contributions: United Way of Central Iowa",
          "Brokerage 1099: Big Brokerage Inc"}},
        {"2025_ORG_1004_Thu_Nguyen", "Thu", "Nguyen", "", "",
         {"W-2: Evergreen Staffing LLC", "W-2: Evergreen Staffing LLC", "1099-R: State Pension Fund",
          "Child Care Provider: Little Acorns Daycare"}},
    };
}

// Writes one row per document line, so a client with six lines takes six rows that repeat the
// names. A client without lines leaves no row at all.
std::filesystem::path write_list(const std::filesystem::path& folder, const std::vector<ListedClient>& clients,
                                 const std::string& tax_year) {
    std::vector<std::string> columns = document_list::column_names();
    columns.insert(columns.end(), tracking_columns.begin(), tracking_columns.end());
    DataTable table(columns);
    for (const ListedClient& c : clients) {
        for (const std::string& line : c.lines) {
            DataTable::Row row;
            // Cells are filled by column name, not position, so the row keeps the table's width
            // and order if the document list gains or moves a column.
            for (const std::string& column : columns) {
                const std::map<std::string, std::string> values{
                    {"Client Number", ""},           {"File Name", c.file_name},
                    {"Taxpayer First Name", c.first}, {"Taxpayer Last Name", c.last},
                    {"Spouse First Name", c.spouse_first}, {"Spouse Last Name", c.spouse_last},
                    {"Documents", line},              {"Status", "Outstanding"}};
                // A column without a value here, such as Received On, gets an empty cell.
                const auto v = values.find(column);
                row.push_back(v == values.end() ? Cell() : Cell(v->second));
            }
            table.append_row(std::move(row));
        }
    }
    const std::filesystem::path stem = folder / "Document Request List";
    // The writer takes the path without its extension and the format apart. A true result means
    // the list was not written in place, and going on would test a list that is not there.
    if (write_tracked_list(native_text(stem), "xlsx", table, {.tax_year = tax_year}, false)) {
        throw std::runtime_error("the list is held open");
    }
    return folder / "Document Request List.xlsx";
}

void write_documents(const std::filesystem::path& path, const std::vector<builder::TaxDocument>& documents) {
    std::filesystem::create_directories(path.parent_path());
    builder::write_pdf(builder::tax_documents(documents), path);
}

void write_scan(const std::filesystem::path& path, const std::vector<builder::TaxDocument>& documents,
                const builder::ScanStyle& style, ScanFile kind) {
    std::filesystem::create_directories(path.parent_path());
    // The source PDF stands beside the scan under a dotted name and is removed once its pages are
    // drawn, so the received folder is left with the scan alone.
    const std::filesystem::path text = path.parent_path() / ("." + native_text(path.filename()) + ".source.pdf");
    write_documents(text, documents);
    // Pages are counted from the built specification, as one document may take several.
    const int pages = static_cast<int>(builder::tax_documents(documents).pages.size());
    std::vector<Raster> scans;
    for (int p = 0; p < pages; ++p) {
        scans.push_back(builder::scanned_page(text, p, style));
    }
    std::filesystem::remove(text);
    std::string bytes;
    // The PDF takes every scan. The image branches take scans.front(), so they need documents that
    // give at least one page.
    switch (kind) {
        case ScanFile::pdf:
            bytes = builder::scanned_pdf(scans, 60);
            break;
        case ScanFile::jpeg:
            bytes = encode_jpeg(scans.front(), 70);
            break;
        case ScanFile::png:
            bytes = encode_png(scans.front());
            break;
        case ScanFile::tiff:
            bytes = encode_tiff(scans.front());
            break;
    }
    // Binary mode keeps Windows from turning newline bytes of the image into two bytes.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void edit_list(const std::filesystem::path& list, const LineKey& line, const std::string& column,
               const std::string& value) {
    const std::optional<TrackedList> read = TrackedList::read(list);
    if (!read) {
        throw std::runtime_error("not a tracked list");
    }
    DataTable table = read->table_with(column);
    // Every row with this key is set, so equal lines change together. A key that matches no row
    // leaves the values as they were, and the list is still saved.
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        if (LineKey{table.at(r, "File Name").to_string(), table.at(r, "Documents").to_string()} == line) {
            table.set(r, column, Cell(value));
        }
    }
    std::filesystem::path stem = list;
    stem.replace_extension();
    if (write_tracked_list(native_text(stem), "xlsx", table, kept_extras(*read), false)) {
        throw std::runtime_error("the list is held open");
    }
}

// A file that is not a tracked list gives an empty map. Equal lines share one key and the later
// row wins, so the sample's 14 rows come back as 13 entries.
std::map<LineKey, LineState> line_states(const std::filesystem::path& list) {
    const std::optional<TrackedList> read = TrackedList::read(list);
    std::map<LineKey, LineState> out;
    for (std::size_t r = 0; read && r < read->rows.size(); ++r) {
        out[{read->at(r, "File Name").to_string(), read->at(r, "Documents").to_string()}] = {
            read->at(r, "Status").to_string(), read->at(r, "Received On").to_string(),
            read->at(r, "Received Files").to_string()};
    }
    return out;
}

}  // namespace pellinor::testing
