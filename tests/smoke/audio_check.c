/* Reads what SDL's disk audio driver recorded (16-bit little-endian stereo at 48 kHz) and checks
 * three stretches of it, given as byte offsets:
 *   audio_check FILE BED_FROM BED_TO KITCHEN_FROM KITCHEN_TO EFFECT_FROM EFFECT_TO
 * the bedroom's stretch must be loud enough and made of the white-key pentatonic notes, the
 * kitchen's of the black-key ones, and the effect's must hold the B the effect's bell rings on,
 * which neither tune plays. Prints each figure; exits 1 when a check fails. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#define RATE 48000
#define BLOCK (RATE / 2) /* half a second: about 4 Hz wide with the Hann window */

static short* pcm;
static long frames;

static double mono(long i) {
  return (pcm[2 * i] + pcm[2 * i + 1]) / 2.0;
}

/* Power at frequency f over [from, to) frames, averaged over Hann-windowed blocks. */
static double power(double f, long from, long to) {
  double sum = 0;
  int blocks = 0;
  for (long b = from; b + BLOCK <= to; b += BLOCK, ++blocks) {
    double w = 2 * M_PI * f / RATE, c = 2 * cos(w), s1 = 0, s2 = 0;
    for (long k = 0; k < BLOCK; ++k) {
      double win = 0.5 - 0.5 * cos(2 * M_PI * k / (BLOCK - 1));
      double s = mono(b + k) * win + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    sum += s1 * s1 + s2 * s2 - c * s1 * s2;
  }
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

static int failures;
static void check(int ok, const char* what) {
  printf("%s: %s\n", ok ? "ok" : "FAIL", what);
  if (!ok) ++failures;
}

int main(int argc, char** argv) {
  if (argc != 8) {
    fprintf(
        stderr,
        "usage: audio_check FILE BED_FROM BED_TO KITCHEN_FROM KITCHEN_TO EFFECT_FROM EFFECT_TO\n");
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
  printf("recorded %.1f s; bedroom %.1f-%.1f s, kitchen %.1f-%.1f s, effect %.1f-%.1f s\n",
         (double)frames / RATE, (double)at[0] / RATE, (double)at[1] / RATE, (double)at[2] / RATE,
         (double)at[3] / RATE, (double)at[4] / RATE, (double)at[5] / RATE);

  double bedRms = rms(at[0], at[1]), kitRms = rms(at[2], at[3]);
  double bedW = setPower(0, at[0], at[1]), bedB = setPower(1, at[0], at[1]);
  double kitW = setPower(0, at[2], at[3]), kitB = setPower(1, at[2], at[3]);
  double bell = power(987.77, at[4], at[5]) + power(1975.53, at[4], at[5]);
  double kitBell = power(987.77, at[2], at[3]) + power(1975.53, at[2], at[3]);
  printf("bedroom: rms %.0f, white/black notes %.1f\n", bedRms, bedW / (bedB + 1));
  printf("kitchen: rms %.0f, black/white notes %.1f\n", kitRms, kitB / (kitW + 1));
  printf("effect: bell power %.3g against %.3g in the kitchen's tune (x %.1f)\n", bell, kitBell,
         bell / (kitBell + 1));

  check(bedRms > 300, "the bedroom is not silent");
  check(bedW > 4 * bedB, "the bedroom plays its own tune");
  check(kitRms > 300, "the kitchen is not silent");
  check(kitB > 4 * kitW, "the kitchen's tune replaced the bedroom's");
  check(bell > 20 * (kitBell + 1), "the coffee machine's bell is heard at the end");
  return failures ? 1 : 0;
}
