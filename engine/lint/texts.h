// Every localised text of a game with an identifier from where it stands in the content
// ("scene/bedroom/hotspot/bed/look/1"), and the translations read from lang/XX.po files.
//
// An identifier names the record, the field and the text's place among that field's texts of its
// kind ("look/1" a spoken line, "use/flash/1", "use/end/1", "var/NAME" a variable's text); the
// two branches of an If count apart ("look/then/1", "look/else/1"). So adding or moving a text
// elsewhere leaves it alone, and a translation follows its text when the story grows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/i18n/po.h"
#include "engine/i18n/text.h"

namespace tolvane {

class Game;

// Where a text is shown.
enum TextBox : int {
  BoxSpeech,        // a spoken line: the speech bubble
  BoxDialogLine,    // a dialog node's line: the dialog box
  BoxDialogChoice,  // a dialog choice: one row of the dialog box
  BoxHover,         // a name in the status line's hover line (hotspot, exit, item, verb)
  BoxFlash,         // a flash message in the status line
  BoxEndCard,       // the end card
  BoxTopBar,        // a field of the top bar (a scene's title, a widget's label)
  BoxPanel,         // a line of a character panel
  BoxOther,         // a text the engine does not place itself
};

const char* TextBoxName(TextBox b);

struct GameText {
  std::string Id;
  std::string Record;  // for people: scene "bedroom" hotspot "bed" OnLook
  TextBox Box = BoxOther;
  std::string Speaker;  // a spoken line's speaker
  std::string Scene;    // the scene it belongs to, when it belongs to one
  const Text* Words = nullptr;
  // One of the engine's own texts, shared by every game: a game's translation of it goes to
  // Game::EngineWords, and it says nothing of the languages the game has.
  bool Engine = false;
};

// The game's texts that carry a language, in registry order, then the engine's own (by
// identifier), each once (an action shared by two
// records is listed where it is first reached). Expects the derived exits to be resolved. The
// pointers stay valid while the content is not changed.
std::vector<GameText> GameTexts(const Game& g);

// The language the texts are written in: Fallback, else that of the first text's first
// translation.
std::string SourceLanguage(const Game& g, const std::vector<GameText>& texts);
// The text as the game's first language has it: the msgid of its PO entry.
std::string SourceText(const Text& t, const std::string& source);

// The pseudo-language for testing layouts: every text made longer and accented.
inline constexpr const char* PseudoLanguage = "xx-pseudo";

// The languages the game has: those of its texts and those of its lang/XX.po files.
std::vector<std::string> GameLanguages(const Game& g, const std::vector<GameText>& texts);

// The PO file of language lang: from the game's TextsDir on disk when it sets one, else
// "assets/lang/LANG.po" among its assets; found is false when there is none.
struct TranslationFile {
  std::string Path;
  bool Found = false;
  PoFile Po;
};
TranslationFile ReadTranslation(const Game& g, const std::string& lang);

// Fills the texts of g with the translations of the languages shown (Lang and Fallback) from
// their PO files: an entry whose msgid is still the text's source adds or replaces the text's
// translation of that language. Outdated, fuzzy and empty entries are left out. Returns the
// problems found (malformed lines, outdated entries), one line each. The pseudo-language is made
// from the source texts. A game without PO files is left as it was.
std::vector<std::string> ApplyTranslations(Game& g);
// The same for the given languages.
std::vector<std::string> ApplyTranslations(Game& g, const std::vector<std::string>& langs);

}  // namespace tolvane
