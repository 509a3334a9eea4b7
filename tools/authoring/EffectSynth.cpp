/*
 * Renders a text description of a sound effect to 8-bit samples and a VOC file. The text is first
 * parsed into an Effect with its layers; then each layer is added into one shared buffer of
 * doubles, which gets echo and an end fade, is scaled to the wanted level and encoded. All layers
 * draw from one noise generator in source order, so the same text repeats the same numbers, but
 * adding or moving a layer changes the noise of those after it. Parsing stops at the first
 * failure, whose line ends up in the message.
 */
#include "authoring/EffectSynth.h"

#include "authoring/SourceText.h"
#include "authoring/VocWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace romp::authoring {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMaxLength = 6.0; // seconds; an archive entry holds at most 65535 bytes anyway
constexpr double kMaxHz = 100000.0;
constexpr std::size_t kMaxLayers = 64;

// The parse functions that return an optional Failure use nullopt for success, the reverse of
// those that return a parsed value.
struct Failure {
    int line = 0;
    std::string message;
};

// A value that may slide from `from` to `to` over a layer.
struct Slide {
    double from = 0;
    double to = 0;
    bool set = false;
    // `f` is the progress from 0 to 1. The exponential form moves by equal ratios, which the ear
    // hears as an even glide: 200 to 800 Hz is at 400 halfway, against 500 in the linear form. It
    // needs both ends above 0, so other values fall back to linear.
    double at(double f, bool exponential) const {
        if (exponential && from > 0 && to > 0) return from * std::pow(to / from, f);
        return from + (to - from) * f;
    }
};

enum class Wave { Sine, Square, Saw, Triangle, Noise, Voice };

// Settings of one layer, with the defaults for keys its line leaves out. Times are in seconds. A
// decay of 0, a vibrato or tremolo depth of 0 and a filter slide that is not set each switch their
// stage off.
struct Layer {
    Wave wave = Wave::Sine;
    int line = 0;
    double start = 0;
    double dur = -1; // the rest of the effect
    double amp = 1;
    double attack = 0.002;
    double release = 0.01;
    double decay = 0;
    Slide freq;
    bool exponential = true;
    std::vector<double> notes;
    double step = 0.1;
    double vibratoRate = 0, vibratoDepth = 0;
    double tremoloRate = 0, tremoloDepth = 0;
    double duty = 0.5;
    Slide lowpass, highpass, bandpass;
    double q = 0.7071;
    char vowelFrom = 'a', vowelTo = 'a';
    double breath = 0.05;
    int repeat = 1;
    double every = 0;
};

struct Effect {
    double requestedRate = 11025;
    std::uint8_t codec = 0;
    // 0 marks a missing length line, as the parser accepts nothing below 0.01.
    double length = 0;
    double level = 0.9;
    std::uint32_t seed = 1;
    double echoDelay = 0, echoFeedback = 0;
    std::vector<Layer> layers;
};

// A pitch or frequency: Hz, or a note name.
std::optional<double> parseHz(std::string_view text) {
    if (const auto v = parseNumber(text)) return *v;
    if (const auto n = parseNoteName(text)) return noteFrequency(*n);
    return std::nullopt;
}

std::optional<Slide> parseSlide(std::string_view text) {
    Slide s;
    const std::size_t arrow = text.find("->");
    // Without an arrow `arrow` is npos and substr takes the whole text, so "440" gives a slide
    // that stays at 440. Zero is refused at both ends, which keeps the exponential form usable for
    // every parsed slide.
    const auto a = parseHz(text.substr(0, arrow));
    if (!a || *a <= 0 || *a > kMaxHz) return std::nullopt;
    s.from = s.to = *a;
    if (arrow != std::string_view::npos) {
        const auto b = parseHz(text.substr(arrow + 2));
        if (!b || *b <= 0 || *b > kMaxHz) return std::nullopt;
        s.to = *b;
    }
    s.set = true;
    return s;
}

