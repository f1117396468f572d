// SDL2 and SDL_mixer, loaded when first asked for instead of at process start: a headless run
// never loads them, and the mixer with its codecs comes only when the sound device is opened.
// The headers give the types; sdl_calls.h routes the calls through the loaded library.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#define TOLVANE_SDL_FUNCTIONS(X)   \
  X(SDL_BuildAudioCVT)             \
  X(SDL_ConvertAudio)              \
  X(SDL_CreateRenderer)            \
  X(SDL_CreateTexture)             \
  X(SDL_CreateWindow)              \
  X(SDL_DestroyRenderer)           \
  X(SDL_DestroyTexture)            \
  X(SDL_DestroyWindow)             \
  X(SDL_FillRect)                  \
  X(SDL_GL_GetProcAddress)         \
  X(SDL_GameControllerClose)       \
  X(SDL_GameControllerGetAxis)     \
  X(SDL_GameControllerGetJoystick) \
  X(SDL_GameControllerOpen)        \
  X(SDL_GetError)                  \
  X(SDL_GetMouseState)             \
  X(SDL_GetNumVideoDrivers)        \
  X(SDL_GetRendererInfo)           \
  X(SDL_GetRendererOutputSize)     \
  X(SDL_GetVideoDriver)            \
  X(SDL_GetWindowDisplayMode)      \
  X(SDL_GetWindowFlags)            \
  X(SDL_GetWindowSize)             \
  X(SDL_GetWindowSizeInPixels)     \
  X(SDL_GetWindowSurface)          \
  X(SDL_InitSubSystem)             \
  X(SDL_IsGameController)          \
  X(SDL_JoystickInstanceID)        \
  X(SDL_LockSurface)               \
  X(SDL_MapRGB)                    \
  X(SDL_NumJoysticks)              \
  X(SDL_PollEvent)                 \
  X(SDL_QuitSubSystem)             \
  X(SDL_RWFromConstMem)            \
  X(SDL_RenderClear)               \
  X(SDL_RenderCopy)                \
  X(SDL_RenderPresent)             \
  X(SDL_RenderSetVSync)            \
  X(SDL_SetHint)                   \
  X(SDL_SetRenderDrawColor)        \
  X(SDL_SetTextureBlendMode)       \
  X(SDL_SetTextureScaleMode)       \
  X(SDL_SetWindowFullscreen)       \
  X(SDL_SetWindowSize)             \
  X(SDL_StartTextInput)            \
  X(SDL_StopTextInput)             \
  X(SDL_UnlockSurface)             \
  X(SDL_UpdateTexture)             \
  X(SDL_UpdateWindowSurfaceRects)

#define TOLVANE_MIXER_FUNCTIONS(X) \
  X(Mix_AllocateChannels)          \
  X(Mix_FreeChunk)                 \
  X(Mix_FreeMusic)                 \
  X(Mix_GetChunk)                  \
  X(Mix_HaltChannel)               \
  X(Mix_HaltMusic)                 \
  X(Mix_Init)                      \
  X(Mix_LoadMUSType_RW)            \
  X(Mix_LoadWAV_RW)                \
  X(Mix_MusicDuration)             \
  X(Mix_OpenAudio)                 \
  X(Mix_PlayChannel)               \
  X(Mix_PlayMusic)                 \
  X(Mix_Playing)                   \
  X(Mix_PlayingMusic)              \
  X(Mix_QuerySpec)                 \
  X(Mix_QuickLoad_RAW)             \
  X(Mix_Quit)                      \
  X(Mix_RegisterEffect)            \
  X(Mix_Volume)                    \
  X(Mix_VolumeMusic)

namespace tolvane::sdllib {

// A declarator cannot be parenthesised. NOLINTNEXTLINE(bugprone-macro-parentheses)
#define TOLVANE_SDL_POINTER(f) decltype(&::f) f = nullptr;
struct Sdl {
  TOLVANE_SDL_FUNCTIONS(TOLVANE_SDL_POINTER)
};
struct Mixer {
  TOLVANE_MIXER_FUNCTIONS(TOLVANE_SDL_POINTER)
};
#undef TOLVANE_SDL_POINTER

// Loaded on the first call, once for the process; null when the library, or a function of it,
// is missing, and loadError() then says what.
const Sdl* sdl();
const Mixer* mixer();
std::string loadError();

}  // namespace tolvane::sdllib
