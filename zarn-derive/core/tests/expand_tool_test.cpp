// The zarn-expand tool, run as a user runs it on files in testdata/expand:
// which items it finds and what it hands the derive, exit statuses and
// messages. Expansions themselves are the generator's tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

const std::string kData = std::string(ZARN_TESTDATA_DIR) + "/expand/";

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// Runs the tool with `args` (a shell fragment) and collects its exit status
// and both output streams.
ToolRun run(const std::string& args) {
  const std::string base =
      ::testing::TempDir() + "zarn_expand_" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
      std::to_string(getpid());
  const std::string command = std::string("'") + ZARN_EXPAND_PATH + "' " +
                              args + " >'" + base + ".out' 2>'" + base +
                              ".err'";
  ToolRun r;
  int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(base + ".out");
  r.err = slurp(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return r;
}

// Each derived item as the derive receives it: derive attributes gone, other
// attributes and doc comments kept, cut at the right `;` or brace body.
constexpr char kFoundItems[] =
    "# [doc = \" Documented.\"] # [repr (C)] pub struct Plain < 'a > { text : "
    "& 'a str , }\n\n"
    "pub (crate) struct Tuple < T > (T) where T : Fn () -> u8 ;\n\n"
    "enum Braced < const N : usize , T > where T : Tr < { N + 1 } > { A (T) , "
    "}\n\n"
    "union U { a : u8 }\n\n"
    "struct Unit ;\n";

TEST(ExpandTool, FindsDerivedItemsInSourceOrder) {
  ToolRun file = run("--print-input --no-format '" + kData + "found.rs'");
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, kFoundItems);
  EXPECT_EQ(file.err, "");

  ToolRun piped = run("--print-input --no-format - < '" + kData + "found.rs'");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, kFoundItems);
}

// Every place the compiler expands the derive in, with what the tool
// cannot decide said on stderr: the `cfg_attr` condition, a macro that
// mentions the derive, a module in another file.
TEST(ExpandTool, FindsDerivedItemsWhereverTheCompilerExpandsThem) {
  const std::string path = kData + "everywhere.rs";
  ToolRun r = run("--print-input --no-format '" + path + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "struct Top < 'a > (& 'a str) ;\n\n"
            "pub struct Nested < 'a > (& 'a str) ;\n\n"
            "struct InFunction < 'a > (& 'a str) ;\n\n"
            "struct InMethod < 'a > (& 'a str) ;\n\n"
            "struct InConst < 'a > (& 'a str) ;\n\n"
            "enum InStatic < 'a > { Name (& 'a str) , }\n\n"
            "# [zarn (prove_covariance_manually)] struct Conditional < 'a > "
            "(& 'a str) ;\n\n"
            "struct Renamed < 'a > (& 'a str) ;\n");
  EXPECT_EQ(r.err, path +
                       ":49:3: note: the `cfg_attr` condition was not "
                       "evaluated: the item is expanded as if it holds\n" +
                       path +
                       ":55:1: note: a derive(Zarnable) inside this macro is "
                       "not expanded: what the macro expands to is not known "
                       "without the compiler\n" +
                       path +
                       ":66:1: note: module `elsewhere` is in a file of its "
                       "own, which is not read\n");

  // Each of them expands, the manual attribute from `cfg_attr` included.
  ToolRun expanded = run("--no-format '" + path + "'");
  EXPECT_EQ(expanded.status, 0) << expanded.err;
  std::size_t impls = 0;
  for (std::size_t at = expanded.out.find("unsafe impl");
       at != std::string::npos; at = expanded.out.find("unsafe impl", at + 1)) {
    ++impls;
  }
  EXPECT_EQ(impls, 8u);
  EXPECT_THAT(expanded.out, HasSubstr("__zarn_tie"));
}

TEST(ExpandTool, NoDerivedItemPrintsNothing) {
  for (const char* input : {"no_items.rs", "/dev/null"}) {
    SCOPED_TRACE(input);
    std::string path = input[0] == '/' ? input : kData + input;
    ToolRun r = run("'" + path + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST(ExpandTool, CompileErrorsAreReportedAtTheirPosition) {
  const std::string path = kData + "multiple_lifetimes.rs";
  ToolRun r = run("--no-format '" + path + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(
      r.err,
      MatchesRegex(path + ":2:[0-9]+: error: derive\\(Zarnable\\) [^\n]+\n"));
  // The tokens are still printed.
  EXPECT_THAT(r.out, HasSubstr(":: core :: compile_error ! {"));
}

TEST(ExpandTool, InputErrorsExitWithStatusTwo) {
  struct ErrorCase {
    std::string args;
    std::string message;
  };
  const std::string missing = kData + "does_not_exist.rs";
  const ErrorCase cases[] = {
      {"'" + missing + "'",
       "zarn-expand: cannot read " + missing + ": No such file or directory\n"},
      {"'" + kData + "'",  // A directory cannot be read as a file.
       "zarn-expand: cannot read " + kData + ": Is a directory\n"},
      {"'" + kData + "lex_error.rs'",
       kData + "lex_error.rs:3:13: error: unterminated double quote string\n"},
      {"- < '" + kData + "lex_error.rs'",
       "<stdin>:3:13: error: unterminated double quote string\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
  ToolRun bad = run("--frobnicate");
  EXPECT_EQ(bad.status, 2);
  EXPECT_THAT(bad.err, HasSubstr("unexpected argument `--frobnicate`"));
}

}  // namespace
