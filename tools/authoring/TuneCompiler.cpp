/*
 * Turns tune text into timed OPL2 register writes in two passes. compileTune hands each directive
 * to a parse function that fills one shared Tune; compile then lays the song out on a Timeline
 * keyed by step and converts steps to ticks. Voices are looked up while a pattern is read, and
 * patterns while the song is read, so those must stand earlier in the text. Instrument names,
 * tempo and rhythm are used only in compile, so their place among the directives does not matter.
 * The first Failure ends the work.
 */
#include "authoring/TuneCompiler.h"

#include "authoring/Imf.h"
#include "authoring/SourceText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace romp::authoring {
namespace {

// The parse functions and compile return an optional of this, so an empty result means success.
struct Failure {
    int line = 0;
    std::string message;
};

// Bits of register 0xBD.
constexpr std::uint8_t kRhythmOn = 0x20;
constexpr int kMaxLength = 1024;     // steps of one note or rest
constexpr int kMaxSongSteps = 65536; // a safety limit on the whole song

// The channel and instrument matter only for a melodic voice; parseVoice refuses them on a drums
// voice. The instrument is kept as a name and looked up in compile.
struct Voice {
    std::string name;
    bool drums = false;
    int channel = 0;
    std::string instrument;
    int line = 0;
};

// One word of a pattern line, resolved.
struct Event {
    enum Kind { Note, Rest, Drum, Switch } kind = Rest;
    int semitone = 0;          // Note
    std::uint8_t drumBits = 0; // Drum
    std::string instrument;    // Switch
    int length = 0;            // steps (0 for Switch)
    int line = 0;
};

// steps is above zero once parsePattern has stored the pattern. The map is sorted by voice name,
// so compile visits voices in that order and not in file order.
struct Pattern {
    std::string name;
    int line = 0;
    int steps = 0;
    std::map<std::string, std::vector<Event>> voices; // by voice name
};

struct SongItem {
    const Pattern* pattern = nullptr;
    int transpose = 0;
    // The line of the song word, which compile reports when a transposed note leaves the chip's
    // range.
    int line = 0;
};

struct Tune {
    double tempo = 0;
    int stepsPerBeat = 4;
    bool haveTempo = false;
    std::map<std::string, OplInstrument> instruments;
    bool rhythm = false;
    std::string rhythmInstrument[3]; // channels 6, 7, 8
    int rhythmNote[3] = {};
    int rhythmLine = 0;
    std::vector<Voice> voices;
    std::vector<Pattern> patterns;
    std::vector<SongItem> song;
    // Zero until a song line is read, so it doubles as the flag for "already given".
    int songLine = 0;
};

// The fnum and block that sound the semitone, with the finest block that holds it.
std::optional<std::pair<int, int>> pitchOf(int semitone) {
    const double hz = noteFrequency(semitone);
    // Going up one block halves the fnum, so the first block whose fnum fits in 10 bits gives the
    // smallest pitch steps. By the chip's usual formula 440 Hz needs about 1160 in block 3, which
    // is too big, and 580 in block 4, which is taken. An fnum below 1 means the note is too low;
    // running out of blocks means it is too high.
    for (int block = 0; block < 8; ++block) {
        const int fnum = fnumForFrequency(hz, block);
        if (fnum <= 1023) {
            if (fnum < 1) return std::nullopt;
            return std::pair<int, int>(fnum, block);
        }
    }
    return std::nullopt;
}

// Reads the settings into plain ints, checks each against its own maximum, and packs them into
// register bytes at the end. The instrument is stored only when every word was good. A key given
// twice keeps its last value.
std::optional<Failure> parseInstrument(const SourceDirective& d, Tune& tune) {
    if (d.words.empty()) return Failure{d.line, "instrument needs a name"};
    const std::string& name = d.words[0].text;
    if (tune.instruments.count(name)) return Failure{d.line, "instrument '" + name + "' is defined twice"};
    // Register fields of each operator, kept apart and packed at the end.
    struct Op {
        int mult = 1, tl = 63, ar = 15, dr = 0, sl = 0, rr = 5, ws = 0, ksl = 0, sus = 1, vib = 0, am = 0, ksr = 0;
    } ops[2];
    // tl is an attenuation: 0 is loudest and 63 quietest. With these defaults the carrier is heard
    // at full level and the modulator barely colours it.
    ops[1].tl = 0;
    int fb = 0;
    int add = 0;
    for (std::size_t i = 1; i < d.words.size(); ++i) {
        const SourceWord& w = d.words[i];
        const auto kv = splitKeyValue(w.text);
        if (!kv) return Failure{w.line, "expected KEY=VALUE, found '" + w.text + "'"};
        const auto v = parseInteger(kv->second);
        if (!v) return Failure{w.line, "'" + kv->first + "' needs a whole number"};
        std::string key = kv->first;
        // Each branch that knows the key sets field and maximum together, so one null check and
        // one range check below serve all the settings.
        int* field = nullptr;
        int maximum = 0;
        if (key == "fb") {
            field = &fb;
            maximum = 7;
        } else if (key == "add") {
            field = &add;
            maximum = 1;
        } else if (key.size() > 2 && (key[0] == 'm' || key[0] == 'c') && key[1] == '.') {
            Op& op = ops[key[0] == 'm' ? 0 : 1];
            const std::string f = key.substr(2);
            // Pointers to members let one table serve both operators; ops[0] is the modulator and
            // ops[1] the carrier.
            struct Field {
                const char* name;
                int Op::*member;
                int maximum;
            };
            static constexpr Field kFields[] = {{"mult", &Op::mult, 15}, {"tl", &Op::tl, 63},  {"ar", &Op::ar, 15},
                                                {"dr", &Op::dr, 15},     {"sl", &Op::sl, 15},  {"rr", &Op::rr, 15},
                                                {"ws", &Op::ws, 3},      {"ksl", &Op::ksl, 3}, {"sus", &Op::sus, 1},
                                                {"vib", &Op::vib, 1},    {"am", &Op::am, 1},   {"ksr", &Op::ksr, 1}};
            for (const Field& fd : kFields) {
                if (f == fd.name) {
                    field = &(op.*fd.member);
                    maximum = fd.maximum;
                }
            }
        }
        if (!field) return Failure{w.line, "unknown instrument setting '" + key + "'"};
        // The packing below shifts the fields together without masking, so this check is what
        // keeps a value from spilling into its neighbour's bits. It also makes the narrowing to
        // int lossless.
        if (*v < 0 || *v > maximum) return Failure{w.line, "'" + key + "' must be 0.." + std::to_string(maximum)};
        *field = static_cast<int>(*v);
    }
    // The defaults give sus 1 and mult 1, so 1 << 5 | 1 = 0x21.
    auto characteristic = [](const Op& o) {
        return static_cast<std::uint8_t>(o.am << 7 | o.vib << 6 | o.sus << 5 | o.ksr << 4 | o.mult);
    };
    OplInstrument in;
    in.modulatorChar = characteristic(ops[0]);
    in.carrierChar = characteristic(ops[1]);
    in.modulatorLevel = static_cast<std::uint8_t>(ops[0].ksl << 6 | ops[0].tl);
    in.carrierLevel = static_cast<std::uint8_t>(ops[1].ksl << 6 | ops[1].tl);
    // Two four-bit fields share a byte, the first in the high half: ar 15 with dr 4 gives 0xF4.
    in.modulatorAttack = static_cast<std::uint8_t>(ops[0].ar << 4 | ops[0].dr);
    in.carrierAttack = static_cast<std::uint8_t>(ops[1].ar << 4 | ops[1].dr);
    in.modulatorSustain = static_cast<std::uint8_t>(ops[0].sl << 4 | ops[0].rr);
    in.carrierSustain = static_cast<std::uint8_t>(ops[1].sl << 4 | ops[1].rr);
    in.modulatorWave = static_cast<std::uint8_t>(ops[0].ws);
    in.carrierWave = static_cast<std::uint8_t>(ops[1].ws);
    // Feedback sits above the connection bit: fb 5 with add 0 gives 0x0A.
    in.feedbackConnection = static_cast<std::uint8_t>(fb << 1 | add);
    tune.instruments[name] = in;
    return std::nullopt;
}

// Accepts the three channels in any order, but all of them must be there. Whether the named
// instruments exist is left to compile, which reports a missing one at rhythmLine.
std::optional<Failure> parseRhythm(const SourceDirective& d, Tune& tune) {
    if (tune.rhythm) return Failure{d.line, "rhythm is set twice"};
    static constexpr const char* kKeys[3] = {"bd", "hs", "tc"};
    bool have[3] = {};
    for (const SourceWord& w : d.words) {
        const auto kv = splitKeyValue(w.text);
        const std::size_t at = kv ? kv->second.find('@') : std::string::npos;
        if (!kv || at == std::string::npos)
            return Failure{w.line, "expected bd=, hs= or tc=INSTRUMENT@NOTE, found '" + w.text + "'"};
        int which = -1;
        for (int k = 0; k < 3; ++k)
            if (kv->first == kKeys[k]) which = k;
        if (which < 0) return Failure{w.line, "unknown rhythm channel '" + kv->first + "' (expected bd, hs or tc)"};
        const auto note = parseNoteName(std::string_view(kv->second).substr(at + 1));
        // Testing the pitch here, not just the name, is what allows compile to dereference pitchOf
        // for these notes without a check.
        if (!note || !pitchOf(*note)) return Failure{w.line, "bad note in '" + w.text + "'"};
        tune.rhythmInstrument[which] = kv->second.substr(0, at);
        tune.rhythmNote[which] = *note;
        have[which] = true;
    }
    for (int k = 0; k < 3; ++k)
        if (!have[k]) return Failure{d.line, std::string("rhythm needs ") + kKeys[k] + "=INSTRUMENT@NOTE"};
    tune.rhythm = true;
    tune.rhythmLine = d.line;
    return std::nullopt;
}

// Gathers the words in any order first and tests how they fit together afterwards. A clash with
// the rhythm channels is not tested here, because the rhythm line may still follow; compile does
// that.
std::optional<Failure> parseVoice(const SourceDirective& d, Tune& tune) {
    if (d.words.empty()) return Failure{d.line, "voice needs a name"};
    Voice v;
    v.name = d.words[0].text;
    v.line = d.line;
    for (const Voice& other : tune.voices)
        if (other.name == v.name) return Failure{d.line, "voice '" + v.name + "' is defined twice"};
    // Channel 0 is both the default and a valid choice, so a separate flag tells whether one was
    // given.
    bool haveChannel = false;
    for (std::size_t i = 1; i < d.words.size(); ++i) {
        const SourceWord& w = d.words[i];
        if (w.text == "drums") {
            v.drums = true;
            continue;
        }
        const auto kv = splitKeyValue(w.text);
        if (kv && kv->first == "channel") {
            const auto c = parseInteger(kv->second);
            if (!c || *c < 0 || *c > 8) return Failure{w.line, "channel must be 0..8"};
            v.channel = static_cast<int>(*c);
            haveChannel = true;
        } else if (kv && kv->first == "instrument") {
            v.instrument = kv->second;
        } else {
            return Failure{w.line, "unknown voice setting '" + w.text + "'"};
        }
    }
    if (v.drums) {
        if (haveChannel || !v.instrument.empty())
            return Failure{d.line, "a drums voice takes no channel or instrument"};
    } else {
        if (!haveChannel) return Failure{d.line, "voice '" + v.name + "' needs channel=N"};
        if (v.instrument.empty()) return Failure{d.line, "voice '" + v.name + "' needs instrument=NAME"};
        for (const Voice& other : tune.voices)
            if (!other.drums && other.channel == v.channel)
                return Failure{d.line,
                               "channel " + std::to_string(v.channel) + " is already voice '" + other.name + "'"};
    }
    tune.voices.push_back(std::move(v));
    return std::nullopt;
}

// Returns null for an unknown name. The pointer refers into tune.voices, so it must not be kept
// while voices are still being added.
const Voice* findVoice(const Tune& tune, const std::string& name) {
    for (const Voice& v : tune.voices)
        if (v.name == name) return &v;
    return nullptr;
}

// Resolves one non-empty word into an event. stickyLength belongs to the caller's current line: a
// ":N" suffix updates it, and words without one take it over.
std::optional<Failure> parseWord(const SourceWord& w, const Voice& voice, int& stickyLength, Event& e) {
    std::string_view t = w.text;
    e.line = w.line;
    if (t[0] == '@') {
        if (voice.drums) return Failure{w.line, "a drums voice cannot switch instruments"};
        // The event's length stays 0, so a switch takes no time and does not alter the sticky
        // length.
        e.kind = Event::Switch;
        e.instrument = std::string(t.substr(1));
        return std::nullopt;
    }
    if (const std::size_t colon = t.find(':'); colon != std::string_view::npos) {
        const auto len = parseInteger(t.substr(colon + 1));
        if (!len || *len < 1 || *len > kMaxLength)
            return Failure{w.line, "bad length in '" + w.text + "' (1.." + std::to_string(kMaxLength) + " steps)"};
        stickyLength = static_cast<int>(*len);
        t = t.substr(0, colon);
    }
    // In "c5:2 e5" both notes last 2 steps. A rest sets the length too, so "r:2 e5" also makes e5
    // last 2.
    e.length = stickyLength;
    // Tested ahead of the drum letters, so that rests work in a drums voice as well.
    if (t == "r" || t == ".") {
        e.kind = Event::Rest;
        return std::nullopt;
    }
    if (voice.drums) {
        e.kind = Event::Drum;
        // The letter's position is its bit: "kh" gives 0x10 | 0x01 = 0x11. These bits go to
        // register 0xBD unchanged, so the order of kLetters must match the chip. A repeated letter
        // has no further effect.
        for (char ch : t) {
            const char* kLetters = "hctsk"; // bit 0 hi-hat .. bit 4 bass drum
            const char* p = std::char_traits<char>::find(kLetters, 5, ch);
            if (!p) return Failure{w.line, "unknown drum '" + w.text + "' (letters k s t c h)"};
            e.drumBits = static_cast<std::uint8_t>(e.drumBits | 1 << (p - kLetters));
        }
        // A word such as ":4" has nothing left once its length is cut off, and the loop above
        // would let it through with no drum bits.
        if (t.empty()) return Failure{w.line, "unknown drum '" + w.text + "' (letters k s t c h)"};
        return std::nullopt;
    }
    const auto note = parseNoteName(t);
    if (!note) return Failure{w.line, "bad note '" + w.text + "'"};
    e.kind = Event::Note;
    e.semitone = *note;
    return std::nullopt;
}

// Splits the words back into voice lines by their line numbers. A voice may have several lines in
// one pattern: the events are appended and the lengths added up.
std::optional<Failure> parsePattern(const SourceDirective& d, Tune& tune) {
    if (d.words.empty()) return Failure{d.line, "pattern needs a name"};
    Pattern p;
    p.name = d.words[0].text;
    p.line = d.line;
    for (const Pattern& other : tune.patterns)
        if (other.name == p.name) return Failure{d.line, "pattern '" + p.name + "' is defined twice"};
    if (d.words.size() > 1 && d.words[1].line == d.line)
        return Failure{d.line, "a pattern's voices go on the indented lines below it"};
    std::map<std::string, int> lengths;
    std::map<std::string, int> firstLine;
    std::vector<std::string> order; // voices by their first line
    // The header has no increment because the inner loop moves i past the whole line, stopping at
    // the first word of the next.
    for (std::size_t i = 1; i < d.words.size();) {
        const int line = d.words[i].line;
        const std::string& voiceName = d.words[i].text;
        const Voice* voice = findVoice(tune, voiceName);
        if (!voice) return Failure{line, "unknown voice '" + voiceName + "'"};
        std::vector<Event>& events = p.voices[voiceName];
        int& length = lengths[voiceName];
        if (!firstLine.count(voiceName)) {
            firstLine[voiceName] = line;
            order.push_back(voiceName);
        }
        // Starts again at 1 for each line, even when the line carries on a voice from further up.
        int sticky = 1;
        for (++i; i < d.words.size() && d.words[i].line == line; ++i) {
            if (d.words[i].text == "|") continue;
            Event e;
            if (auto f = parseWord(d.words[i], *voice, sticky, e)) return f;
            length += e.length;
            events.push_back(std::move(e));
        }
    }
    if (p.voices.empty()) return Failure{d.line, "pattern '" + p.name + "' has no voice lines"};
    // Goes by file order rather than map order, so the first nonzero length in the text becomes
    // the pattern's and an error points at a later voice that differs.
    for (const std::string& name : order) {
        const int length = lengths[name];
        if (p.steps == 0) p.steps = length;
        if (length != p.steps)
            return Failure{firstLine[name], "voice '" + name + "' lasts " + std::to_string(length) +
                                                " steps in pattern '" + p.name + "', the others " +
                                                std::to_string(p.steps)};
    }
    if (p.steps == 0) return Failure{d.line, "pattern '" + p.name + "' is empty"};
    tune.patterns.push_back(std::move(p));
    return std::nullopt;
}

// Peels each word from the right: "A+5*2" loses "*2" as the repeat, then "+5" as the
// transposition, and leaves "A" to look up.
std::optional<Failure> parseSong(const SourceDirective& d, Tune& tune) {
    if (tune.songLine) return Failure{d.line, "song is given twice"};
    tune.songLine = d.line;
    int steps = 0;
    for (const SourceWord& w : d.words) {
        std::string_view t = w.text;
        long long repeat = 1;
        if (const std::size_t star = t.find('*'); star != std::string_view::npos) {
            const auto n = parseInteger(t.substr(star + 1));
            if (!n || *n < 1 || *n > 64) return Failure{w.line, "bad repeat in '" + w.text + "' (1..64)"};
            repeat = *n;
            t = t.substr(0, star);
        }
        long long transpose = 0;
        // A sign in first place is not taken as a transposition, so the pattern name never ends up
        // empty here. The sign is passed on with its digits, which is how "-3" stays negative.
        if (const std::size_t sign = t.find_first_of("+-"); sign != std::string_view::npos && sign > 0) {
            const auto n = parseInteger(t.substr(sign));
            if (!n || *n < -48 || *n > 48) return Failure{w.line, "bad transposition in '" + w.text + "' (-48..48)"};
            transpose = *n;
            t = t.substr(0, sign);
        }
        const Pattern* pattern = nullptr;
        for (const Pattern& p : tune.patterns)
            if (p.name == t) pattern = &p;
        if (!pattern) return Failure{w.line, "unknown pattern '" + std::string(t) + "'"};
        // Repeats are written out here, so compile sees a flat list of patterns. The limit is
        // tested before each entry is added; exactly 65536 steps still pass.
        for (long long r = 0; r < repeat; ++r) {
            steps += pattern->steps;
            if (steps > kMaxSongSteps) return Failure{w.line, "the song is longer than 65536 steps"};
            tune.song.push_back(SongItem{pattern, static_cast<int>(transpose), w.line});
        }
    }
    if (tune.song.empty()) return Failure{d.line, "song names no pattern"};
    return std::nullopt;
}

// Writes grouped by the step at which they happen, in the order they were added.
struct Timeline {
    // Step s has two keys: s for the ordinary writes and -(s + 1) for the key-offs. The extra one
    // keeps the two apart at step 0, where the keys are 0 and -1.
    std::map<int, std::vector<std::pair<std::uint8_t, std::uint8_t>>> writes;
    void add(int step, std::uint8_t reg, std::uint8_t value) { writes[step].emplace_back(reg, value); }
};

// Borrows a temporary ImfBuilder for its register layout and keeps only the register and value of
// each command; the timing comes from the step.
void addInstrument(Timeline& tl, int step, int channel, const OplInstrument& in) {
    ImfBuilder b;
    b.instrument(channel, in);
    for (const ImfCommand& c : b.commands()) tl.add(step, c.reg, c.value);
}

// Fills the timeline out of time order, voice by voice, then walks it step by step to emit the
// commands. out is written only on success.
std::optional<Failure> compile(const Tune& tune, CompiledTune& out) {
    Timeline tl;
    auto instrument = [&](const std::string& name) -> std::optional<OplInstrument> {
        const auto it = tune.instruments.find(name);
        if (it == tune.instruments.end()) return std::nullopt;
        return it->second;
    };
    // Set-up at step 0, before any note: waveform select, rhythm mode and every voice's instrument.
    tl.add(0, 0x01, 0x20);
    tl.add(0, 0xBD, tune.rhythm ? kRhythmOn : 0);
    if (tune.rhythm) {
        for (int k = 0; k < 3; ++k) {
            const auto in = instrument(tune.rhythmInstrument[k]);
            if (!in) return Failure{tune.rhythmLine, "unknown instrument '" + tune.rhythmInstrument[k] + "'"};
            addInstrument(tl, 0, 6 + k, *in);
            const auto [fnum, block] = *pitchOf(tune.rhythmNote[k]);
            tl.add(0, static_cast<std::uint8_t>(0xA6 + k), static_cast<std::uint8_t>(fnum & 0xFF));
            // The key-on bit 0x20 is left out, since in rhythm mode the drums are struck through
            // register 0xBD.
            tl.add(0, static_cast<std::uint8_t>(0xB6 + k), static_cast<std::uint8_t>(block << 2 | fnum >> 8));
        }
    }
    for (const Voice& v : tune.voices) {
        if (v.drums) {
            if (!tune.rhythm) return Failure{v.line, "drums voice '" + v.name + "' needs a rhythm line"};
            continue;
        }
        if (tune.rhythm && v.channel >= 6)
            return Failure{v.line, "channel " + std::to_string(v.channel) + " plays drums in rhythm mode"};
        const auto in = instrument(v.instrument);
        if (!in) return Failure{v.line, "unknown instrument '" + v.instrument + "'"};
        addInstrument(tl, 0, v.channel, *in);
    }

    // The notes, pattern by pattern. A note keys its channel off at its end; a following note at
    // the same step keys it on again, so every note starts its envelope afresh.
    int start = 0;
    std::uint8_t drumsHeld = 0;
    for (const SongItem& item : tune.song) {
        for (const auto& [voiceName, events] : item.pattern->voices) {
            // Cannot be null: parsePattern accepted only declared voices, and none is removed
            // later.
            const Voice& v = *findVoice(tune, voiceName);
            int step = start;
            for (const Event& e : events) {
                // A switch lasts beyond its pattern until the next one. When the stream loops, the
                // set-up at step 0 brings back the voice's own instrument.
                if (e.kind == Event::Switch) {
                    const auto in = instrument(e.instrument);
                    if (!in) return Failure{e.line, "unknown instrument '" + e.instrument + "'"};
                    addInstrument(tl, step, v.channel, *in);
                } else if (e.kind == Event::Note) {
                    // Transposition reaches notes only; drum events and the rhythm channels keep
                    // their tuning.
                    const int semitone = e.semitone + item.transpose;
                    const auto pitch = pitchOf(semitone);
                    if (!pitch)
                        return Failure{item.transpose ? item.line : e.line,
                                       "a note of pattern '" + item.pattern->name + "' is out of the chip's range"};
                    const auto [fnum, block] = *pitch;
                    // The value without the key-on bit, used again for the key-off so that the
                    // pitch holds while the note dies away. For fnum 580 in block 4 the low byte
                    // is 0x44, b0 is 0x12 and the key-on value 0x32.
                    const auto b0 = static_cast<std::uint8_t>(block << 2 | fnum >> 8);
                    // The low byte goes out before the key-on, or the note would start with the
                    // previous note's low bits.
                    tl.add(step, static_cast<std::uint8_t>(0xA0 + v.channel), static_cast<std::uint8_t>(fnum & 0xFF));
                    tl.add(step, static_cast<std::uint8_t>(0xB0 + v.channel), static_cast<std::uint8_t>(b0 | 0x20));
                    // Key-offs are filed under -(step + 1), so they go before the writes of their step.
                    tl.add(-(step + e.length) - 1, static_cast<std::uint8_t>(0xB0 + v.channel), b0);
                } else if (e.kind == Event::Drum) {
                    // A drum sounds when its bit goes from 0 to 1, so one still held must be
                    // cleared first. With k held (0x10), "kh" writes 0x20 and then 0x31. A drum's
                    // length only spaces the events; its bit stays set until the next strike or
                    // the song's end.
                    tl.add(step, 0xBD, static_cast<std::uint8_t>(kRhythmOn | (drumsHeld & ~e.drumBits)));
                    drumsHeld = static_cast<std::uint8_t>(drumsHeld | e.drumBits);
                    tl.add(step, 0xBD, static_cast<std::uint8_t>(kRhythmOn | drumsHeld));
                }
                step += e.length;
            }
        }
        // Advances by the pattern's length, whichever voices it has, so a voice left out is silent
        // for that time.
        start += item.pattern->steps;
    }
    const int totalSteps = start;
    // Everything silent at the very end, so the loop starts clean.
    for (const Voice& v : tune.voices)
        if (!v.drums) tl.add(-totalSteps - 1, static_cast<std::uint8_t>(0xB0 + v.channel), 0);
    // This write also guarantees an entry at the last step, so a song that ends in rests is still
    // waited out in full.
    tl.add(-totalSteps - 1, 0xBD, tune.rhythm ? kRhythmOn : 0);

    // At tempo 120 with 4 steps per beat there are 480 steps a minute, so a step is one eighth of
    // a second's ticks. The checks in compileTune keep the divisor above zero.
    const double ticksPerStep = kImfTickRate * 60.0 / (tune.tempo * tune.stepsPerBeat);
    // Rounds from the start of the song instead of adding rounded steps, so the error does not
    // build up. At 87.5 ticks per step, steps 1, 2 and 3 fall on 88, 175 and 263.
    auto tickOf = [&](int step) { return static_cast<std::uint32_t>(std::llround(step * ticksPerStep)); };
    ImfBuilder b;
    std::uint32_t now = 0;
    for (int step = 0; step <= totalSteps; ++step) {
        const auto offs = tl.writes.find(-step - 1); // key-offs of notes ending here come first
        const auto ons = tl.writes.find(step);
        // now is left alone on a skipped step, so its time becomes part of the next wait.
        if (offs == tl.writes.end() && ons == tl.writes.end()) continue;
        const std::uint32_t t = tickOf(step);
        b.wait(t - now);
        now = t;
        if (offs != tl.writes.end())
            for (const auto& [reg, value] : offs->second) b.write(reg, value);
        // A switch that ends the last pattern lands on totalSteps, where the stream is over, and
        // is dropped here.
        if (ons != tl.writes.end() && step < totalSteps)
            for (const auto& [reg, value] : ons->second) b.write(reg, value);
    }
    out.commands = b.commands();
    out.totalTicks = now;
    return std::nullopt;
}

} // namespace

