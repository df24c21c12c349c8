#pragma once

#include <string>

// Damages PDFs the way files in an office folder get damaged, to test that
// the programs answer each with a clear message and no crash.
namespace pellinor::builder {

// The form-field tree made circular: the first field becomes a kid of
// itself and of its own kid.
std::string with_field_loop(const std::string& pdf);

// A field without a name (/T) added to the form, with a named kid.
std::string with_unnamed_field(const std::string& pdf);

// The form replaced by an XFA form: an /XFA stream and no /Fields.
std::string as_xfa_only(const std::string& pdf);

// The catalog without its page tree (/Pages).
std::string without_page_tree(const std::string& pdf);

// The page tree's second page entry (of its first /Kids) replaced by null.
std::string with_null_page(const std::string& pdf);

// The cross-reference table's offsets all wrong (a reader must rebuild it).
std::string with_broken_xref(const std::string& pdf);

}  // namespace pellinor::builder
