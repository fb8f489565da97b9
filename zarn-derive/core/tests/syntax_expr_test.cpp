// Expressions, patterns and statements: round trips over every grammar row
// (print(parse(tokens)) gives back the tokens, spans and spacing included,
// and the printed tokens parse to an equal tree), precedence and
// associativity shown as a parenthesised form, and the shapes that decide
// how a construct was read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "syntax/syntax.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

Parsed<Expr> parse_text(std::string_view source, tokens::Arena& arena) {
  lex::LexResult lexed = lex::lex(source, arena);
  EXPECT_TRUE(lexed.ok()) << lexed.error.text();
  return parse_expr_tokens(lexed.tokens);
}

void expect_round_trip(std::string_view source) {
  SCOPED_TRACE(std::string(source));
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(source, arena);
  ASSERT_TRUE(lexed.ok()) << lexed.error.text();
  Parsed<Expr> parsed = parse_expr_tokens(lexed.tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error.text() << " at "
                           << lex::location("expr", lexed.spans,
                                            parsed.error.messages()[0].start);
  TokenStream printed;
  print(*parsed.value, printed);
  ASSERT_EQ(tokens::debug_dump(printed), tokens::debug_dump(lexed.tokens));
  EXPECT_TRUE(printed == lexed.tokens);
  Parsed<Expr> again = parse_expr_tokens(printed);
  ASSERT_TRUE(again.ok()) << again.error.text();
  EXPECT_TRUE(*again.value == *parsed.value);
  Expr copy = *parsed.value;  // Deep copy.
  EXPECT_TRUE(copy == *parsed.value);
}

// Expressions by grammar row; blocks stand for statement rows.
constexpr std::string_view kExprs[] = {
    // Literals, paths, turbofish, qualified paths, `_`.
    "1", "\"s\"", "b'x'", "1.5e3f64", "true", "false", "_", "a", "r#type",
    "::a::b", "a::<T>::b", "Vec::<u8>::new", "size_of::<[T; 4]>",
    "<T as Tr>::f", "<T>::f", "<Vec<T> as IntoIterator>::Item::default",
    "self::a", "Self::A", "super::a", "crate::a",
    // Calls, method calls, fields, tuple indices, indexing, `?`, `.await`.
    "f()", "f(a, b,)", "a.b(c)", "a.b::<T, U>(c)", "a.b.c", "a.0",
    "a.0.1", "a.0.1.2", "a[i][j]", "f()?.g()?", "fut.await?",
    "x.iter().map(|v| v * 2).collect::<Vec<_>>()",
    // Unary, binary, compound assignment, casts, references.
    "-a", "!a", "*a", "- -a", "!!a", "a + b * c - d / e % f",
    "a << b >> c", "a & b | c ^ d", "a && b || c", "a == b", "a != b",
    "a <= b", "a >= b", "a < b", "a > b", "a<-b", "a = b", "a += b",
    "a -= b", "a *= b", "a /= b", "a %= b", "a ^= b", "a &= b", "a |= b",
    "a <<= b", "a >>= b", "a as u8", "a as u8 as *const T", "-1i32 as u64",
    "&a", "&mut a", "&&a", "& &mut a", "&raw const a", "&raw mut a.b",
    "&raw", "raw::f()",
    // Ranges.
    "..", "a..", "..b", "a..b", "a..=b", "..=b", "x[1..]", "(..)",
    // Tuples, parentheses, arrays, repeats.
    "()", "(a)", "(a,)", "(a, b)", "(a, b,)", "((a))", "[]", "[a]",
    "[a, b,]", "[0u8; 4]", "[[0; N]; M + 1]",
    // Struct literals.
    "S { a, b: 1, ..base }", "S { a: 1, }", "S {}", "S { .. }",
    "a::S::<T> { 0: x, 1: y }", "<T as Tr>::Assoc { a }", "Self { a }",
    "S { #[cfg(x)] a: 1, b }",
    // Blocks: `unsafe`, `const`, `async`, labels, statements.
    "{}", "{ a }", "{ a; }", "{ a; b }", "{ ; }", "unsafe { f() }",
    "const { 1 + 2 }", "async { x.await }", "async move { x }",
    "'a: { break 'a 1; }", "{ #![allow(x)] a }",
    "{ let x; let y: u8; let z = 1; let w: u8 = 2; let (a, b) = t; }",
    "{ let Some(x) = o else { return; }; x }",
    "{ #[cfg(x)] let a = 1; #[allow(y)] f(); a }",
    "{ if a {} if b {} else {} match x {} loop {} while c {} for i in j {} "
    "unsafe {} {} 'l: loop {} x }",
    "{ match x {}.len(); if c { 1 } else { 2 }? }",
    "{ m!(x); m![y]; m! { z } n!{} a }",
    "{ let v = m!(a, b); v }",
    // Item statements stay tokens.
    "{ fn f<T>(t: T) -> T { t } struct S; struct P(u8); struct B { x: u8 } "
    "impl S { fn g() {} } use a::b; const C: [u8; 3] = [1, 2, 3]; "
    "static S2: u8 = 0; type T = u8; enum E { A } trait Tr {} mod m {} "
    "pub fn h() {} unsafe fn u() {} async fn w() {} const fn c() {} "
    "extern crate core; extern \"C\" { fn e(); } macro_rules! m { () => {} } "
    "union U { a: u8 } #[inline] fn i() {} x }",
    // `if`, `else if`, `let` conditions and chains.
    "if a { b } else if c { d } else { e }", "if let Some(x) = y { x }",
    "if let Some(x) = y && let Ok(z) = x && z > 1 { z }",
    "if a == S::B { 1 } else { 2 }", "if (S { a }) == s {}",
    "while let Some(x) = it.next() {}", "'outer: while x < 10 { x += 1 }",
    // `match`.
    "match x { 1 => a, 2 | 3 => { b } 4..=9 if c => d, _ => e, }",
    "match x { | A | B => {}, C => {} #[cfg(x)] D => return, }",
    "match (a, b) { (Some(x), _) if x > 0 => x, _ => 0 }",
    "match x { #![allow(y)] _ => {} }",
    // Loops with labels, `break`, `continue`, `return`.
    "loop { break }", "'a: loop { break 'a value }", "'a: loop { continue 'a }",
    "for (i, x) in v.iter().enumerate() { continue; }",
    "'l: for x in 0.. { break 'l; }", "for x in a..b {}", "return",
    "return x + 1", "break", "continue",
    // Closures.
    "|| 1", "| | 1", "|x| x", "|x, y| x + y", "|x: u8, (a, b): (u8, u8)| x",
    "move |x| x", "|x| -> u8 { x }", "async || 1", "async move |x| x",
    "for<'a> |x: &'a u8| -> &'a u8 { x }", "static || 1",
    "|&x, &mut y, ref z, _| x", "|S { a, .. }: S| a",
    // Macros, invisible groups are covered by the shape tests.
    "m!(a b c)", "a::m![1, 2]", "m! { x }", "vec![0; n]",
    "format!(\"{}\", x).len()",
};

TEST(SyntaxExpr, RoundTrip) {
  for (std::string_view source : kExprs) expect_round_trip(source);
}

// Patterns, each in a `match` arm and a `let`.
TEST(SyntaxExpr, PatternRoundTrip) {
  constexpr std::string_view kPats[] = {
      "_", "x", "mut x", "ref x", "ref mut x", "x @ 1..=5", "x @ Some(_)",
      "1", "-1", "'a'", "\"s\"", "b'a'", "true", "1..=9", "'a'..='z'",
      "-5..0", "0..", "..=9", "A::B..=A::C", "None", "a::B", "<T>::C",
      "<T as Tr>::C", "Some(x)", "S(a, .., b)", "S(..)", "S { a, ref b, c: "
      "1, .. }", "S { 0: x, 1: _ }", "S {}", "S { a, }", "Self { a }",
      "(a, b)", "(a,)", "()", "(a)", "(..)", "(a, ..)", "[a, b, c]",
      "[first, .., last]", "[a, rest @ ..]", "[]", "&x", "&mut x", "&&x",
      "&(a, b)", "m!(x)", "a::m![y]", "A | B", "| A | B", "Some(A | B)",
      "(A | B, C)", "S { a: A | B }", "r#type"};
  for (std::string_view pat : kPats) {
    expect_round_trip("match v { " + std::string(pat) + " => {} }");
    expect_round_trip("{ let " + std::string(pat) + " = v; }");
  }
}

// The tree printed with every operator node in parentheses.
std::string shape(const Expr& e) {
  auto text = [](const auto& node) {
    TokenStream out;
    print(node, out);
    return tokens::to_source(out);
  };
  if (auto* n = get_if<ExprBinary>(&e.kind)) {
    return "(" + shape(*n->left) + " " + n->op.text() + " " + shape(*n->right) +
           ")";
  }
  if (auto* n = get_if<ExprAssign>(&e.kind)) {
    return "(" + shape(*n->left) + " = " + shape(*n->right) + ")";
  }
  if (auto* n = get_if<ExprRange>(&e.kind)) {
    return "(" + (n->start ? shape(*n->start) : "") +
           (n->limits.closed() ? "..=" : "..") +
           (n->end ? shape(*n->end) : "") + ")";
  }
  if (auto* n = get_if<ExprCast>(&e.kind)) {
    return "(" + shape(*n->expr) + " as " + text(*n->ty) + ")";
  }
  if (auto* n = get_if<ExprUnary>(&e.kind)) {
    return "(" + std::string(n->op.text) + shape(*n->expr) + ")";
  }
  if (auto* n = get_if<ExprReference>(&e.kind)) {
    return std::string("(&") + (n->mut_token ? "mut " : "") +
           shape(*n->expr) + ")";
  }
  if (auto* n = get_if<ExprTry>(&e.kind)) {
    return "(" + shape(*n->expr) + "?)";
  }
  if (auto* n = get_if<ExprIndex>(&e.kind)) {
    return "(" + shape(*n->expr) + "[" + shape(*n->index) + "])";
  }
  if (auto* n = get_if<ExprField>(&e.kind)) {
    return "(" + shape(*n->base) + "." + std::string(n->member.text) + ")";
  }
  if (auto* n = get_if<ExprMethodCall>(&e.kind)) {
    return "(" + shape(*n->receiver) + "." + std::string(n->method.text) +
           "())";
  }
  if (auto* n = get_if<ExprClosure>(&e.kind)) {
    return "(|| " + shape(*n->body) + ")";
  }
  if (auto* n = get_if<ExprLet>(&e.kind)) {
    return "(let " + text(*n->pat) + " = " + shape(*n->expr) + ")";
  }
  if (auto* n = get_if<ExprReturn>(&e.kind)) {
    return "(return " + (n->expr ? shape(*n->expr) : "") + ")";
  }
  return text(e);
}

TEST(SyntaxExpr, PrecedenceAndAssociativity) {
  struct Case {
    std::string_view source;
    std::string_view shape;
  };
  constexpr Case kCases[] = {
      // Arithmetic binds tighter than shifts, shifts than bit operators.
      {"a + b * c", "(a + (b * c))"},
      {"a * b + c", "((a * b) + c)"},
      {"a - b - c", "((a - b) - c)"},
      {"a % b / c * d", "(((a % b) / c) * d)"},
      {"a << 1 + 2", "(a << (1 + 2))"},
      {"a | b ^ c & d", "(a | (b ^ (c & d)))"},
      {"a & b == c", "((a & b) == c)"},
      // Comparisons below bit operators, above `&&`, `||`.
      {"a == b && c < d", "((a == b) && (c < d))"},
      {"a || b && c", "(a || (b && c))"},
      {"a && b || c && d", "((a && b) || (c && d))"},
      {"a<-b", "(a < (-b))"},
      {"a - -b", "(a - (-b))"},
      // Casts bind tighter than binary operators, looser than prefixes.
      {"-x as u8 + 1", "(((-x) as u8) + 1)"},
      {"x as u8 as u16", "((x as u8) as u16)"},
      {"a * b as u32", "(a * (b as u32))"},
      {"&mut a + b", "((&mut a) + b)"},
      {"&&x", "(&(&x))"},
      {"!a.b()?", "(!((a.b())?))"},
      {"*a[0] = 1", "((*(a[0])) = 1)"},
      {"a.0.1", "(a.0.1)"},
      // Assignment is right-associative and the loosest.
      {"a = b = c", "(a = (b = c))"},
      {"a += b -= c", "(a += (b -= c))"},
      {"a <<= b >> c", "(a <<= (b >> c))"},
      {"x = a..b", "(x = (a..b))"},
      // Ranges sit between assignment and `||`.
      {"a + 1..b * 2", "((a + 1)..(b * 2))"},
      {"a..=b || c", "(a..=(b || c))"},
      {"..b + 1", "(..(b + 1))"},
      {"a..", "(a..)"},
      // Prefix forms take everything to their right.
      {"|x| x + 1", "(|| (x + 1))"},
      {"return a = b", "(return (a = b))"},
      {"let x = a && b", "((let x = a) && b)"},
      {"let x = a == b", "(let x = (a == b))"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.source));
    tokens::Arena arena;
    Parsed<Expr> parsed = parse_text(c.source, arena);
    ASSERT_TRUE(parsed.ok()) << parsed.error.text();
    EXPECT_EQ(shape(*parsed.value), c.shape);
  }
}

