// Composes Bögrevár's music loops and its effects as 16-bit mono WAV files.
//
// Everything is additive synthesis from a fixed score and a fixed noise seed, so the output is the
// same on every run. The bedroom's tune uses only the white-key pentatonic notes (C D E G A) and
// the kitchen's only the black-key ones (C# D# F# G# A#). Each effect carries a ringing partial
// neither tune has: the machine's bell rings on B, the pickup's on F, the others a quarter tone
// off the scale. That keeps them apart in a spectrum, which the sound check of the real window
// relies on (tests/smoke/audio_check.c names the same frequencies).
//
// Levels leave headroom for the mix: the music peaks at -10.5 dBFS, the loudest effect at
// -7 dBFS and a step at -18 dBFS, so even all three at their peaks stay below -1 dBFS.
//
//   bogrevar_tunes <out dir>   writes the .wav files named in main()
//   tools/tunesynth/encode.sh  builds this, runs it and encodes the files into demo/assets/
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

// Equal temperament from A4 = 440 Hz; MIDI numbering (60 = C4). A half step more is a quarter
// tone above the note.
double freq(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

constexpr double kMusicPeak = 0.30;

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
  Cs2 = 37,
  Ds2 = 39,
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
  F5 = 77,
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
  Ds6 = 87,
  D6 = 86,
  E6 = 88,
  B5 = 83,
  F6 = 89,
  B6 = 95,
  Rest = 0,
};

// The bedroom: a music box waking up, 120 beats a minute, eighth notes. Two sections of eight
// bars: the tune climbing out of bed, then a slower one with a low voice under it.
std::vector<double> wakeup() {
  const double beat = 0.5, barLen = 4 * beat;
  Track t(16 * barLen);
  const int melodyA[8][8] = {
      {E5, G5, A5, G5, E5, D5, C5, D5}, {E5, Rest, G5, E5, D5, Rest, C5, Rest},
      {A4, C5, D5, E5, G5, E5, D5, C5}, {D5, Rest, E5, D5, A4, Rest, Rest, Rest},
      {G5, A5, C6, A5, G5, E5, G5, A5}, {E5, Rest, D5, E5, G5, Rest, E5, Rest},
      {C5, D5, E5, G5, A5, G5, E5, D5}, {C5, Rest, D5, Rest, C5, Rest, Rest, Rest},
  };
  const int bassA[8][2] = {{C3, G3}, {A2, E3}, {C3, A3}, {D3, A3},
                           {C3, G3}, {A2, E3}, {D3, G3}, {C3, G2}};
  const int melodyB[8][8] = {
      {C5, Rest, E5, Rest, G5, Rest, E5, D5}, {C5, Rest, A4, Rest, G4, Rest, Rest, Rest},
      {A4, Rest, C5, D5, E5, Rest, D5, C5},   {D5, Rest, Rest, Rest, E5, D5, C5, D5},
      {E5, Rest, G5, Rest, A5, Rest, G5, E5}, {D5, Rest, E5, Rest, C5, Rest, A4, Rest},
      {G4, A4, C5, Rest, D5, Rest, E5, Rest}, {D5, Rest, C5, Rest, Rest, Rest, Rest, Rest},
  };
  const int bassB[8][2] = {{A2, E3}, {G2, D3}, {A2, E3}, {D3, A3},
                           {C3, G3}, {G2, D3}, {A2, E3}, {C3, G2}};
  const int lowB[8] = {E4, D4, C4, A3, E4, D4, C4, C4};
  for (int b = 0; b < 8; ++b) {
    const double a = b * barLen, bb = (8 + b) * barLen;
    for (int k = 0; k < 8; ++k) {
      if (melodyA[b][k] != Rest) t.note(musicBox, melodyA[b][k], a + k * beat / 2, beat * 1.5, 0.5);
      if (melodyB[b][k] != Rest) t.note(musicBox, melodyB[b][k], bb + k * beat / 2, beat * 2, 0.45);
    }
    t.note(pluckBass, bassA[b][0], a, 2 * beat, 0.35);
    t.note(pluckBass, bassA[b][1], a + 2 * beat, 2 * beat, 0.3);
    t.note(pluckBass, bassB[b][0], bb, 2 * beat, 0.35);
    t.note(pluckBass, bassB[b][1], bb + 2 * beat, 2 * beat, 0.3);
    t.note(softPiano, lowB[b], bb, barLen, 0.18);
  }
  // The last notes end before the loop's end; the release keeps the seam quiet.
  t.normalise(kMusicPeak);
  return t.s;
}

