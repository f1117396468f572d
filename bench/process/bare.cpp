// The floor of process start: a C++ program that links nothing else and exits.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc > 99) std::puts(argv[0]);
  return 0;
}
