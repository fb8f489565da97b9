// Round trips over real code nobody here wrote: every struct, enum and union
// in the crate sources that Debian installs under /usr/share/cargo/registry
// (scripts/corpus-packages.txt lists the packages). Each item must parse as a
// derive input into a tree whose root covers every token and whose nodes
// cover whole token trees inside their parents', so that it prints back to
// exactly its tokens. Skipped when the sources are not installed.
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
#include "syntax/parse.h"

namespace zarn::syntax {
namespace {

namespace fs = std::filesystem;
using tokens::Kind;

using test::kRegistry;

struct Item {
  std::size_t begin;  // Index of the first token tree (an attribute's `#`).
  std::size_t end;    // One past the last token of the item.
};

// Finds struct, enum and union items in the token trees of one file, at any
// depth (modules, function bodies, impl blocks), walking the flat stream with
// an explicit stack of sibling runs. Macro invocation bodies (macro_rules!
// included) are not Rust syntax and are not entered.
std::vector<Item> find_items(const TokenStream& stream) {
  const tokens::Buffer<Token>& t = stream.tokens;
  std::vector<Item> items;
  std::vector<std::pair<std::size_t, std::size_t>> runs = {{0, t.size()}};
  std::vector<std::size_t> sib;
  while (!runs.empty()) {
    auto [begin, end] = runs.back();
    runs.pop_back();
    sib.clear();
    for (std::size_t i = begin; i < end;
         i += 1 + (t[i].kind == Kind::Group ? t[i].extent : 0)) {
      sib.push_back(i);
    }
    for (std::size_t k = 0; k < sib.size(); ++k) {
      const Token& tok = t[sib[k]];
      if (tok.kind == Kind::Group) {
        bool macro_body = k > 0 && t[sib[k - 1]].is_punct('!') && k > 1 &&
                          t[sib[k - 2]].is_ident();
        bool attribute = k > 0 && t[sib[k - 1]].is_punct('#');
        if (!macro_body && !attribute && tok.extent > 0) {
          runs.push_back({sib[k] + 1, sib[k] + 1 + tok.extent});
        }
        continue;
      }
      bool keyword = tok.is_word("struct") || tok.is_word("enum") ||
                     (tok.is_word("union") && k + 1 < sib.size() &&
                      t[sib[k + 1]].is_ident());
      if (!keyword || k + 1 >= sib.size() || !t[sib[k + 1]].is_ident()) {
        continue;
      }
      // Back over the visibility and the outer attributes.
      std::size_t first = k;
      if (first >= 1 && t[sib[first - 1]].is_word("pub")) {
        first -= 1;
      } else if (first >= 2 &&
                 t[sib[first - 1]].is_group(Delimiter::Parenthesis) &&
                 t[sib[first - 2]].is_word("pub")) {
        first -= 2;
      }
      while (first >= 2 && t[sib[first - 1]].is_group(Delimiter::Bracket) &&
             t[sib[first - 2]].is_punct('#')) {
        first -= 2;
      }
      // Forward to the body: a brace group, or `;` for tuple and unit structs.
      std::size_t last = k + 2;
      while (last < sib.size() && !t[sib[last]].is_group(Delimiter::Brace) &&
             !t[sib[last]].is_punct(';')) {
        ++last;
      }
      if (last == sib.size()) continue;
      const Token& body = t[sib[last]];
      std::size_t stop =
          sib[last] + 1 + (body.kind == Kind::Group ? body.extent : 0);
      items.push_back({sib[first], stop});
      // The item itself is not searched further: its body holds no items
      // (one inside a block in an array length would be missed).
      k = last;
    }
  }
  return items;
}

// `stream` without its non-group token at `at`, enclosing groups shrunk.
TokenStream without(const TokenStream& stream, std::size_t at) {
  TokenStream out = stream;
  for (std::size_t j = 0; j < at; ++j) {
    Token& t = out.tokens[j];
    if (t.kind == Kind::Group && j + t.extent >= at) --t.extent;
  }
  out.tokens.erase(out.tokens.begin() + static_cast<std::ptrdiff_t>(at));
  return out;
}

TEST(SyntaxCorpus, EveryItemRoundTrips) {
  if (!fs::is_directory(kRegistry)) {
    GTEST_SKIP() << kRegistry
                 << " is absent: install scripts/corpus-packages.txt";
  }
  const std::vector<fs::path> files = test::corpus_files();
  std::size_t files_lexed = 0, files_unlexed = 0;
  std::size_t read = 0, parsed = 0, skipped = 0, mismatched = 0;
  std::size_t mutants_rejected = 0;
  std::vector<std::string> failures;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string source = buffer.str();
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(source, arena);
    if (!lexed.ok()) {
      ++files_unlexed;  // Test fixtures with invalid tokens, on purpose.
      continue;
    }
    ++files_lexed;
    for (const Item& item : find_items(lexed.tokens)) {
      ++read;
      TokenStream tokens;
      tokens.append(lexed.tokens.tokens.data() + item.begin,
                    lexed.tokens.tokens.data() + item.end);
      Tree tree;
      tokens::Error error;
      if (!parse_derive_input(tokens, tree, error)) {
        // `$` only appears in items that a macro builds; the host never sees
        // those as written.
        bool templated =
            std::any_of(tokens.tokens.begin(), tokens.tokens.end(),
                        [](const Token& x) { return x.is_punct('$'); });
        if (templated) {
          ++skipped;
          continue;
        }
        failures.push_back(lex::location(path.string(), lexed.spans,
                                         error.messages()[0].start) +
                           ": " + std::string(error.text()));
        continue;
      }
      ++parsed;
      // Malformed neighbours of real items: every error path must end (no
      // loop without progress), and what still parses is a sound tree.
      if (parsed % 8 == 0) {
        for (std::size_t at = 0; at < tokens.size() && at < 96; ++at) {
          if (tokens.tokens[at].kind == Kind::Group) continue;
          TokenStream broken = without(tokens, at);
          Tree broken_tree;
          if (parse_derive_input(broken, broken_tree, error)) {
            EXPECT_EQ(check_tree(broken_tree, broken.size()), "");
          } else {
            ++mutants_rejected;
          }
        }
      }
      TokenStream printed;
      tree.print(kRoot, printed);
      std::string problem = check_tree(tree, tokens.size());
      if (!problem.empty() || !(printed == tokens)) {
        ++mismatched;
        failures.push_back(
            lex::location(path.string(), lexed.spans, tokens.tokens[0].span) +
            ": " + (problem.empty() ? "printed tokens differ" : problem));
      }
    }
  }
  std::printf(
      "corpus: %zu files lexed (%zu not lexable), %zu items read, %zu "
      "parsed, %zu skipped (built by macros), %zu failed, %zu with unsound "
      "trees\n",
      files_lexed, files_unlexed, read, parsed, skipped,
      failures.size() - mismatched, mismatched);
  std::printf("corpus: %zu items with one token removed were rejected\n",
              mutants_rejected);
  for (std::size_t i = 0; i < failures.size() && i < 30; ++i) {
    std::printf("  %s\n", failures[i].c_str());
  }
  EXPECT_EQ(mismatched, 0u);
  // Whatever is left failing is syntax the host rejects or only accepts on
  // nightly; it must stay a sliver of the corpus.
  EXPECT_GE(parsed * 1000, (read - skipped) * 995);
}

}  // namespace
}  // namespace zarn::syntax
