/*
 * Runs the batch program as a separate process on damaged, odd or wrongly chosen PDFs and on
 * broken mapping files, then checks its exit code, messages and exported CSV. Most tests fill a
 * temporary folder from the samples and from PDFs made by the builder, run the program once per
 * setting and search the output for exact message text. The mapping tests use a copy of the
 * program installed in its own folder, so that they can overwrite its mapping without touching the
 * source tree. Exit code 2 stands for a run with errors, even when other files were exported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/e2e_support.h"
#include "organizer_builder/damage.h"
#include "organizer_builder/organizers.h"
#include "organizer_builder/pdf_builder.h"

namespace pellinor {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;

const std::filesystem::path samples = std::filesystem::path(PELLINOR_SOURCE_DIR) / "samples";
const std::string smith = "2024_ORG_1001_DRK_IND_John_Smith.pdf";

// A PDF of `pages` pages of a few lines each.
builder::DocumentSpec plain_pages(int pages) {
    builder::DocumentSpec spec;
    // With `pages` 0 the loop adds nothing, and the spec describes a PDF without pages; the zero
    // pages case relies on that.
    for (int p = 0; p < pages; ++p) {
        spec.pages.push_back(
            {612, 792, 0, {{"Page " + std::to_string(p + 1) + " of the organizer", 72, 72}}});
    }
    return spec;
}

// The same with a form field, as a fillable organizer has.
builder::DocumentSpec fillable(builder::DocumentSpec spec) {
    // A file with no fields at all is reported as having no form fields. This one field keeps the
    // generated files clear of that error, so a test sees only the outcome it is about.
    spec.fields.push_back({.name = "S_OTHER.NOTE", .value = "x"});
    return spec;
}

// Runs the Drake reader over a folder of one good sample and `bad` files;
// returns the program's result.
testing::ProgramResult run_with(const TempDir& folder, const std::vector<std::string>& extra = {}) {
    // --no-timestamp keeps the output name fixed, so the tests can open "Document Request
    // List.csv" directly.
    std::vector<std::string> options{"--package", "drake", "--no-timestamp", "--type", "csv"};
    options.insert(options.end(), extra.begin(), extra.end());
    return testing::batch(folder, options);
}

// All the files share one folder and one run, so the test also shows that no bad file keeps the
// others from being read. Each file name is unique and appears in its own message, which ties
// every expectation to one file.
TEST(BadInput, DamagedAndStrangePdfsAreReportedAndTheRunGoesOn) {
    TempDir folder;
    std::filesystem::copy_file(samples / "drake" / smith, folder / smith);
    const std::string good = testing::read_file(samples / "drake" / smith);
    testing::write_file(folder / "notes.pdf", "Meeting notes, not an organizer.\n");
    testing::write_file(folder / "empty.pdf", "");
    // The cut falls at half the byte length, wherever that lands in the PDF's structure, so the
    // outcome is not fixed and the check further down accepts both.
    testing::write_file(folder / "half.pdf", good.substr(0, good.size() / 2));
    testing::write_file(folder / "A xref.pdf", builder::with_broken_xref(good));
    testing::write_file(folder / "no page tree.pdf", builder::without_page_tree(good));
    testing::write_file(folder / "null page.pdf", builder::with_null_page(good));
    // The password is not handed to the program, which must name it as the reason for failing.
    builder::DocumentSpec locked = plain_pages(1);
    locked.user_password = "secret";
    builder::write_pdf(locked, folder / "locked.pdf");
    builder::write_pdf(plain_pages(0), folder / "zero pages.pdf");
    builder::write_pdf(fillable(plain_pages(2000)), folder / "two thousand pages.pdf");
    builder::DocumentSpec dense;
    dense.pages.push_back({});
    // Packs 1000 lines of 50 equal letters onto one page, 0.75 apart, so the last one starts at 10
    // + 999 * 0.75 = 759.25. The letter runs from A to Z and starts again, which makes
    // neighbouring lines differ.
    for (int line = 0; line < 1000; ++line) {
        dense.pages[0].texts.push_back(
            {std::string(50, static_cast<char>('A' + line % 26)), 10, 10 + line * 0.75, 1});
    }
    builder::write_pdf(fillable(dense), folder / "dense.pdf");
    // A directory whose name ends in .pdf must not be taken for a file; its name may not turn up
    // in the output at all.
    std::filesystem::create_directory(folder / "folder.pdf");

    const auto r = run_with(folder);
    // One failing file is enough for 2, although the readable organizers are still exported.
    EXPECT_EQ(r.exit_code, 2) << r.err;
    const std::string& out = r.out;
    // The folder as messages about one of its files show it.
    std::string f = path_text(folder.path() / "x");
    // Dropping the "x" leaves the folder with its trailing separator, written the way path_text
    // writes it on this platform, so a bare file name can be appended.
    f.pop_back();
    EXPECT_THAT(out, HasSubstr("Error on file notes.pdf: " + f + "notes.pdf is not a PDF file\n"));
    EXPECT_THAT(out, HasSubstr("Error on file empty.pdf: " + f + "empty.pdf is empty\n"));
    EXPECT_THAT(out, HasSubstr("Error on file locked.pdf: " + f + "locked.pdf needs a password to open\n"));
    // A damaged page tree is said as such, never as a file without form fields.
    EXPECT_THAT(out, HasSubstr("Error on file zero pages.pdf: " + f +
                               "zero pages.pdf is damaged: it has no pages\n"));
    EXPECT_THAT(out, HasSubstr("Error on file no page tree.pdf: " + f +
                               "no page tree.pdf is damaged: it has no pages\n"));
    // The page number and total come from the sample: it has five pages, and the damage hits the
    // second.
    EXPECT_THAT(out, HasSubstr("Error on file null page.pdf: " + f +
                               "null page.pdf is damaged: page 2 of 5 is missing from its page tree\n"));
    EXPECT_THAT(out, Not(HasSubstr("no form fields")));
    // A file cut in half either fails with its name or is read as far as it goes.
    EXPECT_THAT(out, Not(HasSubstr("Error on file half.pdf: \n")));
    // Being large, dense or repairable is no error. These names may appear elsewhere in the
    // output, only not after "Error on file".
    for (const char* fine : {"A xref.pdf", "two thousand pages.pdf", "dense.pdf"}) {
        EXPECT_THAT(out, Not(HasSubstr(std::string("Error on file ") + fine))) << fine;
    }
    EXPECT_THAT(out, Not(HasSubstr("folder.pdf")));
    // The good organizer and the repaired one are exported.
    const std::string csv = testing::read_file(folder / "Document Request List.csv");
    // The name cell is the file's name without its extension, while the client's first and last
    // name come from the form. Both rows therefore show John A Smith and differ only in the first
    // of these cells.
    EXPECT_THAT(csv, HasSubstr("A xref,John A,Smith"));
    EXPECT_THAT(csv, HasSubstr(",2024_ORG_1001_DRK_IND_John_Smith,John A,Smith"));
}

// Covers field trees that loop, lack a name or hold values other than plain strings. Three damaged
// copies of one sample and one built file are read in a single run.
TEST(BadInput, StrangeFormFieldTreesAreRead) {
    TempDir folder;
    const std::string good = testing::read_file(samples / "drake" / smith);
    testing::write_file(folder / "loop.pdf", builder::with_field_loop(good));
    testing::write_file(folder / "unnamed.pdf", builder::with_unnamed_field(good));
    testing::write_file(folder / "xfa.pdf", builder::as_xfa_only(good));
    // The two pages carry the label texts S_TPINFO.LD and S_INC.LD, the kind of text a mapping's
    // form_label names, so that the fields below belong to forms the Drake mapping knows.
    builder::DocumentSpec odd{
        {{612, 792, 0, {{"S_TPINFO.LD", 470, 24, 9}}}, {612, 792, 0, {{"S_INC.LD", 470, 24, 9}}}}};
    // One name field fills two cells: "Ann Lee" becomes Ann and Lee in the CSV. The raw values
    // that follow are written as PDF syntax: a number, a name and an array of mixed types.
    odd.fields = {{.name = "S_TPINFO.TPNAME", .value = "Ann Lee"},
                  {.name = "S_INC.W2EMP_01", .value = "First"},
                  {.name = "S_INC.W2EMP_01", .value = "Second"},  // a name twice
                  {.name = "S_INC.W2EMP_02", .raw_value = "42"},
                  {.name = "S_INC.W2EMP_03", .raw_value = "/Yes"},
                  {.name = "S_INC.W2EMP_04", .raw_value = "[(a) (b) 3]"}};
    builder::write_pdf(odd, folder / "odd values.pdf");

    const auto r = run_with(folder);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;  // the XFA form: no fields to read
    EXPECT_THAT(r.out, HasSubstr("Error on file xfa.pdf: the organizer has no form fields"));
    const std::string csv = testing::read_file(folder / "Document Request List.csv");
    EXPECT_THAT(csv, HasSubstr("loop,John A,Smith"));
    EXPECT_THAT(csv, HasSubstr("unnamed,John A,Smith"));
    // For the name used twice, the later value is the one expected. The \r\n closes each expected
    // row, so extra text after the value would fail the check.
    EXPECT_THAT(csv, HasSubstr("odd values,Ann,Lee,,,,,W-2: Second\r\n"));
    EXPECT_THAT(csv, HasSubstr("odd values,Ann,Lee,,,,,W-2: 42\r\n"));
    // A PDF name loses its leading slash: /Yes is exported as Yes.
    EXPECT_THAT(csv, HasSubstr("odd values,Ann,Lee,,,,,W-2: Yes\r\n"));
    // The array's elements are joined with ", ", and those commas make the CSV quote the whole
    // cell.
    EXPECT_THAT(csv, HasSubstr("odd values,Ann,Lee,,,,,\"W-2: a, b, 3\"\r\n"));
    EXPECT_THAT(csv, Not(HasSubstr("xfa")));
}

// Reads the Drake samples under three other packages, then a form of no package, a misnamed
// organizer and names that are awkward in a CSV. Each group has its own folder, so files of one
// cannot change what another is recognised as.
TEST(BadInput, OrganizersOfAnotherPackageAndOddFileNames) {
    TempDir folder;
    testing::copy_samples("drake", folder);
    // Each failing file says why, and the message says what the files look like.
    const std::string drake_hint =
        "No data found in the organizers. Did you select the correct Tax Software\n"
        "These organizers look like Drake organizers: choose \"Drake\" as the tax software.\n\n";
    // The hint is matched together with the first file error, which also fixes their order: the
    // general message, a blank line, then the files.
    auto r = testing::batch(folder, {"--package", "ultratax"});
    EXPECT_EQ(r.exit_code, 2);
    // Each says what the file looks like, from the recognition the run uses.
    EXPECT_THAT(r.out,
                HasSubstr(drake_hint + "Error on file 2024_ORG_1001_DRK_IND_John_Smith.pdf: looks like a "
                                       "Drake organizer, not an UltraTax one\n"));
    r = testing::batch(folder, {"--package", "lacerte"});
    EXPECT_THAT(r.out, HasSubstr(drake_hint));
    EXPECT_THAT(r.out,
                HasSubstr("Error on file Patel.pdf: looks like a Drake organizer, not a Lacerte one\n"));
    r = testing::batch(folder, {"--package", "cch-prosystem"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.out, HasSubstr(drake_hint));
    EXPECT_THAT(
        r.out,
        HasSubstr("Error on file Patel.pdf: looks like a Drake organizer, not a CCH ProSystem fx Tax one\n"));
    // A fillable PDF that is no organizer of any package.
    TempDir other;
    // With nothing to recognise, the message cannot name another package and gives the reader's
    // own reason instead.
    builder::write_pdf(fillable(plain_pages(2)), other / "form.pdf");
    r = testing::batch(other, {"--package", "ultratax"});
    EXPECT_THAT(r.out,
                HasSubstr("Error on file form.pdf: does not look like an UltraTax organizer: Client number "
                          "and year not found in form fields data\n"));
    // A renamed organizer of the package itself still says the name it should have.
    TempDir renamed;
    // Without a "-" in the name there is no place to take the client number from. The content is a
    // real Lacerte organizer, so the message is about the name and not about the package.
    std::filesystem::copy_file(samples / "lacerte" / "Org-1001-Smith.pdf", renamed / "Smith.pdf");
    r = testing::batch(renamed, {"--package", "lacerte"});
    EXPECT_THAT(r.out,
                HasSubstr("Error on file Smith.pdf: the file name has no client number after its first "
                          "\"-\", as in \"Org-1001-Smith.pdf\"\n"));

    // Names whose client name the CSV must quote (Windows takes no '"' or
    // tab in a name), and one without the separators of Drake's names.
    std::vector<std::pair<std::string, std::string>> names_and_cells{
        {"J\xC3\xB6rg O'Brien, Q.pdf", "\"J\xC3\xB6rg O'Brien, Q\",John A,Smith"},
        {"no separators.pdf", "no separators,John A,Smith"}};
#ifndef _WIN32
    // A quote inside a quoted CSV cell is doubled, so "Q" is written as ""Q"" within the outer
    // pair.
    names_and_cells.push_back(
        {"J\xC3\xB6rg O'Brien \"Q\".pdf", "\"J\xC3\xB6rg O'Brien \"\"Q\"\"\",John A,Smith"});
    // A tab alone does not make the cell quoted: a closing quote before the comma would break this
    // match.
    names_and_cells.push_back({"tab\there.pdf", "tab\there,John A,Smith"});
#endif
    TempDir names;
    for (const auto& [name, cells] : names_and_cells) {
        std::filesystem::copy_file(samples / "drake" / smith, names / name);
    }
    // Each of the nine characters of this --name is replaced by an underscore, which gives the
    // nine underscores of the file opened below.
    r = testing::batch(names,
                       {"--package", "drake", "--no-timestamp", "--type", "csv", "--name", "<>:\"/\\|?*"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string csv = testing::read_file(names / "_________.csv");
    for (const auto& [name, cells] : names_and_cells) {
        EXPECT_THAT(csv, HasSubstr(cells)) << name;
    }
}

// The headless program, installed with broken mapping files next to it.
class BrokenMapping : public ::testing::Test {
  protected:
    // Rebuilds the installed layout, bin beside share, in a temporary folder. The copied program
    // then reads the mappings placed here, which run() is free to overwrite.
    void SetUp() override {
        std::filesystem::create_directories(install / "bin");
        std::filesystem::create_directories(install / "share" / "quorvane-pellinor");
        std::filesystem::copy_file(PELLINOR_BATCH, program);
        // Without the recursive option, copy takes the files directly in the folder and leaves out
        // subfolders.
        std::filesystem::copy(std::filesystem::path(PELLINOR_SOURCE_DIR) / "mappings",
                              install / "share" / "quorvane-pellinor" / "mappings");
        testing::copy_samples("drake", folder);
    }
    // Replaces only drake.json and leaves the other packages' mappings as copied. Each call
    // overwrites the text of the call before, so several mappings can be tried in one test.
    testing::ProgramResult run(const std::string& mapping) {
        testing::write_file(install / "share" / "quorvane-pellinor" / "mappings" / "drake.json", mapping);
        return testing::run_program(
            {native_text(program), native_text(folder.path()), "--package", "drake", "--no-timestamp"});
    }
    // Must stay declared before `program`: members are initialised in declaration order, and the
    // initialiser of `program` calls install.path().
    TempDir install;
    TempDir folder;
    const std::filesystem::path program =
        install.path() / "bin" / std::filesystem::path(PELLINOR_BATCH).filename();
};

// Tries one broken mapping after another. The messages narrow down with the fault: form 'Info' for
// text that ends too early, but fields[0].Label.bbox_x0 for one number written as "1" in quotes.
TEST_F(BrokenMapping, MessagesNameTheFileTheFormAndTheMember) {
    const std::string file = path_text(install / "share" / "quorvane-pellinor" / "mappings" / "drake.json");
    struct Case {
        std::string json;
        std::string message;
    };
    for (
        const Case& c : std::vector<Case>{
            {"{\"Info\": ", "Mapping file " + file + ", form 'Info': not valid JSON"},
            {R"({"Info": ["S_TPINFO.LD"]})",
             "Mapping file " + file + ", form 'Info': the form must be an object"},
            {R"({"Info": {"form_label": "S_TPINFO.LD", "required": true, "fields": "Taxpayer Name"}})",
             "form 'Info', member 'fields': must be a list, not text"},
            {R"({"Info": {"form_label": "S_TPINFO.LD", "required": true, "fields": [{"field_name": "A", "Label": {"bbox_x0": "1", "bbox_top": 1, "bbox_x1": 2, "bbox_bottom": 3}}]}})",
             "form 'Info', member 'fields[0].Label.bbox_x0': must be a number, not text"},
            {R"({"Info": {"form_label": "S_TPINFO.LD", "required": null}})",
             "Required value for key 'Info' does not exist in the mapping."},
            {R"({"Wages": {"form_label": "S_INC.LD", "required": false}})",
             "form 'Wages', member 'order'"}}) {
        const auto r = run(c.json);
        EXPECT_EQ(r.exit_code, 2) << c.json;
        // Mapping errors are looked for on standard error, whereas errors about single organizers
        // go to standard output.
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.json;
    }
    // A key twice: the later form counts, as JSON readers take it.
    const auto r = run(R"({"Info": {"form_label": "S_NOTHING.LD", "required": true},
                           "Info": {"form_label": "S_TPINFO.LD", "required": true, "fields": [
                             {"field_name": "Taxpayer Name", "field_id": "C_TPINFO.TPNAME", "field_type": "Form"}]}})");
    // Exit code 1 means that no data was found, not that the mapping was refused, which would give
    // 2.
    EXPECT_EQ(r.exit_code, 1) << r.err;  // names only, no document lines
}

}  // namespace
}  // namespace pellinor
