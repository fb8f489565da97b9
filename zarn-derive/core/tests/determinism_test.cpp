// The same item always gives the same bytes out of zarn_entry: across calls
// with a different heap in between, and across processes (each with its own
// address layout), so no ordering may hang on addresses or hashes of them and
// no byte of the answer may be left uninitialised.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "abi/wire.h"
#include "lex/lexer.h"
#include "zarn/abi.h"

namespace zarn::abi {
namespace {

// Items whose answers depend on sets and lists the core builds: many type
// parameters (the name set), many fields and variants (the usage list), bound
// lifetimes (the underscore count), and the error and panic roads.
std::vector<std::string> items() {
  std::string params, uses, fields, variants;
  for (int i = 0; i < 64; ++i) {
    std::string t = "T" + std::to_string(i * 7919 % 1000);
    params += ", " + t + ": Clone";
    uses += "&'a " + t + ", ";
  }
  for (int i = 0; i < 200; ++i) {
    fields += "f" + std::to_string(i) + ": Cell<&'a K" + std::to_string(i % 9) +
              ">, ";
    variants += "V" + std::to_string(i) + "(&'a u8), ";
  }
  std::string k;
  for (int i = 0; i < 9; ++i) k += ", K" + std::to_string(i);
  return {
      "struct Wide<'a" + params + ">(" + uses +
          ") where T7: for<'zarn> "
          "Fn(&'zarn u8);",
      "#[zarn(prove_covariance_manually)] struct Man<'a" + k + "> { " + fields +
          "}",
      "enum Many<'a> { " + variants + "}",
      "struct Free" + ("<X" + params + ">") + "(X);",
      "struct Two<'a, 'b>(&'a u8, &'b u8);",
      "union U { a: u8 }",
      "struct Bad<'a> { a: &'a }",
  };
}

// FNV-1a over status, records, text and message of each item's answer.
std::vector<std::uint64_t> answer_digests() {
  std::vector<std::uint64_t> digests;
  for (const std::string& item : items()) {
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(item, arena);
    EXPECT_TRUE(lexed.ok()) << item;
    Encoded input;
    EXPECT_EQ(encode(lexed.tokens, input), "");
    zarn_output out;
    std::int32_t status =
        zarn_entry(ZARN_OP_DERIVE, input.records.data(), input.records.size(),
                   input.text.data(), input.text.size(), &out);
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, std::size_t n) {
      const unsigned char* b = static_cast<const unsigned char*>(p);
      for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(&status, sizeof status);
    mix(out.tokens, out.n_tokens * sizeof(zarn_token));
    mix(out.text, out.n_text);
    mix(out.message, out.n_message);
    zarn_output_free(&out);
    digests.push_back(h);
  }
  return digests;
}

TEST(DeterminismTest, RepeatedCallsGiveTheSameBytes) {
  std::vector<std::uint64_t> first = answer_digests();
  // Reshape the heap so that a second run gets other addresses.
  std::vector<std::unique_ptr<char[]>> junk;
  for (int i = 1; i < 2000; ++i) junk.emplace_back(new char[i * 37 % 4096 + 1]);
  for (std::size_t i = 0; i < junk.size(); i += 2) junk[i].reset();
  EXPECT_EQ(answer_digests(), first);
}

// Not a test of its own: prints the digests for the test below, which runs
// this binary again with only this case enabled.
TEST(DeterminismTest, DISABLED_PrintDigests) {
  for (std::uint64_t d : answer_digests()) {
    std::printf("answer-digest %016llx\n", static_cast<unsigned long long>(d));
  }
}

std::vector<std::uint64_t> digests_from_new_process() {
  // Read here: inside popen's shell, /proc/self/exe is the shell.
  std::string command =
      "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
      "' --gtest_also_run_disabled_tests "
      "--gtest_filter=DeterminismTest.DISABLED_PrintDigests 2>/dev/null";
  std::vector<std::uint64_t> digests;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return digests;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    unsigned long long d = 0;
    if (std::sscanf(line, "answer-digest %llx", &d) == 1) digests.push_back(d);
  }
  EXPECT_EQ(pclose(pipe), 0);
  return digests;
}

TEST(DeterminismTest, OtherProcessesGiveTheSameBytes) {
  std::vector<std::uint64_t> here = answer_digests();
  EXPECT_EQ(digests_from_new_process(), here);
  EXPECT_EQ(digests_from_new_process(), here);
}

}  // namespace
}  // namespace zarn::abi
