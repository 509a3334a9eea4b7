/*
 * Compiles the text form of speaker effects into the structures the bank writer takes.
 * splitDirectives supplies the effect directives, and compileSpeakerText checks each name and
 * priority and hands the other words to addWord. That reads values with parsePoint, spreads
 * repeats and slides into single steps, and turns each into a divisor with divisorOf. The first
 * error ends the work, reported with the label and a line number.
 */
#include "authoring/SpeakerText.h"

#include "audio/Speaker.h"
#include "authoring/SourceText.h"

#include <cctype>
#include <cmath>

namespace romp::authoring {
namespace {

constexpr long long kMaxDivisor = 0xFFFE; // 0xFFFF ends an effect's list
// Bounds what a single word can add, since the total length is checked only after a word has been
// spread out.
constexpr long long kMaxRepeat = 10000;
// The bank addresses its data with 16-bit offsets, so one effect can never hold more than this.
constexpr std::size_t kMaxDivisors = 32000;

// Carries the line of the word at fault, which on a continuation line differs from the
// directive's.
struct Failure {
    int line;
    std::string message;
};

// One endpoint: a divisor, or a pitch with "hz" after it (kept as Hz).
struct Point {
    double value = 0;
    bool hz = false;
};

std::optional<Point> parsePoint(std::string_view text) {
    Point p;
    // The length test keeps a bare "hz" out of this branch, and it then fails as an integer.
    // Pitches may have a fraction, divisors must be whole.
    if (text.size() > 2 && (text.substr(text.size() - 2) == "hz" || text.substr(text.size() - 2) == "Hz")) {
        const auto v = parseNumber(text.substr(0, text.size() - 2));
        // Zero is refused because divisorOf divides by the pitch, though 0 is accepted as a plain
        // divisor.
        if (!v || *v <= 0) return std::nullopt;
        p.value = *v;
        p.hz = true;
        return p;
    }
    const auto v = parseInteger(text);
    if (!v || *v < 0) return std::nullopt;
    p.value = static_cast<double>(*v);
    return p;
}

// Plain divisors arrive whole, from the integer parser or rounded by the slide loop, so the cast
// loses nothing. Both branches check the range before casting; very low pitches fail because their
// divisor is too large.
std::optional<std::uint16_t> divisorOf(const Point& p) {
    if (!p.hz) {
        if (p.value > kMaxDivisor) return std::nullopt;
        return static_cast<std::uint16_t>(p.value);
    }
    const double d = std::round(kPitClockHz / p.value);
    if (d < 1 || d > kMaxDivisor) return std::nullopt;
    return static_cast<std::uint16_t>(d);
}

// Appends the divisors of one word.
std::optional<Failure> addWord(const SourceWord& w, std::vector<std::uint16_t>& out) {
    const std::string& t = w.text;
    const std::string bad = "bad divisor '" + t + "' (expected N, Nhz, N*COUNT or A..B/COUNT)";
    // Tested before '*', so a word with ".." is always read as a slide. "100..200/3*2" fails, as
    // "3*2" is not an integer.
    if (const std::size_t dots = t.find(".."); dots != std::string::npos) {
        const std::size_t slash = t.find('/', dots);
        if (slash == std::string::npos) return Failure{w.line, bad};
        const auto a = parsePoint(std::string_view(t).substr(0, dots));
        // The slash is at least two places after the first dot, so this length cannot go below
        // zero; "100../3" gives an empty end point, which fails to parse.
        const auto b = parsePoint(std::string_view(t).substr(dots + 2, slash - dots - 2));
        const auto n = parseInteger(std::string_view(t).substr(slash + 1));
        if (!a || !b || !n) return Failure{w.line, bad};
        // The steps are computed in one unit, so a divisor and a pitch cannot be blended.
        if (a->hz != b->hz) return Failure{w.line, "both ends of '" + t + "' must be divisors or both pitches"};
        if (*n < 2 || *n > kMaxRepeat)
            return Failure{w.line, "a slide needs 2.." + std::to_string(kMaxRepeat) + " steps"};
        for (long long i = 0; i < *n; ++i) {
            // Dividing by n - 1 puts the last step exactly on the far end, and the minimum of 2
            // steps keeps the divisor above zero. "100..200/3" gives 100, 150, 200, and
            // "220hz..880hz/3" passes through 440 Hz.
            const double f = static_cast<double>(i) / static_cast<double>(*n - 1);
            Point p;
            p.hz = a->hz;
            // Pitches slide evenly on a musical scale, divisors in a straight line.
            p.value = a->hz ? a->value * std::pow(b->value / a->value, f) : a->value + (b->value - a->value) * f;
            if (!a->hz) p.value = std::round(p.value);
            const auto d = divisorOf(p);
            // Steps already appended stay in out after a failure; the caller gives up the whole
            // effect.
            if (!d) return Failure{w.line, "'" + t + "' leaves the divisor range 0..65534"};
            out.push_back(*d);
        }
        return std::nullopt;
    }
    long long count = 1;
    std::string_view valueText = t;
    // "2000*3" is the value 2000 three times; without a star the whole word is the value and count
    // stays 1.
    if (const std::size_t star = t.find('*'); star != std::string::npos) {
        const auto n = parseInteger(std::string_view(t).substr(star + 1));
        if (!n || *n < 1 || *n > kMaxRepeat) return Failure{w.line, bad};
        count = *n;
        valueText = std::string_view(t).substr(0, star);
    }
    const auto p = parsePoint(valueText);
    if (!p) return Failure{w.line, bad};
    const auto d = divisorOf(*p);
    if (!d) return Failure{w.line, "'" + t + "' leaves the divisor range 0..65534"};
    out.insert(out.end(), static_cast<std::size_t>(count), *d);
    return std::nullopt;
}

} // namespace

std::optional<std::vector<SpeakerBankEffect>> compileSpeakerText(std::string_view text, std::string_view label,
                                                                 std::string* error) {
    auto fail = [&](int line, const std::string& message) -> std::optional<std::vector<SpeakerBankEffect>> {
        if (error) *error = sourceError(label, line, message);
        return std::nullopt;
    };
    std::vector<SpeakerBankEffect> effects;
    for (const SourceDirective& d : splitDirectives(text)) {
        if (d.keyword != "effect") return fail(d.line, "unknown directive '" + d.keyword + "' (expected 'effect')");
        if (d.words.empty()) return fail(d.line, "effect needs a name");
        SpeakerBankEffect e;
        e.name = d.words[0].text;
        if (e.name.size() > 12) return fail(d.line, "effect name '" + e.name + "' is longer than 12 characters");
        // The bank keeps names as zero-ended text, and the game looks them up by their letters.
        for (char ch : e.name)
            if (ch < 0x21 || ch > 0x7E) return fail(d.line, "an effect name is made of printable ASCII characters");
        // Names that differ only in case count as the same, so "Zap" after "ZAP" is refused.
        for (const SpeakerBankEffect& other : effects) {
            bool same = other.name.size() == e.name.size();
            for (std::size_t i = 0; same && i < e.name.size(); ++i)
                same = std::toupper(static_cast<unsigned char>(other.name[i])) ==
                       std::toupper(static_cast<unsigned char>(e.name[i]));
            if (same) return fail(d.line, "effect '" + e.name + "' is defined twice");
        }
        bool havePriority = false;
        for (std::size_t i = 1; i < d.words.size(); ++i) {
            const SourceWord& w = d.words[i];
            // rfind with position 0 tests for a prefix, and 9 is the length of "priority=". The
            // setting may stand anywhere after the name, and a later one replaces an earlier one.
            if (w.text.rfind("priority=", 0) == 0) {
                const auto p = parseInteger(std::string_view(w.text).substr(9));
                if (!p || *p < 0 || *p > 255) return fail(w.line, "priority must be 0..255");
                e.priority = static_cast<std::uint8_t>(*p);
                havePriority = true;
                continue;
            }
            if (auto f = addWord(w, e.divisors)) return fail(f->line, f->message);
            // Checked after each word, so the list grows at most kMaxRepeat entries past the limit
            // before the effect is refused.
            if (e.divisors.size() > kMaxDivisors)
                return fail(w.line, "effect '" + e.name + "' is longer than 32000 ticks");
        }
        // These checks wait until the words are used up, because the priority may come last, even
        // on a continuation line.
        if (!havePriority) return fail(d.line, "effect '" + e.name + "' needs priority=N");
        if (e.divisors.empty()) return fail(d.line, "effect '" + e.name + "' has no divisors");
        effects.push_back(std::move(e));
    }
    if (effects.empty()) return fail(1, "no effects");
    return effects;
}

} // namespace romp::authoring
