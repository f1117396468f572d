// Two processes save one slot again and again, as two copies of the game on one save folder
// would, while a third reads it. Every save must succeed and every read must find a whole save
// that loads; afterwards nothing but the slot is left in the folder.
//
//   save_race DIR [SECONDS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/state/save.h"
#include "platform/sys/files.h"

namespace {

using namespace tolvane;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

std::unique_ptr<Game> buildGame(const std::string& dir) {
  auto g = New(Game{.Title = "save race", .Width = 320, .Height = 200, .SaveDir = dir});
  g->SceneManager->Register(Scene{.Name = "room"});
  return g;
}

// A writer: saves until the time is up, each save a little different. Exit status: the number of
// failed saves (capped).
int writer(const std::string& dir, int who, clock_type::time_point until) {
  auto g = buildGame(dir);
  ValueList big;
  for (int i = 0; i < 2000; ++i) big.push_back(static_cast<long long>(i));
  g->State.SetVar("big", big);
  long long saves = 0;
  int failed = 0;
  while (clock_type::now() < until) {
    g->State.SetVar("writer", who);
    g->State.SetVar("round", ++saves);
    if (auto err = g->Save(1)) {
      if (failed++ < 5)
        std::fprintf(stderr, "save_race: writer %d: %s\n", who, err->Text().c_str());
    }
  }
  std::printf("save_race: writer %d: %lld saves, %d failed\n", who, saves, failed);
  return failed > 100 ? 100 : failed;
}

// The reader: reads and decodes the slot until the time is up. Exit status: torn reads (capped).
int reader(const std::string& dir, clock_type::time_point until) {
  auto g = buildGame(dir);
  const std::string path = slotPath(*g, 1);
  long long reads = 0;
  int torn = 0;
  while (clock_type::now() < until) {
    auto bytes = ReadGameFile(path);
    if (!bytes) {
      if (Is(bytes.error(), ErrNotExist)) continue;  // before the first save
      ++torn;
      std::fprintf(stderr, "save_race: read: %s\n", bytes.error().Text().c_str());
      continue;
    }
    ++reads;
    auto doc =
        decodeSave(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!doc || !doc->state.vars.count("round")) {
      if (torn++ < 5) {
        std::fprintf(stderr, "save_race: a read of %zu bytes is no whole save: %s\n", bytes->size(),
                     doc ? "no round" : doc.error().Text().c_str());
      }
    }
  }
  std::printf("save_race: reader: %lld reads, %d torn\n", reads, torn);
  return torn > 100 ? 100 : torn;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: save_race DIR [SECONDS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto until = clock_type::now() + std::chrono::seconds(seconds);
  std::vector<pid_t> pids;
  for (int who = 0; who < 3; ++who) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("save_race: fork");
      return 1;
    }
    if (pid == 0) {
      const int status = who < 2 ? writer(dir, who + 1, until) : reader(dir, until);
      std::fflush(nullptr);
      ::_exit(status);
    }
    pids.push_back(pid);
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  if (left != std::vector<std::string>{"slot1.json"}) {
    std::fprintf(stderr, "save_race: the folder holds %zu entries besides the slot\n",
                 left.size() - 1);
    ok = false;
  }
  auto probe = buildGame(dir);
  if (auto err = probe->Load(1)) {
    std::fprintf(stderr, "save_race: the last save does not load: %s\n", err->Text().c_str());
    ok = false;
  }
  if (!ok) {
    std::fprintf(stderr, "save_race: FAILED\n");
    return 1;
  }
  std::printf(
      "save_race: %d s, two writers and a reader on one slot: no failed save, no torn "
      "read\n",
      seconds);
  return 0;
}
