// Looping music and overlapping sound effects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// How the music mixes with what else plays; all off by default, and then the music is one
// stream that a new track cuts off.
struct MusicMix {
  // Seconds over which a new track (a room's, a loaded game's) rises while the old one falls
  // away; 0: the old stops at once and the new starts at full level.
  double CrossFade = 0;
  // The music's level (0 to 1) while an effect plays; 1: left alone. Steps do not lower it.
  double Duck = 1;
  double DuckAttack = 0.08;  // seconds to go down
  double DuckRelease = 0.5;  // seconds to come back once the last effect has ended
};

class AudioPlayer {
 public:
  void attach(const Manager<Asset>* am) { this->am = am; }
  void PlayMusic(const std::string& name);
  void StopMusic();
  // duck: the music is lowered while it plays, as MusicMix::Duck says; steps do not.
  void PlaySound(const std::string& name, bool duck = true);
  // Mixed music is decoded into memory whole: only a loop over samples can overlap another.
  void SetMix(const MusicMix& m) { mix = m; }
  bool mixing() const { return mix.CrossFade > 0 || mix.Duck < 1; }
  // Once per update: moves the fades and the ducking on by dt seconds.
  void Tick(double dt);
  void pruneSfx();
  bool resolveAsset(const std::string& name, Asset& out) const;
  AudioContext* ensureContext();
  // The device is opened (and the mixer loaded) only once the first frame is on screen: until
  // then music and sounds asked for are remembered, and started here.
  void HoldUntilFirstFrame() { holdDevice = true; }
  void FrameShown();
  // The sound's file changed: decoded again when next played; playing as music, restarted.
  void reload(const std::string& name);
  // The player's loudness of music and effects, 0 to 1; kept for a device opened later.
  void SetVolumes(double music, double effects);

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
  double musicVolume = 1;
  double effectsVolume = 1;

  MusicMix mix;
  // Mixed music only: how far the current track has risen, 0 to 1, and the tracks falling away
  // with how far they still have to go (1 to 0).
  double musicRise = 1;
  struct fadingTrack {
    std::unique_ptr<AudioPlayerHandle> player;
    double left = 1;
    double applied = -1;  // the gain last given to the player
  };
  std::vector<fadingTrack> fading;
  double musicGain = -1;  // the gain last given to musicPlayer
  double duckLevel = 1;   // the music's present share of its level under the effects
  std::vector<const AudioPlayerHandle*> duckers;  // effects of sfxActive that lower the music
  struct pendingDecode {
    std::string name;
    std::unique_ptr<PendingSamples> samples;
  };
  std::vector<pendingDecode> decoding;  // mixed music on its way, into sfxCache

 private:
  void dropMusic();
  void startMixedMusic(const std::string& name, const Asset& a, AudioContext& c);
  bool decodingMusic(const std::string& name) const;
  void takeDecodedMusic();
  void loopMusic(const std::string& name, const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                 AudioContext& c);
  void applyMusicGains();
};

}  // namespace tolvane
