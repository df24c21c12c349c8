// Writes a benchmark corpus: N organizers of one package with realistic
// page counts (20 to 80), item counts and page mixes, the same for the
// same seed; or one long organizer of N pages, the pages (and form
// fields) of one organizer repeated.
//
//   bench_make_corpus PACKAGE COUNT SEED OUT_FOLDER
//   (PACKAGE: drake, cch-axcess, cch-prosystem, lacerte, ultratax; or
//    drake-long, cch-long: one organizer of COUNT pages;
//    drake-long-field: one Drake organizer whose first W-2 names an
//    employer of COUNT characters;
//    cch-mapping: "cch.json" of COUNT forms, each a copy of a form of the
//    installed file under a name of its own;
//    letter-template: "Big Template.docx", a letter template whose body
//    holds COUNT megabytes of paragraphs around {Documents})
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "organizer_builder/organizers.h"
#include "random.h"
#include "support/installation.h"
#include "support/opc_package.h"

namespace {

using pellinor::builder::Client;

// Reordering or adding names here, or in the two lists below, changes the corpus that a given seed
// produces, so timings taken on an earlier corpus no longer compare.
const char* const first_names[] = {"John", "Mary", "Ann", "Robert", "Linda", "Thu", "Priya", "Carlos", "Grace", "David"};
const char* const last_names[] = {"Smith", "Lee", "Garcia", "Nguyen", "Patel", "Ortiz", "Kim", "Park", "Brown", "Novak"};
const char* const payers[] = {"Acme Manufacturing Inc", "Blue River Schools", "First National Bank", "Mercy Hospital",
                              "Vanguard Brokerage", "Iowa State University", "Lakeside Credit Union",
                              "Fidelity Investments", "State Pension Fund", "Riverbend Partners LP",
                              "Hillside Medical Group", "Prairie Home Mortgage", "United Way", "Big Brokerage"};

std::string person(Random& r) { return std::string(r.pick(first_names)) + " " + r.pick(last_names); }

// Draws a payer and a number from r for each entry, so the count moves the generator along and
// shifts what later calls get. Nothing filters repeats: the same payer may come up twice, usually
// told apart by its number.
Client values(Random& r, int count) {
    Client list = Client::array();
    // Starting from array() makes a count of 0 give an empty list, which drake_client relies on
    // for forms that may have no entries.
    for (int i = 0; i < count; ++i) {
        list.push_back(std::string(r.pick(payers)) + " " + std::to_string(r.between(1, 99)));
    }
    return list;
}

// The braced lists evaluate their entries from left to right, so the order of the entries is also
// the order of the draws from r. Moving an entry changes the values of those after it for the same
// seed.
Client drake_client(Random& r, int pages) {
    Client c;
    c["forms"]["S_TPINFO.LD"] = {{"Taxpayer Name", person(r)}, {"Taxpayer Email", "client@example.com"},
                                 {"Spouse Name", person(r)}};
    // The lower bound of 1 for W-2 matters to the drake-long-field branch of main, which
    // overwrites entry 0 of this list. The 1099-R list may be empty.
    c["forms"]["S_INC.LD"] = {{"W-2", values(r, r.between(1, 4))}, {"1099-R", values(r, r.between(0, 2))}};
    c["forms"]["S_INC2.LD"] = {{"1099-INT", values(r, r.between(1, 3))}, {"1099-DIV", values(r, r.between(0, 3))}};
    c["forms"]["S_E2.LD"] = {{"K-1", values(r, r.between(0, 3))}};
    c["forms"]["S_C.LD"] = {{"Business Name", values(r, 1)}};
    c["forms"]["S_A.LD"] = {{"Charitable Contributions", values(r, 2)}, {"1098 Mortgage Interest", values(r, 1)}};
    c["variants"] = Client::array({"S_E2.LD"});
    // The 7 stands for the six forms above plus the one entry of "variants"; the rest of the
    // target is asked for as cover pages. A target of 20 leaves 13, and the 8 used for
    // drake-long-field leaves 1. Adding a form means raising the 7.
    c["cover_pages"] = pages - 7;
    return c;
}

// The shape shared by pages that carry plain items. Pages made of repeated groups are written out
// by hand in ultratax_client, as they have "groups" in place of "items".
Client page(const std::string& label, Client items) { return {{"label", label}, {"items", std::move(items)}}; }

Client cch_client(Random& r, int pages) {
    Client c;
    c["pages"] = Client::array();
    c["pages"].push_back(page("3", {{"TP First name and initial", "JOHN"}, {"TP Last name", "SMITH"}}));
    // Drawn once and used for both columns of page 3A, so that the TSJ list and the W2 list have
    // the same length and their rows line up.
    const int lines = r.between(2, 6);
    Client tsj = Client::array();
    for (int i = 0; i < lines; ++i) {
        // Leaves the second of every three rows blank, to have rows without a TSJ mark: five lines
        // give T, blank, T, T, blank.
        tsj.push_back(i % 3 == 1 ? "" : "T");
    }
    c["pages"].push_back(page("3A", {{"TSJ", tsj}, {"W2", values(r, lines)}}));
    c["pages"].push_back(page("5A", {{"TSJ", {"T", "J"}}, {"1099-INT", values(r, 2)}}));
    c["pages"].push_back(page("5B", {{"TSJ", {"S"}}, {"1099-DIV", values(r, 1)}}));
    // Two payers and two account entries, the second one blank, so the columns stay equal in
    // length while one payer has no account number.
    c["pages"].push_back(page("5EA", {{"Payer Name", values(r, 2)}, {"Account No", {"XXXX-1234", ""}}}));
    c["pages"].push_back(page("9", {{"1099R", values(r, 2)}}));
    c["pages"].push_back(page("11", {{"K-1", values(r, 3)}}));
    c["pages"].push_back(page("6", {{"Business Name", values(r, 1)}}));
    c["pages"].push_back(page("16", {{"Mortgage Interest 1098", values(r, 1)}}));
    c["pages"].push_back(page("20", {{"State estimated payments paid to", "IOWA DEPT OF REVENUE"}}));
    // Ten pages are pushed above, whatever the draws were, so a target of 20 leaves 10 cover
    // pages. The 10 has to follow when a page is added or removed.
    c["cover_pages"] = pages - 10;
    return c;
}

Client lacerte_client(Random& r, int pages) {
    Client c;
    c["pages"] = Client::array();
    c["pages"].push_back(page("1", {{"TP First name and initial", "JOHN"}, {"TP Last name", "SMITH"}}));
    // A label may list several form numbers and is still one entry of "pages", so this counts once
    // among the eight taken off below.
    c["pages"].push_back(page("10, 13.1, 13.2", {{"No.", {"1", "2"}}, {"W-2", values(r, 2)}}));
    c["pages"].push_back(page("11, 12", {{"1099-INT", values(r, 2)}, {"1099-DIV", values(r, 1)}}));
    c["pages"].push_back(page("16", {{"No.", "1"}, {"Business Name", values(r, 1)}}));
    c["pages"].push_back(page("18", {{"No.", "1"}, {"Description of Property", values(r, 1)}}));
    c["pages"].push_back(page("20.1,20.2", {{"No.", "1"}, {"K-1 Partnership", values(r, 1)}}));
    c["pages"].push_back(page("25", {{"Medical expenses", values(r, 1)}}));
    c["pages"].push_back(page("25 p3", {{"Charitable contributions", values(r, 2)}}));
    c["cover_pages"] = pages - 8;
    return c;
}

// `number` is the organizer's index in the run. Adding 10000 here gives the same client number
// that main puts into the file name, so index 7 is 10007 in both; the two sums must stay alike.
Client ultratax_client(Random& r, int pages, int number) {
    Client c;
    c["year"] = "2024";
    c["client"] = std::to_string(10000 + number);
    c["pages"] = Client::array();
    c["pages"].push_back(page("1", {{"Taxpayer First Name", "John"}, {"Taxpayer Last Name", "Smith"}}));
    Client groups = Client::array();
    // Fifty groups, even ones W-2 and odd ones 1099-INT, 25 of each. The list is built once and
    // goes onto both page 10 and page 11, so the two pages repeat the same entries.
    for (int g = 0; g < 50; ++g) {
        // The [0] takes the bare text out of the one-entry list, since a group holds a single
        // value under each name.
        groups.push_back({{"Form Type", g % 2 ? "1099-INT" : "W-2"}, {"Description", values(r, 1)[0]}});
    }
    c["pages"].push_back({{"label", "10"}, {"groups", groups}});
    c["pages"].push_back({{"label", "11"}, {"groups", groups}});
    const int w2 = r.between(1, 4);
    for (int i = 0; i < w2; ++i) {
        c["pages"].push_back(page("12", {{"Employer Name", values(r, 1)[0]}}));
    }
    c["pages"].push_back(page("13", {{"Payer Name", values(r, 1)[0]}}));
    c["pages"].push_back(page("17b", {{"Broker Name", "Big Brokerage"}, {"Account Number", "00012345"}}));
    c["pages"].push_back(page("28", {{"Entity Number", "1"}, {"Entity Description", values(r, 1)[0]}, {"Gross Receipts", "100"}}));
    // The extra pair of braces makes "groups" a list with one group in it, the same shape as on
    // pages 10 and 11.
    c["pages"].push_back({{"label", "38"}, {"landscape", true},
                          {"groups", {{{"Entity Number", "1"}, {"EIN", "12-3456789"}, {"Name of Entity", values(r, 1)[0]}}}}});
    c["pages"].push_back(page("59", {{"Mortgage Lender", values(r, 1)[0]}}));
    // Counted from the list because the number of "12" pages is drawn: with three of them there
    // are 11 entries, and a target of 20 leaves 9 cover pages.
    c["cover_pages"] = pages - static_cast<int>(c["pages"].size());
    return c;
}

// `spec`'s pages repeated up to `pages` pages, each copy with form fields of
// its own (the names suffixed with the copy's number).
pellinor::builder::DocumentSpec repeated(const pellinor::builder::DocumentSpec& spec, int pages) {
    // Apart from pages and fields, compress is the one setting carried over; another setting of
    // the spec would have to be copied here too.
    pellinor::builder::DocumentSpec out;
    out.compress = spec.compress;
    // Ends once `out` has enough pages, so `spec` must have at least one. The last copy may be cut
    // short: 20 pages repeated up to 50 give two full copies and the first 10 pages of a third.
    for (int copy = 0; static_cast<int>(out.pages.size()) < pages; ++copy) {
        // Taken before the copy's pages are appended, as it is the offset that moves the copy's
        // fields onto its own pages.
        const int first = static_cast<int>(out.pages.size());
        for (const auto& page : spec.pages) {
            if (static_cast<int>(out.pages.size()) < pages) {
                out.pages.push_back(page);
            }
        }
        for (auto field : spec.fields) {
            field.page += first;
            // Drops fields whose page was cut off. In the example of 50 pages, a field on page
            // index 12 moves to 52 in the third copy and is left out.
            if (field.page < static_cast<int>(out.pages.size())) {
                // PDF form fields of the same full name count as one field with one value, so
                // copies need distinct names. The first copy gets a suffix as well, "_0".
                field.name += "_" + std::to_string(copy);
                out.fields.push_back(field);
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "Usage: bench_make_corpus PACKAGE COUNT SEED OUT_FOLDER\n");
        return 64;
    }
    const std::string package = argv[1];
    // Text that is not a number becomes 0, which makes the corpus loop at the end write no
    // organizers.
    const int count = std::atoi(argv[2]);
    // One generator serves the whole run, so an organizer depends on the draws of those before it.
    // COUNT takes no part in the draws: a larger corpus of the same package and seed begins with
    // the same organizers as a smaller one.
    Random r(std::strtoull(argv[3], nullptr, 10));
    const std::filesystem::path out = argv[4];
    std::filesystem::create_directories(out);
    const std::filesystem::path mappings = std::filesystem::path(PELLINOR_SOURCE_DIR) / "mappings";
    if (package == "cch-mapping") {
        std::ifstream in(mappings / "cch.json");
        const Client installed = Client::parse(in);
        Client forms = Client::object();
        // Progress is measured by the distinct names in `forms`, so a name that happens to repeat
        // costs an extra copy and not a missing form. With forms A, B, C and a COUNT of 5 the
        // names are "A 0", "B 0", "C 0", "A 1", "B 1". The installed file must hold at least one
        // form for the loop to end.
        for (int i = 0; static_cast<int>(forms.size()) < count; ++i) {
            for (const auto& [name, form] : installed.items()) {
                if (static_cast<int>(forms.size()) < count) {
                    forms[name + " " + std::to_string(i)] = form;
                }
            }
        }
        std::ofstream(out / "cch.json") << forms.dump();
        return 0;
    }
    if (package == "letter-template") {
        const std::string paragraph =
            "<w:p><w:r><w:t xml:space=\"preserve\">Dear {Salutation}, this paragraph of a long letter says "
            "again what the office tells every client in {Tax Year}.</w:t></w:r></w:p>";
        std::string body;
        // Stops at the first whole paragraph that reaches COUNT times 1,048,576 bytes. The cast
        // comes before the shift so that it is done in size_t; as an int, 2048 shifted by 20 would
        // already overflow.
        while (body.size() < static_cast<std::size_t>(count) << 20) {
            body += paragraph;
        }
        pellinor::PackageWriter docx;
        // The three parts a minimal Word package needs: the content types, the relationship that
        // leads to the main document, and that document. The name "word/document.xml" appears in
        // all three and must agree.
        docx.add("[Content_Types].xml",
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                 "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/"
                 "document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
                 "document.main+xml\"/></Types>");
        docx.add("_rels/.rels",
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
        // The body goes in twice, before and after {Documents}, so this part holds about twice the
        // size built above.
        docx.add("word/document.xml",
                 "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                     body + "<w:p><w:r><w:t>{Documents}</w:t></w:r></w:p>" + body + "</w:body></w:document>");
        docx.write(out / "Big Template.docx");
        return 0;
    }
    if (package == "drake-long-field") {
        const pellinor::MappingFile mapping = pellinor::MappingFile::load(mappings / "drake.json", "form_label");
        Client client = drake_client(r, 8);
        // Replaces a drawn employer, which is there because drake_client draws at least one W-2.
        // The prefix adds five characters: a COUNT of 1000 gives a name of 1005.
        client["forms"]["S_INC.LD"]["W-2"][0] = "Acme " + std::string(static_cast<std::size_t>(count), 'x');
        pellinor::builder::write_pdf(pellinor::builder::organizer("drake", mapping, client),
                                     out / "2024_ORG_10000_DRK_IND_Long_Field.pdf");
        return 0;
    }
    const bool long_organizer = package.ends_with("-long");
    const std::string base_package = long_organizer ? package.substr(0, package.size() - 5) : package;
    // Both cch packages, and "cch" left over from "cch-long", share one mapping file and one name
    // for the builder.
    const std::string mapping_package = base_package.starts_with("cch") ? "cch" : base_package;
    const pellinor::MappingFile mapping = pellinor::MappingFile::load(
        mappings / (mapping_package + ".json"), mapping_package == "lacerte" ? "form_id" : "form_label");
    if (long_organizer) {
        // 20 pages to a copy, as many as the corpus's shortest organizers.
        Client client = base_package == "drake" ? drake_client(r, 20) : cch_client(r, 20);
        client["name"] = "Long Client";
        const std::string file = base_package == "drake" ? "2024_ORG_10000_DRK_IND_Long_Client.pdf"
                                                         : "2024 X10000 Organizer.pdf";
        pellinor::builder::write_pdf(
            repeated(pellinor::builder::organizer(mapping_package, mapping, client), count), out / file);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        // Drawn before the client in each package's run. The lower bound of 20 keeps the cover
        // page counts above zero, as the builders take off 12 pages at most. With the same seed,
        // cch-axcess and cch-prosystem get the same clients and differ in their file names.
        const int pages = r.between(20, 80);
        const std::string number = std::to_string(10000 + i);
        Client client;
        std::string file;
        if (package == "drake") {
            client = drake_client(r, pages);
            file = "2024_ORG_" + number + "_DRK_IND_Client_" + number + ".pdf";
        } else if (package == "cch-axcess") {
            client = cch_client(r, pages);
            file = "2024 X" + number + " Organizer.pdf";
        } else if (package == "cch-prosystem") {
            client = cch_client(r, pages);
            file = "24_" + number + "_Organizer.pdf";
        } else if (package == "lacerte") {
            client = lacerte_client(r, pages);
            file = "Org-" + number + "-Client.pdf";
        } else if (package == "ultratax") {
            client = ultratax_client(r, pages, i);
            file = number + " Client 2024.pdf";
        } else {
            std::fprintf(stderr, "unknown package %s\n", package.c_str());
            return 64;
        }
        // Set here and not in the builders, and before organizer() is given the client.
        client["name"] = "Client " + number;
        pellinor::builder::write_pdf(pellinor::builder::organizer(mapping_package, mapping, client), out / file);
    }
    return 0;
}
