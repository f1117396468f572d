// The player's settings at work: loaded at start for a game that offers the options screen,
// applied to the audio and to how long lines stay, and the text handed to the announcer.
#pragma once

#include <string>

#include "engine/state/settings.h"

namespace tolvane {

class Game;

// Offers the options screen: reads the settings file beside the save directory and applies it.
void OfferOptions(Game& g);
bool OptionsOffered(const Game& g);
const Settings& PlayerSettings(const Game& g);
// Applies s and writes it to the settings file (a failure is one log line: the game goes on).
void ChangeSettings(Game& g, const Settings& s);

// How long a line of text stays on screen, at the player's text speed.
double LineDuration(const Game& g, const std::string& line);
// A line whose time is up still stays: the player wants a click, or it is still being read.
bool LineHeld(Game& g);
// The player clicked a line away.
void LineSkipped(Game& g);
// Hands text to the platform for a screen reader, read aloud when the player asked for speech.
void AnnounceText(Game& g, const std::string& text);
// Announces the hover line when it has changed since the last update.
void AnnounceHover(Game& g);
// Announces the open dialog's line, or its offered choices, when they have changed.
void AnnounceDialog(Game& g);

}  // namespace tolvane
