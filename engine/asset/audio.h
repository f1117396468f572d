// Looping music and overlapping sound effects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"
#include "platform/audio/audio.h"
#include "platform/sys/error.h"

namespace tolvane {

template <class T>
class Manager;

Result<AudioStream> decodeAudioStream(AudioContext& ctx, const std::string& path, int sampleRate);
Result<std::vector<uint8_t>> decodeAudioBytes(AudioContext& ctx, const std::string& path,
                                              int sampleRate);

class AudioPlayer {
 public:
  void attach(const Manager<Asset>* am) { this->am = am; }
  void PlayMusic(const std::string& name);
  void StopMusic();
  void PlaySound(const std::string& name);
  void pruneSfx();
  bool resolveAsset(const std::string& name, Asset& out) const;
  AudioContext* ensureContext();
  // The device is opened (and the mixer loaded) only once the first frame is on screen: until
  // then music and sounds asked for are remembered, and started here.
  void HoldUntilFirstFrame() { holdDevice = true; }
  void FrameShown();
  // The sound's file changed: decoded again when next played; playing as music, restarted.
  void reload(const std::string& name);

  const Manager<Asset>* am = nullptr;
  AudioContext* ctx = nullptr;
  std::string musicName;
  std::unique_ptr<AudioPlayerHandle> musicPlayer;
  std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> sfxCache;
  std::vector<std::unique_ptr<AudioPlayerHandle>> sfxActive;
  std::unordered_map<std::string, bool> failed;
  // Set when no audio device could be opened: the game then runs silent and the device is not
  // asked for again.
  bool noDevice = false;
  bool holdDevice = false;
  std::vector<std::string> heldSounds;
};

}  // namespace tolvane
