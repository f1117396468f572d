// Sound over SDL_mixer: effects are mixer channels playing decoded sample buffers, music is the
// mixer's single music slot decoding from the file bytes while it plays.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/audio/format.h"
#include "platform/sys/sdl_calls.h"  // last: it renames the calls
#include "platform/sys/text.h"

namespace tolvane {

namespace {

constexpr int kFrameBytes = 4;  // S16 stereo

using Format = AudioFormat;

Mix_MusicType musicType(Format f) {
  switch (f) {
    case Format::Mp3:
      return MUS_MP3;
    case Format::Ogg:
      return MUS_OGG;
    case Format::Wav:
      return MUS_WAV;
  }
  return MUS_NONE;
}

struct Spec {
  int freq = 0;
  Uint16 format = 0;
  int channels = 0;
  friend bool operator==(const Spec&, const Spec&) = default;
};

Result<std::vector<uint8_t>> convert(const uint8_t* data, size_t len, Spec from, Spec to) {
  if (from == to) return std::vector<uint8_t>(data, data + len);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, from.format, static_cast<Uint8>(from.channels), from.freq, to.format,
                        static_cast<Uint8>(to.channels), to.freq) < 0) {
    return Error(std::string("audio conversion: ") + SDL_GetError());
  }
  std::vector<uint8_t> buf(len * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(buf.data(), data, len);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    return Error(std::string("audio conversion: ") + SDL_GetError());
  }
  buf.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  return buf;
}

// Which music player holds the mixer's music slot.
const void* musicOwner = nullptr;
// Given to every channel an effect starts on, since channels are added as they are needed.
int effectsVolume = MIX_MAX_VOLUME;
double musicVolume = 1;
double slotGain = 1;  // the gain of the player holding the music slot

int mixerLevel(double v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME));
}

struct StreamImpl {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  Mix_Music* music = nullptr;
  ~StreamImpl() {
    if (music) Mix_FreeMusic(music);
  }
};

class MusicPlayer : public AudioPlayerHandle {
 public:
  explicit MusicPlayer(std::shared_ptr<StreamImpl> s) : stream_(std::move(s)) {}
  ~MusicPlayer() override { Close(); }
  void Play() override {
    if (!stream_ || IsPlaying()) return;
    if (Mix_PlayMusic(stream_->music, -1) == 0) {
      musicOwner = this;
      slotGain = gain_;
      Mix_VolumeMusic(mixerLevel(musicVolume * slotGain));
    }
  }
  void SetGain(double gain) override {
    gain_ = gain;
    if (musicOwner != this) return;
    slotGain = gain_;
    Mix_VolumeMusic(mixerLevel(musicVolume * slotGain));
  }
  void Close() override {
    if (!stream_) return;
    if (musicOwner == this) {
      Mix_HaltMusic();
      musicOwner = nullptr;
    }
    stream_.reset();
  }
  bool IsPlaying() const override { return stream_ && musicOwner == this && Mix_PlayingMusic(); }

 private:
  std::shared_ptr<StreamImpl> stream_;
  double gain_ = 1;
};

// A music track's gain, moved by the engine once an update, applied on the mixer's thread
// gliding sample by sample: stepped at the update rate it would buzz, and a jump would click.
struct GainGlide {
  std::atomic<float> target{1};
  float now = 1;   // the mixer thread's own
  float perFrame;  // the most it moves in one frame: a full swing takes 20 ms
  int channels;    // 0: the device's samples are not S16, and the channel's volume is used

  GainGlide(int rate, int channels) : perFrame(1.0f / (0.02f * rate)), channels(channels) {}

  static void apply(int, void* stream, int len, void* self) {
    auto& g = *static_cast<GainGlide*>(self);
    auto* s = static_cast<Sint16*>(stream);
    const int frames = len / static_cast<int>(sizeof(Sint16)) / std::max(1, g.channels);
    const float target = g.target.load(std::memory_order_relaxed);
    for (int f = 0; f < frames; ++f) {
      if (g.now != target) {
        g.now = g.now < target ? std::min(target, g.now + g.perFrame)
                               : std::max(target, g.now - g.perFrame);
      }
      for (int c = 0; c < g.channels; ++c, ++s) *s = static_cast<Sint16>(std::lround(*s * g.now));
    }
  }
};

class ChunkPlayer;
// The looping chunks playing music: SetVolumes gives their channels the music's volume.
std::vector<ChunkPlayer*> musicChunks;

class ChunkPlayer : public AudioPlayerHandle {
 public:
  ChunkPlayer(std::shared_ptr<const std::vector<uint8_t>> samples, std::vector<uint8_t> converted,
              bool music, int rate, int channels)
      : samples_(std::move(samples)),
        converted_(std::move(converted)),
        music_(music),
        glide_(rate, channels) {
    if (music_) musicChunks.push_back(this);
    const std::vector<uint8_t>& data = converted_.empty() ? *samples_ : converted_;
    if (!data.empty()) {
      chunk_ = Mix_QuickLoad_RAW(const_cast<Uint8*>(data.data()), static_cast<Uint32>(data.size()));
    }
  }
  ~ChunkPlayer() override {
    Close();
    if (music_) std::erase(musicChunks, this);
  }

