// The parser's reading state: a cursor over one run of sibling token trees,
// the tree it appends nodes to, the first error met (sticky: once set, every
// parse function returns at once and callers stop looping), and the nesting
// bound.
//
// Conventions for parse functions, one per production:
//   // Type: `&'a mut T`
//   void parse_type_reference(Parser& p);
// A parse function consumes what it recognises and appends its node (with
// the nodes inside it) to the tree: `NodeId n = p.open(Kind::X); ...;
// p.close(n);`. Or it records an error; after an error the tree is
// discarded, so it may hold unclosed nodes. Loops check p.failed() so that
// an error always ends them.
#ifndef ZARN_SYNTAX_PARSER_H_
#define ZARN_SYNTAX_PARSER_H_

#include <string_view>

#include "syntax/tree.h"
#include "tokens/error.h"

namespace zarn::syntax {

using tokens::Cursor;
using tokens::Error;

// How deep parse functions may recurse (types in types, expressions in
// expressions, groups in groups), counted once per recursive production.
// The walks over the tree are loops, so this bounds the parser's own
// recursion: 64 levels are far beyond real code (no item or function body of
// the crate corpus comes near them) and keep the parser's stack small on a
// 2 MiB thread stack (the depth tests measure it).
inline constexpr int kMaxNestingDepth = 64;

// What the parsers of one input share: the nesting depth, so the bound holds
// across group boundaries, and what is already known of invisible groups in
// generic arguments (a `$t:ty` or a `$e:expr`), so that deciding between the
// two is done once per group rather than once per enclosing attempt, which
// would take time exponential in the nesting.
struct GroupMemo;
struct ParseState {
  ParseState() = default;
  ParseState(const ParseState&) = delete;
  ParseState& operator=(const ParseState&) = delete;
  ~ParseState();
  int depth = 0;
  // The nodes go here; the cursor's tokens are this tree's tokens.
  Tree* tree = nullptr;
  // The invisible groups found not to hold a type; made on first use, owned
  // (defined with the generic-argument parser, which alone uses it).
  GroupMemo* not_types = nullptr;
};

class Parser {
 public:
  Parser(Cursor cursor, ParseState* state) : cur_(cursor), state_(state) {}

  // --- Looking ahead (never fails) ---------------------------------------
  // The parser asks these for almost every token, several times: the
  // simplest are defined here so that they compile to a few instructions at
  // the call.
  bool at_end() const { return cur_.at_end(); }
  const Token* peek(std::size_t n = 0) const { return cur_.peek(n); }
  bool peek_punct(char c, std::size_t n = 0) const {
    const Token* t = cur_.peek(n);
    return t && t->is_punct(c);
  }
  // A run of punctuation such as "::", "->", "..=": every character but the
  // last joint to the next.
  bool peek_puncts(std::string_view chars, std::size_t n = 0) const;
  bool peek_word(std::string_view word, std::size_t n = 0) const {
    const Token* t = cur_.peek(n);
    return t && t->is_word(word);
  }
  // An identifier that is not a keyword (raw identifiers always qualify).
  bool peek_ident(std::size_t n = 0) const;
  // `'` joint to an identifier.
  bool peek_lifetime(std::size_t n = 0) const;
  bool peek_group(Delimiter d, std::size_t n = 0) const {
    const Token* t = cur_.peek(n);
    return t && t->is_group(d);
  }
  Span span() const { return cur_.span(); }
  Cursor cursor() const { return cur_; }
  // The index of the token at the parser's position (at the end: of the
  // token after the run).
  TokenIndex index() const { return tree().index_of(cur_.position()); }

  // --- Nodes -----------------------------------------------------------------
  Tree& tree() const { return *state_->tree; }
  // Opens a node that starts at the current token.
  NodeId open(Kind kind) { return tree().open(kind, index()); }
  // Closes it after the last token consumed.
  void close(NodeId n) { tree().close(n, index()); }

  // --- Consuming -----------------------------------------------------------
  // Takes one token tree (a group is taken whole; see group()).
  Token bump() {
    const Token* t = cur_.peek();
    if (!t) return fail_at_end();
    cur_.advance();
    return *t;
  }
  // Takes the expected token or records "expected `x`".
  Token expect_punct(char c);
  void expect_puncts2(std::string_view two);  // "::", "->", "=>", ".."
  Token expect_word(std::string_view word);
  Token expect_ident();
  // Takes a group with this delimiter and returns a parser over its contents
  // (sharing this parser's depth), or records an error and returns a parser
  // at its end. Check the inner parser's result with finish_group.
  Token expect_group(Delimiter d);
  // A parser over the contents of `header`, which must be the group that the
  // last bump() or expect_group() took.
  Parser group(const Token& header) const;
  // Takes the next n token trees (fewer at the end) and returns a parser over
  // exactly them, sharing this parser's depth; running out of them blames the
  // token after them. Check it with finish_group.
  Parser take(std::size_t n);
  // Folds an inner parser's state back: its error becomes ours; if it did
  // not consume everything, records "unexpected token" at the leftover.
  void finish_group(Parser& inner);

  // --- Errors ----------------------------------------------------------------
  bool failed() const { return !error_.empty(); }
  ParseState& state() const { return *state_; }
  const Error& error() const { return error_; }
  Error take_error() { return std::move(error_); }
  // Records an error at the current token (or the end span); the first error
  // wins. Messages read "expected type, found `+`", "unexpected token",
  // "unexpected end of input, expected ...".
  void fail(std::string_view message);
  void fail_at(Span span, std::string_view message);
  // "expected X, found `y`" / "unexpected end of input, expected X".
  void fail_expected(std::string_view what);
  // Requires that the whole run was consumed.
  void expect_end();

  // --- Nesting -----------------------------------------------------------------
  // RAII: `DepthGuard guard(p); if (p.failed()) return {};`
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& p);
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& p_;
    bool entered_ = false;
  };

 private:
  // bump() at the end: records "unexpected end of input", returns a default
  // token.
  Token fail_at_end();

  Cursor cur_;
  ParseState* state_;
  Error error_;
};

// Describes a token for messages: `+`, `foo`, `"lit"`, `(`.
tokens::Text describe(const Token& token);
// True for words that cannot be identifiers in any edition (the strict and
// reserved keywords, and `_`). `async`, `await`, `dyn` and `try`, keywords
// only from the 2018 edition on, are identifiers here.
bool is_keyword(std::string_view word);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_PARSER_H_
