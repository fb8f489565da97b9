// zarn-expand: runs derive(Zarnable) over a Rust source file without the
// compiler, through the same C entry the proc-macro shim calls, and prints
// one impl per derived item, in source order, as Rust source.
//
//   zarn-expand [--no-format] [--print-input] [FILE | -]
#include "zarn_expand.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "abi/wire.h"
#include "lex/lexer.h"
#include "lex/literal.h"
#include "tokens/print.h"
#include "tokens/token.h"

namespace {

using zarn::tokens::Cursor;
using zarn::tokens::Delimiter;
using zarn::tokens::Kind;
using zarn::tokens::Spacing;
using zarn::tokens::Span;
using zarn::tokens::Token;
using zarn::tokens::TokenStream;

constexpr int kExitExpansionError = 1;
constexpr int kExitInputError = 2;
constexpr int kExitInternalError = 3;
// How deep `cfg_attr` is followed inside `cfg_attr`; deeper ones are kept as
// they are.
constexpr int kMaxCfgAttrDepth = 8;

constexpr char kUsage[] =
    "usage: zarn-expand [--no-format] [--print-input] [FILE | -]\n"
    "Prints the impl that derive(Zarnable) generates for every item of FILE\n"
    "(standard input when FILE is - or absent) that carries the derive.\n"
    "  --no-format    print the tokens as they are, without rustfmt\n"
    "  --print-input  print each item as the derive receives it instead\n";

// One item to expand: its tokens as the host would hand them over, and the
// span of `Zarnable` inside its derive attribute, where the host reports
// what the expansion as a whole did.
struct DerivedItem {
  TokenStream tokens;
  Span call_site = zarn::tokens::kCallSite;
};

// Reads all of `fd` into `out`; on failure returns false with errno set.
bool read_all(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// `# [ ... ]` at the cursor: an outer attribute (inner ones have a `!`).
bool at_outer_attribute(const Cursor& c) {
  const Token* hash = c.peek(0);
  const Token* body = c.peek(1);
  return hash && body && hash->is_punct('#') &&
         body->is_group(Delimiter::Bracket);
}

// The names the derive goes by in this file: `Zarnable`, and each `X` of a
// `Zarnable as X` (in a `use`; scopes are not told apart).
using Names = std::vector<std::string_view>;

bool names_derive(const Names& names, const Token* t) {
  if (!t->is_ident()) return false;
  for (std::string_view name : names) {
    if (t->is_word(name)) return true;
  }
  return false;
}

Names derive_names(const TokenStream& file) {
  Names names{"Zarnable"};
  const auto& t = file.tokens;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i].is_word("Zarnable") && t[i + 1].is_word("as") &&
        t[i + 2].is_ident() && !t[i + 2].is_word("_")) {
      names.push_back(std::string_view(t[i + 2].text));
    }
  }
  return names;
}

// Whether the tokens [begin, end) hold one of `names` at any depth.
bool mentions(const Names& names, const Token* begin, const Token* end) {
  for (const Token* t = begin; t < end; ++t) {
    if (names_derive(names, t)) return true;
  }
  return false;
}

// What the tool found in one item's attributes.
struct Attributes {
  // The span of the derive's name in its derive attribute, or null.
  const Token* derive = nullptr;
  // The first `cfg_attr` among them, whose condition was taken to hold.
  const Token* condition = nullptr;
};

// One attribute's contents, `name args`: if it is `derive(...)`, records
// the first entry that names the derive (a path such as
// `zarn_derive::Zarnable` counts by its last segment) and returns true.
bool is_derive(Cursor inside, const Names& names, const Token** found) {
  const Token* name = inside.peek(0);
  const Token* args = inside.peek(1);
  if (!name || !name->is_word("derive") || !args ||
      !args->is_group(Delimiter::Parenthesis) || inside.peek(2)) {
    return false;
  }
  inside.advance();
  Cursor list = inside.enter();
  const Token* last_ident = nullptr;
  bool path_only = true;
  auto finish_entry = [&]() {
    if (path_only && last_ident && names_derive(names, last_ident) && !*found) {
      *found = last_ident;
    }
    last_ident = nullptr;
    path_only = true;
  };
  for (; !list.at_end(); list.advance()) {
    const Token* t = list.peek();
    if (t->is_punct(',')) {
      finish_entry();
    } else if (t->is_ident()) {
      last_ident = t;
    } else if (!t->is_punct(':')) {
      path_only = false;
    }
  }
  finish_entry();
  return true;
}

