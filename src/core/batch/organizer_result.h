#pragma once

#include <string>
#include <vector>

#include "batch/run_report.h"
#include "resources/organizer_common.h"
#include "resources/package_table.h"
#include "table/document_line.h"

namespace pellinor {

// One organizer of a run as the window shows it: the facts of its run
// report row, its document lines, its client's names and e-mail addresses,
// and what its reader did with each page (without the pages' words, which a
// view reads again with the page it draws).
struct OrganizerResult {
    ReportRow row;
    std::string pdf_path;  // native text
    Package package = Package::gosystem;
    DocumentLines documents;
    std::string taxpayer_email;
    std::string spouse_email;
    std::vector<PageReading> pages;
};

}  // namespace pellinor