std::optional<std::pair<double, double>> parsePair(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto a = parseNumber(text.substr(0, colon));
    const auto b = parseNumber(text.substr(colon + 1));
    if (!a || !b || *a < 0 || *b < 0) return std::nullopt;
    return std::pair<double, double>(*a, *b);
}

// Applies the words from left to right: a repeated key overrides the earlier value, except that a
// second notes= adds to the list. On failure `layer` may be half filled, and the caller drops it.
std::optional<Failure> parseLayer(const SourceDirective& d, Wave wave, Layer& layer) {
    layer.wave = wave;
    layer.line = d.line;
    if (wave == Wave::Noise) layer.freq = Slide{0, 0, false};
    for (const SourceWord& w : d.words) {
        const auto kv = splitKeyValue(w.text);
        if (!kv) return Failure{w.line, "expected KEY=VALUE, found '" + w.text + "'"};
        const std::string& key = kv->first;
        const std::string& value = kv->second;
        auto number = [&](double& out, double lo, double hi) -> std::optional<Failure> {
            const auto v = parseNumber(value);
            if (!v || *v < lo || *v > hi) {
                char range[64];
                std::snprintf(range, sizeof range, "%g..%g", lo, hi);
                return Failure{w.line, "'" + key + "' must be a number in " + range};
            }
            out = *v;
            return std::nullopt;
        };
        auto slide = [&](Slide& out) -> std::optional<Failure> {
            const auto s = parseSlide(value);
            if (!s) return Failure{w.line, "'" + key + "' must be Hz (up to 100000) or a note, or FROM->TO"};
            out = *s;
            return std::nullopt;
        };
        auto pair = [&](double& a, double& b) -> std::optional<Failure> {
            const auto p = parsePair(value);
            if (!p || p->first > 1000 || p->second > 24)
                return Failure{w.line, "'" + key + "' must be RATE:DEPTH (up to 1000 Hz and 24)"};
            a = p->first;
            b = p->second;
            return std::nullopt;
        };
        std::optional<Failure> f;
        if (key == "start")
            f = number(layer.start, 0, kMaxLength);
        else if (key == "dur")
            f = number(layer.dur, 0.001, kMaxLength);
        else if (key == "amp")
            f = number(layer.amp, 0, 10);
        else if (key == "attack")
            f = number(layer.attack, 0, kMaxLength);
        else if (key == "release")
            f = number(layer.release, 0, kMaxLength);
        else if (key == "decay")
            f = number(layer.decay, 0, 100);
        else if (key == "freq")
            f = slide(layer.freq);
        else if (key == "curve") {
            if (value != "exp" && value != "lin") f = Failure{w.line, "'curve' must be exp or lin"};
            layer.exponential = value == "exp";
        } else if (key == "notes") {
            std::size_t pos = 0;
            // The test is <= so that an empty piece after a trailing comma still reaches parseHz
            // instead of being skipped. For "200,300" `pos` goes 0, 4, 8 and the loop ends past
            // the length of 7.
            while (pos <= value.size()) {
                std::size_t comma = value.find(',', pos);
                if (comma == std::string::npos) comma = value.size();
                const auto hz = parseHz(std::string_view(value).substr(pos, comma - pos));
                if (!hz || *hz <= 0 || *hz > kMaxHz)
                    return Failure{w.line, "'notes' must be a list of notes or Hz, split by commas"};
                layer.notes.push_back(*hz);
                pos = comma + 1;
            }
        } else if (key == "step")
            f = number(layer.step, 0.001, kMaxLength);
        else if (key == "vibrato")
            f = pair(layer.vibratoRate, layer.vibratoDepth);
        else if (key == "tremolo") {
            f = pair(layer.tremoloRate, layer.tremoloDepth);
            // The shared pair check allows depths up to 24, meant for vibrato in semitones. A
            // tremolo depth above 1 would turn the envelope negative at its low point.
            if (!f && layer.tremoloDepth > 1) f = Failure{w.line, "the depth of 'tremolo' must be 0..1"};
        } else if (key == "duty")
            f = number(layer.duty, 0.01, 0.99);
        else if (key == "lowpass")
            f = slide(layer.lowpass);
        else if (key == "highpass")
            f = slide(layer.highpass);
        else if (key == "bandpass")
            f = slide(layer.bandpass);
        else if (key == "q")
            f = number(layer.q, 0.1, 50);
        else if (key == "vowel") {
            static constexpr std::string_view kVowels = "aeiou";
            const bool one = value.size() == 1;
            // The two-vowel form is exactly four characters, as in "a->o". The length tests come
            // first in the condition below, so value[0] and value.back() are not read from an
            // empty value.
            const bool two = value.size() == 4 && value.substr(1, 2) == "->";
            if ((!one && !two) || kVowels.find(value[0]) == std::string_view::npos ||
                kVowels.find(value.back()) == std::string_view::npos)
                return Failure{w.line, "'vowel' must be one of a e i o u, or FROM->TO"};
            layer.vowelFrom = value[0];
            layer.vowelTo = value.back();
        } else if (key == "breath")
            f = number(layer.breath, 0, 1);
        else if (key == "repeat") {
            const auto n = parseInteger(value);
            if (!n || *n < 1 || *n > 64) return Failure{w.line, "'repeat' must be 1..64"};
            layer.repeat = static_cast<int>(*n);
        } else if (key == "every")
            f = number(layer.every, 0, kMaxLength);
        else
            f = Failure{w.line, "unknown layer setting '" + key + "'"};
        if (f) return f;
    }
    // Only noise can do without a pitch; renderLayer then gives it a new random value per sample.
    if (wave != Wave::Noise && !layer.freq.set && layer.notes.empty())
        return Failure{d.line, "the layer needs freq= or notes="};
    // With no spacing the copies would all start at the same sample and merely pile up.
    if (layer.repeat > 1 && layer.every <= 0) return Failure{d.line, "'repeat' needs every=SECONDS"};
    return std::nullopt;
}