// Appends the attribute `hash` `[` contents `]` to `out`, the contents being
// the tokens [begin, end) and the brackets those of `brackets`.
void append_attribute(TokenStream& out, const Token& hash,
                      const Token& brackets, const Token* begin,
                      const Token* end) {
  out.push(hash);
  const std::size_t at = out.open_group(brackets);
  out.append(begin, end);
  out.close_group(at);
}

// One attribute's contents, as the item receives it: a derive attribute is
// left out (the derive is the one being run), and a `cfg_attr(condition,
// attributes...)` stands for its attributes, as if the condition held (the
// tool does not evaluate it; `attrs.condition` says that one was taken).
// Other attributes are kept as they are.
void take_attribute(Cursor inside, const Token& hash, const Token& brackets,
                    const Names& names, TokenStream& out, Attributes& attrs,
                    int depth) {
  if (is_derive(inside, names, &attrs.derive)) return;
  const Token* name = inside.peek(0);
  const Token* args = inside.peek(1);
  if (depth < kMaxCfgAttrDepth && name && name->is_word("cfg_attr") && args &&
      args->is_group(Delimiter::Parenthesis) && !inside.peek(2)) {
    inside.advance();
    Cursor list = inside.enter();
    // Past the condition, then one attribute per comma-separated entry.
    while (!list.at_end() && !list.peek()->is_punct(',')) list.advance();
    while (!list.at_end()) {
      list.advance();  // The comma.
      Cursor entry = list;
      while (!list.at_end() && !list.peek()->is_punct(',')) list.advance();
      if (entry.position() == list.position()) continue;
      take_attribute(Cursor(entry.position(), list.position(), 0), hash,
                     brackets, names, out, attrs, depth + 1);
    }
    if (!attrs.condition) attrs.condition = name;
    return;
  }
  append_attribute(out, hash, brackets, inside.position(), inside.end());
}

// Moves past the rest of a struct, enum or union whose name the cursor is
// just past: generics, a tuple body, a where clause, up to the `;` or the
// brace body. Braces inside `<...>` are const arguments, not the body.
void skip_item_rest(Cursor& c) {
  int angles = 0;
  const Token* prev = nullptr;
  while (!c.at_end()) {
    const Token* t = c.peek();
    c.advance();
    if (t->is_punct('<')) {
      ++angles;
    } else if (t->is_punct('>')) {
      bool arrow =
          prev && prev->is_punct('-') && prev->spacing == Spacing::Joint;
      if (!arrow && angles > 0) --angles;
    } else if (angles == 0 &&
               (t->is_punct(';') || t->is_group(Delimiter::Brace))) {
      return;
    }
    prev = t;
  }
}

// A note for what the tool cannot decide, at `span`.
struct Note {
  Span span;
  std::string text;
};

