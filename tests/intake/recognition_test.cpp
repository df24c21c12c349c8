#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "intake/document_kinds.h"
#include "intake/received_document.h"
#include "intake/received_fixture.h"
#include "intake/received_folder.h"
#include "intake/text_match.h"
#include "letters/tracked_list.h"

namespace pellinor {
namespace {

using builder::ScanStyle;
using builder::TaxDocument;
using testing::TempDir;

// Every kind the builder prints, and the kind and payer read back.
struct Printed {
    const char* kind;
    const char* named;  // kind_name of what is read
    bool payer;         // its payer is read from under its label or its head
};
const std::vector<Printed> printed{
    {"W-2", "W-2", true},
    {"1099-INT", "1099-INT", true},
    {"1099-DIV", "1099-DIV", true},
    {"1099-B", "1099-B", true},
    {"1099-R", "1099-R", true},
    {"1099-MISC", "1099-MISC", true},
    {"1099-NEC", "1099-NEC", true},
    {"1099-G", "1099-G", true},
    {"1099-K", "1099-K", true},
    {"SSA-1099", "SSA-1099", false},
    {"1098", "1098", true},
    {"1098-T", "1098-T", true},
    {"1098-E", "1098-E", true},
    {"K-1", "Schedule K-1", true},
    {"Consolidated 1099", "Consolidated 1099", true},
    {"Property tax", "Property tax bill", true},
    {"Contribution", "Contribution acknowledgement", true},
    {"Child care", "Child-care statement", true},
    {"Rental summary", "Rental or business summary", true},
    {"Letter", "", false},
};

// Each kind from a payer of its own.
const std::vector<std::string> trees{"Alder", "Birch",  "Cedar",   "Dogwood", "Elm",   "Fir",   "Ginkgo",
                                     "Hazel", "Ironwood", "Juniper", "Kapok", "Larch", "Maple", "Nutmeg",
                                     "Oak",   "Pine",   "Quince",  "Rowan",   "Spruce", "Tamarack"};

std::vector<TaxDocument> one_of_each() {
    std::vector<TaxDocument> documents;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        documents.push_back({printed[i].kind, trees[i] + " Holdings Inc", "John A Smith"});
    }
    return documents;
}

// One shoe box of every kind, as text and as a scan: each page a document
// of its kind, its payer read where it prints one.
TEST(Recognition, EveryKindFromTextAndFromAScan) {
    TempDir dir;
    testing::write_documents(dir / "box.pdf", one_of_each());
    testing::write_scan(dir / "scan.pdf", one_of_each(), {.dpi = 200, .skew = 1.2, .noise = 6},
                        testing::ScanFile::pdf);
    for (const char* file : {"box.pdf", "scan.pdf"}) {
        const std::vector<ReceivedPage> pages = read_received_file(dir / file, file);
        const std::vector<ReceivedDocument> documents = split_documents(pages);
        ASSERT_EQ(documents.size(), printed.size()) << file;
        for (std::size_t i = 0; i < printed.size(); ++i) {
            const ReceivedDocument& d = documents[i];
            EXPECT_EQ(kind_name(d.kind.kind), printed[i].named) << file << " " << printed[i].kind;
            EXPECT_EQ(d.first_page, static_cast<int>(i));
            EXPECT_EQ(d.last_page, static_cast<int>(i));
            EXPECT_EQ(d.ocr, std::string(file) == "scan.pdf");
            if (printed[i].payer) {
                EXPECT_EQ(d.payer, trees[i] + " Holdings Inc") << file << " " << printed[i].kind;
            }
        }
    }
}

// A page fed sideways or upside down, skewed, or photographed dim and
// blurred reads upright; the boxes of its words stand where the page shows them.
TEST(Recognition, ScansReadUprightWhateverTheirTurn) {
    TempDir dir;
    const TaxDocument w2{"W-2", "Acme Manufacturing Inc", "John A Smith"};
    testing::write_documents(dir / "text.pdf", {w2});
    const ReceivedDocument text = split_documents(read_received_file(dir / "text.pdf", "text")).front();
    const std::vector<std::pair<const char*, ScanStyle>> styles{
        {"sideways", {.quarter_turns = 1}},
        {"upside down", {.quarter_turns = 2, .noise = 5}},
        {"other side", {.quarter_turns = 3}},
        {"skewed", {.skew = -4}},
        {"phone photo", {.dpi = 150, .skew = 2, .blur = 1, .noise = 10, .dim = 0.25}},
    };
    for (const auto& [what, style] : styles) {
        testing::write_scan(dir / "scan.png", {w2}, style, testing::ScanFile::png);
        const std::vector<ReceivedPage> pages = read_received_file(dir / "scan.png", "scan");
        ASSERT_EQ(pages.size(), 1u) << what;
        const ReceivedDocument d = split_documents(pages).front();
        EXPECT_EQ(d.kind.kind, FormKind::w2) << what;
        // ("Inc", small and last, is sometimes lost to the blur.)
        EXPECT_THAT(d.payer, ::testing::StartsWith("Acme Manufacturing")) << what;
        // The payer's words stand where the picture shows them: sideways
        // pages have them in the other direction.
        ASSERT_FALSE(d.payer_words.empty()) << what;
        const BBox box = d.places[d.payer_words.front()].box;
        const bool across = box.x1 - box.x0 > box.bottom - box.top;
        EXPECT_EQ(across, style.quarter_turns % 2 == 0) << what;
    }
    (void)text;
}

// A file of several documents is split where a new form begins; a form's
// second page, and a consolidated statement's pages, stay with it.
TEST(Recognition, AShoeBoxSplitsWhereANewFormBegins) {
    TempDir dir;
    testing::write_documents(dir / "box.pdf", {{"Consolidated 1099", "Big Brokerage Inc", "Robert Garcia", "2025", 2},
                                               {"W-2", "Hillside Medical Group", "Robert Garcia", "2025", 2},
                                               {"W-2", "Mercy Hospital", "Linda Garcia"},
                                               {"Letter", "First National Bank", "Robert Garcia"}});
    const std::vector<ReceivedDocument> documents = split_documents(read_received_file(dir / "box.pdf", "box"));
    std::vector<std::tuple<int, int, FormKind, std::string>> found;
    for (const ReceivedDocument& d : documents) {
        found.emplace_back(d.first_page, d.last_page, d.kind.kind, d.payer);
    }
    EXPECT_EQ(found, (std::vector<std::tuple<int, int, FormKind, std::string>>{
                         {0, 1, FormKind::consolidated_1099, "Big Brokerage Inc"},
                         {2, 3, FormKind::w2, "Hillside Medical Group"},
                         {4, 4, FormKind::w2, "Mercy Hospital"},
                         {5, 5, FormKind::none, ""}}));
}

// The kinds a list's labels ask for, as the packages and offices write them.
TEST(Recognition, LabelsAskForKinds) {
    using K = FormKind;
    const std::vector<std::pair<const char*, std::set<K>>> cases{
        {"W-2", {K::w2}},
        {"W2", {K::w2}},
        {"W-2G", {}},
        {"1099-INT", {K::f1099_int}},
        {"1099INT", {K::f1099_int}},
        {"1099-DIV", {K::f1099_div}},
        {"Brokerage 1099", {K::consolidated_1099, K::f1099_b, K::f1099_int, K::f1099_div}},
        {"1099CONS", {K::consolidated_1099, K::f1099_b, K::f1099_int, K::f1099_div}},
        {"1099R", {K::f1099_r}},
        {"SSA-1099", {K::ssa_1099}},
        {"1098 Mortgage Interest", {K::f1098}},
        {"Mortgage interest (1098)", {K::f1098}},
        {"Deductions - Mortgage Interest 1098", {K::f1098}},
        {"1098-T Tuition Statement", {K::f1098_t}},
        {"K-1 Partnership", {K::k1}},
        {"Real estate taxes", {K::property_tax}},
        {"Charitable Contributions", {K::contribution}},
        {"Child Care Provider", {K::child_care}},
        {"Dependent Care", {K::child_care}},
        {"Rent & Royalties", {K::business_summary}},
        {"Business", {K::business_summary}},
        {"Deductions", {K::f1098, K::property_tax, K::contribution}},
        {"Medical expenses", {}},
        {"Estimate Payment", {}},
    };
    for (const auto& [label, kinds] : cases) {
        EXPECT_EQ(kinds_of_label(label), kinds) << label;
    }
}

// Names are found through capitals, punctuation, abbreviations and what
// OCR makes of letters; another name is not found, part of one is part.
TEST(Recognition, NamesFoundAsPrintedOrRead) {
    const std::vector<std::tuple<const char*, const char*, bool, bool>> cases{
        // text, name, whole, part
        {"PAYER'S name FIRST NATIONAL BANK 100 Main", "First National Bank", true, false},
        {"First Natl. Bank of Iowa", "First National Bank", true, false},
        {"Acme Mfg. Co.", "Acme Manufacturing Company", true, false},
        {"ACME MANUFACTURING CORPORATION", "Acme Manufacturing Inc", true, false},
        {"F1rst Nati0nal Bank", "First National Bank", true, false},
        {"St. Mark's Church", "ST MARKS CHURCH", true, false},
        {"Second National Bank", "First National Bank", false, false},
        {"First National", "First National Bank", false, true},
        {"Acme Manufacturing", "Blue River School District", false, false},
        {"Big Brokerage Inc - account 2345", "Big Brokerage - 2345", true, false},
    };
    for (const auto& [text, name, whole, part] : cases) {
        const NameFound found = find_name(match_words(text), match_words(name));
        EXPECT_EQ(found.whole() && found.score >= 0.85, whole) << text << " / " << name << " " << found.score;
        EXPECT_EQ(found.matched > 0 && !found.whole(), part) << text << " / " << name;
    }
}

// A client's subfolder is known by its File Name, number or a person's
// first and last name, in any order; a folder naming none or two is no one's.
TEST(Recognition, ClientsByTheirFolders) {
    TempDir dir;
    const std::optional<TrackedList> list = TrackedList::read(testing::write_list(dir.path(), testing::sample_clients()));
    const std::vector<ListClient> clients = clients_of(*list);
    const std::vector<std::pair<const char*, const char*>> cases{
        {"1001 Smith, John", "2025_ORG_1001_John_Smith"},
        {"Garcia Robert 1003", "2025_ORG_1003_Robert_Garcia"},
        {"Thu Nguyen", "2025_ORG_1004_Thu_Nguyen"},
        {"mary smith", "2025_ORG_1001_John_Smith"},
        {"2025_ORG_1004_Thu_Nguyen", "2025_ORG_1004_Thu_Nguyen"},
        {"1004", "2025_ORG_1004_Thu_Nguyen"},
        {"Smith", ""},             // a last name alone
        {"2025 documents", ""},    // a year is no client number
        {"1001 Garcia Robert", ""},  // two clients
    };
    for (const auto& [folder, client] : cases) {
        const ListClient* found = client_of_folder(folder, clients);
        EXPECT_EQ(found != nullptr ? found->file_name : "", client) << folder;
    }
    EXPECT_EQ(client_named_in(match_words("e Employee's name LINDA GARCIA 12 Elm"), clients)->file_name,
              "2025_ORG_1003_Robert_Garcia");
    EXPECT_EQ(client_named_in(match_words("RECIPIENT'S name Nguyen Thu"), clients)->file_name,
              "2025_ORG_1004_Thu_Nguyen");
    EXPECT_EQ(client_named_in(match_words("John Smith and Robert Garcia"), clients), nullptr);
}

}  // namespace
}  // namespace pellinor
