#include "platform/audio/format.h"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/sys/text.h"

namespace tolvane {

namespace {

// The part of the path from its last "." after the last "/", empty when there is none.
std::string_view extensionOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : base.substr(dot);
}

}  // namespace

Result<AudioFormat> AudioFormatOf(std::string_view path) {
  const std::string_view ext = extensionOf(path);
  std::string lower(ext);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == ".mp3") return AudioFormat::Mp3;
  if (lower == ".ogg") return AudioFormat::Ogg;
  if (lower == ".wav") return AudioFormat::Wav;
  return Error("unsupported audio extension " + Quote(ext));
}

// SDL_mixer recognises formats by content; the extension chose the decoder, so data of another
// format is refused as that decoder would refuse it.
std::optional<Error> CheckAudioSignature(AudioFormat f, const std::vector<uint8_t>& b) {
  auto starts = [&](const char* magic, size_t at = 0) {
    const size_t n = std::strlen(magic);
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
  };
  switch (f) {
    case AudioFormat::Wav:
      if (starts("RIFF") && starts("WAVE", 8)) return std::nullopt;
      return Error("decode wav: not a WAV file");
    case AudioFormat::Ogg:
      if (starts("OggS")) return std::nullopt;
      return Error("decode ogg: not an Ogg file");
    case AudioFormat::Mp3:
      if (starts("ID3") || (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)) {
        return std::nullopt;
      }
      return Error("decode mp3: not an MP3 file");
  }
  return std::nullopt;
}

}  // namespace tolvane
