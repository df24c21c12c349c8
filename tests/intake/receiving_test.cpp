#include "intake/receiving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "intake/received_fixture.h"
#include "organizer_builder/resave.h"
#include "pdf/qpdf_memory.h"
#include "support/paths.h"
#include "support/tax_year.h"
#include "support/text.h"
#include "support/xlsx_parts.h"
#include "workbook/xlsx_reader.h"

namespace pellinor {
namespace {

using builder::TaxDocument;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

const std::string smith = "2025_ORG_1001_John_Smith";
const std::string garcia = "2025_ORG_1003_Robert_Garcia";
const std::string nguyen = "2025_ORG_1004_Thu_Nguyen";
constexpr std::int64_t day = 1797000000;  // 2026-12-11

ReceivedDocuments receive(const std::filesystem::path& folder, const std::filesystem::path& list,
                          std::int64_t now = day) {
    return receive_documents({folder, list, "", now, 2}, nullptr, nullptr);
}

// Each row as "file | pages | client | form | payer | lines | outcome".
std::vector<std::string> rows_of(const ReceivedDocuments& out) {
    std::vector<std::string> rows;
    for (const ReceivedRow& r : out.rows) {
        rows.push_back(r.file + " | " + r.pages + " | " + r.client + " | " + r.form + " | " + r.payer + " | " +
                       text::join(r.lines, "; ") + " | " + r.outcome_text());
    }
    return rows;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder with one document of every outcome: in a client's folder (by
// name and number, or by name alone), loose ones whose client is named in
// them or not, and files that cannot be read.
TEST(Receiving, EveryOutcomeInItsRowTheListTickedOnlyWhereSure) {
    TempDir dir;
    const std::filesystem::path list = testing::write_list(dir.path(), testing::sample_clients());
    const std::filesystem::path in = dir / "Received";
    const std::filesystem::path smiths = in / "1001 Smith, John";
    testing::write_documents(smiths / "acme w2.pdf", {{"W-2", "ACME MANUFACTURING INC", "John A Smith"}});
    testing::write_scan(smiths / "bank.jpg", {{"1099-INT", "First Natl Bank", "John A Smith"}},
                        {.skew = 1.5, .noise = 8}, testing::ScanFile::jpeg);
    testing::write_documents(smiths / "ally.pdf", {{"1099-INT", "Ally Bank", "Mary Smith"}});
    testing::write_documents(smiths / "letter.pdf", {{"Letter", "Prairie Credit Union", "John A Smith"}});
    testing::write_documents(smiths / "old w2.pdf", {{"W-2", "Blue River School District", "Mary Smith", "2024"}});
    testing::write_documents(in / "Thu Nguyen" / "evergreen.pdf", {{"W-2", "Evergreen Staffing LLC", "Thu Nguyen"}});
    testing::write_documents(in / "k1 from riverbend.pdf", {{"K-1", "Riverbend Partners LP", "Robert Garcia"}});
    testing::write_documents(in / "unknown.pdf", {{"W-2", "Corner Store", "Pat Doe"}});
    write_file(in / "damaged.pdf", "%PDF-1.4\nnot a PDF at all\n");
    write_file(in / "empty.pdf", "");
    write_file(in / "notes.txt", "call the bank");
    builder::DocumentSpec locked = builder::tax_documents({{"W-2", "Acme", "John A Smith"}});
    locked.user_password = "secret";
    builder::write_pdf(locked, in / "locked.pdf");

    const ReceivedDocuments out = receive(in, list);
    EXPECT_THAT(rows_of(out),
                ElementsAre("1001 Smith, John/acme w2.pdf | 1 | " + smith + " | W-2 | Acme Manufacturing Inc | "
                            "W-2: Acme Manufacturing Inc | Received",
                            "1001 Smith, John/ally.pdf | 1 | " + smith + " | 1099-INT | Ally Bank |  | Not requested",
                            "1001 Smith, John/bank.jpg | 1 | " + smith + " | 1099-INT | First National Bank | "
                            "1099-INT: First National Bank | Received",
                            "1001 Smith, John/letter.pdf | 1 | " + smith + " |  |  |  | Not recognised",
                            "1001 Smith, John/old w2.pdf | 1 | " + smith + " | W-2 | Blue River School District |  | "
                            "To review: it is for 2024, not 2025",
                            "Thu Nguyen/evergreen.pdf | 1 | " + nguyen + " | W-2 | Evergreen Staffing LLC |  | "
                            "To review: 2 lines fit",
                            "damaged.pdf |  |  |  |  |  | Unreadable: it is damaged and cannot be read",
                            "empty.pdf |  |  |  |  |  | Unreadable: it is empty",
                            "k1 from riverbend.pdf | 1 | " + garcia + " | Schedule K-1 | Riverbend Partners LP | "
                            "K-1: Riverbend Partners LP | Received",
                            "locked.pdf |  |  |  |  |  | Unreadable: it needs a password to open",
                            "notes.txt |  |  |  |  |  | Unreadable: it is neither a PDF nor an image (JPEG, PNG, TIFF)",
                            "unknown.pdf | 1 |  | W-2 | Corner Store |  | Client not known"));
    EXPECT_EQ(out.lines_ticked, 3);
    EXPECT_EQ(out.counts.at(ReceivedOutcome::received), 3);

    // The list: only the three lines ticked, each naming its file; the old list kept.
    const auto states = testing::line_states(list);
    for (const auto& [key, state] : states) {
        const bool ticked = key == LineKey{smith, "W-2: Acme Manufacturing Inc"} ||
                            key == LineKey{smith, "1099-INT: First National Bank"} ||
                            key == LineKey{garcia, "K-1: Riverbend Partners LP"};
        EXPECT_EQ(state.status, ticked ? "Received" : "Outstanding") << key.second;
        EXPECT_EQ(state.received_on.empty(), !ticked) << key.second;
    }
    EXPECT_EQ(states.at({smith, "1099-INT: First National Bank"}).received_files, "1001 Smith, John/bank.jpg");
    EXPECT_EQ(states.at({garcia, "K-1: Riverbend Partners LP"}).received_on, "2026-12-11");  // the run's day
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Previous Lists"), {}), 1);

    // The workbook beside the list, one row per document.
    const auto sheets = read_xlsx_sheets(dir / "Received Documents.xlsx");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Received Documents");
    const auto rows = testing::shown_rows(sheets[0]);
    EXPECT_THAT(rows[0], ElementsAre("File", "Pages", "Client", "Form", "Payer", "Line", "Outcome"));
    ASSERT_EQ(rows.size(), out.rows.size() + 1);
    EXPECT_THAT(rows[1], ElementsAre("1001 Smith, John/acme w2.pdf", "1", "John A and Mary Smith", "W-2",
                                     "Acme Manufacturing Inc", "W-2: Acme Manufacturing Inc", "Received"));
    EXPECT_THAT(out.message, HasSubstr("3 received, 1 not requested, 2 to review, 1 not recognised, "
                                       "1 client not known, 4 unreadable"));

    // Binders for the clients with documents; the received files untouched.
    EXPECT_TRUE(std::filesystem::exists(in / "Binders" / (smith + " Binder.pdf")));
    EXPECT_TRUE(std::filesystem::exists(in / "Binders" / (garcia + " Binder.pdf")));
    EXPECT_TRUE(std::filesystem::exists(in / "Binders" / (nguyen + " Binder.pdf")));
    EXPECT_EQ(testing::read_file(in / "notes.txt"), "call the bank");
}

}  // namespace
}  // namespace pellinor
