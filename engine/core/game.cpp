/*
 * Turns an author's record into a live game and implements the small state operations of Game. New
 * keeps the registries the record brought, fills in the absent ones and replaces all run-time
 * state. Stage changes, restarts, loads and quitting are only noted in that state, not carried out
 * on the spot. The builder helpers at the end wrap or run a function that makes a game.
 */
#include "engine/core/game.h"
#include "engine/core/game_builder.h"
#include "engine/core/runtime.h"
#include "engine/i18n/font.h"
#include "engine/theme/theme.h"
#include "engine/verb/verb.h"

namespace tolvane {

// game.h only declares Runtime, so it has to be created and deleted here, where its full
// definition is known.
RuntimeHolder::RuntimeHolder() : p_(new Runtime) {}
RuntimeHolder::~RuntimeHolder() {
  delete p_;
}
// A moved-from holder is empty: it may only be destroyed or assigned to.
RuntimeHolder::RuntimeHolder(RuntimeHolder&& o) noexcept : p_(o.p_) {
  o.p_ = nullptr;
}
// The swap hands the old runtime to o, whose destructor frees it. In New, o is a temporary, so the
// replaced state is gone by the end of that statement.
RuntimeHolder& RuntimeHolder::operator=(RuntimeHolder&& o) noexcept {
  std::swap(p_, o.p_);
  return *this;
}

// The order of the steps is binding: the default verbs and preset themes need the registries of
// step 2, and the active theme and flags would be wiped if they were set before step 3.
std::unique_ptr<Game> New(Game spec) {
  // 1. The author's record, every field taken over.
  auto g = std::make_unique<Game>(std::move(spec));

  // 2. Registries the author did not supply.
  if (!g->ItemManager) g->ItemManager = NewManager<Item>();
  if (!g->SceneManager) g->SceneManager = NewManager<Scene>();
  if (!g->CharacterManager) g->CharacterManager = NewManager<Character>();
  if (!g->DialogManager) g->DialogManager = NewManager<Dialog>();
  if (!g->ScriptManager) g->ScriptManager = NewManager<Script>();
  if (!g->AssetManager) g->AssetManager = NewManager<Asset>();
  if (!g->VerbManager) g->VerbManager = NewManager<Verb>();
  if (!g->WidgetManager) g->WidgetManager = NewManager<Widget>();
  if (!g->ThemeManager) g->ThemeManager = NewManager<tolvane::Theme>();
  if (!g->StageManager) g->StageManager = NewManager<Stage>();

  // 3. Owned run-time objects are always fresh, whatever the record held.
  g->State = NewState();
  g->Inventory = NewInventory();
  g->Audio = AudioPlayer{};
  g->Input = tolvane::Input{};
  // A fresh runtime: no characters, an inactive fade, the verb "look", nothing pending.
  g->runtime = RuntimeHolder{};
  // Has to follow the new runtime, which would otherwise discard it.
  g->rt().draw.loaded = std::make_unique<loadedAssets>(g->Width, g->Height);

  // 4. Default verbs only for a game that brought none.
  if (g->VerbManager->Len() == 0) registerDefaultVerbs(*g);

  // 5. Presets skip names the game registered itself.
  RegisterPresetThemes(*g);

  // 6. Checked by Validate, not here.
  g->rt().activeTheme = g->StartTheme.empty() ? "classic-verbix" : g->StartTheme;

  // 7.
  for (const auto& f : g->Flags) g->State.SetFlag(f);

  // 8.
  return g;
}

const std::string& Game::CurrentScene() const {
  return rt().scene.current;
}
const std::string& Game::PreviousScene() const {
  return rt().scene.previous;
}
const std::string& Game::CurrentStage() const {
  return rt().stage.current;
}
const std::string& Game::PreviousStage() const {
  return rt().stage.previous;
}
bool Game::Started() const {
  return rt().stage.started;
}
const std::string& Game::SelectedVerb() const {
  return rt().hud.selectedVerb;
}
void Game::SetSelectedVerb(const std::string& s) {
  rt().hud.selectedVerb = s;
}
const std::string& Game::HoverLabel() const {
  return rt().hud.hoverLabel;
}
// A plain label names no item or noun, so those of an earlier hover are cleared with it.
void Game::SetHoverLabel(const std::string& s) {
  rt().hud.hoverLabel = s;
  rt().hud.hoverItem.clear();
  rt().hud.hoverNoun = Noun{};
}
// A second call before the change is applied replaces the first.
void Game::GoToStage(const std::string& name) {
  rt().stage.pending.stage = name;
}
void Game::Restart() {
  rt().stage.pending.restart = true;
}
// Dropping afterLoad keeps an action meant for an earlier request from running after this one.
void Game::LoadLater(int slot) {
  rt().stage.pending.load = slot;
  rt().stage.pending.afterLoad = nullptr;
}
void Game::Quit() {
  rt().stage.quitting = true;
}
// The name is not checked here; Theme looks it up on each call and needs it to be registered.
void Game::UseTheme(const std::string& name) {
  rt().activeTheme = name;
}

// Also false when the current stage is not registered, as with an empty name before the first
// stage is entered.
bool Game::OnWorldStage() const {
  if (!StageManager) return false;
  const Stage* s = StageManager->Find(rt().stage.current);
  return s && s->World;
}

// The whole record is replaced, so nothing of the previous line carries over.
void Game::SetSpeech(const std::string& speaker, const std::string& text) {
  rt().hud.speech = speechState{.Active = true, .Speaker = speaker, .Text = text};
}

void Game::ClearSpeech() {
  rt().hud.speech = speechState{};
}

// The text becomes a plain string now, in the language of the moment. A new line replaces the one
// showing and starts the timer again at 2.0.
void Game::FlashLine(const Text& text) {
  rt().hud.flash = text.String();
  rt().hud.flashTimer = 2.0;
}

void Game::DrawText(Image& dst, const std::string& s, int x, int y, std::optional<Color> c) const {
  drawText(dst, s, x, y, c);
}

// An unregistered item, or one with an empty description, is shown under its bare name.
Text Game::ItemLabel(const std::string& name) const {
  if (ItemManager) {
    if (const Item* it = ItemManager->Find(name); it && !it->Description.Empty()) {
      return it->Description;
    }
  }
  return plain(name);
}

tolvane::Theme Game::Theme() const {
  return ThemeManager->MustGet(rt().activeTheme);
}

// Creates the registry when there is none, so it also works on a record not yet given to New. A
// repeated call finds the names taken and adds nothing.
void RegisterPresetThemes(Game& g) {
  if (!g.ThemeManager) g.ThemeManager = NewManager<Theme>();
  for (Theme (*build)() :
       {classicVerbixTheme, pennetCoinTheme, paperNotebookTheme, terminalGreenTheme}) {
    Theme t = build();
    // A game's own theme under a preset's name wins.
    if (!g.ThemeManager->Has(t.Name)) g.ThemeManager->Register(std::move(t));
  }
}

// Unlike the themes, the names are not checked first, so New calls this only for an empty
// registry. A game that registers even one verb gets none of these.
void registerDefaultVerbs(Game& g) {
  g.VerbManager->Register({.Name = "look", .Label = {{"en", "Look at"}, {"hu", "Nézd"}}});
  g.VerbManager->Register({.Name = "use", .Label = {{"en", "Use"}, {"hu", "Használd"}}});
  g.VerbManager->Register({.Name = "talk", .Label = {{"en", "Talk to"}, {"hu", "Beszélj"}}});
  g.VerbManager->Register({.Name = "take", .Label = {{"en", "Take"}, {"hu", "Vedd fel"}}});
}

// Nothing is built until the returned builder is called. A game that already starts on a world
// stage passes unchanged.
GameBuilder InTheWorld(GameBuilder build) {
  return [build = std::move(build)]() -> std::unique_ptr<Game> {
    std::unique_ptr<Game> g = build();
    if (!g) return g;
    const Stage* start = g->StageManager->Find(g->StartStage);
    if (start && start->World) return g;
    // The first world stage in the registry's order is taken; without one, StartStage stays as it
    // was.
    for (const std::string& name : g->StageManager->order) {
      if (g->StageManager->MustRef(name).World) {
        g->StartStage = name;
        break;
      }
    }
    return g;
  };
}

// Builds a whole game just to read two settings, then drops it. The result is empty when there is
// no game or it starts in the world already; an unregistered start stage counts as a title and
// gives StartScene.
std::string SceneAfterTitle(const GameBuilder& build) {
  std::unique_ptr<Game> g = build ? build() : nullptr;
  if (!g) return "";
  const Stage* start = g->StageManager->Find(g->StartStage);
  return start && start->World ? "" : g->StartScene;
}

}  // namespace tolvane
