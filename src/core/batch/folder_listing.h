#pragma once

#include <string>
#include <vector>

namespace pellinor {

// The end of the name of an inspection the program wrote beside an
// organizer, lower-cased: a listing leaves those out.
inline constexpr const char* inspection_suffix = " inspection.pdf";

// The folder's regular files whose lower-cased name ends with ".pdf", but
// not with inspection_suffix (the program's own inspections), sorted by
// name, as native text (support/paths.h). `folder` is native text ending
// with "/". Throws UserError naming the folder when it cannot be listed,
// also half-way.
std::vector<std::string> list_pdf_files(const std::string& folder);

}  // namespace pellinor
