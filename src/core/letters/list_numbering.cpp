/*
 * Gives every letter in a merged document its own copies of the template's lists, so that
 * numbering starts afresh. The constructor indexes the numbering and styles parts; after that the
 * caller alternates next_letter(), which forgets the current letter's copies, with restart() on
 * that letter's paragraphs. restart() finds the list a paragraph is in, asks instance_of() for the
 * letter's copy and writes that copy's id into the paragraph. Copies are added to the numbering
 * document itself, so it must outlive this object, which holds nodes of it.
 */
#include "letters/list_numbering.h"

#include <cstdlib>
#include <set>
#include <string_view>

namespace pellinor {

namespace {

// WordprocessingML lists have at most nine levels, w:ilvl 0 to 8.
constexpr int levels = 9;

std::string value_of(pugi::xml_node node) {
    return node.attribute("w:val").value();
}

// Where numbering goes in a paragraph's properties: after the elements the
// schema puts before it.
pugi::xml_node numbering_properties(pugi::xml_node properties) {
    if (pugi::xml_node numbering = properties.child("w:numPr")) {
        return numbering;
    }
    // The schema fixes the order of a w:pPr's children, so the new element goes before the first
    // child that is not in this set, or at the end when all are.
    static const std::set<std::string_view> before{"w:pStyle",        "w:keepNext", "w:keepLines",
                                                   "w:pageBreakBefore", "w:framePr", "w:widowControl"};
    for (pugi::xml_node c : properties.children()) {
        if (before.count(c.name()) == 0) {
            return properties.insert_child_before("w:numPr", c);
        }
    }
    return properties.append_child("w:numPr");
}

pugi::xml_node child_with_value(pugi::xml_node parent, const char* name, const char* attribute, const std::string& v) {
    for (pugi::xml_node c : parent.children(name)) {
        if (v == c.attribute(attribute).value()) {
            return c;
        }
    }
    return {};
}

}  // namespace

// New ids start one above the highest in the part: with instances 1 and 4, next_id_ becomes 5 and
// cannot clash.
ListNumbering::ListNumbering(pugi::xml_document& numbering, const pugi::xml_document& styles)
    : numbering_(numbering.child("w:numbering")) {
    for (pugi::xml_node num : numbering_.children("w:num")) {
        const std::string id = num.attribute("w:numId").value();
        nums_[id] = num;
        next_id_ = std::max(next_id_, std::atol(id.c_str()) + 1);
    }
    for (pugi::xml_node list : numbering_.children("w:abstractNum")) {
        abstract_nums_[list.attribute("w:abstractNumId").value()] = list;
    }
    for (pugi::xml_node style : styles.child("w:styles").children("w:style")) {
        const pugi::xml_node numbering_of = style.child("w:pPr").child("w:numPr");
        styles_[style.attribute("w:styleId").value()] = {
            {value_of(numbering_of.child("w:numId")), value_of(numbering_of.child("w:ilvl"))},
            value_of(style.child("w:basedOn"))};
    }
}

void ListNumbering::next_letter() {
    instances_.clear();
}

// Follows w:basedOn until a style names a list. The depth limit ends a chain of styles that are
// based on each other in a circle.
ListNumbering::ListPlace ListNumbering::place_of_style(const std::string& style, int depth) const {
    const auto found = styles_.find(style);
    if (found == styles_.end() || depth > 16) {
        return {};
    }
    const auto& [place, based_on] = found->second;
    return place.num_id.empty() && !based_on.empty() ? place_of_style(based_on, depth + 1) : place;
}

// The first use in a letter makes the copy and later paragraphs share it, so they count on
// together. With ids up to 4, list 4 becomes 5 in one letter and 6 in the next.
std::string ListNumbering::instance_of(const std::string& num_id) {
    if (const auto known = instances_.find(num_id); known != instances_.end()) {
        return known->second;
    }
    const auto original = nums_.find(num_id);
    if (original == nums_.end()) {
        return "";
    }
    // The copy goes after the last w:num because the schema keeps these elements together.
    pugi::xml_node last;
    for (pugi::xml_node num : numbering_.children("w:num")) {
        last = num;
    }
    pugi::xml_node copy = numbering_.insert_copy_after(original->second, last);
    for (pugi::xml_attribute a = copy.first_attribute(); a;) {  // ids of other tools would repeat
        // Fetched before the removal, which would leave `a` with nothing to step on from.
        pugi::xml_attribute next = a.next_attribute();
        if (std::string_view(a.name()) != "w:numId") {
            copy.remove_attribute(a);
        }
        a = next;
    }
    const std::string id = std::to_string(next_id_++);
    copy.attribute("w:numId").set_value(id.c_str());
    // Every level starts where the template's list starts it.
    const pugi::xml_node list = abstract_nums_[value_of(copy.child("w:abstractNumId"))];
    for (int level = 0; level < levels; ++level) {
        const std::string ilvl = std::to_string(level);
        pugi::xml_node override = child_with_value(copy, "w:lvlOverride", "w:ilvl", ilvl);
        if (!override) {
            override = copy.append_child("w:lvlOverride");
            override.append_attribute("w:ilvl").set_value(ilvl.c_str());
        }
        // A start that the template's instance already overrides is kept; otherwise the level's
        // own w:start is used, or 0, the format's default when there is none.
        if (!override.child("w:startOverride")) {
            const std::string start = value_of(child_with_value(list, "w:lvl", "w:ilvl", ilvl).child("w:start"));
            override.prepend_child("w:startOverride").append_attribute("w:val").set_value(start.empty() ? "0" : start.c_str());
        }
    }
    instances_[num_id] = id;
    return id;
}

// The paragraph's own numbering wins over its style's. An id of "0" is how Word switches a style's
// numbering off, so such a paragraph is left alone.
void ListNumbering::restart(pugi::xml_node paragraph) {
    pugi::xml_node properties = paragraph.child("w:pPr");
    const pugi::xml_node own = properties.child("w:numPr");
    ListPlace place{value_of(own.child("w:numId")), value_of(own.child("w:ilvl"))};
    if (place.num_id.empty()) {
        const ListPlace style = place_of_style(value_of(properties.child("w:pStyle")));
        // A paragraph may set only the level: own level 1 with a style in list 3 gives list 3,
        // level 1.
        place = {style.num_id, place.level.empty() ? style.level : place.level};
    }
    if (place.num_id.empty() || place.num_id == "0") {
        return;
    }
    const std::string instance = instance_of(place.num_id);
    if (instance.empty()) {
        return;
    }
    if (!properties) {
        // w:pPr has to be the paragraph's first child.
        properties = paragraph.prepend_child("w:pPr");
    }
    pugi::xml_node numbering = numbering_properties(properties);
    pugi::xml_node level = numbering.child("w:ilvl");
    if (!level) {
        level = numbering.prepend_child("w:ilvl");
        level.append_attribute("w:val").set_value(place.level.empty() ? "0" : place.level.c_str());
    }
    pugi::xml_node id = numbering.child("w:numId");
    if (!id) {
        id = numbering.insert_child_after("w:numId", level);
        id.append_attribute("w:val");
    }
    id.attribute("w:val").set_value(instance.c_str());
}

}  // namespace pellinor