// Every struct, enum or union that the compiler would run derive(Zarnable)
// on, in source order: at top level, in inline modules, in function and
// method bodies, in const and static initialisers, in any block. Each item's
// tokens are its attributes without the derive attributes, then the item
// itself. An item with a `cfg_attr` is expanded as if its condition held,
// with a note that it was not evaluated; a macro invocation or definition that
// mentions the derive gets a note, since what it expands to is not known.
std::vector<DerivedItem> find_derived_items(const TokenStream& file,
                                            std::vector<Note>& notes) {
  const Names names = derive_names(file);
  std::vector<DerivedItem> items;
  std::vector<Cursor> runs{Cursor(file)};  // Token runs being scanned.
  while (!runs.empty()) {
    Cursor c = runs.back();
    runs.pop_back();
    while (!c.at_end()) {
      std::vector<const Token*> attributes;
      while (at_outer_attribute(c)) {
        attributes.push_back(c.position());
        c.advance();
        c.advance();
      }
      Cursor head = c;
      if (const Token* t = head.peek(); t && t->is_word("pub")) {
        head.advance();
        if (const Token* r = head.peek();
            r && r->is_group(Delimiter::Parenthesis))
          head.advance();
      }
      const Token* keyword = head.peek(0);
      const Token* name = head.peek(1);
      if (!keyword) {
        c = head;
        continue;
      }
      if ((keyword->is_word("struct") || keyword->is_word("enum") ||
           keyword->is_word("union")) &&
          name && name->is_ident()) {
        DerivedItem item;
        Attributes attrs;
        for (const Token* hash : attributes) {
          Cursor at(hash + 1, hash + 2 + hash[1].extent, 0);
          take_attribute(at.enter(), hash[0], hash[1], names, item.tokens,
                         attrs, 0);
        }
        const Token* begin = c.position();
        head.advance();
        head.advance();
        skip_item_rest(head);
        c = head;
        if (attrs.derive) {
          item.tokens.append(begin, c.position());
          item.call_site = attrs.derive->span;
          items.push_back(std::move(item));
          if (attrs.condition) {
            notes.push_back({attrs.condition->span,
                             "the `cfg_attr` condition was not evaluated: "
                             "the item is expanded as if it holds"});
          }
        }
        continue;
      }
      // `mod name;`: the module is in a file of its own, which the tool does
      // not read.
      if (keyword->is_word("mod") && name && name->is_ident()) {
        if (const Token* semi = head.peek(2); semi && semi->is_punct(';')) {
          notes.push_back({keyword->span,
                           "module `" + std::string(name->text) +
                               "` is in a file of its own, which is not read"});
          head.advance();
          head.advance();
          head.advance();
          c = head;
          continue;
        }
      }
      // `name! (...)`, `path::name! [...]`, `macro_rules! name { ... }`:
      // what a macro expands to is not known here.
      const Token* bang = head.peek(1);
      if (keyword->is_ident() && bang && bang->is_punct('!')) {
        Cursor m = head;
        m.advance();
        m.advance();
        if (const Token* n = m.peek(); n && n->is_ident()) m.advance();
        if (const Token* body = m.peek(); body && body->kind == Kind::Group) {
          if (mentions(names, body + 1, body + 1 + body->extent)) {
            notes.push_back(
                {keyword->span,
                 "a derive(Zarnable) inside this macro is not expanded: "
                 "what the macro expands to is not known without the "
                 "compiler"});
          }
          m.advance();
          c = m;
          continue;
        }
      }
      if (attributes.empty()) {
        const Token* t = c.peek();
        c.advance();
        if (t->kind == Kind::Group && t->extent > 0) {
          // Blocks, bodies and initialisers can hold items: finish the
          // group first, then come back for what follows it.
          runs.push_back(c);
          runs.push_back(Cursor(t + 1, t + 1 + t->extent, t->span_close));
          break;
        }
      }
    }
  }
  return items;
}

// Reports every `compile_error! { "message" }` in an expansion at its span,
// or at the derive when the span is the call site. Returns how many.
int report_compile_errors(const TokenStream& out, const DerivedItem& item,
                          std::string_view file,
                          const zarn::lex::SourceMap& map) {
  int count = 0;
  const zarn::tokens::Buffer<Token>& t = out.tokens;
  for (std::size_t i = 0; i + 3 < t.size(); ++i) {
    if (!t[i].is_word("compile_error") || !t[i + 1].is_punct('!') ||
        t[i + 2].kind != Kind::Group || t[i + 2].extent == 0 ||
        t[i + 3].kind != Kind::Literal) {
      continue;
    }
    std::string message = zarn::lex::string_value(t[i + 3].text)
                              .value_or(std::string(t[i + 3].text));
    Span span = map.at(t[i].span).line != 0 ? t[i].span : item.call_site;
    std::cerr << zarn::lex::location(file, map, span) << ": error: " << message
              << "\n";
    ++count;
  }
  return count;
}

