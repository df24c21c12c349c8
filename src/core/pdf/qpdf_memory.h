#pragma once

#include <filesystem>
#include <string>

class QPDF;

namespace pellinor {

// The bytes of the PDF at `path`, for QPDF to read from memory (reading a
// file, QPDF seeks for every token it reads, which costs more than
// parsing). Throws PdfError "{path} cannot be opened".
std::string pdf_file_bytes(const std::filesystem::path& path);

// Reads `bytes` of the PDF at `path` into `pdf`, which must not outlive
// them; QPDF's warnings are not printed. Safe on several threads at once.
// QPDF's own exceptions pass through.
void read_pdf_bytes(QPDF& pdf, const std::filesystem::path& path, const std::string& bytes);

}  // namespace pellinor
