#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/user_error.h"

// Request letters from an office's own Word template (.docx): placeholders
// such as {Taxpayer First Name} filled per client, wherever Word put the
// runs of their characters, and {Documents} repeated per document line.
namespace pellinor {

// A template that cannot be used; the message names the template and why.
class TemplateError : public UserError {
  public:
    using UserError::UserError;
};

// One letter: what each placeholder stands for, and the document lines.
struct Letter {
    std::map<std::string, std::string> fields;  // placeholder name (without braces) to text
    std::vector<std::string> documents;         // the paragraphs {Documents} becomes
};

// A Word template of letters, read and checked once, filled for any number
// of letters.
class WordTemplate {
  public:
    // The placeholders a template may hold, {Documents} last.
    static const std::vector<std::string>& placeholder_names();

    // Reads and checks the template. Throws TemplateError naming it when it
    // is not a Word document (.docx), is damaged, holds a placeholder that
    // is not one of placeholder_names() (the message lists them), or holds
    // {Documents} anywhere but alone in a paragraph of the body.
    explicit WordTemplate(const std::filesystem::path& path);

    // Writes one document of the letters, in their order, each in a section
    // of its own that starts on a new page, numbers its pages from 1 and has
    // its own copies of the template's headers and footers, filled for it.
    // Everything else of the template (styles, numbering, images, fonts)
    // comes through unchanged. Replaces `out` only once it is whole. Throws
    // WriteError.
    void write(const std::vector<Letter>& letters, const std::filesystem::path& out) const;

    const std::filesystem::path& path() const { return path_; }

  private:
    struct Part;
    std::filesystem::path path_;
    std::map<std::string, std::string> parts_;  // every part's bytes, by name
    std::string document_;                      // the main document's part name
    std::vector<std::string> sections_parts_;   // headers and footers the sections use
};

}  // namespace pellinor
