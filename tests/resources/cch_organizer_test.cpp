/*
 * Checks how a CCH organizer becomes document rows: identity from the file name, page label to
 * form, form values to tables, then clean-up, roll-up and export. The write_form tests skip the
 * PDF text and pass a page record built from the mapping's own boxes. write_form appends to the
 * reader's public tables, so expected row numbers depend on the order of the calls before them.
 * The last test runs the path from a PDF page through process_document_from_organizer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/table_texts.h"

#include "resources/qvn_cch_organizer.h"
#include "support/fake_panel.h"
#include "support/log_capture.h"
#include "support/reader_fixture.h"

namespace pellinor {
namespace {

using testing::documents;
using testing::texts;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// CCH's forms as the tests print them: the TSJ column left of the values.
testing::PrintedMapping cch_mapping() {
    return testing::PrintedMapping("form_label", "TSJ", 272);
}

// The mapping has to be on disk before a reader is built, so SetUp writes it. A test that needs
// other forms writes the mapping again and then builds a new reader.
class CchTest : public testing::ReaderFixture {
  protected:
    void SetUp() override {
        ReaderFixture::SetUp();
        // Fields are told apart by position, not name: Wages repeats TSJ and W2 to hold two pairs,
        // and Broker 2 holds Broker's two fields in the opposite order.
        write_mapping(
            "cch.json",
            cch_mapping()
                .form("Info", "3", {"TP First name and initial", "TP Last name"})
                .form("Wages", "3A", {"TSJ", "W2", "TSJ", "W2"})
                .form("Interest", "5A", {"TSJ", "1099 Interest payer", "Other"})
                .form("Broker", "5EA", {"Payer Name", "Account No"})
                .form("Broker 2", "5EB", {"Account No", "Payer Name"})
                .form("Pensions", "9", {"1099R", "Note", "1099R", "Other", "Total"})
                .form("Pensions 2", "9A", {"1099R"})
                .form("Misc", "13", {{"CP Alimony", "ConditionalPresence"}, {"Other income", "Text"}})
                .form("Payments", "20",
                      {{"CP [[YEAR]] Federal estimates", "ConditionalPresence"}, {"State", "Text"}})
                .form("Business", "6", {"Business Name", "A", "Second Business Name", "B", "C", "D", "E"})
                .form("Unrouted", "7", {"X"}));
    }

    cch_organizer reader(const std::string& file = "2024 X1001 Organizer.pdf",
                         const std::string& product = "Axcess") {
        // The PDF is written under the name being tested because the constructor takes the
        // identity from it and throws when it can't. The tables stay empty until a test fills
        // them.
        write_pdf(file, pages({"x"}));
        return cch_organizer(&panel, file, dir.folder(), product, {});
    }

    // A page record holding `values[i]` in the box of field i of `form_name`
    // (nothing where the value is empty).
    static PageRecord page_with(const cch_organizer& r, const std::string& form_name,
                                const std::vector<std::string>& values) {
        // Values line up with fields by index. A list shorter than the form leaves the remaining
        // boxes blank; a longer one would read past the end of fields.
        PageRecord page;
        const auto& fields = r.form_mapping().fields_of(form_name);
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!values[i].empty()) {
                // The text starts one unit inside the box and gets four units a character: ABC
                // CORP, with 8 characters, runs from x0 + 1 to x0 + 33.
                const BBox& b = fields[i].bbox();
                page.lines.push_back({values[i], b.x0 + 1,
                                      b.x0 + 1 + 4.0 * static_cast<double>(values[i].size()), b.top + 1,
                                      b.top + 10, 0, 1});
            }
        }
        return page;
    }

    testing::FakePanel panel;
};

// Axcess names hold a four-digit year, then a client number after one leading character: 2024
// X1001 gives 2024 and 1001. For Pro System the first two characters follow 20, so 24_1001 gives
// 2024 and 2024_1001 gives 2020. The product Other leaves both unset without failing.
TEST_F(CchTest, IdentityFromTheFileNameByProduct) {
    const std::string axcess_name = "as in \"2024 X1001 Organizer.pdf\"";
    const std::string pro_name = "as in \"24_1001_Organizer.pdf\"";
    struct Case {
        std::string file;
        std::string product;
        std::optional<std::string> year;
        std::optional<std::string> number;
        std::string problem = "";  // the start of the failure's text
    };
    for (const Case& c : std::vector<Case>{
             {"2024 X1001 Organizer.pdf", "Axcess", "2024", "1001"},
             {"24_1001_Organizer.pdf", "Pro System", "2024", "1001"},
             {"2024_1001.pdf", "Pro System", "2020", "1001"},
             {"24_1001.PDF", "Pro System", "2024", "1001"},
             {"2024 \u00c91001 Organizer.pdf", "Axcess", "2024", "1001"},  // characters, not bytes
             {"24_1001.pdf", "Other", std::nullopt, std::nullopt},
             // Names that do not carry the identity: the year not all digits, or no client number.
             {"24 X1001.pdf",
              "Axcess",
              {},
              {},
              "the file name does not start with the organizer year, " + axcess_name},
             {"Smith, John.pdf", "Axcess", {}, {}, "the file name does not start with the organizer year"},
             {"-2024 X1001 Organizer.pdf",
              "Axcess",
              {},
              {},
              "the file name does not start with the organizer year"},
             {"2024  X1001.pdf",
              "Axcess",
              {},
              {},
              "the file name has no client number after the organizer year, " + axcess_name},
             {"2024.pdf", "Axcess", {}, {}, "the file name has no client number"},
             {"\u00fc4_1001.pdf",
              "Pro System",
              {},
              {},
              "the file name does not start with the organizer year, " + pro_name},
             {"Smith.pdf", "Pro System", {}, {}, "the file name does not start with the organizer year"},
             {"24_.pdf",
              "Pro System",
              {},
              {},
              "the file name has no client number after the organizer year, " + pro_name}}) {
        // An empty problem marks a name that must be accepted. For a refused name the constructor
        // throws and named_as, which needs no reader, has to agree.
        if (!c.problem.empty()) {
            EXPECT_THAT([&] { reader(c.file, c.product); },
                        ::testing::ThrowsMessage<OrganizerError>(::testing::StartsWith(c.problem)))
                << c.file;
            EXPECT_FALSE(cch_organizer::named_as(c.file, c.product)) << c.file;
            continue;
        }
        cch_organizer r = reader(c.file, c.product);
        EXPECT_EQ(r.year(), c.year) << c.file;
        EXPECT_EQ(r.client_number(), c.number) << c.file;
        EXPECT_FALSE(r.client_name());
    }
    EXPECT_EQ(reader("2024 X1001 Organizer.pdf").file_name_without_extension(), "2024 X1001 Organizer");
}

// The label is the whole text of the label box, so a second word makes it 9A word, which matches
// no form: the label is kept and form_name stays unset. An empty page gives an empty label.
TEST_F(CchTest, LabelFromTheLabelBox) {
    cch_organizer r = reader();
    PageRecord page;
    page.lines = merge_lines_pdf_text({{"9A", 520, 532, 40, 50}}, 4);
    EXPECT_EQ(r.search_page_for_form_type(page).label, "9A");
    EXPECT_EQ(r.search_page_for_form_type(page).form_name, "Pensions 2");
    page.lines = merge_lines_pdf_text({{"9A", 520, 532, 40, 50}, {"word", 550, 570, 40, 50}}, 4);
    EXPECT_EQ(r.search_page_for_form_type(page).label, "9A word");
    EXPECT_FALSE(r.search_page_for_form_type(page).form_name);
    EXPECT_EQ(r.search_page_for_form_type(PageRecord{}).label, "");
}

// A marker applies to the source after it and is replaced by the next marker field, even a blank
// one. On the second Wages page S meets an empty source, which makes no row, and the blank TSJ
// then gives XYZ LLC an empty marker instead of S.
TEST_F(CchTest, OwnerMarkerPairsCarryTheMarkerOver) {
    cch_organizer r = reader();
    r.write_form("3A", "Wages", page_with(r, "Wages", {"T", "ABC CORP", "", "XYZ LLC"}));
    r.write_form("3A", "Wages", page_with(r, "Wages", {"S", "", "", "XYZ LLC"}));
    r.write_form("5A", "Interest", page_with(r, "Interest", {"", "FIRST BANK", "ignored"}));
    EXPECT_THAT(texts(r.dataframe_wages_pension_gambling, "TSJ"), ElementsAre("T", "", ""));
    EXPECT_THAT(texts(r.dataframe_wages_pension_gambling, "Source Name"),
                ElementsAre("ABC CORP", "XYZ LLC", "XYZ LLC"));
    EXPECT_THAT(texts(r.dataframe_wages_pension_gambling, "Type"), ElementsAre("W2", "W2", "W2"));
    EXPECT_THAT(texts(r.dataframe_interest_dividends, "Type"), ElementsAre("1099 Interest payer"));
    EXPECT_THAT(texts(r.dataframe_interest_dividends, "TSJ"), ElementsAre(""));

    // A source before any marker: an absent marker, which the roll-up never joins.
    write_mapping("cch.json", cch_mapping().form("Wages", "3A", {"W2"}));
    cch_organizer first = reader();
    first.write_form("3A", "Wages", page_with(first, "Wages", {"ACME"}));
    EXPECT_TRUE(first.dataframe_wages_pension_gambling.at(0, "TSJ").is_absent());
}

// XXXX-5678 is cut to 5678, while 567 is shorter than four characters and stays whole. An empty
// account drops the dash as well; an empty payer keeps it.
TEST_F(CchTest, BrokerageSourceKeepsTheLastFourAccountCharacters) {
    cch_organizer r = reader();
    for (const auto& [payer, account] : std::vector<std::pair<std::string, std::string>>{
             {"BROKERAGE INC", "XXXX-5678"}, {"BROKERAGE INC", ""}, {"BROKERAGE INC", "567"}, {"", "1234"}}) {
        r.write_form("5EA", "Broker", page_with(r, "Broker", {payer, account}));
    }
    r.write_form("5EA", "Broker 2",
                 page_with(r, "Broker 2", {"9999", "OTHER ORDER"}));  // the pair the other way
    EXPECT_THAT(texts(r.dataframe_brokerage_statement, "Source Name"),
                ElementsAre("BROKERAGE INC - 5678", "BROKERAGE INC", "BROKERAGE INC - 567", " - 1234",
                            "OTHER ORDER - 9999"));
    // Type takes the name of the field that completes the pair, so Broker 2, with the account
    // first, reports Payer Name.
    EXPECT_THAT(texts(r.dataframe_brokerage_statement, "Type"),
                ElementsAre("Account No", "Account No", "Account No", "Account No", "Payer Name"));
}

// On form 9 a first character followed by a space is the owner: J ACME PLAN gives J and ACME PLAN.
// TRUST CO PLAN has R in second place, so it stays whole and the owner defaults to T. Form 9A
// leaves the marker empty.
TEST_F(CchTest, PensionMarkersDependOnThePage) {
    cch_organizer r = reader();
    r.write_form("9", "Pensions", page_with(r, "Pensions", {"J ACME PLAN", "x", "TRUST CO PLAN", "", ""}));
    r.write_form("9A", "Pensions 2", page_with(r, "Pensions 2", {"TRUST CO PLAN"}));
    r.write_form("9", "Pensions", page_with(r, "Pensions", {"T  ACME"}));
    const DataTable& t = r.dataframe_wages_pension_gambling;
    // Blank fields count too: the pages give 5 + 1 + 5 rows, so row 5 is the 9A page and row 6
    // starts the third page.
    ASSERT_EQ(t.row_count(), 11u);  // every field a row
    EXPECT_EQ(t.row(0), (DataTable::Row{"9", "1099R", "J", "ACME PLAN"}));
    EXPECT_EQ(t.row(1), (DataTable::Row{"9", "Note", "T", ""}));
    EXPECT_EQ(t.row(2), (DataTable::Row{"9", "1099R", "T", "TRUST CO PLAN"}));
    EXPECT_EQ(t.row(5), (DataTable::Row{"9A", "1099R", "", "TRUST CO PLAN"}));
    EXPECT_EQ(t.row(6), (DataTable::Row{"9", "1099R", "T", " ACME"}));
}

// A ConditionalPresence field counts by being filled, whether with X or 12.00: its name becomes
// the source. Left blank, it still makes a row, with an absent source that the clean-up drops.
TEST_F(CchTest, ConditionalPresenceAndCleanUp) {
    cch_organizer r = reader();
    r.write_form("13", "Misc", page_with(r, "Misc", {"X", "LOTTERY"}));
    r.write_form("13", "Misc", page_with(r, "Misc", {"", ""}));
    r.write_form("20", "Payments", page_with(r, "Payments", {"12.00", ""}));
    EXPECT_EQ(r.dataframe_misc_income.row(0), (DataTable::Row{"13", "", "CP Alimony"}));
    EXPECT_EQ(r.dataframe_misc_income.row(1), (DataTable::Row{"13", "Other income", "LOTTERY"}));
    EXPECT_TRUE(r.dataframe_misc_income.at(2, "Source Name").is_absent());

    // Three pages of seven fields give the 21 rows checked below. Business Name supplies the
    // entity; OTHER, under Second Business Name, does not replace it.
    r.write_form("6", "Business", page_with(r, "Business", {"", "a", "", "b"}));
    r.write_form("6", "Business", page_with(r, "Business", {"ACME LLC", "", "OTHER"}));
    r.write_form("6", "Business", page_with(r, "Business", {"ACME LLC"}));
    r.dataframe_k1.append_row({"11", "K-1", "   "});
    r.dataframe_k1.append_row({"11", "K-1", Cell()});
    EXPECT_EQ(r.dataframe_schedule_c.row_count(), 21u);

    // The order matters: empty rows go while the values are still there, and rows of one business
    // become equal, so removable as duplicates, once the schedule columns are dropped.
    r.remove_rows_with_empty_values();
    r.remove_schedule_columns();
    r.remove_duplicates();
    EXPECT_THAT(texts(r.dataframe_schedule_c, "Entity Description"), ElementsAre("", "ACME LLC"));
    EXPECT_EQ(r.dataframe_misc_income.row_count(), 2u);
    EXPECT_THAT(texts(r.dataframe_tax_payments, "Name"), ElementsAre("CP [[YEAR]] Federal estimates"));
    EXPECT_TRUE(r.dataframe_k1.empty());
}

// An empty marker means the source continues the row above. A first row has nothing above it and
// stands alone. An absent marker starts a row, which a later empty one can join, and a single
// space is not empty, so it starts a row too.
TEST_F(CchTest, RollUpJoinsOnlyExactEmptyMarkersUpwards) {
    cch_organizer r = reader();
    auto roll = [&](std::vector<Cell> markers) {
        DataTable t({"Section", "Type", "TSJ", "Source Name"});
        for (std::size_t i = 0; i < markers.size(); ++i) {
            t.append_row({"3A", "W2", markers[i], std::string("S") + std::to_string(i)});
        }
        return texts(r.roll_up_data(t, "TSJ", "Source Name"), "Source Name");
    };
    EXPECT_THAT(roll({"T", "", ""}), ElementsAre("S0 S1 S2"));
    EXPECT_THAT(roll({"", "T"}), ElementsAre("S0", "S1"));
    EXPECT_THAT(roll({"T", Cell(), ""}), ElementsAre("S0", "S1 S2"));
    EXPECT_THAT(roll({"T", " ", "J"}), ElementsAre("S0", "S1", "S2"));
}

// Sections sort by number, then by letters: 9 and 9A come before 10, which plain text order would
// put first.
TEST_F(CchTest, SectionOrderAndLabels) {
    std::vector<std::string> labels{"14A", "3A", "5EA", "5B", "9", "9A", "10", "20"};
    std::stable_sort(labels.begin(), labels.end(), [](const std::string& a, const std::string& b) {
        return section_key(a) < section_key(b);
    });
    EXPECT_THAT(labels, ElementsAre("3A", "5B", "5EA", "9", "9A", "10", "14A", "20"));

    cch_organizer r = reader();
    // Rows are added out of section order and must come out by section, from 3A to 14. Section 3
    // makes no document but fills the taxpayer columns. The two section 14 rows come out in
    // reverse.
    r.dataframe_form_info.append_row({"3", "TP First name and initial", "ANN"});
    r.dataframe_deductions.append_row({"14", "X", "ONE"});
    r.dataframe_deductions.append_row({"14", "XY", "TWO"});
    r.dataframe_wages_pension_gambling.append_row({"3A", "W2", "T", "ABC CORP"});
    r.dataframe_wages_pension_gambling.append_row({"3A", "W2", "", "XYZ LLC"});
    r.dataframe_k1.append_row({"11", "K-1 [[YEAR]]", "RIVER LP"});
    r.dataframe_brokerage_statement.append_row({"5EA", "Account No", "BIG | CO - 5678"});
    r.dataframe_misc_income.append_row({"13", "", "Alimony"});
    // The columns are dropped first because the row appended next has two cells, section and
    // entity.
    r.remove_schedule_columns();
    r.dataframe_schedule_c.append_row({"6", ""});

    std::vector<std::string> docs;
    // The export does the roll-up itself, joining XYZ LLC to ABC CORP. In the labelled layout a
    // bar in a value becomes a colon, and an empty type keeps its separating space, hence the two
    // spaces before Alimony.
    const DataTable rows = r.create_export_dataframe(false, false);
    for (const Cell& c : rows.column_values("Documents")) {
        docs.push_back(c.to_string());
    }
    EXPECT_THAT(docs, ElementsAre("W2: ABC CORP XYZ LLC", "Brokerage 1099: BIG : CO - 5678",
                                  "Business: ", "K-1 2024: RIVER LP", "Misc Income:  Alimony",
                                  "Deductions - XY: TWO", "Deductions - X: ONE"));
    EXPECT_EQ(rows.at(0, "Client Number").text(), "1001");
    EXPECT_EQ(rows.at(0, "Taxpayer First Name").text(), "ANN");
    EXPECT_TRUE(rows.at(0, "Taxpayer Last Name").is_absent());

    docs.clear();
    for (const Cell& c : r.create_export_dataframe(false, true).column_values("Documents")) {
        docs.push_back(c.to_string());
    }
    EXPECT_THAT(docs, ElementsAre("ABC CORP XYZ LLC", "BIG | CO - 5678", "", "K-1 2024: RIVER LP", " Alimony",
                                  "TWO", "ONE"));
}

TEST_F(CchTest, PagesWithoutAWriterAreLoggedAndSkipped) {
    write_pdf("2024 X1001 Organizer.pdf", builder::DocumentSpec{{{612, 792, 0, {{"7", 520, 42, 10}}}}});
    // The selection entry is form name, bar, label. Unrouted is mapped but has no writer, so
    // processing must log that and carry on instead of throwing.
    cch_organizer r(&panel, "2024 X1001 Organizer.pdf", dir.folder(), "Axcess", {"Unrouted | 7"});
    testing::LogCapture log;
    r.process_document_from_organizer();
    EXPECT_THAT(log.text(), HasSubstr("Found Form ID: 7 -> Unrouted"));
    EXPECT_THAT(log.text(), HasSubstr("Form ID 7 not mapped for data extraction."));
    EXPECT_THAT(log.text(), HasSubstr("resources.qvn_cch_organizer - info - Searching for data"));
}

}  // namespace
}  // namespace pellinor
