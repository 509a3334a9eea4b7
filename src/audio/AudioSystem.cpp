#include "audio/AudioSystem.h"

#include "archive/DatArchive.h"
#include "settings/Settings.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace romp {

namespace {

// Share of full scale a sample voice is mixed at, leaving headroom for music and other voices.
constexpr double kVoiceGain = 0.75;
// The limit is symmetric, so a clamped sum lies in -32767..32767 and -32768 is never written.
constexpr std::int32_t kOutputLimit = 32767;

// Folds a to z only, whatever the locale. The bank's names are folded before they become keys, but
// playSound looks its name up as it is, so that name must already be upper case.
std::string upperAscii(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

// Both synthesizers run at the mixing rate, so one of their frames corresponds to one output
// frame.
AudioSystem::AudioSystem() : music_(kMixRate), speaker_(kMixRate) {}

// The device must be closed before the members its callback uses are destroyed.
AudioSystem::~AudioSystem() { shutdown(); }

bool AudioSystem::open(const DatArchive* archive, const Settings* settings) {
    // Comes first because it closes a device left from an earlier open, and because the callback
    // should find the new sounds in place.
    load(archive, settings);

    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    // 1024 frames at 44100 Hz are about 23 ms of sound per callback.
    want.samples = kDeviceBufferFrames;
    want.callback = &AudioSystem::deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts when the hardware wants another format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) return false;
    device_ = id;
    // SDL opens a device paused; callbacks begin with this call.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioSystem::load(const DatArchive* archive, const Settings* settings) {
    // Also closes an open device, so after a direct call to load nothing is heard until open is
    // called.
    shutdown();

    // Decode outside the lock, then swap the results in.
    std::array<SampleSlot, kSoundCount> samples{};
    std::array<bool, kSoundCount> loaded{};
    std::vector<SpeakerEffect> effects;
    bool haveEffects = false;
    if (archive) {
        for (int id = 0; id < kSoundCount; ++id) {
            // An entry that is missing, cannot be decoded or is empty leaves its flag false, and
            // playSound then ignores that id while samples are on.
            const auto bytes = archive->read(DatKind::Resource, soundSampleName(static_cast<SoundId>(id)));
            if (!bytes) continue;
            auto slot = decodeVoc(*bytes);
            if (!slot || slot->data.empty()) continue;
            samples[id] = std::move(*slot);
            loaded[id] = true;
        }
        if (const auto bank = archive->read(DatKind::SpeakerBank, "romp.snd")) {
            if (auto decoded = decodeSpeakerEffects(*bank)) {
                effects = std::move(*decoded);
                haveEffects = true;
            }
        }
    }

    std::lock_guard lock(mutex_);
    archive_ = archive;
    settings_ = settings;
    refreshLevelsLocked();
    for (Voice& v : voices_) v = Voice{}; // no voice may point into the slots being replaced
    samples_ = std::move(samples);
    sampleLoaded_ = loaded;
    // A missing or rejected bank leaves no speaker effects at all.
    speakerEffects_ = std::move(effects);
    // The index holds positions in speakerEffects_, so it must be rebuilt whenever that vector is
    // replaced.
    speakerEffectIndex_.clear();
    if (haveEffects) {
        for (std::size_t i = 0; i < speakerEffects_.size(); ++i)
            speakerEffectIndex_[upperAscii(speakerEffects_[i].name)] = i; // a later duplicate wins
    }
}

// Keeps the pointer, not a copy: later playSound and playMusic calls read the record again, so it
// must outlive its use here.
void AudioSystem::applySettings(const Settings* settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    refreshLevelsLocked();
}

void AudioSystem::refreshLevelsLocked() {
    if (!settings_) {
        levels_ = MixLevels{};
        return;
    }
    levels_.musicOn = settings_->musicEnabled;
    levels_.effectsOn = settings_->sfxEnabled;
    // Percentages become factors: 85 gives 0.85.
    levels_.musicVolume = static_cast<float>(settings_->musicVolume) / 100.0f;
    levels_.effectVolume = static_cast<float>(settings_->sfxVolume) / 100.0f;
}

void AudioSystem::playSound(SoundId id, std::int32_t priority) {
    // A negative id would wrap to a huge index here, so the single comparison below rejects both
    // ends.
    const auto index = static_cast<std::size_t>(id);
    if (index >= static_cast<std::size_t>(kSoundCount)) return;

    std::lock_guard lock(mutex_);
    refreshLevelsLocked();
    if (settings_ && !settings_->sfxEnabled) return;

    if (settings_ && !settings_->soundBlaster) {
        // The speaker path plays the effect at its own priority from the bank.
        const auto found = speakerEffectIndex_.find(std::string(soundSpeakerEffectName(id)));
        // A name the bank lacks falls back to an effect chosen by id: with 10 effects loaded, id
        // 23 plays the one at index 3. An empty bank plays nothing.
        if (found != speakerEffectIndex_.end())
            speaker_.start(speakerEffects_[found->second]);
        else if (!speakerEffects_.empty())
            speaker_.start(speakerEffects_[index % speakerEffects_.size()]);
        return;
    }

    if (!sampleLoaded_[index]) return; // no fallback to the speaker

    // The first free voice; else the lowest priority, the last one among equals. Only a sounding
    // voice can refuse a request: a finished voice keeps its old priority, which must not block
    // new sounds while it sits idle.
    Voice* chosen = nullptr;
    for (Voice& v : voices_) {
        if (!v.active) {
            chosen = &v;
            break;
        }
    }
    if (!chosen) {
        for (Voice& v : voices_)
            if (!chosen || v.priority <= chosen->priority) chosen = &v;
        // An equal priority takes the voice over. If the lowest sounding priority is 3, a request
        // at 3 replaces that voice and one at 2 is dropped.
        if (chosen->priority > priority) return; // every sounding effect matters more
    }
    const SampleSlot& slot = samples_[index];
    chosen->sample = &slot;
    chosen->position = 0.0;
    // A sample recorded at 11025 Hz gets a step of 0.25, so each source sample spans four output
    // frames.
    chosen->step = static_cast<double>(slot.rate) / static_cast<double>(kMixRate);
    chosen->priority = priority;
    chosen->active = true;
}

void AudioSystem::playMusic(std::string_view name, bool loop) {
    if (!archive_ || name.empty()) return;
    std::lock_guard lock(mutex_);
    refreshLevelsLocked();
    if (name == currentMusic_ && music_.playing()) return;
    const auto bytes = archive_->read(DatKind::Resource, name);
    if (!bytes) return; // the tune that was playing goes on
    // The chosen core plays from the start of a tune on; a tune that goes on keeps its core.
    music_.load(*bytes, loop, settings_ ? settings_->oplCore : OplCore::Standard);
    currentMusic_.assign(name);
}

void AudioSystem::shutdown() {
    // Closed before the mutex is taken: SDL waits for a running callback, and that callback needs
    // the mutex, so holding it here could deadlock. The zero check makes repeated calls harmless.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    std::lock_guard lock(mutex_);
    silenceLocked();
}

// Samples and speaker bank stay loaded; only what is sounding is dropped.
void AudioSystem::silenceLocked() {
    music_.stop();
    speaker_.stop();
    currentMusic_.clear();
    for (Voice& v : voices_) v.active = false;
}

void AudioSystem::mixAudio(std::int16_t* out, int frames) {
    if (frames <= 0) return;
    const auto count = static_cast<std::size_t>(frames);
    std::lock_guard lock(mutex_);
    const MixLevels levels = levels_;

    // Scratch buffers only grow, so after the first callbacks nothing is allocated here.
    if (musicBuffer_.size() < 2 * count) musicBuffer_.resize(2 * count);
    if (mixBuffer_.size() < 2 * count) mixBuffer_.resize(2 * count);
    std::int32_t* mix = mixBuffer_.data();
    // Sums are kept in 32 bits and clamped once at the end. Eight voices at full scale reach about
    // 196,600, far beyond 16 bits.
    std::fill_n(mix, 2 * count, 0);

    // Disabled music does not advance: it resumes where it stopped.
    if (levels.musicOn && music_.playing() && levels.musicVolume > 0.0f) {
        music_.render(musicBuffer_.data(), frames, levels.musicVolume);
        for (std::size_t i = 0; i < 2 * count; ++i) mix[i] += musicBuffer_[i];
    }

    // While effects are off or at volume 0, active voices keep their position and continue from
    // there later.
    if (levels.effectsOn && levels.effectVolume > 0.0f) {
        const double volume = static_cast<double>(levels.effectVolume);
        for (Voice& v : voices_) {
            if (!v.active) continue;
            const std::vector<std::int16_t>& s = v.sample->data;
            const std::size_t n = s.size();
            for (std::size_t f = 0; f < count; ++f) {
                const auto i = static_cast<std::size_t>(v.position);
                // The rest of the buffer gets nothing from this voice, and playSound may reuse it.
                if (i >= n) {
                    v.active = false;
                    break;
                }
                // The last sample is paired with itself, so interpolation never reads past the
                // end.
                const std::size_t j = std::min(n - 1, i + 1);
                const double frac = v.position - static_cast<double>(i);
                // At position 2.25 between samples 1000 and 2000 the blend is 1250; at full volume
                // the gain makes it 937.5, which is truncated to 937.
                const double value = volume * ((1.0 - frac) * s[i] + frac * s[j]) * kVoiceGain;
                const auto add = static_cast<std::int32_t>(value);
                mix[2 * f] += add;
                mix[2 * f + 1] += add;
                v.position += v.step;
            }
        }
        // Speaker effects obey the same switch and volume as the samples.
        speaker_.render(mix, count, levels.effectVolume);
    }

    for (std::size_t i = 0; i < 2 * count; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -kOutputLimit, kOutputLimit));
}