// The kitchen: a slow, warm piano over long bass notes, 80 beats a minute. Two sections of six
// bars: chords with a tune, then the chords broken into a gentle ripple under another tune.
std::vector<double> calm() {
  const double beat = 0.75, barLen = 4 * beat;
  Track t(12 * barLen);
  const int chordsA[6][3] = {{Fs3, As3, Cs4}, {Ds3, Fs3, As3}, {Gs3, Cs4, Ds4},
                             {Fs3, As3, Cs4}, {Ds3, Gs3, As3}, {Cs3, Fs3, As3}};
  const int bassA[6] = {Fs2, Ds3 - 12, Gs2, Fs2, Gs2, Cs3 - 12};
  const int melodyA[6][4] = {{As4, Cs5, Ds5, Cs5},  {As4, Rest, Gs4, Fs4}, {Gs4, As4, Cs5, Ds5},
                             {Fs5, Rest, Ds5, Cs5}, {As4, Gs4, Fs4, Gs4},  {Fs4, Rest, Rest, Rest}};
  const int chordsB[6][3] = {{Gs3, Cs4, Ds4}, {Fs3, As3, Cs4}, {Ds3, Fs3, As3},
                             {Gs3, Cs4, Ds4}, {Fs3, As3, Ds4}, {Cs3, Fs3, As3}};
  const int bassB[6] = {Gs2, Fs2, Ds3 - 12, Gs2, Fs2, Cs3 - 12};
  const int melodyB[6][4] = {{Ds5, Rest, Cs5, As4}, {Cs5, Rest, Rest, Fs4},
                             {As4, Cs5, Ds5, Fs5},  {Gs5, Rest, Fs5, Ds5},
                             {Cs5, As4, Gs4, As4},  {Fs4, Rest, Rest, Rest}};
  const int ripple[8] = {0, 1, 2, 1, 0, 1, 2, 1};
  for (int b = 0; b < 6; ++b) {
    const double a = b * barLen, bb = (6 + b) * barLen;
    t.note(padBass, bassA[b], a, barLen, 0.45);
    t.note(padBass, bassB[b], bb, barLen, 0.45);
    for (int k = 0; k < 3; ++k) t.note(softPiano, chordsA[b][k], a + 0.02 * k, barLen, 0.16);
    // The last bar's ripple stops a beat early, so nothing rings over the loop's seam.
    for (int k = 0; k < (b == 5 ? 6 : 8); ++k) {
      t.note(musicBox, chordsB[b][ripple[k]] + 12, bb + k * beat / 2, beat, 0.12);
    }
    for (int k = 0; k < 4; ++k) {
      const double len = beat * (k == 3 ? 1 : 1.8);
      if (melodyA[b][k] != Rest) t.note(softPiano, melodyA[b][k], a + k * beat, len, 0.4);
      if (melodyB[b][k] != Rest) t.note(softPiano, melodyB[b][k], bb + k * beat, len, 0.36);
    }
  }
  t.normalise(kMusicPeak);
  return t.s;
}

// White noise from a fixed seed; each effect takes its own.
struct Noise {
  uint32_t seed;
  double operator()() {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1u << 24) * 2 - 1;
  }
};

// A resonant filter (state variable): feed it noise or pulses, read its band or low output.
struct Resonator {
  double lp = 0, bp = 0;
  double band(double in, double hz, double q) {
    const double f = 2 * std::sin(kPi * std::min(hz, kRate / 6.0) / kRate);
    lp += f * bp;
    const double hp = in - lp - q * bp;
    bp += f * hp;
    return bp;
  }
};

