#pragma once

#include <string>
#include <utility>
#include <vector>

// Copies of an organizer as other PDF tools save it, each looking the same
// on screen and on paper: what a reader must read alike.
namespace pellinor::builder {

enum class Resave {
    linearized,      // for fast web view
    object_streams,  // objects packed into object streams, a cross-reference stream
    encrypted,       // AES-256 with an empty user password (opens without asking)
    page_tree,       // the pages under nested page-tree nodes that hold their MediaBox
    moved_origin,    // every MediaBox moved away from (0, 0), its content and widgets with it
};

std::string resaved(const std::string& pdf, Resave how);

// A PDF's bookmarks: each top-level bookmark's title and the page (from 0)
// it opens, in order.
std::vector<std::pair<std::string, int>> bookmarks(const std::string& pdf);

}  // namespace pellinor::builder
