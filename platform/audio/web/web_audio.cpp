// Sound in the browser through Web Audio. The browser decodes the files itself, and only
// asynchronously, so a "decoded" effect handed back to the engine is a small handle on the
// browser's buffer rather than samples; the engine only caches it and makes players from it.
// Browsers allow sound only after the player's first click or key: until then the game is
// silent (effects are dropped, music waits and starts with that first gesture).
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/audio/format.h"

namespace tolvane {

namespace {

// clang-format off
EM_JS(int, webAudioAvailable, (), {
  return (typeof AudioContext !== "undefined" || typeof webkitAudioContext !== "undefined") ? 1 : 0;
});

EM_JS(void, webAudioInstall, (int sampleRate), {
  if (Module.tolvaneAudio) return;
  const A = Module.tolvaneAudio =
      {ctx : null, sounds : [ null ], players : [ null ], music : 1, effects : 1};
  function ready(s) { return s.buffer !== null; }
  function start(p) {
    if (p.state !== "waiting") return;
    const s = A.sounds[p.sound];
    if (s.failed) { p.state = "ended"; return; }
    if (!ready(s)) { s.waiting.push(p); decode(s); return; }
    const src = A.ctx.createBufferSource();
    src.buffer = s.buffer;
    src.loop = p.loop;
    // Music loops; everything else is an effect.
    const gain = A.ctx.createGain();
    gain.gain.value = (p.loop ? A.music : A.effects) * p.own;
    src.connect(gain);
    gain.connect(A.ctx.destination);
    p.gain = gain;
    src.onended = () => {
      if (p.source === src) { p.source = null; if (p.state === "playing") p.state = "ended"; }
    };
    p.source = src;
    p.state = "playing";
    src.start();
  }
  function decode(s) {
    if (s.decoding || ready(s) || s.failed) return;
    s.decoding = true;
    const done = () => { const w = s.waiting; s.waiting = []; w.forEach(start); };
    if (s.samples) {
      // Raw signed 16-bit stereo frames.
      const frames = s.samples.length >> 2;
      const view = new DataView(s.samples.buffer, s.samples.byteOffset, frames * 4);
      const buf = A.ctx.createBuffer(2, Math.max(1, frames), A.rate);
      const l = buf.getChannelData(0), r = buf.getChannelData(1);
      for (let i = 0; i < frames; i++) {
        l[i] = view.getInt16(i * 4, true) / 32768;
        r[i] = view.getInt16(i * 4 + 2, true) / 32768;
      }
      s.buffer = buf;
      done();
      return;
    }
    A.ctx.decodeAudioData(s.bytes.slice().buffer).then(buf => { s.buffer = buf; s.bytes = null; done(); },
                                                     () => { s.failed = true; done(); });
  }
  A.rate = sampleRate;
  A.decode = decode;
  A.start = start;
  function unlock() {
    if (A.ctx) {
      if (A.ctx.state === "suspended") A.ctx.resume();
      return;
    }
    try {
      const Ctor = typeof AudioContext !== "undefined" ? AudioContext : webkitAudioContext;
      A.ctx = new Ctor({sampleRate : sampleRate});
    } catch (e) {
      A.unavailable = true;  // no output: the game stays silent
      window.removeEventListener("pointerdown", unlock, true);
      window.removeEventListener("keydown", unlock, true);
      return;
    }
    A.sounds.forEach(s => { if (s && s.waiting.length) decode(s); });
    A.players.forEach(p => { if (p && p.state === "waiting") start(p); });
  }
  window.addEventListener("pointerdown", unlock, true);
  window.addEventListener("keydown", unlock, true);
  // A page that started the game with a click has had its gesture already.
  if (navigator.userActivation && navigator.userActivation.hasBeenActive) unlock();
});

// Registers a file (or raw samples) and returns its id.
EM_JS(int, webAudioAddSound, (const uint8_t* data, int size, int raw), {
  const A = Module.tolvaneAudio;
  const bytes = HEAPU8.slice(data, data + size);
  A.sounds.push({bytes : raw ? null : bytes, samples : raw ? bytes : null, buffer : null,
                 waiting : [], decoding : false, failed : false});
  return A.sounds.length - 1;
});

EM_JS(int, webAudioAddPlayer, (int sound, int loop), {
  const A = Module.tolvaneAudio;
  A.players.push({sound : sound, loop : !!loop, state : "idle", source : null, own : 1});
  return A.players.length - 1;
});

EM_JS(void, webAudioPlay, (int id), {
  const A = Module.tolvaneAudio;
  const p = A.players[id];
  if (!p || p.state === "playing" || p.state === "waiting" || p.state === "closed") return;
  if (!A.ctx) {
    // Before the first gesture only music waits; an effect would play late, out of place.
    p.state = (p.loop && !A.unavailable) ? "waiting" : "ended";
    return;
  }
  p.state = "waiting";
  const s = A.sounds[p.sound];
  if (s.buffer === null && !s.failed) { s.waiting.push(p); A.decode(s); return; }
  A.start(p);
});

EM_JS(void, webAudioSetVolumes, (double music, double effects), {
  const A = Module.tolvaneAudio;
  A.music = music;
  A.effects = effects;
  A.players.forEach(p => { if (p && p.gain) p.gain.gain.value = (p.loop ? music : effects) * p.own; });
});

// Set every update during a fade: the short glide smooths the steps between updates.
EM_JS(void, webAudioSetGain, (int id, double gain), {
  const A = Module.tolvaneAudio;
  const p = A.players[id];
  if (!p) return;
  p.own = gain;
  if (p.gain) p.gain.gain.setTargetAtTime((p.loop ? A.music : A.effects) * gain, A.ctx.currentTime, 0.015);
});

EM_JS(int, webAudioIsPlaying, (int id), {
  const p = Module.tolvaneAudio.players[id];
  return p && (p.state === "playing" || p.state === "waiting") ? 1 : 0;
});

EM_JS(void, webAudioClose, (int id), {
  const A = Module.tolvaneAudio;
  const p = A.players[id];
  if (!p) return;
  p.state = "closed";
  if (p.source) {
    const src = p.source;
    p.source = null;
    try { src.stop(); } catch (e) {}
    src.disconnect();
  }
  A.players[id] = null;
});
// clang-format on

// What DecodeBytes hands back for an effect: a tag and the browser's sound id.
constexpr char kHandleTag[4] = {'T', 'W', 'A', 'S'};

std::vector<uint8_t> handleBytes(int id) {
  std::vector<uint8_t> out(8);
  std::memcpy(out.data(), kHandleTag, 4);
  std::memcpy(out.data() + 4, &id, 4);
  return out;
}

class WebPlayer : public AudioPlayerHandle {
 public:
  explicit WebPlayer(int id) : id_(id) {}
  ~WebPlayer() override { Close(); }
  void Play() override {
    if (id_ != 0) webAudioPlay(id_);
  }
  void Close() override {
    if (id_ != 0) webAudioClose(id_);
    id_ = 0;
  }
  bool IsPlaying() const override { return id_ != 0 && webAudioIsPlaying(id_) != 0; }
  void SetGain(double gain) override {
    if (id_ != 0) webAudioSetGain(id_, std::clamp(gain, 0.0, 1.0));
  }

