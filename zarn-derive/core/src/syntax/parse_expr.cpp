// Parsing expressions, part one: the entry point, operands with their prefix
// operators, and binary operators by precedence climbing. Operators arrive
// one character per token; a multi-character operator is a run whose leading
// tokens are joint (`&&` is `&` joint `&`, `<<=` is `<` joint `<` joint `=`).
// A run of operators that one loop folds is one Binary node over its
// operands, so a long chain adds no depth to the tree.
#include "syntax/parse_expr_internal.h"

namespace zarn::syntax::internal {

namespace {

// Binding strength, loosest first. Assignment is right-associative,
// comparisons and ranges are not associative, everything else associates to
// the left. A cast binds tighter than any binary operator but looser than the
// prefix operators: `-x as u8` is `(-x) as u8`.
enum Prec : int {
  kNoPrec = 0,
  kAssign,   // = += -= *= /= %= ^= &= |= <<= >>=
  kRange,    // .. ..=
  kOr,       // ||
  kAnd,      // &&
  kCompare,  // == != < > <= >=
  kBitOr,    // |
  kBitXor,   // ^
  kBitAnd,   // &
  kShift,    // << >>
  kArith,    // + -
  kTerm,     // * / %
  kCast,     // as
};

struct OpInfo {
  Prec prec = kNoPrec;
  int len = 0;  // Tokens the operator takes.
};

bool joint(const Token* t) { return t && t->spacing == tokens::Spacing::Joint; }

// The binary operator at the parser's position, if any.
OpInfo peek_binop(const Parser& p) {
  const Token* t0 = p.peek();
  if (!t0) return {};
  if (t0->is_word("as")) return {kCast, 1};
  if (t0->kind != tokens::Kind::Punct) return {};
  // A following character belongs to the operator only when joint to it.
  const Token* t1 = joint(t0) ? p.peek(1) : nullptr;
  const Token* t2 = joint(t1) ? p.peek(2) : nullptr;
  const bool eq2 = t1 && t1->is_punct('=');
  switch (t0->ch()) {
    case '=':
      if (eq2) return {kCompare, 2};
      if (t1 && t1->is_punct('>')) return {};  // `=>`
      return {kAssign, 1};
    case '-':
      if (t1 && t1->is_punct('>')) return {};  // `->`
      [[fallthrough]];
    case '+':
      return eq2 ? OpInfo{kAssign, 2} : OpInfo{kArith, 1};
    case '*':
    case '/':
    case '%':
      return eq2 ? OpInfo{kAssign, 2} : OpInfo{kTerm, 1};
    case '^':
      return eq2 ? OpInfo{kAssign, 2} : OpInfo{kBitXor, 1};
    case '&':
      if (t1 && t1->is_punct('&')) return {kAnd, 2};
      return eq2 ? OpInfo{kAssign, 2} : OpInfo{kBitAnd, 1};
    case '|':
      if (t1 && t1->is_punct('|')) return {kOr, 2};
      return eq2 ? OpInfo{kAssign, 2} : OpInfo{kBitOr, 1};
    case '<':
    case '>':
      if (t1 && t1->is_punct(t0->ch())) {
        return t2 && t2->is_punct('=') ? OpInfo{kAssign, 3} : OpInfo{kShift, 2};
      }
      return {kCompare, eq2 ? 2 : 1};
    case '!':
      return eq2 ? OpInfo{kCompare, 2} : OpInfo{};
    case '.':
      // `.` is postfix; `...` is no operator.
      if (!t1 || !t1->is_punct('.') || (t2 && t2->is_punct('.'))) return {};
      return {kRange, 2};
    default:
      return {};
  }
}

// The type after `as`. A path type directly followed by `<=` or `!=` (`x as
// u64 <= y`, `x as u32 != 0`) ends before the operator, which the type parser
// would take for generic arguments or a macro's `!`.
void parse_cast_type(Parser& p) {
  Parser look(p.cursor(), &p.state());
  if (peek_segment_ident(look)) {
    look.bump();
    while (look.peek_puncts("::") && peek_segment_ident(look, 2)) {
      look.bump();
      look.bump();
      look.bump();
    }
  }
  if (peek_segment_ident(p) &&
      (look.peek_puncts("<=") || look.peek_puncts("!="))) {
    NodeId ty = p.open(Kind::TypePath);
    parse_path(p, PathStyle::Mod);
    p.close(ty);
    return;
  }
  parse_type(p, AllowPlus::No);
}

void climb(Parser& p, NodeId lhs, Prec min_prec, AllowStruct allow);

// An operand with the operators after it that bind at least as tightly as
// `min_prec`.
void parse_operand(Parser& p, Prec min_prec, AllowStruct allow) {
  NodeId operand = p.tree().end();
  parse_unary(p, allow);
  climb(p, operand, min_prec, allow);
}

// Folds operators binding at least as tightly as `min_prec` into the
// expression at `lhs`: the first one makes it the first operand of a Binary
// node, and each one after adds its right-hand side.
void climb(Parser& p, NodeId lhs, Prec min_prec, AllowStruct allow) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  bool wrapped = false;
  for (;;) {
    OpInfo op = peek_binop(p);
    if (op.prec == kNoPrec || op.prec < min_prec) break;
    if (!wrapped) {
      p.tree().insert_parent(lhs, Kind::Expr);
      set_form(p, lhs, ExprForm::Binary);
      wrapped = true;
    }
    switch (op.prec) {
      case kAssign:
        for (int i = 0; i < op.len; ++i) p.bump();
        parse_operand(p, kAssign, allow);
        break;
      case kRange:
        parse_range_limits(p);
        if (can_begin_expr(p, allow)) parse_operand(p, kOr, allow);
        if (peek_binop(p).prec == kRange) {
          p.fail("range operators cannot be chained");
        }
        break;
      case kCast:
        p.bump();
        parse_cast_type(p);
        break;
      default:
        for (int i = 0; i < op.len; ++i) p.bump();
        parse_operand(p, static_cast<Prec>(op.prec + 1), allow);
        if (op.prec == kCompare && peek_binop(p).prec == kCompare) {
          p.fail("comparison operators cannot be chained");
        }
        break;
    }
    if (p.failed()) break;
  }
  if (wrapped) p.close(lhs);
}

bool is_expr_keyword(tokens::Str word) {
  static constexpr tokens::Str kWords[] = {
      "true",   "false",  "self",  "Self",     "super",  "crate", "if",
      "match",  "loop",   "while", "for",      "unsafe", "const", "move",
      "static", "return", "break", "continue", "let",    "_"};
  for (tokens::Str w : kWords) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

bool can_begin_expr(const Parser& p, AllowStruct allow) {
  const Token* t = p.peek();
  if (!t) return false;
  switch (t->kind) {
    case tokens::Kind::Literal:
      return true;
    case tokens::Kind::Group:
      return t->delimiter != Delimiter::Brace || allow == AllowStruct::Yes;
    case tokens::Kind::Ident:
      return t->raw || !is_keyword(t->text) || is_expr_keyword(t->text);
    case tokens::Kind::Punct:
      switch (t->ch()) {
        case '-':
        case '!':
        case '*':
        case '&':
        case '|':
        case '<':
        case '#':
        case '\'':
          return true;
        case '.':
          return p.peek_puncts("..");
        case ':':
          return p.peek_puncts("::");
        default:
          return false;
      }
  }
  return false;
}

// Unary: `#[attr] -x`, `!x`, `*x`, `&x`, `&mut x`, `&raw const x`, `..x`,
// or an atom with its postfix operators.
void parse_unary(Parser& p, AllowStruct allow) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  NodeId n = p.open(Kind::Expr);
  if (p.peek_punct('#')) parse_outer_attributes(p);
  if (p.peek_punct('-') || p.peek_punct('!') || p.peek_punct('*')) {
    set_form(p, n, ExprForm::Unary);
    p.bump();
    parse_unary(p, allow);
  } else if (p.peek_punct('&')) {
    p.bump();
    if (p.peek_word("raw") &&
        (p.peek_word("const", 1) || p.peek_word("mut", 1))) {
      set_form(p, n, ExprForm::RawAddr);
      p.bump();
      p.bump();
    } else {
      set_form(p, n, ExprForm::Reference);
      if (p.peek_word("mut")) p.bump();
    }
    parse_unary(p, allow);
  } else if (peek_range_limits(p)) {
    // A range without a start: its end binds like the end of `a..b`.
    set_form(p, n, ExprForm::Range);
    parse_range_limits(p);
    if (can_begin_expr(p, allow)) parse_operand(p, kOr, allow);
  } else {
    parse_atom(p, n, allow);
    parse_postfix(p, n);
    return;
  }
  p.close(n);
}

void parse_expr_ctx(Parser& p, AllowStruct allow) {
  // A lone literal, as in `#[doc = "..."]` and `[u8; 4]`, is the common
  // case; it takes the same path below (a level that the depth bound must
  // allow, an atom, no operator), without the calls.
  if (const Token* t = p.peek(); t && t->kind == tokens::Kind::Literal &&
                                 !p.peek(1) && !p.failed() &&
                                 p.state().depth < kMaxNestingDepth) {
    NodeId n = p.open(Kind::Expr);
    set_form(p, n, ExprForm::Lit);
    p.bump();
    p.close(n);
    return;
  }
  parse_operand(p, kAssign, allow);
}

void parse_expr_after_operand(Parser& p, NodeId lhs, AllowStruct allow) {
  climb(p, lhs, kAssign, allow);
}

void parse_let_scrutinee(Parser& p, AllowStruct allow) {
  parse_operand(p, kCompare, allow);
}

// Expr: `a = b + c * d`, `S { a: 1 }`, `|x| x + 1`
void parse_expr(Parser& p) { parse_expr_ctx(p, AllowStruct::Yes); }

}  // namespace zarn::syntax::internal