// A struck, ringing partial: hz from start, falling with the time constant decay.
void ring(Track& t, double hz, double start, double decay, double gain) {
  const size_t i0 = size_t(start * kRate), n = size_t(decay * 8 * kRate);
  for (size_t k = 0; k < n && i0 + k < t.s.size(); ++k) {
    const double x = double(k) / kRate;
    const double env = std::min(1.0, x / 0.001) * std::exp(-x / decay);
    t.s[i0 + k] += gain * env * std::sin(2 * kPi * hz * x);
  }
}

// A burst of filtered noise: a thud (low centre) or a scrape (high centre).
void burst(Track& t, Noise& n, double start, double hz, double q, double attack, double decay,
           double gain) {
  Resonator r;
  const size_t i0 = size_t(start * kRate), len = size_t((attack + decay * 7) * kRate);
  for (size_t k = 0; k < len && i0 + k < t.s.size(); ++k) {
    const double x = double(k) / kRate;
    const double env = x < attack ? x / attack : std::exp(-(x - attack) / decay);
    t.s[i0 + k] += gain * env * r.band(n(), hz, q);
  }
}

// Wood under strain: stick-slip pulses whose rate glides from rate0 to rate1, each exciting the
// wood's resonance at hz.
void creak(Track& t, Noise& n, double start, double len, double rate0, double rate1, double hz,
           double gain) {
  Resonator r;
  double phase = 0;
  const size_t i0 = size_t(start * kRate), count = size_t(len * kRate);
  for (size_t k = 0; k < count && i0 + k < t.s.size(); ++k) {
    const double x = double(k) / kRate, u = x / len;
    const double rate = rate0 + (rate1 - rate0) * u * u + 6 * std::sin(2 * kPi * 5.3 * x);
    phase += rate / kRate;
    double pulse = 0;
    if (phase >= 1) {
      phase -= 1;
      pulse = 1 + 0.3 * n();
    }
    const double env = std::sin(kPi * u) * (0.7 + 0.3 * std::sin(2 * kPi * 2.1 * x));
    t.s[i0 + k] += gain * env * r.band(pulse, hz, 0.08);
  }
}

// Each effect's own partial, which tests/smoke/audio_check.c listens for.
double quarterAbove(int midi) {
  return freq(midi + 0.5);
}
const double kStepHz = quarterAbove(A5);       // 905.8 Hz
const double kDoorHz = quarterAbove(D6 + 12);  // 2418.0 Hz
const double kCupboardHz = quarterAbove(Cs6);  // 1141.3 Hz
const double kMachineHz = quarterAbove(Ds6);   // 1281.1 Hz
// The pickup rings on F5 and F6 (1396.9 Hz), a note neither tune plays.

// A footfall on floorboards: a soft thud and the board's short knock.
std::vector<double> step() {
  Track t(0.3);
  Noise n{777};
  burst(t, n, 0, 160, 0.5, 0.004, 0.03, 1.0);
  ring(t, kStepHz, 0.002, 0.025, 0.25);
  burst(t, n, 0.004, 3000, 1.2, 0.002, 0.01, 0.08);
  t.normalise(0.12);
  return t.s;
}

// Something small picked up: a rustle and a bright, rising two-note glint on F.
std::vector<double> pickup() {
  Track t(0.8);
  Noise n{4242};
  burst(t, n, 0, 3500, 0.9, 0.03, 0.03, 0.15);
  const Voice glint{0.003, 0.2, 0.3, 0.05, 0, 0};
  t.note(glint, F5, 0.06, 0.5, 0.5);
  t.note(glint, F6, 0.15, 0.6, 0.6);
  t.normalise(0.35);
  return t.s;
}

