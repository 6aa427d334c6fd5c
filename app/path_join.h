#pragma once
#include <string>
#include <string_view>

namespace velk {

// Joins by exactly one separator: none is added when the folder already ends
// in one of `separators`; the first of them is the one inserted.
inline std::string joinPath(std::string_view folder, std::string_view name, std::string_view separators) {
    std::string joined(folder);
    if (!joined.empty() && separators.find(joined.back()) == std::string_view::npos) joined += separators.front();
    joined += name;
    return joined;
}

}  // namespace velk
