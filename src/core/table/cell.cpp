#include "table/cell.h"

#include <functional>

namespace pellinor {

std::string Cell::to_string() const {
    if (is_text()) {
        return text();
    }
    if (is_number()) {
        return std::to_string(as_number());
    }
    return {};
}

namespace {
int rank(const Cell& c) {
    if (c.is_number()) {
        return 0;
    }
    return c.is_text() ? 1 : 2;
}
}  // namespace

bool operator==(const Cell& a, const Cell& b) {
    if (a.value_.index() != b.value_.index()) {
        return false;
    }
    if (a.is_text()) {
        return a.text() == b.text();
    }
    return !a.is_number() || a.as_number() == b.as_number();
}

bool operator<(const Cell& a, const Cell& b) {
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb) {
        return ra < rb;
    }
    if (a.is_number()) {
        return a.as_number() < b.as_number();
    }
    if (a.is_text()) {
        return a.text() < b.text();
    }
    return false;
}

std::size_t Cell::hash() const {
    if (is_text()) {
        return std::hash<std::string>{}(text()) ^ 0x9e3779b97f4a7c15ULL;
    }
    if (is_number()) {
        return std::hash<std::int64_t>{}(as_number());
    }
    return 0x51ed270b27ULL;
}

}  // namespace pellinor
