// Composes Bögrevár's two music loops and its coffee-machine effect as 16-bit mono WAV files.
//
// Everything is additive synthesis from a fixed score, so the output is the same on every run.
// The bedroom's tune uses only the white-key pentatonic notes (C D E G A) and the kitchen's only
// the black-key ones (C# D# F# G# A#); the effect ends on B, which neither uses. That keeps the
// three apart in a spectrum, which the sound check of the real window relies on.
//
//   bogrevar_tunes <out dir>   writes wakeup.wav, calm.wav, coffee_done.wav
//   tools/tunesynth/encode.sh  builds this, runs it and encodes the files into demo/assets/
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 32000;
constexpr double kPi = 3.14159265358979323846;

// Equal temperament from A4 = 440 Hz; MIDI numbering (60 = C4).
double freq(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

struct Voice {
  double attack, decay;         // seconds; decay is the time constant of the exponential fall
  double octave, doubleOctave;  // levels of the 2nd and 4th harmonics, which keep the note's name
  double tremoloHz, tremoloDepth;
};

const Voice musicBox{0.004, 0.45, 0.25, 0.08, 0, 0};
const Voice pluckBass{0.01, 0.8, 0.3, 0, 0, 0};
const Voice softPiano{0.03, 1.1, 0.35, 0.05, 4.5, 0.12};
const Voice padBass{0.12, 2.5, 0.2, 0, 0, 0};

struct Track {
  std::vector<double> s;
  explicit Track(double seconds) : s(size_t(seconds * kRate), 0.0) {}

  // A note from `start` for `len` seconds; the release fades it out over its last 40 ms, so a note
  // ending at the loop's end meets the start without a click.
  void note(const Voice& v, int midi, double start, double len, double gain) {
    const double f = freq(midi);
    const size_t i0 = size_t(start * kRate), n = size_t(len * kRate);
    const double release = 0.04;
    for (size_t k = 0; k < n && i0 + k < s.size(); ++k) {
      const double t = double(k) / kRate;
      double env = t < v.attack ? t / v.attack : std::exp(-(t - v.attack) / v.decay);
      if (t > len - release) env *= std::max(0.0, (len - t) / release);
      if (v.tremoloDepth > 0)
        env *= 1 - v.tremoloDepth * (0.5 + 0.5 * std::sin(2 * kPi * v.tremoloHz * t));
      const double w = 2 * kPi * f * t;
      s[i0 + k] += gain * env *
                   (std::sin(w) + v.octave * std::sin(2 * w) + v.doubleOctave * std::sin(4 * w));
    }
  }

  void normalise(double peak) {
    double m = 0;
    for (double v : s) m = std::max(m, std::abs(v));
    if (m > 0)
      for (double& v : s) v *= peak / m;
  }
};

// Note names used in the scores, as MIDI numbers.
enum : int {
  C2 = 36,
  Fs2 = 42,
  Gs2 = 44,
  As2 = 46,
  G2 = 43,
  A2 = 45,
  C3 = 48,
  Cs3 = 49,
  D3 = 50,
  Ds3 = 51,
  E3 = 52,
  Fs3 = 54,
  G3 = 55,
  Gs3 = 56,
  A3 = 57,
  As3 = 58,
  C4 = 60,
  Cs4 = 61,
  D4 = 62,
  Ds4 = 63,
  E4 = 64,
  Fs4 = 66,
  G4 = 67,
  Gs4 = 68,
  A4 = 69,
  As4 = 70,
  C5 = 72,
  Cs5 = 73,
  D5 = 74,
  Ds5 = 75,
  E5 = 76,
  Fs5 = 78,
  G5 = 79,
  Gs5 = 80,
  A5 = 81,
  As5 = 82,
  C6 = 84,
  Cs6 = 85,
  D6 = 86,
  E6 = 88,
  B5 = 83,
  B6 = 95,
  Rest = 0,
};

// The bedroom: a music box waking up, 120 beats a minute, eight bars of eighth notes.
std::vector<double> wakeup() {
  const double beat = 0.5, bars = 8;
  Track t(bars * 4 * beat);
  const int melody[8][8] = {
      {E5, G5, A5, G5, E5, D5, C5, D5}, {E5, Rest, G5, E5, D5, Rest, C5, Rest},
      {A4, C5, D5, E5, G5, E5, D5, C5}, {D5, Rest, E5, D5, A4, Rest, Rest, Rest},
      {G5, A5, C6, A5, G5, E5, G5, A5}, {E5, Rest, D5, E5, G5, Rest, E5, Rest},
      {C5, D5, E5, G5, A5, G5, E5, D5}, {C5, Rest, D5, Rest, C5, Rest, Rest, Rest},
  };
  const int bass[8][2] = {{C3, G3}, {A2, E3}, {C3, A3}, {D3, A3},
                          {C3, G3}, {A2, E3}, {D3, G3}, {C3, G2}};
  for (int b = 0; b < 8; ++b) {
    for (int k = 0; k < 8; ++k) {
      if (melody[b][k] == Rest) continue;
      t.note(musicBox, melody[b][k], (b * 8 + k) * beat / 2, beat * 1.5, 0.5);
    }
    t.note(pluckBass, bass[b][0], b * 4 * beat, 2 * beat, 0.35);
    t.note(pluckBass, bass[b][1], (b * 4 + 2) * beat, 2 * beat, 0.3);
  }
  // The last notes ring into the loop's end; the release keeps the seam quiet.
  t.normalise(0.7);
  return t.s;
}

// The kitchen: a slow, warm piano over long bass notes, 80 beats a minute, six bars.
std::vector<double> calm() {
  const double beat = 0.75, bars = 6;
  Track t(bars * 4 * beat);
  const int chords[6][3] = {{Fs3, As3, Cs4}, {Ds3, Fs3, As3}, {Gs3, Cs4, Ds4},
                            {Fs3, As3, Cs4}, {Ds3, Gs3, As3}, {Cs3, Fs3, As3}};
  const int bass[6] = {Fs2, Ds3 - 12, Gs2, Fs2, Gs2, Cs3 - 12};
  const int melody[6][4] = {{As4, Cs5, Ds5, Cs5},  {As4, Rest, Gs4, Fs4}, {Gs4, As4, Cs5, Ds5},
                            {Fs5, Rest, Ds5, Cs5}, {As4, Gs4, Fs4, Gs4},  {Fs4, Rest, Rest, Rest}};
  for (int b = 0; b < 6; ++b) {
    const double at = b * 4 * beat;
    t.note(padBass, bass[b], at, 4 * beat, 0.45);
    for (int k = 0; k < 3; ++k) t.note(softPiano, chords[b][k], at + 0.02 * k, 4 * beat, 0.16);
    for (int k = 0; k < 4; ++k) {
      if (melody[b][k] == Rest) continue;
      t.note(softPiano, melody[b][k], at + k * beat, beat * (k == 3 ? 1 : 1.8), 0.4);
    }
  }
  t.normalise(0.7);
  return t.s;
}

// The coffee machine: a second of gurgling (low noise bursts), then a bright two-tone ding on B.
std::vector<double> coffeeDone() {
  Track t(2.4);
  uint32_t seed = 12345;
  auto noise = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1u << 24) * 2 - 1;
  };
  // Noise through a resonant low-pass whose pitch wobbles: bubbles.
  double lp = 0, bp = 0;
  for (size_t i = 0; i < size_t(1.3 * kRate); ++i) {
    const double t0 = double(i) / kRate;
    const double burst = std::pow(std::max(0.0, std::sin(2 * kPi * 7 * t0)), 3);
    const double fc = 250 + 180 * std::sin(2 * kPi * 3.3 * t0);
    const double f = 2 * std::sin(kPi * fc / kRate), q = 0.25;
    lp += f * bp;
    const double hp = noise() - lp - q * bp;
    bp += f * hp;
    const double fade = std::min(1.0, t0 / 0.05) * std::min(1.0, (1.3 - t0) / 0.2);
    t.s[i] += 1.6 * bp * burst * fade;
  }
  const Voice bell{0.002, 0.35, 0.1, 0.02, 0, 0};
  t.note(bell, B5, 1.35, 1.0, 0.6);
  t.note(bell, B6, 1.35, 1.0, 0.5);
  t.note(bell, B6, 1.7, 0.7, 0.45);
  t.normalise(0.8);
  return t.s;
}

bool writeWav(const std::string& path, const std::vector<double>& s) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  auto u32 = [&](uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t bytes = uint32_t(s.size() * 2);
  std::fwrite("RIFF", 1, 4, f), u32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
  std::fwrite("data", 1, 4, f), u32(bytes);
  for (double v : s) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
  const bool ok = std::fclose(f) == 0;
  if (ok) std::printf("wrote %s (%.2f s)\n", path.c_str(), double(s.size()) / kRate);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bogrevar_tunes <out dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = writeWav(dir + "/wakeup.wav", wakeup()) && writeWav(dir + "/calm.wav", calm()) &&
                  writeWav(dir + "/coffee_done.wav", coffeeDone());
  return ok ? 0 : 1;
}
