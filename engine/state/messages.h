// What the player reads on the flash line when saving or loading fails or has to wait.
#pragma once

#include "engine/i18n/engine_texts.h"
#include "engine/i18n/text.h"
#include "platform/sys/error.h"

namespace tolvane {

extern const Text MsgSaveFailed;  // "%s": one of the reasons below
extern const Text MsgLoadFailed;

extern const Text MsgSlotEmpty;
extern const Text MsgSlotNotAFile;
extern const Text MsgSaveTooLarge;
extern const Text MsgSaveUnreadable;
extern const Text MsgSaveDamaged;
extern const Text MsgSaveTooNew;
extern const Text MsgSaveForeign;
extern const Text MsgSaveFolder;
extern const Text MsgDiskFull;
extern const Text MsgNoPermission;
extern const Text MsgCannotWrite;
extern const Text MsgStateUnsaveable;
extern const Text MsgUnexpected;

// A key pressed while a line is spoken or a sequence plays, when its action waits for the player.
extern const Text MsgSaveWhenIdle;
extern const Text MsgLoadWhenIdle;
extern const Text MsgKeyWhenIdle;

// The flash line for an error of Game::Save or Game::Load: the reason told in the game's words,
// since the error's own text is for the developer; words are the game's versions of these texts.
Text SaveFailedLine(const Error& err, const TextOverrides& words = TextOverrides{});
Text LoadFailedLine(const Error& err, const TextOverrides& words = TextOverrides{});

}  // namespace tolvane
