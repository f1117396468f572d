// Which decoder a sound file gets: chosen by its extension, checked against its first bytes.
// Shared by the desktop mixer and the browser so both refuse the same files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sys/error.h"

namespace tolvane {

enum class AudioFormat { Mp3, Ogg, Wav };

// ".mp3", ".ogg" or ".wav", compared lower-cased; otherwise the error
// "unsupported audio extension %q" with the extension as spelled.
Result<AudioFormat> AudioFormatOf(std::string_view path);
// An error when the bytes cannot be a file of that format, as its decoder would refuse them.
std::optional<Error> CheckAudioSignature(AudioFormat f, const std::vector<uint8_t>& bytes);

}  // namespace tolvane