void AudioSystem::deviceCallback(void* userdata, std::uint8_t* stream, int len) {
    auto* self = static_cast<AudioSystem*>(userdata);
    // A stereo frame takes 4 bytes, so 4096 bytes are 1024 frames.
    self->mixAudio(reinterpret_cast<std::int16_t*>(stream), len / 4);
}

bool AudioSystem::deviceOpen() const { return device_ != 0; }

std::string AudioSystem::currentMusic() const {
    std::lock_guard lock(mutex_);
    return currentMusic_;
}

bool AudioSystem::musicPlaying() const {
    std::lock_guard lock(mutex_);
    return music_.playing();
}

bool AudioSystem::speakerPlaying() const {
    std::lock_guard lock(mutex_);
    return speaker_.playing();
}

bool AudioSystem::sampleLoaded(SoundId id) const {
    const auto i = static_cast<std::size_t>(id);
    std::lock_guard lock(mutex_);
    return i < sampleLoaded_.size() && sampleLoaded_[i];
}

// The copy's sample pointer still refers to a slot in this object, whose contents load replaces.
Voice AudioSystem::voice(int index) const {
    std::lock_guard lock(mutex_);
    return index >= 0 && index < kVoiceCount ? voices_[static_cast<std::size_t>(index)] : Voice{};
}

std::size_t AudioSystem::speakerEffectCount() const {
    std::lock_guard lock(mutex_);
    return speakerEffects_.size();
}

// Copies the whole player under the lock, so the audio thread cannot change it halfway.
ImfPlayer AudioSystem::musicSnapshot() const {
    std::lock_guard lock(mutex_);
    return music_;
}

} // namespace romp
