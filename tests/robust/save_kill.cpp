// Kills a process at random moments while it saves, again and again, and checks after every
// kill that the slot still loads and that at most one temporary file (slot1.json.tmp.PID.N) was
// left beside it; then that the next save removes it.
//
//   save_kill DIR [KILLS] [SEED]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game.h"
#include "engine/run/loop.h"

namespace {

using namespace tolvane;
namespace fs = std::filesystem;

// Used for the game that saves and for a new probe after each kill. A setup failure ends the
// process with status 2, apart from the 1 that a failed check returns.
std::unique_ptr<Game> buildGame(const std::string& dir) {
  Game spec;
  spec.Title = "save kill";
  spec.Width = 320;
  spec.Height = 200;
  spec.StartStage = "world";
  spec.StartScene = "room";
  spec.SaveDir = dir;
  auto g = New(std::move(spec));
  g->AssetManager->Register(Asset{"room", "save-kill-missing/room.png", AssetImage});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  g->SceneManager->Register(
      Scene{.Name = "room", .Background = "room", .Actors = std::vector<SceneActor>{}});
  if (auto err = prepareRun(*g)) {
    std::fprintf(stderr, "save_kill: %s\n", err->Text().c_str());
    std::exit(2);
  }
  return g;
}

// Large enough that a save takes a while and most kills land inside one.
void fill(Game& g, long long round) {
  ValueList big;
  // Rounds never share a value, as 20000 entries fit inside the 100000 spacing: round 1 holds
  // 100000 to 119999.
  for (int i = 0; i < 20000; ++i) big.push_back(static_cast<long long>(round * 100000 + i));
  g.State.SetVar("big", big);
  g.State.SetVar("round", round);
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: save_kill DIR [KILLS] [SEED]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int kills = argc > 2 ? std::atoi(argv[2]) : 200;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoll(argv[3])) : 1;
  // An existing folder is not emptied, and a file in it that is neither the slot nor one of its
  // temporaries fails the run at the first kill.
  fs::create_directories(dir);
  auto g = buildGame(dir);
  fill(*g, 0);
  // The slot must exist before the first fork, or a kill during the very first save could rightly
  // leave none.
  if (auto err = g->Save(1)) {
    std::fprintf(stderr, "save_kill: first save: %s\n", err->Text().c_str());
    return 1;
  }
  // How long one save takes here; kills fall anywhere in the first few.
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) (void)g->Save(1);
  const auto saveUs = std::max<long long>(1, std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - t0)
                                                     .count() /
                                                 5);
  std::mt19937 rng(seed);
  // With a save of 5000 us the delay is 0 to 20000 us, so some kills also land before the child
  // has saved at all. The floor of 1 on saveUs keeps the range from shrinking to zero alone.
  std::uniform_int_distribution<long long> delay(0, 4 * saveUs);
  int leftovers = 0;
  for (int k = 0; k < kills; ++k) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("save_kill: fork");
      return 1;
    }
    // The child works on its forked copy of the game and loops until killed, so the parent's copy
    // stays at round 0.
    if (pid == 0) {
      for (long long round = 1;; ++round) {
        fill(*g, round);
        (void)g->Save(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    ::kill(pid, SIGKILL);
    // Waiting for the child to be gone comes before listing the folder, which could otherwise
    // still change under the checks.
    int status = 0;
    ::waitpid(pid, &status, 0);

    const auto names = entries(dir);
    bool slot = false;
    int others = 0;
    for (const auto& n : names) {
      if (n == "slot1.json") {
        slot = true;
      } else if (n.rfind("slot1.json.tmp.", 0) == 0) {
        ++others;
        // Since more than one temporary fails the run, this total equals the number of kills after
        // which one was present; a file that outlives an early kill is counted again.
        ++leftovers;
      } else {
        std::fprintf(stderr, "save_kill: kill %d left %s\n", k + 1, n.c_str());
        return 1;
      }
    }
    // A new game has to take its state from the disk; loading into g would also overwrite the
    // state the next child inherits.
    auto probe = buildGame(dir);
    auto err = probe->Load(1);
    if (!slot || others > 1 || err) {
      std::fprintf(stderr, "save_kill: kill %d: slot %s, %d leftovers, load: %s\n", k + 1,
                   slot ? "present" : "missing", others, err ? err->Text().c_str() : "ok");
      return 1;
    }
  }
  if (auto err = g->Save(1)) {
    std::fprintf(stderr, "save_kill: last save: %s\n", err->Text().c_str());
    return 1;
  }
  // Comparing the whole list catches a missing slot as well as an extra file, and with one
  // expected name the listing order does not matter.
  if (entries(dir) != std::vector<std::string>{"slot1.json"}) {
    std::fprintf(stderr, "save_kill: the next save did not remove the leftover\n");
    return 1;
  }
  std::printf(
      "save_kill: %d kills (seed %u, one save %lld us): slot always loadable, %d kills left the "
      "one temporary file, the next save removed it\n",
      kills, seed, saveUs, leftovers);
  return 0;
}
