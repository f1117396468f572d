#include "engine/asset/audio.h"

#include <algorithm>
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
  if (ctx != nullptr) return ctx;
  auto created = AudioContext::Create(AudioSampleRate);
  if (!created) {
    noDevice = true;
    logf("audio: no device: %v", {created.error()});
    return nullptr;
  }
  ctx = *created;
  return ctx;
}

void AudioPlayer::PlayMusic(const std::string& name) {
  if (name == musicName && musicPlayer && musicPlayer->IsPlaying()) return;
  if (musicPlayer) {
    musicPlayer->Close();
    musicPlayer.reset();
  }
  musicName = name;
  Asset a;
  if (!resolveAsset(name, a)) {
    logf("audio.PlayMusic %q: no asset", {name});
    return;
  }
  if (holdDevice) return;  // started by FrameShown
  AudioContext* c = ensureContext();
  if (c == nullptr) return;  // silent: not the asset's fault, so it is not marked failed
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
  if (musicPlayer) {
    musicPlayer->Close();
    musicPlayer.reset();
  }
  musicName.clear();
}

void AudioPlayer::PlaySound(const std::string& name) {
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
  sfxActive.push_back(std::move(*player));
  pruneSfx();
}

void AudioPlayer::reload(const std::string& name) {
  sfxCache.erase(name);
  failed.erase(name);
  if (name != musicName) return;
  if (musicPlayer) {
    musicPlayer->Close();
    musicPlayer.reset();
  }
  musicName.clear();
  PlayMusic(name);
}

void AudioPlayer::pruneSfx() {
  auto keep = std::stable_partition(sfxActive.begin(), sfxActive.end(),
                                    [](const auto& p) { return p->IsPlaying(); });
  for (auto it = keep; it != sfxActive.end(); ++it) (*it)->Close();
  sfxActive.erase(keep, sfxActive.end());
}

}  // namespace tolvane
