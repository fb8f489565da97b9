// Expressions, statements and patterns over real code nobody here wrote: the
// body of every function in the crate sources that Debian installs under
// /usr/share/cargo/registry parses as a block whose tree covers exactly its
// tokens, every node a run of whole token trees inside its parent. Skipped
// when the sources are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_files.h"
#include "lex/lexer.h"
#include "syntax/dump.h"
#include "syntax_expr_parse.h"

namespace zarn::syntax {
namespace {

namespace fs = std::filesystem;
using tokens::Kind;

using test::kRegistry;

// Index of the body of every `fn` in the flat stream, at any depth. Macro
// invocation bodies are skipped: they are not Rust syntax until expanded.
std::vector<std::size_t> find_bodies(const TokenStream& stream) {
  const tokens::Buffer<Token>& t = stream.tokens;
  std::vector<std::size_t> bodies;
  std::size_t i = 0;
  while (i < t.size()) {
    bool bang = t[i].is_punct('!') && t[i].spacing == tokens::Spacing::Alone;
    if (bang && i + 1 < t.size()) {
      // `m!(...)`, or `macro_rules! name { ... }`.
      std::size_t g = i + 1;
      if (t[g].is_ident() && g + 1 < t.size()) ++g;
      if (t[g].kind == Kind::Group) {
        i = g + 1 + t[g].extent;
        continue;
      }
    }
    // `fn name`: a function, not a function pointer type.
    if (t[i].is_word("fn") && i + 1 < t.size() && t[i + 1].is_ident()) {
      for (std::size_t j = i + 1; j < t.size();
           j += 1 + (t[j].kind == Kind::Group ? t[j].extent : 0)) {
        if (t[j].is_punct(';')) break;
        if (t[j].is_group(Delimiter::Brace)) {
          bodies.push_back(j);
          break;
        }
      }
    }
    ++i;
  }
  return bodies;
}

TEST(SyntaxExprCorpus, EveryFunctionBodyParsesToWholeTrees) {
  if (!fs::is_directory(kRegistry)) {
    GTEST_SKIP() << kRegistry
                 << " is absent: install scripts/corpus-packages.txt";
  }
  const std::vector<fs::path> files = test::corpus_files();
  std::size_t read = 0, parsed = 0, skipped = 0, mismatched = 0;
  std::vector<std::string> failures;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string source = buffer.str();
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(source, arena);
    if (!lexed.ok()) continue;  // Test fixtures with invalid tokens.
    for (std::size_t at : find_bodies(lexed.tokens)) {
      ++read;
      const Token* begin = lexed.tokens.tokens.data() + at;
      const Token* end = begin + 1 + begin->extent;
      if (std::any_of(begin, end,
                      [](const Token& x) { return x.is_punct('$'); })) {
        ++skipped;  // Written inside a macro_rules! template.
        continue;
      }
      Tree tree;
      tokens::Error error;
      if (!test::parse_expr_trees(begin, end, test::Production::Block, tree,
                                  error)) {
        failures.push_back(lex::location(path.string(), lexed.spans,
                                         error.messages()[0].start) +
                           ": " + std::string(error.text()));
        continue;
      }
      ++parsed;
      std::string wrong = check_tree(tree, end - begin);
      if (!wrong.empty()) {
        ++mismatched;
        failures.push_back(
            lex::location(path.string(), lexed.spans, begin->span) + ": " +
            wrong);
      }
    }
  }
  std::printf(
      "corpus: %zu function bodies read, %zu parsed, %zu skipped (macro "
      "templates), %zu failed, %zu with a malformed tree\n",
      read, parsed, skipped, failures.size() - mismatched, mismatched);
  for (std::size_t i = 0; i < failures.size() && i < 40; ++i) {
    std::printf("  %s\n", failures[i].c_str());
  }
  EXPECT_EQ(mismatched, 0u);
  // What is left failing is syntax the host rejects, accepts only on nightly
  // or nests past the depth bound; it must stay a sliver of the corpus.
  EXPECT_GE(parsed * 1000, (read - skipped) * 995);
}

}  // namespace
}  // namespace zarn::syntax
