// The peer of the process budgets: a program that links the libraries the game links and exits.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

int main(int argc, char** argv) {
  // Never true; keeps each library a real dependency whatever the linker drops.
  if (argc > 99) {
    SDL_Init(0);
    Mix_Init(0);
    std::puts(argv[0]);
  }
  return 0;
}
