// The CMake build's zarn-expand executable; cargo's (zarn-expand/ at the top
// of the repository) calls the same entry from Rust.
#include "zarn_expand.h"

int main(int argc, char** argv) { return zarn_expand_main(argc, argv); }
