// libFuzzer target: zarn_entry through the record encoding, malformed records
// included. The checks live in fuzz_targets.h, shared with the corpus replay
// test; a violated property aborts with its description.
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (std::string problem = zarn::fuzz::fuzz_entry(data, size);
      !problem.empty()) {
    std::fprintf(stderr, "fuzz_entry: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
