#pragma once

#include <functional>
#include <string>

class QPDF;
class QPDFWriter;

namespace pellinor::builder {

// `pdf` read by QPDF, changed by `change`, and written again (with a fixed
// file ID) by a writer that `setup` configures.
std::string rewrite(const std::string& pdf, const std::function<void(QPDF&)>& change,
                    const std::function<void(QPDFWriter&)>& setup = {});

}  // namespace pellinor::builder
