#pragma once

#include <map>
#include <pugixml.hpp>
#include <string>

// The numbered and bulleted lists of a document of many letters.
namespace pellinor {

// Gives each letter's lists instances of their own that start where the
// template's start, so that the second letter's list counts from 1 again
// and not on from the first's. (Word counts every instance of a list on
// from the one before unless the instance says where it starts.)
class ListNumbering {
  public:
    // `numbering` is the document's numbering part (an empty document when
    // it has none; it gains the letters' instances), `styles` its styles
    // part (the lists that paragraph styles carry).
    ListNumbering(pugi::xml_document& numbering, const pugi::xml_document& styles);

    // The lists of the next letter get instances of their own.
    void next_letter();

    // Numbers `paragraph` in the current letter's instance of its list:
    // the list of its own numbering, or of its style's; nothing for a
    // paragraph in no list.
    void restart(pugi::xml_node paragraph);

  private:
    // A list a paragraph is in: its instance and level.
    struct ListPlace {
        std::string num_id;
        std::string level;
    };
    ListPlace place_of_style(const std::string& style, int depth = 0) const;
    // The current letter's instance of the template's instance `num_id`;
    // "" when the numbering part has no such instance.
    std::string instance_of(const std::string& num_id);

    pugi::xml_node numbering_;
    std::map<std::string, pugi::xml_node> nums_;           // the template's instances by id
    std::map<std::string, pugi::xml_node> abstract_nums_;  // the lists' definitions by id
    std::map<std::string, std::pair<ListPlace, std::string>> styles_;  // a style's list and the style it is based on
    std::map<std::string, std::string> instances_;                    // the current letter's, by the template's id
    long next_id_ = 1;
};

}  // namespace pellinor
