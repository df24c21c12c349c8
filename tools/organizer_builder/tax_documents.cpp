/*
 * Lays out sample tax forms and letters as page specs, and turns PDF pages into pictures that look
 * scanned. A document's kind selects an entry from one of two tables, and the matching layout
 * function places that entry's wording together with the document's payer, recipient and year. The
 * scan half works on finished PDF files: it draws a page, wears it down step by step, and can bind
 * such pictures into a new PDF. The resolution stored in each picture links those last two steps,
 * because the sheet size is computed from it.
 */
#include "tax_documents.h"

#include <map>
#include <stdexcept>

#include "intake/binder.h"
#include "pdf/pdf_text_document.h"

namespace pellinor::builder {

namespace {

// How a kind of form prints: its form name and title, the labels of its
// payer's and recipient's boxes, and its amount boxes.
struct FormLook {
    std::string form;   // "Form W-2"
    std::string title;  // "Wage and Tax Statement"
    std::string payer_label;
    std::string recipient_label;
    // Label and amount, in printing order. The amount has no currency sign here, since `form_page`
    // puts "$ " before it.
    std::vector<std::pair<std::string, std::string>> boxes;
};

const std::string payer_label = "PAYER'S name, street address, city or town, state or province, country, ZIP";
const std::string recipient_label = "RECIPIENT'S name";

// Keyed by the exact kind, "1099-INT" and not "Form 1099-INT". The table is built on the first
// call and lives until the program ends, so `tax_document_pages` can hold iterators into it.
const std::map<std::string, FormLook>& looks() {
    static const std::map<std::string, FormLook> all{
        {"W-2",
         {"Form W-2", "Wage and Tax Statement", "c Employer's name, address, and ZIP code",
          "e Employee's first name and initial    Last name",
          {{"1 Wages, tips, other compensation", "52,340.00"}, {"2 Federal income tax withheld", "6,120.00"},
           {"3 Social security wages", "52,340.00"}, {"4 Social security tax withheld", "3,245.08"}}}},
        {"1099-INT",
         {"Form 1099-INT", "Interest Income", payer_label, recipient_label,
          {{"1 Interest income", "412.77"}, {"4 Federal income tax withheld", "0.00"}}}},
        {"1099-DIV",
         {"Form 1099-DIV", "Dividends and Distributions", payer_label, recipient_label,
          {{"1a Total ordinary dividends", "1,904.12"}, {"1b Qualified dividends", "1,630.40"}}}},
        {"1099-B",
         {"Form 1099-B", "Proceeds From Broker and Barter Exchange Transactions", payer_label, recipient_label,
          {{"1d Proceeds", "12,400.00"}, {"1e Cost or other basis", "10,950.00"}}}},
        {"1099-R",
         {"Form 1099-R", "Distributions From Pensions, Annuities, Retirement or Profit-Sharing Plans", payer_label,
          recipient_label, {{"1 Gross distribution", "18,000.00"}, {"2a Taxable amount", "18,000.00"}}}},
        {"1099-MISC",
         {"Form 1099-MISC", "Miscellaneous Information", payer_label, recipient_label,
          {{"1 Rents", "6,000.00"}, {"3 Other income", "750.00"}}}},
        {"1099-NEC",
         {"Form 1099-NEC", "Nonemployee Compensation", payer_label, recipient_label,
          {{"1 Nonemployee compensation", "8,800.00"}}}},
        {"1099-G",
         {"Form 1099-G", "Certain Government Payments", payer_label, recipient_label,
          {{"1 Unemployment compensation", "4,200.00"}, {"2 State or local income tax refunds", "310.00"}}}},
        {"1099-K",
         {"Form 1099-K", "Payment Card and Third Party Network Transactions", "FILER'S name, street address",
          "PAYEE'S name", {{"1a Gross amount of payment card/third party network transactions", "22,184.00"}}}},
        {"SSA-1099",
         {"Form SSA-1099", "Social Security Benefit Statement", "Social Security Administration",
          "Beneficiary's name", {{"Box 3 Benefits paid", "19,320.00"}, {"Box 5 Net benefits", "19,320.00"}}}},
        {"1098",
         {"Form 1098", "Mortgage Interest Statement", "RECIPIENT'S/LENDER'S name, street address, city or town",
          "PAYER'S/BORROWER'S name",
          {{"1 Mortgage interest received from payer(s)/borrower(s)", "7,815.42"},
           {"2 Outstanding mortgage principal", "214,000.00"}}}},
        {"1098-T",
         {"Form 1098-T", "Tuition Statement", "FILER'S name, street address, city or town", "STUDENT'S name",
          {{"1 Payments received for qualified tuition and related expenses", "9,870.00"}}}},
        {"1098-E",
         {"Form 1098-E", "Student Loan Interest Statement", "RECIPIENT'S/LENDER'S name, address",
          "BORROWER'S name", {{"1 Student loan interest received by lender", "1,102.33"}}}},
        {"K-1",
         {"Schedule K-1 (Form 1065)", "Partner's Share of Income, Deductions, Credits, etc.",
          "B Partnership's name, address, city, state, and ZIP code", "F Partner's name, address",
          {{"1 Ordinary business income (loss)", "14,220.00"}, {"5 Interest income", "88.00"}}}},
        {"Consolidated 1099",
         {"Consolidated Form 1099", "Tax Information Statement", payer_label, recipient_label,
          {{"Form 1099-DIV Dividends and Distributions 1a Total ordinary dividends", "2,311.05"},
           {"Form 1099-INT Interest Income 1 Interest income", "144.90"},
           {"Form 1099-B Proceeds From Broker and Barter Exchange Transactions 1d Proceeds", "25,410.00"}}}},
    };
    return all;
}

// The letters and bills: a heading with the issuer, a title, the client,
// and a few lines.
struct LetterLook {
    // The heading adds the document's year after this, separated by a space.
    std::string title;
    std::string client_label;
    std::vector<std::string> lines;
};

// Searched only after `looks` has no match, so a kind entered in both tables would print as a
// form.
const std::map<std::string, LetterLook>& letters() {
    static const std::map<std::string, LetterLook> all{
        {"Property tax",
         {"Property Tax Statement", "Owner",
          {"Parcel Number 08-14-227-003", "First half due March 31", "Total tax 4,118.00"}}},
        {"Contribution",
         {"Contribution Receipt", "Donor",
          {"Thank you for your gift of 1,200.00 received during the year.",
           "No goods or services were provided in exchange for this contribution."}}},
        {"Child care",
         {"Child Care Statement", "Parent",
          {"Child care provider tax identification number 42-1234567", "Amount paid for care 6,480.00"}}},
        {"Rental summary",
         {"Rental Income and Expenses", "Owner", {"Rents received 14,400.00", "Repairs 1,210.00", "Insurance 890.00"}}},
        {"Letter",
         {"A note from your bank", "Dear", {"We have updated our privacy notice.", "No action is needed on your part."}}},
    };
    return all;
}

TextItem text(std::string t, double x0, double top, double size = 9) {
    return TextItem{std::move(t), x0, top, size, Font::helvetica, 0};
}

// `page` counts from 0 and changes only the corner line: page 0 says "Copy B For Recipient", page
// 1 says "Page 2". Names, addresses and amounts repeat on each page of the form.
PageSpec form_page(const TaxDocument& d, const FormLook& look, int page) {
    PageSpec spec;
    auto& t = spec.texts;
    t.push_back(text(look.form, 40, 36, 14));
    t.push_back(text(look.title, 40, 56, 12));
    t.push_back(text(d.year, 500, 40, 16));
    t.push_back(text("OMB No. 1545-0000", 420, 64, 7));
    t.push_back(text(page == 0 ? "Copy B For Recipient" : "Page " + std::to_string(page + 1), 420, 76, 7));
    // The payer's box, then the recipient's, as the forms print them.
    t.push_back(text(look.payer_label, 40, 100, 7));
    t.push_back(text(d.payer, 44, 114, 10));
    t.push_back(text("100 Main Street", 44, 128, 10));
    t.push_back(text("Des Moines, IA 50309", 44, 142, 10));
    t.push_back(text("PAYER'S TIN 42-7654321", 40, 170, 7));
    t.push_back(text(look.recipient_label, 40, 196, 7));
    t.push_back(text(d.recipient, 44, 210, 10));
    t.push_back(text("12 Elm Street", 44, 224, 10));
    t.push_back(text("Ames, IA 50010", 44, 238, 10));
    // The amount boxes run down a right-hand column, 40 points apart, each amount 12 points below
    // its label. Four boxes put labels at 100, 140, 180 and 220, the last amount at 232. A sixth
    // label would land at 300, level with the first closing line, which does not move.
    double top = 100;
    for (const auto& [label, amount] : look.boxes) {
        t.push_back(text(label, 320, top, 7));
        t.push_back(text("$ " + amount, 330, top + 12, 10));
        top += 40;
    }
    t.push_back(text("This is important tax information and is being furnished to the IRS.", 40, 300, 7));
    t.push_back(text("Department of the Treasury - Internal Revenue Service", 40, 312, 7));
    return spec;
}

// The payer appears as the letterhead instead of in a labelled box, and the client on one line
// such as "Owner: " and the name.
PageSpec letter_page(const TaxDocument& d, const LetterLook& look) {
    PageSpec spec;
    auto& t = spec.texts;
    t.push_back(text(d.payer, 40, 40, 16));
    t.push_back(text("100 Main Street, Des Moines, IA 50309", 40, 62, 9));
    t.push_back(text(look.title + " " + d.year, 40, 110, 13));
    t.push_back(text(look.client_label + ": " + d.recipient, 40, 140, 10));
    // Three lines land at 170, 188 and 206.
    double top = 170;
    for (const std::string& line : look.lines) {
        t.push_back(text(line, 40, top, 10));
        top += 18;
    }
    return spec;
}

}  // namespace

// The pages of one document: a form repeated for its page count, or a single letter page whatever
// count was asked for. An unknown kind throws, so a misspelt one cannot pass as an empty document.
std::vector<PageSpec> tax_document_pages(const TaxDocument& document) {
    std::vector<PageSpec> pages;
    if (const auto form = looks().find(document.kind); form != looks().end()) {
        // A count of zero or less still gives one page.
        for (int p = 0; p < std::max(1, document.pages); ++p) {
            pages.push_back(form_page(document, form->second, p));
        }
        return pages;
    }
    const auto letter = letters().find(document.kind);
    if (letter == letters().end()) {
        throw std::invalid_argument("no tax document of kind " + document.kind);
    }
    pages.push_back(letter_page(document, letter->second));
    return pages;
}

// Pages follow the order of `documents` with no separators: a three-page form and then a letter
// fill pages 0 to 2 and page 3. One unknown kind makes the whole call throw.
DocumentSpec tax_documents(const std::vector<TaxDocument>& documents) {
    DocumentSpec spec;
    for (const TaxDocument& d : documents) {
        // The loop keeps the returned vector alive until it ends, so its pages can be moved out
        // instead of copied.
        for (PageSpec& page : tax_document_pages(d)) {
            spec.pages.push_back(std::move(page));
        }
    }
    return spec;
}

// Draws one page and applies the wear in a fixed order: dimming, skew, quarter turns, blur, noise.
// Changing the order changes the picture.
Raster scanned_page(const std::filesystem::path& pdf, int page, const ScanStyle& style) {
    PdfTextDocument document(pdf);
    // A PDF point is 1/72 inch, so 200 dpi draws at about 2.78 pixels a point and a 612-point
    // width comes to about 1700 pixels.
    PdfTextDocument::Image drawn = document.render(page, style.dpi / 72.0);
    // Zero width is taken as a failed drawing and stops here, before an empty picture reaches the
    // steps below.
    if (drawn.width == 0) {
        throw std::runtime_error("the page cannot be drawn");
    }
    Raster picture = grey(Raster{drawn.width, drawn.height, 3, std::move(drawn.rgb), style.dpi});
    if (style.dim > 0) {
        for (unsigned char& p : picture.pixels) {
            // Blends each value towards 40, a dark grey. With `dim` at 0.5, white 255 becomes 147
            // and black 0 becomes 20, so contrast shrinks as the page darkens. A `dim` between 0
            // and 1 keeps the result within a byte.
            p = static_cast<unsigned char>(p * (1 - style.dim) + 40 * style.dim);
        }
    }
    if (style.skew != 0) {
        picture = rotated(picture, style.skew);
    }
    picture = turned(picture, style.quarter_turns);
    if (style.blur > 0) {
        picture = blurred(picture, style.blur);
    }
    // Noise comes after the blur, which would otherwise smooth the grain away.
    if (style.noise > 0) {
        picture = with_noise(picture, style.noise);
    }
    // Set again whatever the steps above left there, because `scanned_pdf` derives the sheet size
    // from it.
    picture.dpi = style.dpi;
    return picture;
}

std::string scanned_pdf(const std::vector<Raster>& pages, int quality) {
    std::vector<PictureSheet> sheets;
    for (const Raster& page : pages) {
        // Points per pixel, which gives the sheet its paper size back: 1700 pixels at 200 dpi
        // times 0.36 is 612 points. `dpi` must be above zero. Pages of different resolutions can
        // be mixed, since each is scaled by its own.
        const double points = 72.0 / page.dpi;
        sheets.push_back({encode_jpeg(page, quality), {}, page.width * points, page.height * points});
    }
    return picture_pdf(sheets);
}

}  // namespace pellinor::builder
