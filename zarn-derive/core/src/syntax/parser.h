// The parser's reading state: a cursor over one run of sibling token trees,
// the tree it appends nodes to, the first error met (shared by the parsers
// of one input and sticky: once set, every parse function returns at once
// and callers stop looping), and the nesting bound.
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

#include "base/compiler.h"
#include "syntax/tree.h"
#include "tokens/error.h"
#include "tokens/set.h"
#include "tokens/str.h"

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
struct ParseState {
  ParseState() = default;
  ParseState(const ParseState&) = delete;
  ParseState& operator=(const ParseState&) = delete;
  int depth = 0;
  // The nodes go here; the cursor's tokens are this tree's tokens.
  Tree* tree = nullptr;
  // The invisible groups found not to hold a type.
  tokens::Set<const Token*> not_types;
  // The first error of the parse, shared by every parser over the input: once
  // one has failed, all of them have, and each returns at once.
  bool failed = false;
  Error error;
};

class Parser {
 public:
  Parser(Cursor cursor, ParseState* state)
      : cursor_(cursor), state_(state), tree_(state->tree) {}

  // --- Looking ahead (never fails) ---------------------------------------
  // The forms without a distance read the current token only; the others
  // walk the siblings.
  bool at_end() const { return cursor_.at_end(); }
  const Token* peek() const {
    return cursor_.at_end() ? nullptr : cursor_.position();
  }
  // The token tree n siblings ahead, or null past the end.
  const Token* peek(std::size_t n) const;
  bool peek_punct(char c) const {
    const Token* t = peek();
    return t && t->is_punct(c);
  }
  bool peek_punct(char c, std::size_t n) const;
  // A run of punctuation such as "::", "->", "..=": every character but the
  // last joint to the next.
  bool peek_puncts(tokens::Str chars, std::size_t n = 0) const;
  bool peek_word(tokens::Str word, std::size_t n = 0) const;
  // An identifier that is not a keyword (raw identifiers always qualify).
  bool peek_ident(std::size_t n = 0) const;
  // `'` joint to an identifier.
  bool peek_lifetime(std::size_t n = 0) const;
  bool peek_group(Delimiter d) const {
    const Token* t = peek();
    return t && t->is_group(d);
  }
  bool peek_group(Delimiter d, std::size_t n) const;
  // The span of the current token, or the end span at the end.
  Span span() const { return cursor_.span(); }
  Cursor cursor() const { return cursor_; }
  // The index of the token at the parser's position (at the end: of the
  // token after the run).
  ZARN_ALWAYS_INLINE TokenIndex index() const {
    return tree_->index_of(cursor_.position());
  }

  // --- Nodes -----------------------------------------------------------------
  Tree& tree() const { return *tree_; }
  // Opens a node that starts at the current token.
  ZARN_ALWAYS_INLINE NodeId open(Kind kind) {
    return tree_->open(kind, index());
  }
  // Closes it after the last token consumed.
  ZARN_ALWAYS_INLINE void close(NodeId n) { tree_->close(n, index()); }

  // --- Consuming -----------------------------------------------------------
  // Takes one token tree (a group is taken whole; see group()) and returns
  // it as it stands in the buffer; at the end, records "unexpected end of
  // input" and returns an empty punctuation token.
  const Token& bump();
  // Takes the expected token or records "expected `x`" (and returns an empty
  // punctuation token).
  const Token& expect_punct(char c);
  void expect_puncts2(tokens::Str two);  // "::", "->", "=>", ".."
  const Token& expect_word(tokens::Str word);
  const Token& expect_ident();
  // Takes a group with this delimiter and returns it, or records an error.
  // Give it to group() for a parser over its contents.
  const Token& expect_group(Delimiter d);
  // A parser over the contents of `header`, which must be the group that the
  // last bump() or expect_group() took (or what a failed one returned: the
  // parser is then empty). Check its result with finish_group.
  Parser group(const Token& header) const;
  // Takes the next n token trees (fewer at the end) and returns a parser over
  // exactly them; running out of them blames the token after them. Check it
  // with finish_group.
  Parser take(std::size_t n);
  // Ends the work of an inner parser: if it did not consume everything,
  // records "unexpected token" at the leftover. (An error inside it is
  // already this parser's.)
  void finish_group(const Parser& inner);

  // --- Errors ----------------------------------------------------------------
  bool failed() const { return state_->failed; }
  ParseState& state() const { return *state_; }
  const Error& error() const { return state_->error; }
  Error take_error() { return tokens::move(state_->error); }
  // Forgets the error: a failed attempt at one reading of the input, which
  // the caller is about to parse another way, must not end the parse. Only
  // for an attempt begun when no error had been recorded.
  void forget_error() {
    state_->failed = false;
    state_->error = Error();
  }
  // Records an error at the current token (or the end span); the first error
  // wins. Messages read "expected type, found `+`", "unexpected token",
  // "unexpected end of input, expected ...".
  void fail(tokens::Str message);
  void fail_at(Span span, tokens::Str message);
  // "expected X, found `y`" / "unexpected end of input, expected X".
  void fail_expected(tokens::Str what);
  // Requires that the whole run was consumed.
  void expect_end();

  // --- Nesting
  // ----------------------------------------------------------------- RAII:
  // `DepthGuard guard(p); if (p.failed()) return {};`
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& p) : state_(*p.state_) {
      if (state_.failed) return;
      if (state_.depth >= kMaxNestingDepth) {
        too_deep(p);
        return;
      }
      ++state_.depth;
      entered_ = true;
    }
    ~DepthGuard() {
      if (entered_) --state_.depth;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    // Records "nesting too deep".
    static void too_deep(Parser& p);
    ParseState& state_;
    bool entered_ = false;
  };

 private:
  // bump() at the end: records "unexpected end of input".
  const Token& fail_at_end();

  // The run of sibling token trees still to read, and the span to blame when
  // it ends too early.
  Cursor cursor_;
  ParseState* state_;
  Tree* tree_;  // state_->tree, which is set before any parser is made.
};

// Describes a token for messages: `+`, `foo`, `"lit"`, `(`.
tokens::Text describe(const Token& token);
// True for words that cannot be identifiers in any edition (the strict and
// reserved keywords, and `_`). `async`, `await`, `dyn` and `try`, keywords
// only from the 2018 edition on, are identifiers here.
bool is_keyword(tokens::Str word);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_PARSER_H_
