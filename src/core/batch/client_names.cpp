#include "batch/client_names.h"

#include "support/text.h"

namespace pellinor {

std::string client_name_of(const DataTable& rows, std::size_t row) {
    if (rows.row_count() <= row || !rows.has_column("Taxpayer First Name")) {
        return "";
    }
    auto cell = [&](const char* column) {
        return std::string(text::strip(rows.at(row, column).to_string()));
    };
    auto whole = [](const std::string& first, const std::string& last) {
        return std::string(text::strip(first + " " + last));
    };
    const std::string tp_first = cell("Taxpayer First Name"), tp_last = cell("Taxpayer Last Name");
    const std::string sp_first = cell("Spouse First Name"), sp_last = cell("Spouse Last Name");
    if (sp_first.empty() && sp_last.empty()) {
        return whole(tp_first, tp_last);
    }
    if (tp_first.empty() && tp_last.empty()) {
        return whole(sp_first, sp_last);
    }
    if (!tp_first.empty() && !sp_first.empty() && (sp_last.empty() || sp_last == tp_last)) {
        return whole(tp_first + " and " + sp_first, tp_last);  // "Carlos and Maria Ortiz"
    }
    return whole(tp_first, tp_last) + " and " + whole(sp_first, sp_last);
}

std::string salutation(const std::string& first_name, const std::string& spouse_first_name) {
    const std::string first(text::strip(first_name));
    const std::string spouse(text::strip(spouse_first_name));
    if (first.empty() && spouse.empty()) {
        return "Client";
    }
    if (first.empty() || spouse.empty()) {
        return first.empty() ? spouse : first;
    }
    return first + " and " + spouse;
}

}  // namespace pellinor