// A door: the hinge creaks open, the latch clacks, the door swings against its stop.
std::vector<double> door() {
  Track t(1.4);
  Noise n{9001};
  creak(t, n, 0, 0.7, 55, 140, 650, 0.9);
  creak(t, n, 0.05, 0.6, 70, 160, 1500, 0.3);
  burst(t, n, 0.74, 4000, 0.7, 0.001, 0.006, 0.5);
  ring(t, kDoorHz, 0.74, 0.08, 0.35);
  burst(t, n, 0.82, 110, 0.5, 0.008, 0.06, 1.2);
  t.normalise(0.4);
  return t.s;
}

// The cupboard's small door: a short, higher creak and two hollow wooden knocks as it swings open
// against the wall.
std::vector<double> cupboard() {
  Track t(1.0);
  Noise n{31337};
  creak(t, n, 0, 0.35, 110, 210, 1800, 0.6);
  for (double at : {0.4, 0.52}) {
    ring(t, kCupboardHz, at, 0.05, at < 0.5 ? 0.5 : 0.3);
    ring(t, kCupboardHz * 2.7, at, 0.015, 0.15);
    burst(t, n, at, 250, 0.6, 0.002, 0.02, 0.6);
  }
  t.normalise(0.4);
  return t.s;
}

// Something put into the coffee machine: a plastic clack, then the machine's motor whirring up,
// humming and running down.
std::vector<double> machine() {
  Track t(1.2);
  Noise n{2718};
  burst(t, n, 0, 2500, 0.8, 0.001, 0.008, 0.6);
  ring(t, 1900, 0, 0.02, 0.2);
  Resonator r;
  const double from = 0.15, len = 0.9;
  double ph = 0;
  for (size_t i = size_t(from * kRate); i < size_t((from + len) * kRate) && i < t.s.size(); ++i) {
    const double x = double(i) / kRate - from;
    const double env = std::min(1.0, x / 0.12) * std::min(1.0, (len - x) / 0.25);
    const double speed = 0.6 + 0.4 * std::min(1.0, x / 0.2);  // the motor spinning up
    ph += 95 * speed / kRate;
    const double buzz = r.band(n() * (0.5 + 0.5 * std::sin(2 * kPi * ph)), 600, 0.7);
    t.s[i] += env * (0.5 * buzz + 0.22 * std::sin(2 * kPi * kMachineHz * x));
  }
  t.normalise(0.4);
  return t.s;
}

// The coffee is ready: a second of gurgling (low noise bursts), then a bright two-tone ding on B.
std::vector<double> coffeeDone() {
  Track t(2.4);
  Noise noise{12345};
  // Noise through a resonant low-pass whose pitch wobbles: bubbles.
  Resonator r;
  for (size_t i = 0; i < size_t(1.3 * kRate); ++i) {
    const double t0 = double(i) / kRate;
    const double pulse = std::pow(std::max(0.0, std::sin(2 * kPi * 7 * t0)), 3);
    const double fc = 250 + 180 * std::sin(2 * kPi * 3.3 * t0);
    const double fade = std::min(1.0, t0 / 0.05) * std::min(1.0, (1.3 - t0) / 0.2);
    t.s[i] += 1.6 * r.band(noise(), fc, 0.25) * pulse * fade;
  }
  const Voice bell{0.002, 0.35, 0.1, 0.02, 0, 0};
  t.note(bell, B5, 1.35, 1.0, 0.6);
  t.note(bell, B6, 1.35, 1.0, 0.5);
  t.note(bell, B6, 1.7, 0.7, 0.45);
  t.normalise(0.45);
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
  const struct {
    const char* name;
    std::vector<double> (*make)();
  } files[] = {{"wakeup", wakeup},   {"calm", calm},
               {"step", step},       {"pickup", pickup},
               {"door", door},       {"cupboard", cupboard},
               {"machine", machine}, {"coffee_done", coffeeDone}};
  bool ok = true;
  for (const auto& f : files) ok = ok && writeWav(dir + "/" + f.name + ".wav", f.make());
  return ok ? 0 : 1;
}
