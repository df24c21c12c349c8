#include "pdf/qpdf_memory.h"

// This file keeps to C++17: with clang, QPDF 11's headers do not compile as
// C++20 (see src/core/CMakeLists.txt).

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>

#include <fstream>
#include <iterator>
#include <mutex>

#include "pdf/pdf_text_document.h"
#include "support/paths.h"

namespace pellinor {

std::string pdf_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PdfError(path_text(path) + " cannot be opened");
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<QPDF> read_pdf_bytes(const std::filesystem::path& path, const std::string& bytes) {
    // QPDF makes its default logger on first use (a QPDF's construction)
    // without a lock; making it once here orders that before every thread's
    // first QPDF.
    static std::once_flag logger_made;
    std::call_once(logger_made, [] { QPDFLogger::defaultLogger(); });
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile(path_text(path).c_str(), bytes.data(), bytes.size());
    return pdf;
}

}  // namespace pellinor