  // Starts from the beginning; does nothing while the sound still plays.
  void Play() override {
    if (chunk_ == nullptr || IsPlaying()) return;
    const int loops = music_ ? -1 : 0;
    int ch = Mix_PlayChannel(-1, chunk_, loops);
    if (ch < 0) {
      // Every channel is busy: grow, so that no effect is ever cut short.
      const int n = Mix_AllocateChannels(-1);
      Mix_AllocateChannels(std::max(8, n * 2));
      ch = Mix_PlayChannel(-1, chunk_, loops);
    }
    channel_ = ch;
    // Removed by the mixer when the channel halts.
    if (ch >= 0 && glides()) Mix_RegisterEffect(ch, GainGlide::apply, nullptr, &glide_);
    applyVolume();
  }
  // Music glides to it; an effect's channel takes it at once.
  void SetGain(double gain) override {
    gain_ = gain;
    if (glides()) {
      const auto g = static_cast<float>(std::clamp(gain, 0.0, 1.0));
      glide_.target.store(g);
      if (!IsPlaying()) glide_.now = g;  // not yet on the mixer's thread: it starts there
      return;
    }
    applyVolume();
  }
  bool glides() const { return music_ && glide_.channels > 0; }
  void applyVolume() {
    if (!IsPlaying()) return;
    if (glides()) {
      Mix_Volume(channel_, mixerLevel(musicVolume));
    } else if (music_) {
      Mix_Volume(channel_, mixerLevel(musicVolume * gain_));
    } else {
      Mix_Volume(channel_, mixerLevel(effectsVolume / double(MIX_MAX_VOLUME) * gain_));
    }
  }
  void Close() override {
    if (chunk_ != nullptr) {
      if (IsPlaying()) Mix_HaltChannel(channel_);
      Mix_FreeChunk(chunk_);
      chunk_ = nullptr;
    }
    channel_ = -1;
    samples_.reset();
    converted_.clear();
  }
  // The channel may since have been given to another player's chunk.
  bool IsPlaying() const override {
    return chunk_ != nullptr && channel_ >= 0 && Mix_Playing(channel_) != 0 &&
           Mix_GetChunk(channel_) == chunk_;
  }

 private:
  std::shared_ptr<const std::vector<uint8_t>> samples_;
  std::vector<uint8_t> converted_;  // the samples in the device's format, when it differs
  bool music_;
  GainGlide glide_;
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;
  double gain_ = 1;
};

// What a decoding thread hands over: written by it before done is set, read after.
struct DecodeResult {
  std::atomic<bool> done{false};
  std::optional<Result<std::vector<uint8_t>>> out;
};

class BackgroundDecode : public PendingSamples {
 public:
  template <class Fn>
  explicit BackgroundDecode(Fn decode) : result_(std::make_shared<DecodeResult>()) {
    thread_ = std::thread([r = result_, decode = std::move(decode)]() mutable {
      r->out = decode();
      r->done.store(true, std::memory_order_release);
    });
  }
  ~BackgroundDecode() override {
    if (thread_.joinable()) thread_.join();
  }
  std::optional<Result<std::vector<uint8_t>>> Take() override {
    if (!result_->done.load(std::memory_order_acquire)) return std::nullopt;
    if (thread_.joinable()) thread_.join();
    return std::exchange(result_->out, std::nullopt);
  }

 private:
  std::shared_ptr<DecodeResult> result_;
  std::thread thread_;
};

class SdlAudioContext : public AudioContext {
 public:
  SdlAudioContext(int rate, Spec device) : rate_(rate), device_(device) {}

  Result<AudioStream> DecodeStream(std::string_view path, std::vector<uint8_t> file,
                                   int sampleRate) override {
    auto fmt = AudioFormatOf(path);
    if (!fmt) return fmt.error();
    if (auto err = CheckAudioSignature(*fmt, file)) return *err;
    auto impl = std::make_shared<StreamImpl>();
    impl->bytes = std::make_shared<std::vector<uint8_t>>(std::move(file));
    SDL_RWops* rw = SDL_RWFromConstMem(impl->bytes->data(), static_cast<int>(impl->bytes->size()));
    if (rw == nullptr) return Error(std::string("decode audio: ") + SDL_GetError());
    impl->music = Mix_LoadMUSType_RW(rw, musicType(*fmt), 1);
    if (impl->music == nullptr) return Error(std::string("decode audio: ") + Mix_GetError());
    int64_t length = 0;
    const double seconds = Mix_MusicDuration(impl->music);
    if (seconds > 0) {
      length = static_cast<int64_t>(std::llround(seconds * sampleRate)) * kFrameBytes;
    } else {
      // No duration from the decoder: measure by decoding once.
      auto all = DecodeBytes(path, *impl->bytes, sampleRate);
      if (!all) return all.error();
      length = static_cast<int64_t>(all->size());
    }
    return AudioStream{impl, length};
  }