// What a construct was read as.
TEST(SyntaxExpr, Shapes) {
  tokens::Arena arena;
  auto expr = [&](std::string_view source) {
    Parsed<Expr> parsed = parse_text(source, arena);
    EXPECT_TRUE(parsed.ok()) << source << ": " << parsed.error.text();
    return parsed.ok() ? *parsed.value : Expr{};
  };
  auto block_stmts = [&](std::string_view source) {
    Expr e = expr(source);
    auto* block = get_if<ExprBlock>(&e.kind);
    return block ? block->block.stmts : std::vector<Stmt>{};
  };
  EXPECT_TRUE(holds_alternative<ExprParen>(expr("(a)").kind));
  EXPECT_TRUE(holds_alternative<ExprTuple>(expr("(a,)").kind));
  EXPECT_TRUE(holds_alternative<ExprRepeat>(expr("[a; 2]").kind));
  EXPECT_TRUE(holds_alternative<ExprMacro>(expr("m!(x)").kind));
  EXPECT_TRUE(holds_alternative<ExprRawAddr>(expr("&raw const x").kind));
  // `raw` alone is a variable.
  EXPECT_TRUE(holds_alternative<ExprReference>(expr("&raw").kind));
  // `a.0.1` keeps the float literal as one member.
  {
    Expr e = expr("a.0.1");
    ASSERT_TRUE(holds_alternative<ExprField>(e.kind));
    EXPECT_EQ(get<ExprField>(e.kind).member.text, "0.1");
  }
  // In a condition `S {` is not a struct literal; in parentheses it is.
  {
    Expr e = expr("if a == S { }");
    const auto& cond = *get<ExprIf>(e.kind).cond;
    EXPECT_TRUE(holds_alternative<ExprPath>(
        get<ExprBinary>(cond.kind).right->kind));
  }
  // A block-like expression statement ends without `;`; `.` continues it.
  EXPECT_EQ(block_stmts("{ if a {} - 1 }").size(), 2u);
  EXPECT_EQ(block_stmts("{ match x {}.f() - 1 }").size(), 1u);
  EXPECT_EQ(block_stmts("{ m! {} x }").size(), 2u);
  // Item statements are kept as tokens, ending at their body or `;`.
  {
    std::vector<Stmt> stmts =
        block_stmts("{ struct S(u8); const N: usize = { 3 }; fn f() {} x }");
    ASSERT_EQ(stmts.size(), 4u);
    EXPECT_TRUE(holds_alternative<StmtItem>(stmts[0].kind));
    EXPECT_TRUE(holds_alternative<StmtItem>(stmts[1].kind));
    EXPECT_TRUE(holds_alternative<StmtItem>(stmts[2].kind));
    EXPECT_TRUE(holds_alternative<StmtExpr>(stmts[3].kind));
  }
  // `static ||` and `const { }` are expressions, `static X` an item.
  {
    std::vector<Stmt> stmts =
        block_stmts("{ static X: u8 = 1; const { 1 }; static || 1; }");
    ASSERT_EQ(stmts.size(), 3u);
    EXPECT_TRUE(holds_alternative<StmtItem>(stmts[0].kind));
    EXPECT_TRUE(holds_alternative<StmtExpr>(stmts[1].kind));
    EXPECT_TRUE(holds_alternative<StmtExpr>(stmts[2].kind));
  }
}

// An expression handed over by macro_rules! sits in an invisible group,
// which the lexer cannot produce; build one by hand.
TEST(SyntaxExpr, InvisibleGroup) {
  tokens::Arena arena;
  lex::LexResult inner = lex::lex("a + b", arena);
  lex::LexResult tail = lex::lex("* c", arena);
  TokenStream stream;
  std::size_t at = stream.open_group(tokens::make_group(Delimiter::None, 7));
  stream.append(inner.tokens);
  stream.close_group(at);
  stream.append(tail.tokens);
  Parsed<Expr> parsed = parse_expr_tokens(stream);
  ASSERT_TRUE(parsed.ok()) << parsed.error.text();
  // The group keeps `a + b` together: the product's left side is the group.
  const auto& product = get<ExprBinary>(parsed.value->kind);
  EXPECT_EQ(product.op.text(), "*");
  EXPECT_TRUE(holds_alternative<ExprGroup>(product.left->kind));
  TokenStream printed;
  print(*parsed.value, printed);
  EXPECT_TRUE(printed == stream);
}

}  // namespace
}  // namespace zarn::syntax
