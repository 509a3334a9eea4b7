/*
 * Turns input notation into a flat run of demo bytes by expanding repeats as it reads. A step
 * appends its bytes to the frame on top of a stack; 'repeat' pushes a frame, and 'end' pops it and
 * copies its bytes into the frame below, so the bottom frame ends up holding the whole input. The
 * first error stops the compile with a message naming its line.
 */
#include "authoring/InputNotation.h"

#include "authoring/SourceText.h"
#include "world/DemoByte.h"

#include <algorithm>
#include <iterator>

namespace romp::authoring {
namespace {

constexpr std::size_t kMaxInputTicks = 10'000'000; // 46 hours of input

// The buttons of the notation (in upper case) and their demo bits.
struct Button {
    const char* name;
    std::uint8_t bit;
};
constexpr Button kButtons[] = {
    {"LEFT", kDemoLeft}, {"RIGHT", kDemoRight}, {"UP", kDemoUp},           {"DOWN", kDemoDown},
    {"JUMP", kDemoJump}, {"FIRE", kDemoFire},   {"SPECIAL", kDemoSpecial},
};

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

std::optional<std::vector<std::uint8_t>> compileInput(const std::string& text, const std::string& path,
                                                      std::string* error) {
    // An open block: the bottom frame is the input itself, and the frames above it are repeats
    // waiting for their 'end'. `line` is kept for the message about a repeat left open.
    struct Frame {
        std::vector<std::uint8_t> bytes;
        long long count = 1;
        int line = 0;
    };
    std::vector<Frame> stack(1);
    const auto lines = sourceLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = sourceWords(lines[i]);
        if (w.empty()) continue;
        const std::string head = upperAscii(w[0]);
        if (head == "REPEAT") {
            long long n = 0;
            if (w.size() != 2 || !parseWholeNumber(w[1], 1, 100000, n)) {
                setError(error, sourcePlace(path, lineNumber) + "expected 'repeat N' with N from 1 to 100000");
                return std::nullopt;
            }
            // The bottom frame counts too: with 8 repeats open the size is 9, so the ninth is
            // refused.
            if (stack.size() > 8) {
                setError(error, sourcePlace(path, lineNumber) + "repeats nested more than 8 deep");
                return std::nullopt;
            }
            stack.push_back(Frame{{}, n, lineNumber});
            continue;
        }
        if (head == "END") {
            if (w.size() != 1 || stack.size() < 2) {
                setError(error, sourcePlace(path, lineNumber) + "'end' without 'repeat'");
                return std::nullopt;
            }
            // Moved out before the pop, which destroys the frame.
            Frame inner = std::move(stack.back());
            stack.pop_back();
            // Checked before copying, since the product can reach 10,000,000 * 100,000 bytes.
            // Inner repeats are already expanded here: 'repeat 3' around 2 bytes adds 6.
            if (stack.back().bytes.size() + inner.bytes.size() * static_cast<std::size_t>(inner.count) >
                kMaxInputTicks) {
                setError(error, sourcePlace(path, lineNumber) + "input longer than 10000000 ticks");
                return std::nullopt;
            }
            for (long long k = 0; k < inner.count; ++k)
                stack.back().bytes.insert(stack.back().bytes.end(), inner.bytes.begin(), inner.bytes.end());
            continue;
        }
        std::uint8_t bits = 0;
        if (head != "-") {
            std::size_t start = 0;
            // "LEFT+JUMP" gives LEFT, then JUMP from start 5, and ends at start 10. The <= lets a
            // trailing '+' yield an empty name, which is refused as an unknown button.
            while (start <= head.size()) {
                std::size_t plus = head.find('+', start);
                if (plus == std::string::npos) plus = head.size();
                const std::string name = head.substr(start, plus - start);
                const auto button = std::find_if(std::begin(kButtons), std::end(kButtons),
                                                 [&](const Button& b) { return name == b.name; });
                if (button == std::end(kButtons)) {
                    setError(error, sourcePlace(path, lineNumber) + "unknown button '" + name +
                                        "' (LEFT RIGHT UP DOWN JUMP FIRE SPECIAL, or - for none)");
                    return std::nullopt;
                }
                // Or-ing makes a button named twice count once.
                bits |= button->bit;
                start = plus + 1;
            }
        }
        long long ticks = 1;
        if (w.size() > 2 || (w.size() == 2 && !parseWholeNumber(w[1], 1, 100000, ticks))) {
            setError(error, sourcePlace(path, lineNumber) + "expected 'BUTTONS [TICKS]' with TICKS from 1 to 100000");
            return std::nullopt;
        }
        // Counts the current frame alone; what a repeat multiplies is checked again at its 'end'.
        if (stack.back().bytes.size() + static_cast<std::size_t>(ticks) > kMaxInputTicks) {
            setError(error, sourcePlace(path, lineNumber) + "input longer than 10000000 ticks");
            return std::nullopt;
        }
        stack.back().bytes.insert(stack.back().bytes.end(), static_cast<std::size_t>(ticks), bits);
    }
    if (stack.size() > 1) {
        // The innermost open repeat is the one reported.
        setError(error, sourcePlace(path, stack.back().line) + "'repeat' without 'end'");
        return std::nullopt;
    }
    // An element of the stack is not moved implicitly, so the explicit move saves a copy. Text
    // without steps gives an empty vector, not nullopt.
    return std::move(stack.front().bytes);
}

std::optional<std::vector<std::uint8_t>> compileInputFile(const std::filesystem::path& path, std::string* error) {
    const auto text = readLevelSource(path, error);
    if (!text) return std::nullopt;
    return compileInput(*text, path.generic_string(), error);
}

} // namespace romp::authoring
