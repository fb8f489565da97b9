// TEMPORARY, to be deleted when the expression parser lands: stands in for
// parse_expr and parse_block so that items and types can be built and tested
// on their own. Not in sources.txt; CMake adds it through ZARN_EXTRA_SOURCES.
//
// An expression here is the token trees up to a `,` or `;` at its level (or
// the end), as one Expr node. Every group inside is walked under the nesting
// bound; a brace group becomes a Block of Stmt nodes split at `;` and `,`.
#include "syntax/parse_internal.h"

namespace zarn::syntax::internal {

namespace {

// The token trees of `g` up to a `,` or `;` (or its end), entering groups.
void skip_run(Parser& g) {
  while (!g.failed() && !g.at_end() && !g.peek_punct(',') &&
         !g.peek_punct(';')) {
    if (g.peek_group(Delimiter::Brace)) {
      parse_block(g);
      continue;
    }
    Token t = g.bump();
    if (t.kind != tokens::Kind::Group) continue;
    Parser::DepthGuard guard(g);
    if (g.failed()) return;
    Parser inner = g.group(t);
    while (!inner.failed() && !inner.at_end()) {
      skip_run(inner);
      if (!inner.at_end() && !inner.failed()) inner.bump();
    }
    g.finish_group(inner);
  }
}

}  // namespace

void parse_expr(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  if (p.at_end() || p.peek_punct(',') || p.peek_punct(';')) {
    p.fail_expected("expression");
    return;
  }
  NodeId n = p.open(Kind::Expr);
  skip_run(p);
  p.close(n);
}

void parse_block(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  NodeId n = p.open(Kind::Block);
  Token brace = p.expect_group(Delimiter::Brace);
  Parser g = p.group(brace);
  while (!g.failed() && !g.at_end()) {
    NodeId stmt = g.open(Kind::Stmt);
    if (g.peek_punct(';') || g.peek_punct(',')) {
      g.bump();
    } else {
      parse_expr(g);
      if (g.peek_punct(';') || g.peek_punct(',')) g.bump();
    }
    g.close(stmt);
  }
  p.finish_group(g);
  p.close(n);
}

}  // namespace zarn::syntax::internal
