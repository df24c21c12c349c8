#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "intake/raster.h"
#include "pdf_builder.h"

// What clients send, for tests, samples and benchmarks: tax documents as
// payers print them (W-2s, 1099s, 1098s, K-1s, bills, letters), and scans
// and photos made of them.
namespace pellinor::builder {

// A document as its payer prints it.
struct TaxDocument {
    // "W-2", "1099-INT", "1099-DIV", "1099-B", "1099-R", "1099-MISC",
    // "1099-NEC", "1099-G", "1099-K", "SSA-1099", "1098", "1098-T", "1098-E",
    // "K-1", "Consolidated 1099", "Property tax", "Contribution", "Child care",
    // "Rental summary", or "Letter" (a letter that is no tax document).
    std::string kind;
    std::string payer;      // "Acme Manufacturing Inc"
    std::string recipient;  // "John A Smith"
    std::string year = "2025";
    int pages = 1;  // a consolidated statement or a K-1 may run to several
};

// The document's pages.
std::vector<PageSpec> tax_document_pages(const TaxDocument& document);

// One PDF of the documents, one after the other (a client's shoe box).
DocumentSpec tax_documents(const std::vector<TaxDocument>& documents);

// How a scanner or a phone makes a picture of a page.
struct ScanStyle {
    double dpi = 200;
    double skew = 0;        // degrees, clockwise
    int quarter_turns = 0;  // clockwise: a page fed sideways or upside down
    int blur = 0;           // radius in pixels
    double noise = 0;       // grey levels
    double dim = 0;         // 0 to 1: a grey cast, as a phone photo has
};

// Page `page` of the PDF at `pdf` as a scan. Throws std::runtime_error when
// it cannot be drawn.
Raster scanned_page(const std::filesystem::path& pdf, int page, const ScanStyle& style);

// A scanned PDF: the pictures as JPEG pages (`quality`), no text.
std::string scanned_pdf(const std::vector<Raster>& pages, int quality);

}  // namespace pellinor::builder
