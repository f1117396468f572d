#include "engine/asset/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/asset/fs.h"
#include "engine/model/manager.h"
#include "engine/util/log.h"

namespace tolvane {

Result<AudioStream> decodeAudioStream(AudioContext& ctx, const std::string& path, int sampleRate) {
  auto file = openAsset(path);
  if (!file) return file.error();
  // The context picks the decoder by extension and refuses any other.
  return ctx.DecodeStream(path, std::move(*file), sampleRate);
}

Result<std::vector<uint8_t>> decodeAudioBytes(AudioContext& ctx, const std::string& path,
                                              int sampleRate) {
  auto file = openAsset(path);
  if (!file) return file.error();
  return ctx.DecodeBytes(path, std::move(*file), sampleRate);
}

bool AudioPlayer::resolveAsset(const std::string& name, Asset& out) const {
  if (name.empty() || am == nullptr) return false;
  auto f = failed.find(name);
  if (f != failed.end() && f->second) return false;
  const Asset* a = am->Find(name);
  if (a == nullptr || a->Kind != AssetAudio || a->Path.empty()) return false;
  out = *a;
  return true;
}

// Without a device (servers, CI) the game runs silent: one debug line, and the device is never
// asked for again, so no later request can block or fail on it.
AudioContext* AudioPlayer::ensureContext() {
  if (ctx != nullptr) return ctx;
  if (noDevice) return nullptr;
  ctx = AudioContext::Current();
  if (ctx == nullptr) {
    auto created = AudioContext::Create(AudioSampleRate);
    if (!created) {
      noDevice = true;
      logf("audio: no device: %v", {created.error()});
      return nullptr;
    }
    ctx = *created;
  }
  // Only a player's own choice is applied: the device starts at full loudness anyway.
  if (musicVolume != 1 || effectsVolume != 1) ctx->SetVolumes(musicVolume, effectsVolume);
  return ctx;
}

void AudioPlayer::SetVolumes(double music, double effects) {
  musicVolume = music;
  effectsVolume = effects;
  if (ctx != nullptr) ctx->SetVolumes(music, effects);
}

namespace {

// Within a rounding error of the end is the end: 1/60 s steps do not add up exactly.
constexpr double kEnd = 1e-9;

// Equal power: at the middle of a cross-fade the two tracks sum to the loudness of one.
double fadeLevel(double x) {
  return x <= kEnd ? 0 : std::sin(std::min(x, 1.0) * 1.5707963267948966);
}

}  // namespace

// The track playing now falls away: over the cross-fade when there is one, else at once.
void AudioPlayer::dropMusic() {
  if (!musicPlayer) return;
  if (mix.CrossFade > 0) {
    fading.push_back({std::move(musicPlayer), musicRise, -1});
  } else {
    musicPlayer->Close();
  }
  musicPlayer.reset();
}

bool AudioPlayer::decodingMusic(const std::string& name) const {
  return std::any_of(decoding.begin(), decoding.end(),
                     [&](const pendingDecode& d) { return d.name == name; });
}

void AudioPlayer::PlayMusic(const std::string& name) {
  if (name == musicName && musicPlayer && musicPlayer->IsPlaying()) return;
  if (name == musicName && !musicPlayer && decodingMusic(name)) return;  // on its way
  dropMusic();
  musicName = name;
  Asset a;
  if (!resolveAsset(name, a)) {
    logf("audio.PlayMusic %q: no asset", {name});
    return;
  }
  if (holdDevice) return;  // started by FrameShown
  AudioContext* c = ensureContext();
  if (c == nullptr) return;  // silent: not the asset's fault, so it is not marked failed
  if (mixing()) {
    startMixedMusic(name, a, *c);
    return;
  }
  auto stream = decodeAudioStream(*c, a.Path, AudioSampleRate);
  if (!stream) {
    logf("audio.PlayMusic %q: %v", {name, stream.error()});
    failed[name] = true;
    return;
  }
  int64_t loop = stream->Length / 4 * 4;  // whole frames only
  auto player = c->NewLoopPlayer(std::move(*stream), loop);
  if (!player) {
    logf("audio.PlayMusic %q: player: %v", {name, player.error()});
    failed[name] = true;
    return;
  }
  musicPlayer = std::move(*player);
  musicPlayer->Play();
}

// A whole tune takes longer to decode than a frame lasts: it is decoded away from the game's
// thread and started by Tick once it is there.
void AudioPlayer::startMixedMusic(const std::string& name, const Asset& a, AudioContext& c) {
  auto cached = sfxCache.find(name);
  if (cached != sfxCache.end()) {
    loopMusic(name, cached->second, c);
    return;
  }
  if (decodingMusic(name)) return;
  auto file = openAsset(a.Path);
  if (!file) {
    logf("audio.PlayMusic %q: %v", {name, file.error()});
    failed[name] = true;
    return;
  }
  decoding.push_back({name, c.DecodeBytesLater(a.Path, std::move(*file), AudioSampleRate)});
}

void AudioPlayer::takeDecodedMusic() {
  for (auto it = decoding.begin(); it != decoding.end();) {
    auto r = it->samples->Take();
    if (!r) {
      ++it;
      continue;
    }
    const std::string name = it->name;
    it = decoding.erase(it);
    if (!*r) {
      logf("audio.PlayMusic %q: %v", {name, r->error()});
      failed[name] = true;
      continue;
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(**r));
    sfxCache[name] = bytes;
    if (name == musicName && !musicPlayer && ctx != nullptr) loopMusic(name, bytes, *ctx);
  }
}

void AudioPlayer::loopMusic(const std::string& name,
                            const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                            AudioContext& c) {
  auto player = c.NewLoopBytesPlayer(bytes);
  if (!player) {
    logf("audio.PlayMusic %q: player: %v", {name, player.error()});
    failed[name] = true;
    return;
  }
  musicPlayer = std::move(*player);
  musicRise = mix.CrossFade > 0 ? 0 : 1;
  musicGain = -1;
  applyMusicGains();
  musicPlayer->Play();
}

void AudioPlayer::applyMusicGains() {
  auto set = [&](AudioPlayerHandle& p, double& applied, double gain) {
    if (gain == applied) return;
    applied = gain;
    p.SetGain(gain);
  };
  if (musicPlayer) set(*musicPlayer, musicGain, fadeLevel(musicRise) * duckLevel);
  for (fadingTrack& f : fading) set(*f.player, f.applied, fadeLevel(f.left) * duckLevel);
}

void AudioPlayer::Tick(double dt) {
  if (!mixing()) return;
  takeDecodedMusic();
  if (mix.CrossFade > 0) {
    const double step = dt / mix.CrossFade;
    if (musicPlayer) musicRise = musicRise + step >= 1 - kEnd ? 1 : musicRise + step;
    for (fadingTrack& f : fading) f.left -= step;
    // Silent tracks are closed a little later: the mixer may still be gliding down to silence,
    // and cutting it off there would click.
    const double grace = 0.1 / mix.CrossFade;
    std::erase_if(fading, [&](fadingTrack& f) {
      if (f.left > kEnd - grace) return false;
      f.player->Close();
      return true;
    });
  }
  if (mix.Duck < 1) {
    pruneSfx();
    const double target = duckers.empty() ? 1 : std::clamp(mix.Duck, 0.0, 1.0);
    const double span = 1 - std::clamp(mix.Duck, 0.0, 1.0);
    if (duckLevel > target) {
      duckLevel -= mix.DuckAttack > 0 ? span * dt / mix.DuckAttack : span;
      duckLevel = std::max(duckLevel, target);
    } else if (duckLevel < target) {
      duckLevel += mix.DuckRelease > 0 ? span * dt / mix.DuckRelease : span;
      duckLevel = std::min(duckLevel, target);
    }
  }
  applyMusicGains();
}

void AudioPlayer::FrameShown() {
  if (!holdDevice) return;
  holdDevice = false;
  if (!musicName.empty() && !musicPlayer) {
    const std::string name = std::move(musicName);
    musicName.clear();
    PlayMusic(name);
  }
  for (const std::string& name : std::exchange(heldSounds, {})) PlaySound(name);
}

void AudioPlayer::StopMusic() {
  if (musicName.empty() && !musicPlayer) return;
  logf("audio.StopMusic (was %q)", {musicName});
  dropMusic();
  musicName.clear();
}

void AudioPlayer::PlaySound(const std::string& name, bool duck) {
  Asset a;
  if (!resolveAsset(name, a)) {
    logf("audio.PlaySound %q: no asset", {name});
    return;
  }
  if (holdDevice) {
    heldSounds.push_back(name);
    return;
  }
  AudioContext* c = ensureContext();
  if (c == nullptr) return;
  auto cached = sfxCache.find(name);
  if (cached == sfxCache.end()) {
    auto bytes = decodeAudioBytes(*c, a.Path, AudioSampleRate);
    if (!bytes) {
      logf("audio.PlaySound %q: %v", {name, bytes.error()});
      failed[name] = true;
      return;
    }
    cached = sfxCache.emplace(name, std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)))
                 .first;
  }
  auto player = c->NewBytesPlayer(cached->second);
  if (!player) {
    logf("audio.PlaySound %q: %v", {name, player.error()});
    failed[name] = true;
    return;
  }
  (*player)->Play();
  if (duck && mix.Duck < 1) duckers.push_back(player->get());
  sfxActive.push_back(std::move(*player));
  pruneSfx();
}

void AudioPlayer::reload(const std::string& name) {
  sfxCache.erase(name);
  failed.erase(name);
  if (name != musicName) return;
  dropMusic();
  musicName.clear();
  PlayMusic(name);
}

void AudioPlayer::pruneSfx() {
  auto keep = std::stable_partition(sfxActive.begin(), sfxActive.end(),
                                    [](const auto& p) { return p->IsPlaying(); });
  for (auto it = keep; it != sfxActive.end(); ++it) {
    std::erase(duckers, it->get());
    (*it)->Close();
  }
  sfxActive.erase(keep, sfxActive.end());
}

}  // namespace tolvane
