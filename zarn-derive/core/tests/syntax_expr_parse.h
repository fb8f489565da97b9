// The expression tests' entry point: parses token trees as one expression or
// one block through the expression productions, which the facility's
// interface does not offer (the derive reaches them only inside items), and
// names the forms of Expr nodes for messages.
#ifndef ZARN_TESTS_SYNTAX_EXPR_PARSE_H_
#define ZARN_TESTS_SYNTAX_EXPR_PARSE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "syntax/expr_form.h"
#include "syntax/parse_internal.h"
#include "syntax/tree.h"

namespace zarn::test {

enum class Production { Expr, Block };

// Parses [begin, end) as one production into `tree`, requiring every token
// consumed. True on success; otherwise `error` holds the first error.
inline bool parse_expr_trees(const syntax::Token* begin,
                             const syntax::Token* end, Production what,
                             syntax::Tree& tree, tokens::Error& error) {
  tree.reset(begin, static_cast<std::uint32_t>(2 * (end - begin) + 8));
  syntax::ParseState state;
  state.tree = &tree;
  syntax::Parser p(tokens::Cursor(begin, end, tokens::kCallSite), &state);
  if (what == Production::Expr) {
    syntax::internal::parse_expr(p);
  } else {
    syntax::internal::parse_block(p);
  }
  p.expect_end();
  if (!p.failed()) return true;
  error = p.take_error();
  return false;
}

inline bool parse_expr_stream(const syntax::TokenStream& stream,
                              syntax::Tree& tree, tokens::Error& error) {
  const syntax::Token* begin = stream.tokens.data();
  return parse_expr_trees(begin, begin + stream.size(), Production::Expr, tree,
                          error);
}

// One parse of source text, with the tokens the tree borrows. The source
// must outlive it.
struct Parsed {
  tokens::Arena arena;
  lex::LexResult lexed;
  syntax::Tree tree;
  tokens::Error error;
  bool ok = false;
};

inline void parse_text(std::string_view source, Parsed& out) {
  out.lexed = lex::lex(source, out.arena);
  ASSERT_TRUE(out.lexed.ok()) << out.lexed.error.text();
  out.ok = parse_expr_stream(out.lexed.tokens, out.tree, out.error);
}

inline syntax::ExprForm form(const syntax::Tree& tree, syntax::NodeId n) {
  return static_cast<syntax::ExprForm>(tree.at(n).aux);
}

inline std::string form_name(syntax::ExprForm f) {
  static constexpr const char* kNames[] = {
#define ZARN_EXPR_FORM(Name) #Name,
#include "syntax/expr_form.def"
#undef ZARN_EXPR_FORM
  };
  return kNames[static_cast<int>(f)];
}

}  // namespace zarn::test

#endif  // ZARN_TESTS_SYNTAX_EXPR_PARSE_H_
