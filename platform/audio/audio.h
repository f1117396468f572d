// Sound output over the system mixer: 48000 Hz, signed 16-bit little-endian, stereo (4 bytes a
// frame). Without an audio device Create fails with an error and the caller stays silent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/error.h"

namespace tolvane {

inline constexpr int AudioSampleRate = 48000;

// Play starts from the beginning and does nothing while already playing; Close stops and
// releases it for good; IsPlaying turns false once the sound has ended.
class AudioPlayerHandle {
 public:
  virtual ~AudioPlayerHandle() = default;
  virtual void Play() = 0;
  virtual void Close() = 0;
  virtual bool IsPlaying() const = 0;
  // The player's own level, 0 to 1 on top of the volumes; players start at 1. Applied at once:
  // a fade is a caller setting it a little further every update.
  virtual void SetGain(double gain) = 0;
};

// Samples being decoded away from the caller's thread, for a file too long to decode between two
// frames. Dropping it waits for the decoding to end.
class PendingSamples {
 public:
  virtual ~PendingSamples() = default;
  // Once decoding is over, the samples (as DecodeBytes gives them) or the error, handed out once;
  // nullopt while it goes on, and after.
  virtual std::optional<Result<std::vector<uint8_t>>> Take() = 0;
};

// A decoded (or decodable) music stream; keeps its file bytes alive.
struct AudioStream {
  std::shared_ptr<void> impl;
  int64_t Length = 0;  // bytes of samples in the sample format above
};

class AudioContext {
 public:
  virtual ~AudioContext() = default;

  // The process's context, or nullptr when none was created.
  static AudioContext* Current();
  // Opens the device and makes the process's context. Fails when no device can be opened.
  static Result<AudioContext*> Create(int sampleRate);

  // Decoder chosen by the extension of path (".mp3", ".ogg", ".wav", compared lower-cased);
  // otherwise the error "unsupported audio extension %q" with the extension as spelled.
  virtual Result<AudioStream> DecodeStream(std::string_view path, std::vector<uint8_t> file,
                                           int sampleRate) = 0;
  virtual Result<std::vector<uint8_t>> DecodeBytes(std::string_view path, std::vector<uint8_t> file,
                                                   int sampleRate) = 0;
  // DecodeBytes in the background.
  virtual std::unique_ptr<PendingSamples> DecodeBytesLater(std::string path,
                                                           std::vector<uint8_t> file,
                                                           int sampleRate) = 0;
  // A player looping endlessly over the stream; loopLength is its length rounded down to whole
  // frames (the mixer loops whole tracks) and must be positive.
  virtual Result<std::unique_ptr<AudioPlayerHandle>> NewLoopPlayer(AudioStream s,
                                                                   int64_t loopLength) = 0;
  // A player over sample bytes (the context's rate, S16 stereo), which must stay unchanged while
  // it plays. Each player has its own mixer channel; channels are added when all are busy.
  virtual Result<std::unique_ptr<AudioPlayerHandle>> NewBytesPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples) = 0;
  // A player looping endlessly over sample bytes as NewBytesPlayer takes them, at the music's
  // volume. Unlike the loop over a stream, several may play at once, so one track can fade into
  // the next.
  virtual Result<std::unique_ptr<AudioPlayerHandle>> NewLoopBytesPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples) = 0;
  // The loudness of the music and of the effects, 0 (silent) to 1 (as decoded); for what plays
  // now and what starts later.
  virtual void SetVolumes(double music, double effects) = 0;
};

}  // namespace tolvane
