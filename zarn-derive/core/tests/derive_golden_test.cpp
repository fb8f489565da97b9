// Golden expansions: every file in testdata/derive holds cases of the form
//   === name
//   item source (without the derive attribute)
//   ---
//   expected rendering
// where the rendering shows each token's text, its spacing (a joint mark is
// followed directly by the next token), its delimiter and, as `@line:column`
// in the case's input, the origin of every token that does not carry the
// call-site span. Set ZARN_UPDATE_GOLDEN=1 to rewrite the files from the
// current output, then review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "derive/derive.h"
#include "lex/lexer.h"
#include "tokens/token.h"

namespace zarn::derive {
namespace {

using tokens::Delimiter;
using tokens::Kind;
using tokens::Spacing;
using tokens::TokenStream;

const std::string kDir = std::string(ZARN_TESTDATA_DIR) + "/derive";

// `@line:col` for an input token's span, `@=line:col` for the derive's own
// resolution located there, `@$line:col` (or `@$` alone) for mixed-site.
std::string origin(tokens::Span span, const lex::SourceMap& map) {
  if (span == tokens::kCallSite) return "";
  std::string out = "@";
  if ((span & ~tokens::kSpanIndex) == tokens::kLocated) out += '=';
  if ((span & ~tokens::kSpanIndex) == tokens::kMixed) out += '$';
  if (tokens::span_index(span) == tokens::kCallSite) return out;
  lex::Position p = map.at(span);
  return out + std::to_string(p.line) + ":" + std::to_string(p.column);
}

// The rendering described at the top. Brace groups open a new indented line,
// and `;` or a closed brace group ends one, so impls read like Rust. Invisible
// groups show as `«...»`.
std::string render(const TokenStream& s, const lex::SourceMap& map) {
  struct Open {
    std::size_t end;
    Delimiter delimiter;
    bool empty;
  };
  std::string out;
  std::vector<Open> stack;
  int depth = 0;
  bool glue = true;  // No blank before the next token.
  auto newline = [&] {
    out += '\n';
    out.append(2 * depth, ' ');
    glue = true;
  };
  auto put = [&](const std::string& text) {
    if (!glue) out += ' ';
    out += text;
    glue = false;
  };
  const auto& t = s.tokens;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    while (!stack.empty() && stack.back().end == i) {
      Open g = stack.back();
      stack.pop_back();
      switch (g.delimiter) {
        case Delimiter::Brace:
          --depth;
          if (g.empty) {
            put("}");
          } else {
            newline();
            put("}");
          }
          glue = false;
          if (depth > 0 && i < t.size() && !t[i].is_punct(';') &&
              (stack.empty() || stack.back().end != i)) {
            newline();
          }
          continue;
        case Delimiter::Parenthesis:
          out += ')';
          break;
        case Delimiter::Bracket:
          out += ']';
          break;
        case Delimiter::None:
          out += "»";
          break;
      }
      glue = false;
    }
    if (i == t.size()) break;
    const tokens::Token& tok = t[i];
    switch (tok.kind) {
      case Kind::Ident:
      case Kind::Literal:
        put(std::string(tok.text) + origin(tok.span, map));
        break;
      case Kind::Punct:
        put(std::string(tok.text) + origin(tok.span, map));
        glue = tok.spacing == Spacing::Joint;
        if (tok.ch() == ';' && depth > 0 && i + 1 < t.size() &&
            (stack.empty() || stack.back().end != i + 1)) {
          newline();
        }
        break;
      case Kind::Group: {
        static const char* kOpen[] = {"(", "{", "[", "«"};
        std::string at = origin(tok.span, map);
        put(kOpen[static_cast<int>(tok.delimiter)] + at);
        glue = at.empty();
        stack.push_back({i + 1 + tok.extent, tok.delimiter, tok.extent == 0});
        if (tok.delimiter == Delimiter::Brace) {
          ++depth;
          if (tok.extent == 0) {
            out += ' ';
          } else {
            newline();
          }
        }
        break;
      }
    }
  }
  return out;
}

struct Case {
  std::string name;
  std::string input;
  std::string expected;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

std::vector<Case> read_cases(const std::string& text) {
  std::vector<Case> cases;
  std::string* part = nullptr;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back({line.substr(4), "", ""});
      part = &cases.back().input;
    } else if (line == "---" && !cases.empty()) {
      part = &cases.back().expected;
    } else if (part) {
      *part += line + "\n";
    }
  }
  for (Case& c : cases) {
    while (!c.expected.empty() && c.expected.back() == '\n') {
      c.expected.pop_back();
    }
  }
  return cases;
}

// The rendering of the derive's output for `input`, `panic: message` for a
// panic, or `lex error: ...` when the case's input itself is broken.
std::string expand(const std::string& input) {
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(input, arena);
  if (!lexed.ok()) return "lex error: " + std::string(lexed.error.text());
  Expansion e = zarnable_derive(lexed.tokens, arena);
  if (e.panicked) return "panic: " + std::string(e.panic_message.view());
  return render(e.tokens, lexed.spans);
}

TEST(DeriveGolden, EveryCaseMatches) {
  const bool update = std::getenv("ZARN_UPDATE_GOLDEN") != nullptr;
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kDir)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string path = entry.path().string();
    std::vector<Case> cases = read_cases(slurp(path));
    ASSERT_FALSE(cases.empty()) << path;
    std::string rewritten;
    for (const Case& c : cases) {
      SCOPED_TRACE(entry.path().filename().string() + ": " + c.name);
      std::string got = expand(c.input);
      ++count;
      if (update) {
        rewritten += "=== " + c.name + "\n" + c.input + "---\n" + got + "\n\n";
      } else {
        EXPECT_EQ(got, c.expected);
      }
    }
    if (update) {
      while (rewritten.size() > 1 && rewritten[rewritten.size() - 2] == '\n') {
        rewritten.pop_back();
      }
      std::ofstream(path, std::ios::binary) << rewritten;
    }
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace zarn::derive