 private:
  int id_;
};

// The browser decodes on its own: the handle is there at once.
class DecodedAlready : public PendingSamples {
 public:
  explicit DecodedAlready(Result<std::vector<uint8_t>> r) : result_(std::move(r)) {}
  std::optional<Result<std::vector<uint8_t>>> Take() override {
    return std::exchange(result_, std::nullopt);
  }

 private:
  std::optional<Result<std::vector<uint8_t>>> result_;
};

class WebAudioContext : public AudioContext {
 public:
  explicit WebAudioContext(int sampleRate) { webAudioInstall(sampleRate); }

  Result<AudioStream> DecodeStream(std::string_view path, std::vector<uint8_t> file, int) override {
    auto id = addFile(path, file);
    if (!id) return id.error();
    AudioStream s;
    s.impl = std::make_shared<int>(*id);
    // The sample count is known only once the browser has decoded the file; the loop player
    // loops the whole track anyway, so the file's size stands in for it.
    s.Length = static_cast<int64_t>(file.size());
    return s;
  }

  Result<std::vector<uint8_t>> DecodeBytes(std::string_view path, std::vector<uint8_t> file,
                                           int) override {
    auto id = addFile(path, file);
    if (!id) return id.error();
    return handleBytes(*id);
  }

  std::unique_ptr<PendingSamples> DecodeBytesLater(std::string path, std::vector<uint8_t> file,
                                                   int sampleRate) override {
    return std::make_unique<DecodedAlready>(DecodeBytes(path, std::move(file), sampleRate));
  }

