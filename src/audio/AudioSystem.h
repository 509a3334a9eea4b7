#pragma once
// Everything that is heard: the IMF music through the OPL2 chip, the eight sample voices and the
// speaker square wave, mixed into one 44 100 Hz signed 16-bit stereo stream. The game calls
// `playSound` and `playMusic` from the main thread; SDL's audio thread calls `mixAudio` through the
// device callback. One mutex guards all of it.

#include "audio/ImfPlayer.h"
#include "audio/SoundCatalogue.h"
#include "audio/Speaker.h"
#include "audio/Voc.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace romp {

class DatArchive;
struct Settings;

inline constexpr int kMixRate = 44100;
inline constexpr int kVoiceCount = 8;
inline constexpr int kDeviceBufferFrames = 1024;

// One sample playback channel.
struct Voice {
    const SampleSlot* sample = nullptr; // null while the voice has never played
    double position = 0.0;              // read position in source samples
    double step = 1.0;                  // source samples per output frame
    std::int32_t priority = 0;
    bool active = false;
};

class AudioSystem {
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Loads every sample and the speaker bank from the archive, then opens and starts the default
    // output device. True when the device opened; without it the object stays usable but silent.
    bool open(const DatArchive* archive, const Settings* settings);

    // The loading half of `open` without a device: for tools and tests that call `mixAudio`
    // themselves.
    void load(const DatArchive* archive, const Settings* settings);

    // Replaces the settings record (null: music at 85 %, effects at 100 %, samples on).
    void applySettings(const Settings* settings);

    // Starts effect `id` as a sample or, with samples switched off, as a speaker effect.
    void playSound(SoundId id, std::int32_t priority);

    // Starts the music entry unless it is the one already playing; a missing entry changes nothing.
    void playMusic(std::string_view name, bool loop);

    // Closes the device (no callback runs afterwards), then silences music, speaker and voices.
    void shutdown();

    // Mixes `frames` stereo frames into `out` (left, right, ...). The device callback's body.
    void mixAudio(std::int16_t* out, int frames);

    // SDL's audio callback: `userdata` is the AudioSystem, `len` bytes of 16-bit stereo.
    static void deviceCallback(void* userdata, std::uint8_t* stream, int len);

    // Observers for the game's checks and for tests. They take the mutex.
    bool deviceOpen() const;
    std::string currentMusic() const;
    bool musicPlaying() const;
    bool speakerPlaying() const;
    bool sampleLoaded(SoundId id) const;
    Voice voice(int index) const;
    std::size_t speakerEffectCount() const;
    ImfPlayer musicSnapshot() const;

private:
    // The five audio values of the settings as the mixer reads them. The audio thread never reads
    // the shared settings record: the main thread copies these under the mutex whenever it calls
    // in (`applySettings`, `playSound`, `playMusic`, `open`), so a half-written record is never seen.
    struct MixLevels {
        bool musicOn = true;
        bool effectsOn = true;
        float musicVolume = 0.85f;
        float effectVolume = 1.0f;
    };

    void refreshLevelsLocked();
    void silenceLocked();

    const DatArchive* archive_ = nullptr;
    const Settings* settings_ = nullptr;
    std::uint32_t device_ = 0;
    mutable std::mutex mutex_;
    MixLevels levels_;
    ImfPlayer music_;
    SpeakerSynth speaker_;
    std::string currentMusic_;
    std::array<SampleSlot, kSoundCount> samples_{};
    std::array<bool, kSoundCount> sampleLoaded_{};
    std::array<Voice, kVoiceCount> voices_{};
    std::vector<SpeakerEffect> speakerEffects_;
    std::unordered_map<std::string, std::size_t> speakerEffectIndex_;
    std::vector<std::int16_t> musicBuffer_;
    std::vector<std::int32_t> mixBuffer_;
};

} // namespace romp
