// Seeds the fuzz corpora from the project's own items: golden case files
// (`=== name`, item, `---`, expansion) and Rust sources, whose top-level
// structs, enums and unions become items.
//
//   make_seeds OUT_DIR FILE...   writes OUT_DIR/{lexer,parser,entry}/seed-*
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;
using zarn::tokens::Kind;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Names a seed by its content so that reseeding adds no duplicates.
void write_seed(const fs::path& dir, const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "seed-%016llx",
                static_cast<unsigned long long>(h));
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

// The items of a golden file: the text between each `===` line and `---`.
std::vector<std::string> golden_items(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream in(text);
  std::string line, item;
  bool in_item = false;
  while (std::getline(in, line)) {
    if (line.rfind("===", 0) == 0) {
      in_item = true;
      item.clear();
    } else if (in_item && line == "---") {
      items.push_back(item);
      in_item = false;
    } else if (in_item) {
      item += line + "\n";
    }
  }
  return items;
}

// Top-level runs of token trees that hold `struct`, `enum` or `union` and end
// at a top-level `;` or brace group.
std::vector<zarn::tokens::TokenStream> source_items(
    const zarn::tokens::TokenStream& file) {
  std::vector<zarn::tokens::TokenStream> items;
  zarn::tokens::Cursor c(file);
  const zarn::tokens::Token* start = c.position();
  bool is_item = false;
  for (; !c.at_end(); c.advance()) {
    const zarn::tokens::Token* t = c.peek();
    if (t->is_word("struct") || t->is_word("enum") || t->is_word("union")) {
      is_item = true;
    }
    bool end = t->is_punct(';') || t->is_group(zarn::tokens::Delimiter::Brace);
    if (!end) continue;
    zarn::tokens::Cursor next = c;
    next.advance();
    if (is_item) {
      zarn::tokens::TokenStream item;
      item.append(start, next.position());
      items.push_back(std::move(item));
    }
    start = next.position();
    is_item = false;
  }
  return items;
}

void add_item(const fs::path& out, const zarn::tokens::TokenStream& item) {
  std::string bytes = zarn::fuzz::stream_bytes(item);
  write_seed(out / "parser", bytes);
  write_seed(out / "entry", std::string(2, '\0') + bytes);  // derive, k = 0
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_seeds OUT_DIR FILE...\n";
    return 2;
  }
  fs::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string text = read_file(argv[i]);
    std::vector<std::string> sources;
    if (fs::path(argv[i]).extension() == ".txt") {
      sources = golden_items(text);
    } else {
      sources = {text};
    }
    for (const std::string& source : sources) {
      write_seed(out / "lexer", source);
      zarn::tokens::Arena arena;
      zarn::lex::LexResult lexed = zarn::lex::lex(source, arena);
      if (!lexed.ok()) continue;
      if (fs::path(argv[i]).extension() == ".txt") {
        add_item(out, lexed.tokens);
      } else {
        for (const auto& item : source_items(lexed.tokens)) add_item(out, item);
      }
    }
  }
  return 0;
}
