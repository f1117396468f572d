/* Reads what SDL's disk audio driver recorded (16-bit little-endian stereo at 48 kHz) and checks
 * it: audio_check FILE BED_FROM BED_TO KITCHEN_FROM KITCHEN_TO RESTART_FROM RESTART_TO (stretches
 * as byte offsets). The whole recording must stay below -1 dBFS; the bedroom's stretch must be made
 * of the white-key pentatonic notes, the kitchen's of the black-key ones; each effect must ring
 * somewhere in the recording on the partial it alone carries (tools/tunesynth/main.cpp puts them
 * there); and the new morning must not jump from one sample to the next as a cut-off tune does.
 * Prints each figure; exits 1 when a check fails. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define RATE 48000
#define BLOCK (RATE / 2) /* half a second: about 4 Hz wide with the Hann window */
#define SHORT (RATE / 4) /* a quarter: short enough for a footfall to stand out */
#define FULL_SCALE 32768.0

static short* pcm;
static long frames;

static double mono(long i) {
  return (pcm[2 * i] + pcm[2 * i + 1]) / 2.0;
}

/* Power at frequency f in the Hann-windowed block of n frames from b. */
static double blockPower(double f, long b, long n) {
  double w = 2 * M_PI * f / RATE, c = 2 * cos(w), s1 = 0, s2 = 0;
  for (long k = 0; k < n; ++k) {
    double win = 0.5 - 0.5 * cos(2 * M_PI * k / (n - 1));
    double s = mono(b + k) * win + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

/* Power at f over [from, to), averaged over blocks. */
static double power(double f, long from, long to) {
  double sum = 0;
  int blocks = 0;
  for (long b = from; b + BLOCK <= to; b += BLOCK, ++blocks) sum += blockPower(f, b, BLOCK);
  return blocks ? sum / blocks : 0;
}

static double rms(long from, long to) {
  double sum = 0;
  for (long i = from; i < to; ++i) sum += mono(i) * mono(i);
  return to > from ? sqrt(sum / (to - from)) : 0;
}

/* Summed power of the notes of one pentatonic set, G3 to C7. */
static double setPower(int black, long from, long to) {
  static const int whiteSet[] = {0, 2, 4, 7, 9}, blackSet[] = {1, 3, 6, 8, 10};
  const int* set = black ? blackSet : whiteSet;
  double sum = 0;
  for (int midi = 55; midi <= 96; ++midi)
    for (int k = 0; k < 5; ++k)
      if (midi % 12 == set[k]) sum += power(440 * pow(2, (midi - 69) / 12.0), from, to);
  return sum;
}

static double midiHz(double midi) {
  return 440 * pow(2, (midi - 69) / 12.0);
}

/* How clearly a partial at f rings in the clearest quarter second of the whole recording: its
 * power against that an eighth of a tone to either side, where noise is as strong but a ringing
 * partial is not. Also gives when and how loud, in dB below full scale. */
static double ringing(double f, double* at, double* dbfs) {
  double best = 0;
  *at = 0;
  *dbfs = -200;
  for (long b = 0; b + SHORT <= frames; b += SHORT / 2) {
    double p = blockPower(f, b, SHORT);
    double side =
        blockPower(f * pow(2, -1 / 24.0), b, SHORT) + blockPower(f * pow(2, 1 / 24.0), b, SHORT);
    /* The floor keeps near-silence from scoring: about -70 dBFS at f. */
    double amp = 2 * sqrt(p) / (SHORT / 2.0);
    if (amp < FULL_SCALE * 3e-4) continue;
    double score = p / (side + 1);
    if (score > best) {
      best = score;
      *at = (double)b / RATE;
      *dbfs = 20 * log10(amp / FULL_SCALE);
    }
  }
  return best;
}

static int failures;
static void check(int ok, const char* what) {
  printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(stderr,
            "usage: audio_check FILE BED_FROM BED_TO KITCHEN_FROM KITCHEN_TO RESTART_FROM "
            "RESTART_TO\n");
    return 2;
  }
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  fseek(f, 0, SEEK_END);
  long bytes = ftell(f);
  fseek(f, 0, SEEK_SET);
  pcm = malloc(bytes > 0 ? (size_t)bytes : 1);
  if (!pcm || fread(pcm, 1, (size_t)bytes, f) != (size_t)bytes) {
    fprintf(stderr, "audio_check: cannot read %s\n", argv[1]);
    return 1;
  }
  fclose(f);
  frames = bytes / 4;
  long at[6];
  for (int i = 0; i < 6; ++i) {
    at[i] = atol(argv[2 + i]) / 4;
    if (at[i] < 0) at[i] = 0;
    if (at[i] > frames) at[i] = frames;
  }
  printf("recorded %.1f s; bedroom %.1f-%.1f s, kitchen %.1f-%.1f s, new morning %.1f-%.1f s\n",
         (double)frames / RATE, (double)at[0] / RATE, (double)at[1] / RATE, (double)at[2] / RATE,
         (double)at[3] / RATE, (double)at[4] / RATE, (double)at[5] / RATE);

  /* -1 dBFS: 0.891 of full scale. */
  const int limit = (int)(FULL_SCALE * pow(10, -1 / 20.0));
  int peak = 0;
  long over = 0;
  for (long i = 0; i < 2 * frames; ++i) {
    int v = abs(pcm[i]);
    if (v > peak) peak = v;
    if (v > limit) ++over;
  }
  printf("peak %d (%.1f dBFS), %ld samples above -1 dBFS (%d)\n", peak,
         20 * log10((peak + 1e-9) / FULL_SCALE), over, limit);
  check(peak > 0 && over == 0, "no sample above -1 dBFS");

  double bedRms = rms(at[0], at[1]), kitRms = rms(at[2], at[3]);
  double bedW = setPower(0, at[0], at[1]), bedB = setPower(1, at[0], at[1]);
  double kitW = setPower(0, at[2], at[3]), kitB = setPower(1, at[2], at[3]);
  printf("bedroom: rms %.0f, white/black notes %.1f\n", bedRms, bedW / (bedB + 1));
  printf("kitchen: rms %.0f, black/white notes %.1f\n", kitRms, kitB / (kitW + 1));
  check(bedRms > 300, "the bedroom is not silent");
  check(bedW > 4 * bedB, "the bedroom plays its own tune");
  check(kitRms > 300, "the kitchen is not silent");
  check(kitB > 4 * kitW, "the kitchen plays its own tune");

  static const struct {
    const char* name;
    double midi;
  } effects[] = {{"footstep", 81.5}, {"pickup", 89},    {"door", 98.5},
                 {"cupboard", 85.5}, {"machine", 87.5}, {"coffee bell", 83}};
  for (size_t i = 0; i < sizeof effects / sizeof effects[0]; ++i) {
    double when, level;
    double score = ringing(midiHz(effects[i].midi), &when, &level);
    char what[160];
    snprintf(what, sizeof what,
             "the %s is heard (%.0f Hz rings x %.0f over its sides at %.1f s, %.0f dBFS)",
             effects[i].name, midiHz(effects[i].midi), score, when, level);
    check(score > 30, what);
  }

  /* A tune cut off mid-note drops to silence from one sample to the next; the demo's music on its
   * own steps by about 1200 at most, a cut-off one by up to 9000 (3753 measured once). */
  int jump = 0;
  for (long i = at[4] + 1; i < at[5]; ++i)
    for (int ch = 0; ch < 2; ++ch) {
      int d = abs(pcm[2 * i + ch] - pcm[2 * (i - 1) + ch]);
      if (d > jump) jump = d;
    }
  char what[96];
  snprintf(what, sizeof what, "the new morning does not click (steepest step %d)", jump);
  check(at[5] > at[4] && jump < 2000, what);
  return failures ? 1 : 0;
}