// Pipes `source` through `rustfmt --edition 2021`. Returns false, leaving
// `out` alone, when rustfmt is not on PATH or fails.
bool rustfmt(const std::string& source, std::string& out) {
  char path[] = "/tmp/zarn-expand-XXXXXX";
  int in_fd = mkstemp(path);
  if (in_fd < 0) return false;
  unlink(path);
  bool written = write(in_fd, source.data(), source.size()) ==
                 static_cast<ssize_t>(source.size());
  int pipe_fds[2];
  if (!written || lseek(in_fd, 0, SEEK_SET) != 0 || pipe(pipe_fds) != 0) {
    close(in_fd);
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(in_fd, 0);
    dup2(pipe_fds[1], 1);
    if (null_fd >= 0) dup2(null_fd, 2);
    close(pipe_fds[0]);
    execlp("rustfmt", "rustfmt", "--edition", "2021",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_fd);
  close(pipe_fds[1]);
  std::string formatted;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    formatted.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return false;
  }
  out = std::move(formatted);
  return true;
}

int run(int argc, char** argv) {
  bool format = true;
  bool print_input = false;
  std::string path = "-";
  bool have_path = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--no-format") {
      format = false;
    } else if (arg == "--print-input") {
      print_input = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else if ((arg.size() > 1 && arg[0] == '-') || have_path) {
      std::cerr << "zarn-expand: unexpected argument `" << arg << "`\n"
                << kUsage;
      return kExitInputError;
    } else {
      path = arg;
      have_path = true;
    }
  }

  const std::string file = path == "-" ? "<stdin>" : path;
  std::string source;
  int fd = path == "-" ? 0 : open(path.c_str(), O_RDONLY);
  if (fd < 0 || !read_all(fd, source)) {
    std::cerr << "zarn-expand: cannot read "
              << (path == "-" ? "standard input" : path) << ": "
              << std::strerror(errno) << "\n";
    return kExitInputError;
  }
  if (fd != 0) close(fd);

  zarn::tokens::Arena arena;
  zarn::lex::LexResult lexed = zarn::lex::lex(source, arena);
  if (!lexed.ok()) {
    const auto& m = lexed.error.messages().front();
    std::cerr << zarn::lex::location(file, lexed.spans, m.start)
              << ": error: " << m.text.view() << "\n";
    return kExitInputError;
  }

  int status = 0;
  std::string output;
  std::vector<Note> notes;
  const std::vector<DerivedItem> items =
      find_derived_items(lexed.tokens, notes);
  for (const Note& note : notes) {
    std::cerr << zarn::lex::location(file, lexed.spans, note.span)
              << ": note: " << note.text << "\n";
  }
  for (const DerivedItem& item : items) {
    if (!output.empty()) output += "\n";  // A blank line between items.
    if (print_input) {
      output += zarn::tokens::to_source(item.tokens) + "\n";
      continue;
    }
    zarn::abi::EntryCall call(ZARN_OP_DERIVE, item.tokens);
    if (call.panicked()) {
      std::cerr << zarn::lex::location(file, lexed.spans, item.call_site)
                << ": error: derive(Zarnable) panicked: " << call.message()
                << "\n";
      status = kExitExpansionError;
      continue;
    }
    if (report_compile_errors(call.tokens(), item, file, lexed.spans) > 0) {
      status = kExitExpansionError;
    }
    output += zarn::tokens::to_source(call.tokens());
    output += "\n";
  }
  if (format && !output.empty()) rustfmt(output, output);
  std::cout << output;
  std::cout.flush();
  return std::cout ? status : kExitInputError;
}

}  // namespace

extern "C" int zarn_expand_main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "zarn-expand: internal error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "zarn-expand: internal error\n";
  }
  return kExitInternalError;
}