  Result<std::unique_ptr<AudioPlayerHandle>> NewLoopPlayer(AudioStream s,
                                                           int64_t loopLength) override {
    if (!s.impl) return Error("audio: empty stream");
    if (loopLength <= 0) return Error("audio: nothing to loop");
    const int sound = *static_cast<const int*>(s.impl.get());
    return std::unique_ptr<AudioPlayerHandle>(
        std::make_unique<WebPlayer>(webAudioAddPlayer(sound, 1)));
  }

  void SetVolumes(double music, double effects) override {
    webAudioSetVolumes(std::clamp(music, 0.0, 1.0), std::clamp(effects, 0.0, 1.0));
  }

  Result<std::unique_ptr<AudioPlayerHandle>> NewBytesPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples) override {
    return bytesPlayer(std::move(samples), false);
  }
  Result<std::unique_ptr<AudioPlayerHandle>> NewLoopBytesPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples) override {
    return bytesPlayer(std::move(samples), true);
  }

 private:
  Result<std::unique_ptr<AudioPlayerHandle>> bytesPlayer(
      std::shared_ptr<const std::vector<uint8_t>> samples, bool loop) {
    if (!samples) return Error("audio: no samples");
    int sound = 0;
    if (samples->size() == 8 && std::memcmp(samples->data(), kHandleTag, 4) == 0) {
      std::memcpy(&sound, samples->data() + 4, 4);
    } else {
      // Samples made by the caller rather than by DecodeBytes: the browser plays them as they are.
      auto it = rawSounds_.find(samples.get());
      if (it == rawSounds_.end()) {
        it = rawSounds_
                 .emplace(samples.get(),
                          rawSound{samples, webAudioAddSound(samples->data(),
                                                             static_cast<int>(samples->size()), 1)})
                 .first;
      }
      sound = it->second.id;
    }
    return std::unique_ptr<AudioPlayerHandle>(
        std::make_unique<WebPlayer>(webAudioAddPlayer(sound, loop ? 1 : 0)));
  }

  struct rawSound {
    std::shared_ptr<const std::vector<uint8_t>> keep;  // so the key's address stays unique
    int id;
  };

  static Result<int> addFile(std::string_view path, const std::vector<uint8_t>& file) {
    auto fmt = AudioFormatOf(path);
    if (!fmt) return fmt.error();
    if (auto err = CheckAudioSignature(*fmt, file)) return *err;
    return webAudioAddSound(file.data(), static_cast<int>(file.size()), 0);
  }

  std::map<const void*, rawSound> rawSounds_;
};

std::unique_ptr<WebAudioContext> current;

}  // namespace

AudioContext* AudioContext::Current() {
  return current.get();
}

Result<AudioContext*> AudioContext::Create(int sampleRate) {
  if (current) return static_cast<AudioContext*>(current.get());
  if (webAudioAvailable() == 0) return Error("audio: this browser has no Web Audio");
  current = std::make_unique<WebAudioContext>(sampleRate);
  return static_cast<AudioContext*>(current.get());
}

}  // namespace tolvane
