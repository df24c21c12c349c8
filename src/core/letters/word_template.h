#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/user_error.h"

// Letters from an office's own Word template (.docx or .dotx): placeholders
// such as {Taxpayer First Name} filled per client, wherever Word put the
// runs of their characters, and {Documents} repeated per document line.
namespace pellinor {

// A template that cannot be used; the message names the template, why,
// and what to do.
class TemplateError : public UserError {
  public:
    using UserError::UserError;
};

// One letter: what each placeholder stands for, and the document lines.
struct Letter {
    std::map<std::string, std::string> fields;  // placeholder name (without braces) to text
    std::vector<std::string> documents;         // the paragraphs {Documents} becomes
};

// A Word template of letters, read and checked whole once, filled for any
// number of letters.
class WordTemplate {
  public:
    // Reads and checks the template before anything of a run is written.
    // Throws TemplateError naming it when it is not a file, is no Word
    // document or template (.docx, .dotx), holds macros, is damaged (a part
    // missing, named outside the package or twice, XML that is not
    // well-formed UTF-8, a relationship to a part it lacks), has tracked
    // changes, lacks {Documents} or holds it beside other text or outside
    // the body, or holds text that looks like a placeholder but is not one
    // the program fills (the message quotes it, says where it stands and
    // lists the placeholders).
    explicit WordTemplate(const std::filesystem::path& path);

    // Writes one Word document (.docx, from a .dotx too) of the letters, in
    // their order, into `file` (a temporary file the caller puts in place;
    // `shown` names the output in messages). Each letter starts on a new
    // page, numbers its pages from its first section on (the template's
    // own numbering of later sections kept), numbers its lists from their
    // start, and has its own filled copies of the template's headers,
    // footers, footnotes and endnotes; placeholders in field instructions
    // and in links' addresses are filled too. Everything else of the
    // template (styles, images, fonts) comes through unchanged. One letter
    // is held in memory at a time. Throws WriteError (the file cannot be
    // written, memory runs out).
    void write(const std::vector<Letter>& letters, const std::filesystem::path& file, const std::string& shown) const;

    const std::filesystem::path& path() const { return path_; }
    // Whether the template holds the placeholder `name` (in any part).
    bool uses(const std::string& name) const { return used_.count(name) > 0; }

  private:
    class Writing;

    void read_package();
    void check_relationships() const;
    void check_text(const std::string& part, const std::string& where);

    std::filesystem::path path_;
    std::map<std::string, std::string> parts_;   // every part's bytes, by name
    std::string document_;                       // the main document's part name
    bool from_template_ = false;                 // a .dotx: its main part is a template's
    std::vector<std::string> section_parts_;     // the headers and footers
    std::map<std::string, std::string> notes_;   // "footnotes" and "endnotes" parts, when there are
    std::string numbering_;                      // the numbering part, "" for none
    std::string styles_;                         // the styles part, "" for none
    std::set<std::string> used_;                 // the placeholders it holds
};

}  // namespace pellinor
