/*
 * Turns palette text into an encoded palette entry. Words are taken in order, each being a colour
 * number or the start of a `border N` pair, and line breaks between them carry no meaning. Only
 * when the whole text has been read is the count checked and the result passed to encodePalette.
 * The first fault ends the work with a message that names its line.
 */
#include "authoring/PaletteSource.h"

#include "authoring/Graphics.h"
#include "authoring/SourceText.h"

#include <algorithm>
#include <array>

namespace romp::authoring {

std::optional<std::vector<std::uint8_t>> compilePalette(const std::string& text, const std::string& path,
                                                        std::string* error) {
    std::vector<std::uint8_t> colours;
    std::optional<std::uint8_t> border;
    int lastLine = 0;
    const auto lines = sourceLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = sourceWords(lines[i]);
        for (std::size_t k = 0; k < w.size(); ++k) {
            long long v = 0;
            if (w[k] == "border") {
                if (k + 1 >= w.size() || !parseWholeNumber(w[k + 1], 0, 63, v)) {
                    setError(error, sourcePlace(path, lineNumber) + "expected 'border N' with N from 0 to 63");
                    return std::nullopt;
                }
                border = static_cast<std::uint8_t>(v);
                ++k;
                continue;
            }
            if (!parseWholeNumber(w[k], 0, 63, v)) {
                setError(error, sourcePlace(path, lineNumber) + "'" + w[k] + "' is not an EGA colour number 0..63");
                return std::nullopt;
            }
            // Tested before the push, so a seventeenth number is refused at the line where it
            // stands.
            if (colours.size() == 16) {
                setError(error, sourcePlace(path, lineNumber) + "more than 16 colours");
                return std::nullopt;
            }
            colours.push_back(static_cast<std::uint8_t>(v));
        }
        lastLine = lineNumber;
    }
    if (colours.size() != 16) {
        setError(error, sourcePlace(path, std::max(lastLine, 1)) + "a palette needs 16 colours, found " +
                            std::to_string(colours.size()));
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> numbers{};
    std::copy(colours.begin(), colours.end(), numbers.begin());
    return encodePalette(numbers, border);
}

} // namespace romp::authoring
