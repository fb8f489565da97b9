// zarn-expand on the generator's cases in testdata/expand/gen_*.rs: the
// tool's whole output (unformatted) and exit status must equal the checked-in
// gen_*.expected. ZARN_UPDATE_GOLDEN=1 rewrites the expectations.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

TEST(DeriveExpand, GeneratorCasesMatch) {
  const std::string dir = std::string(ZARN_TESTDATA_DIR) + "/expand";
  const bool update = std::getenv("ZARN_UPDATE_GOLDEN") != nullptr;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("gen_", 0) != 0 || entry.path().extension() != ".rs") {
      continue;
    }
    SCOPED_TRACE(name);
    ++count;
    const std::string out = ::testing::TempDir() + "zarn_gen_" + name + ".out";
    const std::string command = std::string("'") + ZARN_EXPAND_PATH +
                                "' --no-format '" + entry.path().string() +
                                "' >'" + out + "' 2>&1";
    int raw = std::system(command.c_str());
    std::string got = "status " +
                      std::to_string(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1) +
                      "\n" + slurp(out);
    std::remove(out.c_str());
    // The tool names the file as given; keep only its name.
    for (std::size_t at; (at = got.find(dir + "/")) != std::string::npos;) {
      got.erase(at, dir.size() + 1);
    }
    std::filesystem::path expected = entry.path();
    expected.replace_extension(".expected");
    if (update) {
      std::ofstream(expected, std::ios::binary) << got;
    } else {
      EXPECT_EQ(got, slurp(expected.string()));
    }
  }
  EXPECT_GT(count, 0);
}

}  // namespace
