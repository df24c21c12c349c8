#pragma once

#include <filesystem>
#include <memory>
#include <string>

class QPDF;

namespace pellinor {

// The bytes of the PDF at `path`, for QPDF to read from memory (reading a
// file, QPDF seeks for every token it reads, which costs more than
// parsing). Throws PdfError "{path} cannot be opened".
std::string pdf_file_bytes(const std::filesystem::path& path);

// A QPDF that has read `bytes` of the PDF at `path` (it must not outlive
// them), its warnings not printed. Safe on several threads at once. QPDF's
// own exceptions pass through.
std::unique_ptr<QPDF> read_pdf_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace pellinor
