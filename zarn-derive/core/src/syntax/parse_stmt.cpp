// Parsing blocks and statements: `let` statements, expression statements with
// the rule that a block-like expression ends its statement, empty statements,
// and item statements, whose tokens are taken without being parsed.
#include "syntax/parse_expr_internal.h"

namespace zarn::syntax::internal {

namespace {

// Whether an item starts at the parser's position (attributes already
// skipped), and how its tokens end.
enum class ItemEnd {
  None,  // No item: a `let` or an expression statement.
  Semi,  // `use ...;`, `const X: T = ...;`, `static`, `type`, `extern crate`
  BraceOrSemi  // `fn f() {}`, `struct S {}` or `struct S(u8);`, `impl ... {}`
};

ItemEnd peek_item(const Parser& p) {
  std::size_t i = 0;
  if (p.peek_word("pub")) {
    ++i;
    if (p.peek_group(Delimiter::Parenthesis, i)) ++i;
    // Whatever follows a visibility is an item.
    if (p.peek_word("const", i) || p.peek_word("static", i) ||
        p.peek_word("use", i) || p.peek_word("type", i)) {
      return p.peek_word("fn", i + 1) || p.peek_word("unsafe", i + 1) ||
                     p.peek_word("async", i + 1) || p.peek_word("extern", i + 1)
                 ? ItemEnd::BraceOrSemi
                 : ItemEnd::Semi;
    }
    return ItemEnd::BraceOrSemi;
  }
  const Token* t = p.peek(i);
  if (!t || !t->is_ident()) return ItemEnd::None;
  if (t->is_word("use") || t->is_word("type")) return ItemEnd::Semi;
  if (t->is_word("fn") || t->is_word("struct") || t->is_word("enum") ||
      t->is_word("trait") || t->is_word("impl") || t->is_word("mod")) {
    return ItemEnd::BraceOrSemi;
  }
  if (t->is_word("union") && p.peek_ident(i + 1)) return ItemEnd::BraceOrSemi;
  if (t->is_word("auto") && p.peek_word("trait", i + 1)) {
    return ItemEnd::BraceOrSemi;
  }
  if (t->is_word("macro_rules") && p.peek_punct('!', i + 1) &&
      p.peek_ident(i + 2)) {
    return p.peek_group(Delimiter::Brace, i + 3) ? ItemEnd::BraceOrSemi
                                                 : ItemEnd::Semi;
  }
  if (t->is_word("static")) {
    // `static |x| ...` and `static move |x| ...` are closures.
    if (p.peek_word("mut", i + 1) || p.peek_ident(i + 1)) return ItemEnd::Semi;
    return ItemEnd::None;
  }
  if (t->is_word("extern")) {
    return p.peek_word("crate", i + 1) ? ItemEnd::Semi : ItemEnd::BraceOrSemi;
  }
  if (t->is_word("unsafe")) {
    // `unsafe { ... }` is a block expression.
    if (p.peek_word("fn", i + 1) || p.peek_word("impl", i + 1) ||
        p.peek_word("trait", i + 1) || p.peek_word("extern", i + 1) ||
        p.peek_word("auto", i + 1)) {
      return ItemEnd::BraceOrSemi;
    }
    return ItemEnd::None;
  }
  if (t->is_word("async")) {
    if (p.peek_word("fn", i + 1) || p.peek_word("unsafe", i + 1)) {
      return ItemEnd::BraceOrSemi;
    }
    return ItemEnd::None;
  }
  if (t->is_word("const")) {
    // `const { ... }` is a block and `const || ...` a closure.
    if (p.peek_word("fn", i + 1) || p.peek_word("unsafe", i + 1) ||
        p.peek_word("async", i + 1) || p.peek_word("extern", i + 1)) {
      return ItemEnd::BraceOrSemi;
    }
    if (p.peek_ident(i + 1) || p.peek_word("_", i + 1)) return ItemEnd::Semi;
    return ItemEnd::None;
  }
  return ItemEnd::None;
}

// Takes the tokens of an item statement as they stand. The item is not
// parsed: it cannot name the generics of the item being derived (items do not
// capture them), so no walk needs to look inside it. It ends at the first `;`
// outside groups, or for BraceOrSemi at the first brace group that is its
// body; a brace group right after `<`, `,` or `=` is a const argument or
// default, not a body.
void take_item_tokens(Parser& p, ItemEnd end) {
  bool after_arg_start = false;
  while (!p.at_end()) {
    const Token* t = p.peek();
    if (t->is_punct(';')) {
      p.bump();
      return;
    }
    if (end == ItemEnd::BraceOrSemi && t->is_group(Delimiter::Brace) &&
        !after_arg_start) {
      p.bump();
      return;
    }
    after_arg_start = t->is_punct('<') || t->is_punct(',') || t->is_punct('=');
    p.bump();
  }
}

// Local: `let pat: Type = init else { ... };`
void parse_local(Parser& p) {
  p.bump();
  parse_pat(p);
  if (p.peek_punct(':') && !p.peek_puncts("::")) {
    p.bump();
    parse_type(p, AllowPlus::Yes);
  }
  if (p.peek_punct('=')) {
    p.bump();
    parse_expr(p);
    if (p.peek_word("else")) {
      p.bump();
      parse_block(p);
    }
  }
  p.expect_punct(';');
}

// A lookahead past the outer attributes at the parser's position, a `#` and a
// bracket group each, found by their tokens alone: a lookahead only needs
// what follows. Parsing them there as well would redo the work of every
// attribute value once per lookahead, and since a value can hold a block
// whose statements have attributes again, the cost would multiply per level.
Parser past_outer_attributes(const Parser& p) {
  Cursor c = p.cursor();
  for (const Token* t = c.peek(); t && t->is_punct('#'); t = c.peek()) {
    const Token* group = c.peek(1);
    if (!group || !group->is_group(Delimiter::Bracket)) break;
    c.advance();
    c.advance();
  }
  return Parser(c, &p.state());
}

// Stmt: `let x = 1;`, `f(x);`, `if c {}`, `fn inner() {}`, `;`, or the tail
// expression of a block.
void parse_stmt(Parser& p) {
  NodeId n = p.open(Kind::Stmt);
  if (p.peek_punct(';')) {
    p.bump();
    p.close(n);
    return;
  }
  const Parser look = past_outer_attributes(p);
  if (look.peek_word("let")) {
    parse_outer_attributes(p);
    parse_local(p);
  } else if (ItemEnd end = peek_item(look); end != ItemEnd::None) {
    // The attributes are parsed for their errors, then dropped with the rest
    // of the item.
    NodeId attrs = p.tree().end();
    parse_outer_attributes(p);
    p.tree().truncate(attrs);
    take_item_tokens(p, end);
  } else {
    bool block_like = parse_expr_early(p);
    if (p.peek_punct(';')) {
      p.bump();
    } else if (!block_like && !p.at_end()) {
      p.expect_punct(';');
    }
  }
  p.close(n);
}

}  // namespace

bool parse_expr_early(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return false;
  const Parser look = past_outer_attributes(p);
  if (look.peek_punct('-') || look.peek_punct('!') || look.peek_punct('*') ||
      look.peek_punct('&') || peek_range_limits(look)) {
    parse_expr_ctx(p, AllowStruct::Yes);
    return false;
  }
  NodeId n = p.open(Kind::Expr);
  if (p.peek_punct('#')) parse_outer_attributes(p);
  bool block_like = parse_atom(p, n, AllowStruct::Yes);
  bool continues =
      p.peek_punct('?') || (p.peek_punct('.') && !p.peek_puncts(".."));
  if (block_like && !continues) return true;
  parse_postfix(p, n);
  parse_expr_after_operand(p, n, AllowStruct::Yes);
  return false;
}

// Block: `{ #![attr] stmts }`
void parse_block(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  NodeId n = p.open(Kind::Block);
  const Token& brace = p.expect_group(Delimiter::Brace);
  Parser g = p.group(brace);
  parse_inner_attributes(g);
  while (!g.at_end() && !g.failed()) parse_stmt(g);
  p.finish_group(g);
  p.close(n);
}

}  // namespace zarn::syntax::internal