// Runs the parse functions in text order, then compile. A null error pointer is allowed and just
// loses the message.
std::optional<CompiledTune> compileTune(std::string_view text, std::string_view label, std::string* error) {
    auto fail = [&](const Failure& f) -> std::optional<CompiledTune> {
        if (error) *error = sourceError(label, f.line, f.message);
        return std::nullopt;
    };
    Tune tune;
    for (const SourceDirective& d : splitDirectives(text)) {
        std::optional<Failure> f;
        // These two may be repeated; the last value wins and holds for the whole song, because
        // compile reads them only once.
        if (d.keyword == "tempo" || d.keyword == "steps") {
            if (d.words.size() != 1) {
                f = Failure{d.line, d.keyword + " takes one number"};
            } else if (d.keyword == "tempo") {
                const auto v = parseNumber(d.words[0].text);
                if (!v || *v < 20 || *v > 400)
                    f = Failure{d.line, "tempo must be 20..400 beats per minute"};
                else {
                    tune.tempo = *v;
                    tune.haveTempo = true;
                }
            } else {
                const auto v = parseInteger(d.words[0].text);
                if (!v || *v < 1 || *v > 16)
                    f = Failure{d.line, "steps must be 1..16 per beat"};
                else
                    tune.stepsPerBeat = static_cast<int>(*v);
            }
        } else if (d.keyword == "instrument") {
            f = parseInstrument(d, tune);
        } else if (d.keyword == "rhythm") {
            f = parseRhythm(d, tune);
        } else if (d.keyword == "voice") {
            f = parseVoice(d, tune);
        } else if (d.keyword == "pattern") {
            f = parsePattern(d, tune);
        } else if (d.keyword == "song") {
            f = parseSong(d, tune);
        } else {
            f = Failure{d.line, "unknown directive '" + d.keyword + "'"};
        }
        if (f) return fail(*f);
    }
    if (!tune.haveTempo) return fail({1, "the tune needs a tempo line"});
    if (!tune.songLine) return fail({1, "the tune needs a song line"});
    CompiledTune out;
    if (auto f = compile(tune, out)) return fail(*f);
    return out;
}

} // namespace romp::authoring
