// Parsing blocks and statements: `let` statements, expression statements with
// the rule that a block-like expression ends its statement, empty statements,
// and item statements, which are kept as unparsed tokens.
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_expr_internal.h"

namespace zarn::syntax {

namespace internal {

namespace {

// How the tokens of an item statement end.
enum class ItemEnd {
  Semi,        // `use ...;`, `const X: T = ...;`, `static`, `type`, `extern crate`
  BraceOrSemi  // `fn f() {}`, `struct S {}` or `struct S(u8);`, `impl ... {}`
};

// Whether an item starts at the parser's position (attributes already
// skipped), and how it ends.
std::optional<ItemEnd> peek_item(const Parser& p) {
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
  if (!t || !t->is_ident()) return std::nullopt;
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
    return std::nullopt;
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
    return std::nullopt;
  }
  if (t->is_word("async")) {
    if (p.peek_word("fn", i + 1) || p.peek_word("unsafe", i + 1)) {
      return ItemEnd::BraceOrSemi;
    }
    return std::nullopt;
  }
  if (t->is_word("const")) {
    // `const { ... }` is a block and `const || ...` a closure.
    if (p.peek_word("fn", i + 1) || p.peek_word("unsafe", i + 1) ||
        p.peek_word("async", i + 1) || p.peek_word("extern", i + 1)) {
      return ItemEnd::BraceOrSemi;
    }
    if (p.peek_ident(i + 1) || p.peek_word("_", i + 1)) return ItemEnd::Semi;
    return std::nullopt;
  }
  return std::nullopt;
}

// The tokens of an item statement, taken as they stand. The item is not
// parsed: it cannot name the generics of the item being derived (items do not
// capture them), so no traversal needs to look inside it. It ends at the
// first `;` outside groups, or for BraceOrSemi at the first brace group that
// is its body; a brace group right after `<`, `,` or `=` is a const argument
// or default, not a body.
TokenStream take_item_tokens(Parser& p, ItemEnd end) {
  const Token* begin = p.cursor().position();
  bool after_arg_start = false;
  while (!p.at_end()) {
    const Token* t = p.peek();
    if (t->is_punct(';')) {
      p.bump();
      break;
    }
    if (end == ItemEnd::BraceOrSemi && t->is_group(Delimiter::Brace) &&
        !after_arg_start) {
      p.bump();
      break;
    }
    after_arg_start = t->is_punct('<') || t->is_punct(',') || t->is_punct('=');
    p.bump();
  }
  TokenStream out;
  out.append(begin, p.cursor().position());
  return out;
}

// Local: `let pat: Type = init else { ... };`
Local parse_local(Parser& p, std::vector<Attribute> attrs) {
  Local local;
  local.attrs = std::move(attrs);
  local.let_token = p.bump();
  local.pat = Box<Pat>(parse_pat(p));
  if (p.peek_punct(':') && !p.peek_puncts("::")) {
    local.colon = p.bump();
    local.ty = Box<Type>(parse_type(p));
  }
  if (p.peek_punct('=')) {
    LocalInit init;
    init.eq = p.bump();
    init.expr = Box<Expr>(parse_expr(p));
    if (p.peek_word("else")) {
      init.else_token = p.bump();
      init.diverge = Box<Block>(parse_block(p));
    }
    local.init = std::move(init);
  }
  local.semi = p.expect_punct(';');
  return local;
}

// Moves a lookahead past outer attributes by their tokens alone, a `#` and a
// bracket group each, without parsing them: a lookahead only needs what
// follows. Parsing them there as well would redo the work of every attribute
// value once per lookahead, and since a value can hold a block whose
// statements have attributes again, the cost would multiply per level.
void skip_outer_attributes(Parser& look) {
  while (look.peek_punct('#') && look.peek_group(Delimiter::Bracket, 1)) {
    look.bump();
    look.bump();
  }
}

}  // namespace

Expr parse_expr_early(Parser& p, bool& block_like) {
  block_like = false;
  Parser::DepthGuard guard(p);
  if (p.failed()) return {};
  Parser look = p;
  skip_outer_attributes(look);
  if (look.peek_punct('-') || look.peek_punct('!') ||
      look.peek_punct('*') || look.peek_punct('&') || peek_range_limits(look)) {
    return parse_expr_ctx(p, AllowStruct::Yes);
  }
  std::vector<Attribute> attrs;
  if (p.peek_punct('#')) attrs = parse_outer_attributes(p);
  Expr e = parse_atom(p, AllowStruct::Yes);
  bool continues = p.peek_punct('?') || (p.peek_punct('.') && !p.peek_puncts(".."));
  if (is_block_like(e) && !continues) {
    e.attrs = std::move(attrs);
    block_like = true;
    return e;
  }
  e = parse_postfix(p, std::move(e));
  if (!attrs.empty()) e.attrs = std::move(attrs);
  return parse_expr_after_operand(p, std::move(e), AllowStruct::Yes);
}

}  // namespace internal

// Stmt: `let x = 1;`, `f(x);`, `if c {}`, `fn inner() {}`, `;`, or the tail
// expression of a block.
Stmt parse_stmt(Parser& p) {
  Stmt out;
  if (p.peek_punct(';')) {
    out.kind = StmtEmpty{p.bump()};
    return out;
  }
  Parser look = p;
  internal::skip_outer_attributes(look);
  if (look.peek_word("let")) {
    std::vector<Attribute> attrs = parse_outer_attributes(p);
    out.kind = internal::parse_local(p, std::move(attrs));
    return out;
  }
  if (std::optional<internal::ItemEnd> end = internal::peek_item(look)) {
    StmtItem item;
    item.attrs = parse_outer_attributes(p);
    item.tokens = internal::take_item_tokens(p, *end);
    out.kind = std::move(item);
    return out;
  }
  StmtExpr stmt;
  bool block_like = false;
  stmt.expr = internal::parse_expr_early(p, block_like);
  if (p.peek_punct(';')) {
    stmt.semi = p.bump();
  } else if (!block_like && !p.at_end()) {
    p.expect_punct(';');
  }
  out.kind = std::move(stmt);
  return out;
}

// Block: `{ #![attr] stmts }`
Block parse_block(Parser& p) {
  Parser::DepthGuard guard(p);
  Block block;
  if (p.failed()) return block;
  block.brace = p.expect_group(Delimiter::Brace);
  Parser g = p.group(block.brace);
  block.attrs = parse_inner_attributes(g);
  while (!g.at_end() && !g.failed()) block.stmts.push_back(parse_stmt(g));
  p.finish_group(g);
  return block;
}

}  // namespace zarn::syntax
