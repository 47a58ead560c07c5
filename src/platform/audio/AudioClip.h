// AudioClip: mono 16-bit-range float samples generated in code at start (siren sweep, engine tone,
// wind, clicks, coin pickup). The player mixes them with AudioMixer; headless hosts only
// track what plays. Generators are deterministic, so each distinct clip (generator, name and
// arguments) is made once a run and shared by every caller that asks for it again.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tp {

struct AudioClip {
    std::string name;
    int sample_rate = 22050;
    std::vector<float> samples;  // -1 to 1
    double length() const { return sample_rate > 0 ? static_cast<double>(samples.size()) / sample_rate : 0.0; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

namespace clips {
AudioClipPtr tone(std::string name, float frequency, float seconds, float volume = 0.5f);
AudioClipPtr click(std::string name, float frequency = 1200.0f);
AudioClipPtr siren(std::string name, float low_hz = 650.0f, float high_hz = 1350.0f, float seconds = 2.0f);
// Loopable; rich in harmonics (up to the 10th), so even a low note is heard on a small speaker.
// brightness 0..1: how strong the upper harmonics are (accelerating engines sound harder).
AudioClipPtr engine(std::string name, float base_hz = 55.0f, float brightness = 0.6f);
AudioClipPtr wind(std::string name);                            // loopable noise
AudioClipPtr coin(std::string name);
AudioClipPtr squeal(std::string name);  // loopable tyre squeal
AudioClipPtr thump(std::string name);   // a crash: a low knock and a crunch
AudioClipPtr sparkle(std::string name); // a bright glitter
AudioClipPtr music(std::string name);   // an 8-second loop: bass, chords and a tune
AudioClipPtr drive_music(std::string name);  // a 7.5-second driving loop: kick, hi-hat, bass, a lead
}  // namespace clips

}  // namespace tp
