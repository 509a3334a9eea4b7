/*
 * Breaks text into display lines: wrapText splits it at line feeds and passes each piece to
 * wrapLine, which appends one or more lines to the shared output.
 */
#include "game/TextWrap.h"

#include <algorithm>

namespace romp {
namespace {

void wrapLine(std::string_view line, std::size_t width, std::vector<std::string>& out) {
    // A zero width must leave here, since the loop below would never advance. An empty line is
    // kept as one blank line.
    if (line.size() <= width || width == 0) {
        out.emplace_back(line);
        return;
    }
    std::size_t p = 0;
    while (p < line.size()) {
        std::size_t n = std::min(width, line.size() - p);
        if (p + n < line.size()) {
            // The last space at an index up to p + n, searched back toward the start of the line.
            const std::size_t s = line.rfind(' ', p + n);
            // With width 5, "hello world" has its space at index 5 and gives "hello" and "world".
            // A space at p itself is refused because it would make an empty piece.
            if (s != std::string_view::npos && s > p) n = s - p;
        }
        out.emplace_back(line.substr(p, n));
        p += n;
        while (p < line.size() && line[p] == ' ') ++p;
    }
}

} // namespace

std::vector<std::string> wrapText(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const bool last = lf == std::string_view::npos;
        std::string_view line = text.substr(start, last ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        wrapLine(line, width, lines);
        if (last) break;
        start = lf + 1;
    }
    return lines;
}

} // namespace romp