  Result<std::vector<uint8_t>> DecodeBytes(std::string_view path, std::vector<uint8_t> file,
                                           int sampleRate) override {
    auto fmt = AudioFormatOf(path);
    if (!fmt) return fmt.error();
    if (auto err = CheckAudioSignature(*fmt, file)) return *err;
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (rw == nullptr) return Error(std::string("decode audio: ") + SDL_GetError());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (chunk == nullptr) return Error(std::string("decode audio: ") + Mix_GetError());
    // Chunks come in the device's format; hand out the one format the engine knows.
    auto out = convert(chunk->abuf, chunk->alen, device_, Spec{sampleRate, AUDIO_S16LSB, 2});
    Mix_FreeChunk(chunk);
    if (!out) return out.error();
    out->resize(out->size() / kFrameBytes * kFrameBytes);
    return out;
  }

  // The decoders keep their state per file, and the conversion is plain arithmetic: both are
  // safe beside the mixer's thread. The context is never destroyed.
  std::unique_ptr<PendingSamples> DecodeBytesLater(std::string path, std::vector<uint8_t> file,
                                                   int sampleRate) override {
    return std::make_unique<BackgroundDecode>(
        [this, path = std::move(path), file = std::move(file), sampleRate]() mutable {
          return DecodeBytes(path, std::move(file), sampleRate);
        });
  }

  Result<std::unique_ptr<AudioPlayerHandle>> NewLoopPlayer(AudioStream s,
                                                           int64_t loopLength) override {
    auto impl = std::static_pointer_cast<StreamImpl>(s.impl);
    if (!impl || impl->music == nullptr) return Error("audio: not a decoded stream");
    if (loopLength <= 0) return Error("audio: empty loop");
    return std::unique_ptr<AudioPlayerHandle>(std::make_unique<MusicPlayer>(std::move(impl)));
  }

  void SetVolumes(double music, double effects) override {
    musicVolume = std::clamp(music, 0.0, 1.0);
    Mix_VolumeMusic(mixerLevel(musicVolume * slotGain));
    effectsVolume = mixerLevel(effects);
    Mix_Volume(-1, effectsVolume);
    for (ChunkPlayer* p : musicChunks) p->applyVolume();
  }
  Result<std::unique_ptr<AudioPlayerHandle>> NewBytesPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples) override {
    return chunkPlayer(std::move(samples), false);
  }
  Result<std::unique_ptr<AudioPlayerHandle>> NewLoopBytesPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples) override {
    if (samples && samples->empty()) return Error("audio: empty loop");
    return chunkPlayer(std::move(samples), true);
  }

 private:
  Result<std::unique_ptr<AudioPlayerHandle>> chunkPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples, bool music) {
    if (!samples) return Error("audio: no samples");
    std::vector<uint8_t> converted;
    const Spec ours{rate_, AUDIO_S16LSB, 2};
    if (!(device_ == ours) && !samples->empty()) {
      auto c = convert(samples->data(), samples->size(), ours, device_);
      if (!c) return c.error();
      converted = std::move(*c);
    }
    return std::unique_ptr<AudioPlayerHandle>(
        std::make_unique<ChunkPlayer>(std::move(samples), std::move(converted), music, device_.freq,
                                      device_.format == AUDIO_S16LSB ? device_.channels : 0));
  }

  int rate_;     // the rate of the samples the engine hands to players
  Spec device_;  // what the device was opened with
};

// Never destroyed: players may outlive any object that could own the context.
SdlAudioContext* current = nullptr;

// While it lives, standard error goes to /dev/null. The system's sound stack (ALSA above all)
// writes its probing to standard error: without a sound card, lines of noise before the game
// starts. The outcome is returned as an error instead, which the engine logs as one debug line.
class quietStderr {
 public:
  quietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~quietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  quietStderr(const quietStderr&) = delete;
  quietStderr& operator=(const quietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

AudioContext* AudioContext::Current() {
  return current;
}

Result<AudioContext*> AudioContext::Create(int sampleRate) {
  if (current != nullptr) return static_cast<AudioContext*>(current);
  if (sampleRate <= 0) return Error("audio: bad sample rate " + std::to_string(sampleRate));
  if (sdllib::sdl() == nullptr || sdllib::mixer() == nullptr) {
    return Error("audio: " + sdllib::loadError());
  }
  quietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return Error(std::string("audio: ") + SDL_GetError());
  }
  // A decoder library that fails to load shows up later as a decode error of that format.
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(sampleRate, AUDIO_S16LSB, 2, 1024) != 0) {
    Error err(std::string("audio: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return err;
  }
  Spec device;
  Mix_QuerySpec(&device.freq, &device.format, &device.channels);
  Mix_AllocateChannels(16);
  current = new SdlAudioContext(sampleRate, device);
  return static_cast<AudioContext*>(current);
}

}  // namespace tolvane
