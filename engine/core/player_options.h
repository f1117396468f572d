// The player's settings at work: loaded at start for a game that offers the options screen,
// applied to the audio and to how long lines stay, and the text handed to the announcer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/state/settings.h"

namespace tolvane {

class Game;

// Set when the command line chose the language: it wins over the player's stored one.
extern bool LanguageFromCommandLine;

// This run is the player's own: the settings file beside the save directory is read at start
// and every change is written to it. Called before the start; without it a game that offers the
// options starts from the defaults and stores nothing, so a test run or a recording is not
// changed by what a player chose.
void UsePlayerSettings(Game& g);
// Settings read from path at start and never written (a test that asks for them).
void StartFromSettings(Game& g, const std::string& path);

// Offers the options screen: reads the settings file when the run has one, and applies it.
void OfferOptions(Game& g);
// The game's languages, kept when it has more than one; the player's stored language is shown
// from the start unless the command line chose. Their texts are filled in before the start.
void OfferLanguages(Game& g, const std::vector<std::string>& langs);
// Shows the game's texts in lang from now on, and stores it.
void ChangeLanguage(Game& g, const std::string& lang);
// The window's fullscreen as the backend reports it: a change (F11) is stored.
void WindowFullscreenIs(Game& g, bool full);
// Takes the fullscreen the window should be switched to, if any.
std::optional<bool> TakeFullscreenRequest(Game& g);
bool OptionsOffered(const Game& g);
const Settings& PlayerSettings(const Game& g);
// Applies s and writes it to the settings file (a failure is one log line: the game goes on).
// A changed fullscreen is asked of the window.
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
