#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "pdf_builder.h"
#include "resources/mapping_file.h"

// Organizers of each package, written from a mapping file and a client's
// prior-year items, as the tax packages print them. A client is a JSON
// object; its members per package are described with each function.
namespace pellinor::builder {

using Client = nlohmann::ordered_json;

// A value of a client's item: a text, or a list of texts for repeated items.
std::vector<std::string> values_of(const Client& item);

// Drake: a fillable organizer. `client["forms"]` maps a form label
// ("S_INC.LD") to its items by field name ({"W-2": ["ABC Corp", "XYZ"]}):
// the n-th value fills the n-th field of that name. Every form the client
// has items for is printed (the taxpayer form always) with its label at the
// top right, captions, and the values in form fields named by the fields'
// ids with the page's variant prefix. `client["variants"]` lists labels
// printed in their "C_" form; `client["cover_pages"]` (default 1) adds
// pages without a label in front.
DocumentSpec drake_organizer(const MappingFile& mapping, const Client& client);

// UltraTax: a fillable organizer whose form fields hold the prior-year
// values as default values, named "CSIEORG{year}_{client}_{section}_
// {instance}_{field}" (`client["year"]`, `client["client"]`).
// `client["pages"]` lists the pages in order: {"label": "12", "items":
// {"Employer Name": "ABC Corp"}} or, for grouped sections, "groups": [{...},
// ...]; "landscape": true prints the label in the landscape box. The n-th
// page of a label is instance n. "Data" fields print their value in their
// box. `client["form_fields"]`: false prints the values as page text and
// makes no form fields at all (a scanned or flattened organizer).
DocumentSpec ultratax_organizer(const MappingFile& mapping, const Client& client);

// How a package prints its organizer pages.
struct PrintedStyle {
    std::string header;
    double label_x0;
    double label_top;
    std::string marker_field;  // a field printed without a caption ("TSJ")
};

// CCH and Lacerte: printed organizers (no form fields). `client["pages"]`
// lists the pages in order: {"label": "3A", "items": {"TSJ": ["T", ""],
// "W2": ["ACME", "CORP"]}}: the n-th value of a name is printed in the box
// of the n-th field of that name, with the fields' names as captions at the
// left. "printed_label" prints another text in the label box and
// "label_x0" moves it (to show how labels are found).
DocumentSpec printed_organizer(const MappingFile& mapping, const Client& client, const PrintedStyle& style);

}  // namespace pellinor::builder

namespace pellinor::builder {

// The organizer of `package` ("drake", "cch", "lacerte", "ultratax") for
// `client`. Throws std::invalid_argument for an unknown package.
DocumentSpec organizer(const std::string& package, const MappingFile& mapping, const Client& client);

}  // namespace pellinor::builder