// A state-variable filter (the trapezoidal form, stable at any cutoff below half the rate).
struct Filter {
    // Memory carried from one sample to the next, so every filtered signal needs its own Filter,
    // run once per sample in order.
    double ic1 = 0, ic2 = 0;
    struct Out {
        double low, band, high;
    };
    Out run(double x, double cutoff, double q, double rate) {
        // The tangent grows without bound as the cutoff nears half the rate, hence the limit: at
        // 11111 Hz a cutoff of 100000 is treated as about 5444.
        const double g = std::tan(kPi * std::min(cutoff, 0.49 * rate) / rate);
        const double k = 1.0 / q;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        // Both states are updated only after v1 and v2 are computed, since each of those reads the
        // old values.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }
};

// Formant frequencies (Hz) of the sung vowels, and the loudness of each formant.
struct Formants {
    double f[3];
};
Formants formantsOf(char vowel) {
    switch (vowel) {
    case 'e':
        return {{530, 1840, 2480}};
    case 'i':
        return {{280, 2250, 2900}};
    case 'o':
        return {{570, 840, 2410}};
    case 'u':
        return {{310, 870, 2250}};
    // Serves 'a', the one remaining vowel that parseLayer lets through.
    default:
        return {{750, 1150, 2500}};
    }
}
constexpr double kFormantGain[3] = {1.0, 0.55, 0.3};

struct Noise {
    // Must not be 0: shifts and xors of 0 give 0 again, and the generator would be stuck. The seed
    // range starting at 1 ensures this.
    std::uint32_t state;
    double next() {
        // xorshift32: the same numbers on every machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state to the range from just above -1 to just below 1; a state of
        // 2147483648 gives 0.
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Adds the layer to `mix` without clearing it, so layers and overlapping repeats sum up. Each
// repeat starts afresh in phase, filters and envelope, while `noise` runs on.
void renderLayer(const Layer& layer, double rate, std::size_t total, Noise& noise, std::vector<double>& mix) {
    const double effectLength = static_cast<double>(total) / rate;
    for (int r = 0; r < layer.repeat; ++r) {
        const double start = layer.start + r * layer.every;
        // The default length counts from the first copy's start, so all copies are equally long
        // and later ones are cut at the effect's end. With length 2, start 0.5 and every 0.3 each
        // lasts 1.5, and the second, starting at 0.8, is cut at 2.
        const double dur = layer.dur > 0 ? layer.dur : effectLength - layer.start;
        const auto first = static_cast<std::size_t>(std::llround(start * rate));
        const auto count = static_cast<std::size_t>(std::llround(dur * rate));
        double phase = 0;
        // Drawn for every wave, so even a sine layer moves the shared noise sequence on by one
        // number per repeat.
        double held = noise.next();
        Filter low, high, band, formant[3];
        // The second test drops whatever lies past the end of the effect, including a whole repeat
        // that would start there.
        for (std::size_t i = 0; i < count && first + i < total; ++i) {
            const double t = static_cast<double>(i) / rate;
            // Progress for all slides, reaching exactly 1 on the last sample. A single-sample
            // layer would divide 0 by 0, so it gets 0.
            const double f = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
            double hz;
            if (!layer.notes.empty()) {
                // Notes take precedence over freq=, and the last one holds once the list runs out.
                // With three notes and a step of 0.1, t = 0.25 picks index 2, and so does t = 0.7.
                const auto n = std::min(layer.notes.size() - 1, static_cast<std::size_t>(t / layer.step));
                hz = layer.notes[n];
            } else if (layer.freq.set) {
                hz = layer.freq.at(f, layer.exponential);
            } else {
                // One full cycle per sample, which makes the noise case below draw a fresh value
                // every time.
                hz = rate;
            }
            // The depth is in semitones to either side: 12 swings 440 Hz between 220 and 880.
            if (layer.vibratoDepth > 0)
                hz *= std::pow(2.0, layer.vibratoDepth / 12.0 * std::sin(2 * kPi * layer.vibratoRate * t));
            // The phase is accumulated rather than computed from `t`, so the wave stays continuous
            // while the frequency changes. `wrapped` has to be taken before the whole cycles are
            // removed.
            phase += hz / rate;
            const bool wrapped = phase >= 1.0;
            phase -= std::floor(phase);
            double x = 0;
            switch (layer.wave) {
            case Wave::Sine:
                x = std::sin(2 * kPi * phase);
                break;
            case Wave::Square:
                x = phase < layer.duty ? 1.0 : -1.0;
                break;
            case Wave::Saw:
                x = 2 * phase - 1;
                break;
            case Wave::Triangle:
                x = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                break;
            case Wave::Noise:
                // A value is held for one cycle, so a lower freq= gives coarser noise: 1000 Hz at
                // a rate of 11111 changes it about every 11 samples.
                if (wrapped || hz >= rate) held = noise.next();
                x = held;
                break;
            case Wave::Voice: {
                // A buzzing source (falling ramp, one pulse per cycle) through three resonances.
                const double source = (1 - 2 * phase) * (1 - layer.breath) + layer.breath * noise.next();
                const Formants a = formantsOf(layer.vowelFrom);
                const Formants b = formantsOf(layer.vowelTo);
                x = 0;
                for (int k = 0; k < 3; ++k) {
                    // The formant centres move linearly from one vowel to the other. A q of fc /
                    // 70 keeps each resonance about 70 Hz wide wherever it lies; 750 Hz gets a q
                    // of about 10.7.
                    const double fc = a.f[k] + (b.f[k] - a.f[k]) * f;
                    x += kFormantGain[k] * formant[k].run(source, fc, fc / 70.0, rate).band;
                }
                break;
            }
            }
            // The filters that are set run in series. Their cutoffs slide exponentially whatever
            // curve= says, as that setting only shapes freq=.
            if (layer.lowpass.set) x = low.run(x, layer.lowpass.at(f, true), layer.q, rate).low;
            if (layer.highpass.set) x = high.run(x, layer.highpass.at(f, true), layer.q, rate).high;
            if (layer.bandpass.set) x = band.run(x, layer.bandpass.at(f, true), layer.q, rate).band;
            double env = layer.amp;
            if (layer.attack > 0 && t < layer.attack) env *= t / layer.attack;
            // Time left in this copy, not in the effect. With dur 0.5 and release 0.1, t = 0.45
            // gives half the level. The envelope parts multiply, so a short layer may be in attack
            // and release at once.
            const double left = dur - t;
            if (layer.release > 0 && left < layer.release) env *= std::max(0.0, left / layer.release);
            // `decay` is a time constant: after that many seconds about 37% of the level remains.
            if (layer.decay > 0) env *= std::exp(-t / layer.decay);
            // Starts at full level and dips to 1 - depth in the middle of each tremolo cycle, so a
            // depth of 1 reaches silence.
            if (layer.tremoloDepth > 0)
                env *= 1 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(2 * kPi * layer.tremoloRate * t));
            mix[first + i] += x * env;
        }
    }
}

std::optional<Failure> parseEffect(std::string_view text, Effect& effect) {
    bool haveCodec = false;
    for (const SourceDirective& d : splitDirectives(text)) {
        const std::string& k = d.keyword;
        static constexpr std::pair<std::string_view, Wave> kWaves[] = {
            {"sine", Wave::Sine},         {"square", Wave::Square}, {"saw", Wave::Saw},
            {"triangle", Wave::Triangle}, {"noise", Wave::Noise},   {"voice", Wave::Voice}};
        // A `continue` inside the search over kWaves would only continue that search, so the flag
        // carries the result out to the directive loop.
        bool isLayer = false;
        for (const auto& [name, wave] : kWaves) {
            if (k == name) {
                if (effect.layers.size() == kMaxLayers) return Failure{d.line, "more than 64 layers"};
                Layer layer;
                if (auto f = parseLayer(d, wave, layer)) return f;
                effect.layers.push_back(std::move(layer));
                isLayer = true;
            }
        }
        if (isLayer) continue;
        if (k == "echo") {
            bool delay = false;
            for (const SourceWord& w : d.words) {
                const auto kv = splitKeyValue(w.text);
                const auto v = kv ? parseNumber(kv->second) : std::nullopt;
                if (kv && kv->first == "delay" && v && *v > 0 && *v <= 2) {
                    effect.echoDelay = *v;
                    delay = true;
                } else if (kv && kv->first == "feedback" && v && *v >= 0 && *v < 1) {
                    // Kept below 1 so that every echo is quieter than the one before and the sum
                    // cannot run away.
                    effect.echoFeedback = *v;
                } else {
                    return Failure{w.line, "echo takes delay=SECONDS (up to 2) and feedback=0..0.99"};
                }
            }
            if (!delay) return Failure{d.line, "echo needs delay=SECONDS"};
            continue;
        }
        // Also guards the read of words[0] below, as a directive may come without words.
        if (d.words.size() != 1) return Failure{d.line, "'" + k + "' takes one value"};
        const std::string& v = d.words[0].text;
        if (k == "rate") {
            const auto r = parseNumber(v);
            if (!r || *r < 4000 || *r > 22050) return Failure{d.line, "rate must be 4000..22050 Hz"};
            effect.requestedRate = *r;
        } else if (k == "codec") {
            static constexpr std::pair<std::string_view, std::uint8_t> kCodecs[] = {
                {"pcm8", 0}, {"adpcm4", 1}, {"adpcm26", 2}, {"adpcm2", 3}};
            for (const auto& [name, codec] : kCodecs) {
                if (v == name) {
                    effect.codec = codec;
                    haveCodec = true;
                }
            }
            if (!haveCodec) return Failure{d.line, "codec must be pcm8, adpcm4, adpcm26 or adpcm2"};
        } else if (k == "length") {
            const auto l = parseNumber(v);
            if (!l || *l < 0.01 || *l > kMaxLength) return Failure{d.line, "length must be 0.01..6 seconds"};
            effect.length = *l;
        } else if (k == "level") {
            const auto l = parseNumber(v);
            if (!l || *l < 0.05 || *l > 1) return Failure{d.line, "level must be 0.05..1"};
            effect.level = *l;
        } else if (k == "seed") {
            const auto s = parseInteger(v);
            if (!s || *s < 1 || *s > 0xFFFFFFFFll) return Failure{d.line, "seed must be 1..4294967295"};
            effect.seed = static_cast<std::uint32_t>(*s);
        } else {
            return Failure{d.line, "unknown directive '" + k + "'"};
        }
    }
    if (!haveCodec) return Failure{1, "the effect needs a codec line"};
    if (effect.length <= 0) return Failure{1, "the effect needs a length line"};
    if (effect.layers.empty()) return Failure{1, "the effect has no layers"};
    // Checked after the loop because the length line may follow the layers. It also keeps the
    // default duration in renderLayer, length minus start, above 0.
    for (const Layer& l : effect.layers)
        if (l.start >= effect.length) return Failure{l.line, "the layer starts after the effect ends"};
    return std::nullopt;
}

} // namespace

std::optional<SynthesizedEffect> synthesizeEffect(std::string_view text, std::string_view label, std::string* error) {
    Effect effect;
    if (auto f = parseEffect(text, effect)) {
        if (error) *error = sourceError(label, f->line, f->message);
        return std::nullopt;
    }
    SynthesizedEffect out;
    // The time constant is a whole number, so rates come in steps: 166 stands for 1000000 / 90 =
    // 11111 Hz and 165 for 10989, with nothing between. Everything below uses the resulting rate,
    // not the requested one.
    const std::uint8_t tc = vocTimeConstant(static_cast<int>(std::lround(effect.requestedRate)));
    out.rate = 1000000 / (256 - tc); // the rate the player will hear, so pitches come out right
    out.codec = effect.codec;
    const double rate = out.rate;
    const auto total = static_cast<std::size_t>(std::llround(effect.length * rate));
    std::vector<double> mix(total, 0.0);
    Noise noise{effect.seed};
    for (const Layer& layer : effect.layers) renderLayer(layer, rate, total, noise, mix);
    if (effect.echoDelay > 0) {
        const auto d = static_cast<std::size_t>(std::llround(effect.echoDelay * rate));
        // Runs forward in place, so mix[i - d] already contains earlier echoes and they repeat: a
        // feedback of 0.5 gives 0.5, 0.25, 0.125 and so on. A delay longer than the effect adds
        // nothing.
        for (std::size_t i = d; i < total; ++i) mix[i] += effect.echoFeedback * mix[i - d];
    }
    // A short fade at the very end, so that no effect stops with a click.
    const std::size_t fade = std::min<std::size_t>(total, static_cast<std::size_t>(rate * 0.004));
    // Counts back from the end: the last sample becomes 0 and the gain rises towards the start of
    // the fade, 44 samples at 11111 Hz.
    for (std::size_t i = 0; i < fade; ++i) mix[total - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    double peak = 0;
    // Measured after echo and fade, so `level` applies to the finished sound and layers may sum
    // far beyond 1 before this.
    for (double x : mix) peak = std::max(peak, std::abs(x));
    // A silent mix has no peak to divide by; a scale of 0 turns it into steady samples of 128, the
    // midpoint.
    const double scale = peak > 0 ? effect.level / peak : 0.0;
    out.pcm.resize(total);
    for (std::size_t i = 0; i < total; ++i)
        out.pcm[i] = static_cast<std::uint8_t>(std::clamp(std::lround(128.0 + 127.0 * mix[i] * scale), 0L, 255L));

    // Codec 0 stores the samples as they are. `out.pcm` keeps the samples from before any ADPCM
    // encoding, whichever codec the file uses.
    std::vector<std::uint8_t> sound = effect.codec == 0 ? out.pcm : encodeAdpcm(effect.codec, out.pcm);
    auto file = encodeVocFile({vocSoundBlock(tc, effect.codec, sound), vocEndBlock()}, error);
    if (!file) return std::nullopt;
    out.voc = std::move(*file);
    return out;
}

} // namespace romp::authoring
