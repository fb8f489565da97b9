// Parsing expressions, part one: the entry points, operands with their prefix
// operators, and binary operators by precedence climbing. Operators arrive
// one character per token; a multi-character operator is a run whose leading
// tokens are joint (`&&` is `&` joint `&`, `<<=` is `<` joint `<` joint `=`),
// and all of its tokens are kept in the tree.
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_expr_internal.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax {

namespace internal {

namespace {

// Binding strength, loosest first. Assignment is right-associative,
// comparisons and ranges are not associative, everything else associates to
// the left. A cast binds tighter than any binary operator but looser than the
// prefix operators: `-x as u8` is `(-x) as u8`.
enum Prec : int {
  kNone = 0,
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
  Prec prec = kNone;
  std::uint8_t len = 0;  // Tokens the operator takes.
};

bool joint(const Token* t) {
  return t && t->spacing == tokens::Spacing::Joint;
}

// The binary operator at the parser's position, if any.
OpInfo peek_binop(const Parser& p) {
  const Token* t0 = p.peek();
  if (!t0) return {};
  if (t0->is_word("as")) return {kCast, 1};
  if (t0->kind != tokens::Kind::Punct) return {};
  // A following character belongs to the operator only when joint to it.
  const Token* t1 = joint(t0) ? p.peek(1) : nullptr;
  const Token* t2 = joint(t1) ? p.peek(2) : nullptr;
  auto second = [&](char c) { return t1 && t1->is_punct(c); };
  auto third = [&](char c) { return t2 && t2->is_punct(c); };
  switch (t0->ch()) {
    case '=':
      if (second('=')) return {kCompare, 2};
      if (second('>')) return {};  // `=>`
      return {kAssign, 1};
    case '+':
      return second('=') ? OpInfo{kAssign, 2} : OpInfo{kArith, 1};
    case '-':
      if (second('>')) return {};  // `->`
      return second('=') ? OpInfo{kAssign, 2} : OpInfo{kArith, 1};
    case '*':
    case '/':
    case '%':
      return second('=') ? OpInfo{kAssign, 2} : OpInfo{kTerm, 1};
    case '^':
      return second('=') ? OpInfo{kAssign, 2} : OpInfo{kBitXor, 1};
    case '&':
      if (second('&')) return {kAnd, 2};
      return second('=') ? OpInfo{kAssign, 2} : OpInfo{kBitAnd, 1};
    case '|':
      if (second('|')) return {kOr, 2};
      return second('=') ? OpInfo{kAssign, 2} : OpInfo{kBitOr, 1};
    case '<':
    case '>':
      if (second(t0->ch())) {
        return third('=') ? OpInfo{kAssign, 3} : OpInfo{kShift, 2};
      }
      return second('=') ? OpInfo{kCompare, 2} : OpInfo{kCompare, 1};
    case '!':
      return second('=') ? OpInfo{kCompare, 2} : OpInfo{};
    case '.':
      if (!second('.') || third('.')) return {};  // `.` is postfix; `...`
      return {kRange, 2};
    default:
      return {};
  }
}

BinOp take_op(Parser& p, std::uint8_t len) {
  BinOp op;
  op.len = len;
  for (std::uint8_t i = 0; i < len; ++i) op.tokens[i] = p.bump();
  return op;
}

// The type after `as`. A path type directly followed by `<=` or `!=` (`x as
// u64 <= y`, `x as u32 != 0`) ends before the operator, which the type parser
// would take for generic arguments or a macro's `!`.
Type parse_cast_type(Parser& p) {
  std::size_t n = 1;
  while (p.peek_puncts("::", n) && peek_segment_ident(p, n + 2)) n += 3;
  if (peek_segment_ident(p) &&
      (p.peek_puncts("<=", n) || p.peek_puncts("!=", n))) {
    return Type{TypePath{std::nullopt, parse_path(p, PathStyle::Mod)}};
  }
  return parse_type_no_bounds(p);
}

// Folds operators binding at least as tightly as `min_prec` into `lhs`.
Expr climb(Parser& p, Expr lhs, Prec min_prec, AllowStruct allow) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return lhs;
  DepthStack levels(p);
  for (;;) {
    OpInfo op = peek_binop(p);
    if (op.prec == kNone || op.prec < min_prec) break;
    if (!levels.push()) break;
    Expr out;
    switch (op.prec) {
      case kAssign: {
        BinOp tokens = take_op(p, op.len);
        Expr rhs = climb(p, parse_unary(p, allow), kAssign, allow);
        if (op.len == 1) {
          out.kind = ExprAssign{Box<Expr>(std::move(lhs)), tokens.tokens[0],
                                Box<Expr>(std::move(rhs))};
        } else {
          out.kind = ExprBinary{Box<Expr>(std::move(lhs)), std::move(tokens),
                                Box<Expr>(std::move(rhs))};
        }
        break;
      }
      case kRange: {
        ExprRange range;
        range.start = Box<Expr>(std::move(lhs));
        range.limits = parse_range_limits(p);
        if (can_begin_expr(p, allow)) {
          range.end = Box<Expr>(climb(p, parse_unary(p, allow), kOr, allow));
        }
        out.kind = std::move(range);
        if (peek_binop(p).prec == kRange) {
          p.fail("range operators cannot be chained");
        }
        break;
      }
      case kCast: {
        ExprCast cast;
        cast.expr = Box<Expr>(std::move(lhs));
        cast.as_token = p.bump();
        cast.ty = Box<Type>(parse_cast_type(p));
        out.kind = std::move(cast);
        break;
      }
      default: {
        BinOp tokens = take_op(p, op.len);
        Prec next = static_cast<Prec>(op.prec + 1);
        Expr rhs = climb(p, parse_unary(p, allow), next, allow);
        out.kind = ExprBinary{Box<Expr>(std::move(lhs)), std::move(tokens),
                              Box<Expr>(std::move(rhs))};
        if (op.prec == kCompare && peek_binop(p).prec == kCompare) {
          p.fail("comparison operators cannot be chained");
        }
        break;
      }
    }
    lhs = std::move(out);
    if (p.failed()) break;
  }
  return lhs;
}

bool is_expr_keyword(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "true",  "false",    "self",  "Self",   "super", "crate",
      "if",    "match",    "loop",  "while",  "for",   "unsafe",
      "const", "move",     "static", "return", "break",
      "continue", "let",   "_"};
  for (std::string_view w : kWords) {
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
        case '-': case '!': case '*': case '&': case '|': case '<':
        case '#': case '\'':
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
Expr parse_unary(Parser& p, AllowStruct allow) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return {};
  std::vector<Attribute> attrs;
  if (p.peek_punct('#')) attrs = parse_outer_attributes(p);
  Expr out;
  if (p.peek_punct('-') || p.peek_punct('!') || p.peek_punct('*')) {
    ExprUnary unary;
    unary.op = p.bump();
    unary.expr = Box<Expr>(parse_unary(p, allow));
    out.kind = std::move(unary);
  } else if (p.peek_punct('&')) {
    Token and_token = p.bump();
    if (p.peek_word("raw") && (p.peek_word("const", 1) || p.peek_word("mut", 1))) {
      ExprRawAddr raw;
      raw.and_token = and_token;
      raw.raw = p.bump();
      raw.mutability = p.bump();
      raw.expr = Box<Expr>(parse_unary(p, allow));
      out.kind = std::move(raw);
    } else {
      ExprReference ref;
      ref.and_token = and_token;
      if (p.peek_word("mut")) ref.mut_token = p.bump();
      ref.expr = Box<Expr>(parse_unary(p, allow));
      out.kind = std::move(ref);
    }
  } else if (peek_range_limits(p)) {
    // A range without a start: its end binds like the end of `a..b`.
    ExprRange range;
    range.limits = parse_range_limits(p);
    if (can_begin_expr(p, allow)) {
      range.end = Box<Expr>(climb(p, parse_unary(p, allow), kOr, allow));
    }
    out.kind = std::move(range);
  } else {
    out = parse_postfix(p, parse_atom(p, allow));
  }
  if (!attrs.empty()) out.attrs = std::move(attrs);
  return out;
}

Expr parse_expr_ctx(Parser& p, AllowStruct allow) {
  // A lone literal, as in `#[doc = "..."]` and `[u8; 4]`, is the common
  // case; it takes the same path below (a level that the depth bound must
  // allow, an atom, no operator), without the frames and node moves.
  if (const Token* t = p.peek();
      t && t->kind == tokens::Kind::Literal && !p.peek(1) && !p.failed() &&
      p.state().depth < kMaxNestingDepth) {
    Expr out;
    out.kind = ExprLit{p.bump()};
    return out;
  }
  return climb(p, parse_unary(p, allow), kAssign, allow);
}

Expr parse_expr_after_operand(Parser& p, Expr lhs, AllowStruct allow) {
  return climb(p, std::move(lhs), kAssign, allow);
}

Expr parse_let_scrutinee(Parser& p, AllowStruct allow) {
  return climb(p, parse_unary(p, allow), kCompare, allow);
}

}  // namespace internal

// Expr: `a = b + c * d`, `S { a: 1 }`, `|x| x + 1`
Expr parse_expr(Parser& p) {
  return internal::parse_expr_ctx(p, internal::AllowStruct::Yes);
}

// Expr in a head: `x == y` in `if x == y { ... }`
Expr parse_expr_no_struct(Parser& p) {
  return internal::parse_expr_ctx(p, internal::AllowStruct::No);
}

Parsed<Expr> parse_expr_tokens(const TokenStream& tokens) {
  ParseState state;
  Parser p(tokens::Cursor(tokens), &state);
  Expr expr = parse_expr(p);
  p.expect_end();
  if (p.failed()) return {std::nullopt, p.take_error()};
  return {std::move(expr), {}};
}

}  // namespace zarn::syntax
