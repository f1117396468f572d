/*
 * Turns a failed save or load into one line for the player. SaveFailedLine and LoadFailedLine pick
 * a reason for the error, pass both the sentence and the reason through the caller's overrides,
 * and put the reason into the sentence. A reason is found by the kind of the error or by how its
 * text begins, so the prefixes tested here must stay equal to those the errors are made with. The
 * texts are also tied to keys, one entry for each.
 */
#include "engine/state/messages.h"

#include <string_view>

#include "engine/model/errors.h"
#include "platform/sys/files.h"

namespace tolvane {

// The %s takes one of the reasons below, and the full stop is already here.
const Text MsgSaveFailed{{"en", "Saving failed: %s."}, {"hu", "Mentés sikertelen: %s."}};
const Text MsgLoadFailed{{"en", "Loading failed: %s."}, {"hu", "Betöltés sikertelen: %s."}};

// Reasons are fragments, in lower case and without a full stop, because they end a sentence:
// "Loading failed: the slot is empty."
const Text MsgSlotEmpty{{"en", "the slot is empty"}, {"hu", "a mentéshely üres"}};
const Text MsgSlotNotAFile{{"en", "the slot is not a file"}, {"hu", "a mentéshely nem fájl"}};
const Text MsgSaveTooLarge{{"en", "the save is too large"}, {"hu", "a mentés túl nagy"}};
const Text MsgSaveUnreadable{{"en", "the save cannot be read"}, {"hu", "a mentés nem olvasható"}};
const Text MsgSaveDamaged{{"en", "the save is damaged"}, {"hu", "a mentés sérült"}};
const Text MsgSaveTooNew{{"en", "the save is from a newer version"},
                         {"hu", "a mentés újabb verzióból való"}};
const Text MsgSaveForeign{{"en", "the save is from another game"},
                          {"hu", "a mentés más játékból való"}};
const Text MsgSaveFolder{{"en", "the save folder cannot be made"},
                         {"hu", "a mentési mappa nem jön létre"}};
const Text MsgDiskFull{{"en", "the disk is full"}, {"hu", "a lemez megtelt"}};
const Text MsgNoPermission{{"en", "access is denied"}, {"hu", "nincs hozzá jogosultság"}};
const Text MsgCannotWrite{{"en", "the file cannot be written"}, {"hu", "a fájl nem írható"}};
const Text MsgStateUnsaveable{{"en", "the game state cannot be written"},
                              {"hu", "a játékállás nem írható ki"}};
const Text MsgUnexpected{{"en", "an unexpected error"}, {"hu", "váratlan hiba"}};

// Short: the status line may share its row with an inventory.
const Text MsgSaveWhenIdle{{"en", "No saving while someone speaks."},
                           {"hu", "Beszéd közben nem lehet menteni."}};
const Text MsgLoadWhenIdle{{"en", "No loading while someone speaks."},
                           {"hu", "Beszéd közben nem lehet betölteni."}};
const Text MsgKeyWhenIdle{{"en", "Not while someone speaks."},
                          {"hu", "Beszéd közben ez nem megy."}};

namespace {

// The entries stand below the texts because objects in one source file are constructed from top to
// bottom, and each entry is handed its text while it is constructed.
const EngineTextEntry saveFailedEntry{"engine/save/save-failed", MsgSaveFailed};
const EngineTextEntry loadFailedEntry{"engine/save/load-failed", MsgLoadFailed};
const EngineTextEntry slotEmptyEntry{"engine/save/slot-empty", MsgSlotEmpty};
const EngineTextEntry slotNotAFileEntry{"engine/save/slot-not-a-file", MsgSlotNotAFile};
const EngineTextEntry saveTooLargeEntry{"engine/save/save-too-large", MsgSaveTooLarge};
const EngineTextEntry saveUnreadableEntry{"engine/save/save-unreadable", MsgSaveUnreadable};
const EngineTextEntry saveDamagedEntry{"engine/save/save-damaged", MsgSaveDamaged};
const EngineTextEntry saveTooNewEntry{"engine/save/save-too-new", MsgSaveTooNew};
const EngineTextEntry saveForeignEntry{"engine/save/save-foreign", MsgSaveForeign};
const EngineTextEntry saveFolderEntry{"engine/save/save-folder", MsgSaveFolder};
const EngineTextEntry diskFullEntry{"engine/save/disk-full", MsgDiskFull};
const EngineTextEntry noPermissionEntry{"engine/save/no-permission", MsgNoPermission};
const EngineTextEntry cannotWriteEntry{"engine/save/cannot-write", MsgCannotWrite};
const EngineTextEntry stateUnsaveableEntry{"engine/save/state-unsaveable", MsgStateUnsaveable};
const EngineTextEntry unexpectedEntry{"engine/save/unexpected", MsgUnexpected};
const EngineTextEntry saveWhenIdleEntry{"engine/save/save-when-idle", MsgSaveWhenIdle};
const EngineTextEntry loadWhenIdleEntry{"engine/save/load-when-idle", MsgLoadWhenIdle};
const EngineTextEntry keyWhenIdleEntry{"engine/save/key-when-idle", MsgKeyWhenIdle};

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool startsWith(const Error& err, std::string_view prefix) {
  return err.Text().rfind(prefix, 0) == 0;
}

// The first match wins, so the order of the tests matters. The reference returned is to one of the
// constants above and stays valid after the call.
const Text& saveReason(const Error& err) {
  // Causes the player can act on come before the step that failed: a full disk met while making
  // the folder is reported as a full disk, not as a folder that cannot be made.
  if (Is(err, ErrNoSpace)) return MsgDiskFull;
  if (Is(err, ErrPermission)) return MsgNoPermission;
  if (startsWith(err, "tolvane: save mkdir: ")) return MsgSaveFolder;
  if (startsWith(err, "tolvane: save marshal: ")) return MsgStateUnsaveable;
  // Tested before the general write prefix, so that an error matching both gets the more exact
  // reason.
  if (Is(err, ErrNotRegular)) return MsgSlotNotAFile;
  if (startsWith(err, "tolvane: save write: ")) return MsgCannotWrite;
  return MsgUnexpected;
}

const Text& loadReason(const Error& err) {
  // These kinds go before the read prefix below, which would otherwise turn a missing or oversized
  // file into "the save cannot be read" if the error's text starts that way.
  if (Is(err, ErrNotExist)) return MsgSlotEmpty;
  if (Is(err, ErrNotRegular)) return MsgSlotNotAFile;
  if (Is(err, ErrTooLarge)) return MsgSaveTooLarge;
  if (startsWith(err, "tolvane: load read: ")) return MsgSaveUnreadable;
  if (startsWith(err, "tolvane: load unmarshal: ")) return MsgSaveDamaged;
  if (startsWith(err, "tolvane: save version ")) return MsgSaveTooNew;
  // A scene or theme that is not known here is taken as the sign of another game's save.
  if (Is(err, ErrUnknownScene) || startsWith(err, "tolvane: unknown theme ")) {
    return MsgSaveForeign;
  }
  // Reached by an error that matches no kind or prefix above, including one whose prefix was
  // reworded elsewhere; the player still gets a complete sentence.
  return MsgUnexpected;
}

}  // namespace

// The sentence and the reason are looked up in words separately, so a game can replace one and
// keep the other.
Text SaveFailedLine(const Error& err, const TextOverrides& words) {
  return Format(words(MsgSaveFailed), {words(saveReason(err))});
}

// An ErrNotExist gives MsgSlotEmpty, and without overrides the English line reads "Loading failed:
// the slot is empty."
Text LoadFailedLine(const Error& err, const TextOverrides& words) {
  return Format(words(MsgLoadFailed), {words(loadReason(err))});
}

}  // namespace tolvane
