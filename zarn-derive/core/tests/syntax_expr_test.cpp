// Expressions, patterns and statements: every grammar row parses to a tree
// whose root covers all of its tokens and whose nodes cover whole token trees
// inside their parents; precedence and associativity shown as a
// parenthesised form read off the tree; and the forms that decide how a
// construct was read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "syntax/dump.h"
#include "syntax_expr_parse.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

using test::form;

using test::parse_text;
using test::Parsed;

void expect_parses(std::string_view source) {
  SCOPED_TRACE(std::string(source));
  Parsed parsed;
  parse_text(source, parsed);
  ASSERT_TRUE(parsed.ok) << parsed.error.text() << " at "
                         << lex::location("expr", parsed.lexed.spans,
                                          parsed.error.messages()[0].start);
  EXPECT_EQ(parsed.tree.kind(kRoot), Kind::Expr);
  EXPECT_EQ(check_tree(parsed.tree, parsed.lexed.tokens.size()), "")
      << dump(parsed.tree);
}

// Expressions by grammar row; blocks stand for statement rows.
constexpr std::string_view kExprs[] = {
    // Literals, paths, turbofish, qualified paths, `_`.
    "1",
    "\"s\"",
    "b'x'",
    "1.5e3f64",
    "true",
    "false",
    "_",
    "a",
    "r#type",
    "::a::b",
    "a::<T>::b",
    "Vec::<u8>::new",
    "size_of::<[T; 4]>",
    "<T as Tr>::f",
    "<T>::f",
    "<Vec<T> as IntoIterator>::Item::default",
    "self::a",
    "Self::A",
    "super::a",
    "crate::a",
    // Calls, method calls, fields, tuple indices, indexing, `?`, `.await`.
    "f()",
    "f(a, b,)",
    "a.b(c)",
    "a.b::<T, U>(c)",
    "a.b.c",
    "a.0",
    "a.0.1",
    "a.0.1.2",
    "a[i][j]",
    "f()?.g()?",
    "fut.await?",
    "x.iter().map(|v| v * 2).collect::<Vec<_>>()",
    // Unary, binary, compound assignment, casts, references.
    "-a",
    "!a",
    "*a",
    "- -a",
    "!!a",
    "a + b * c - d / e % f",
    "a << b >> c",
    "a & b | c ^ d",
    "a && b || c",
    "a == b",
    "a != b",
    "a <= b",
    "a >= b",
    "a < b",
    "a > b",
    "a<-b",
    "a = b",
    "a += b",
    "a -= b",
    "a *= b",
    "a /= b",
    "a %= b",
    "a ^= b",
    "a &= b",
    "a |= b",
    "a <<= b",
    "a >>= b",
    "a as u8",
    "a as u8 as *const T",
    "-1i32 as u64",
    "&a",
    "&mut a",
    "&&a",
    "& &mut a",
    "&raw const a",
    "&raw mut a.b",
    "&raw",
    "raw::f()",
    // Ranges.
    "..",
    "a..",
    "..b",
    "a..b",
    "a..=b",
    "..=b",
    "x[1..]",
    "(..)",
    // Tuples, parentheses, arrays, repeats.
    "()",
    "(a)",
    "(a,)",
    "(a, b)",
    "(a, b,)",
    "((a))",
    "[]",
    "[a]",
    "[a, b,]",
    "[0u8; 4]",
    "[[0; N]; M + 1]",
    // Struct literals.
    "S { a, b: 1, ..base }",
    "S { a: 1, }",
    "S {}",
    "S { .. }",
    "a::S::<T> { 0: x, 1: y }",
    "<T as Tr>::Assoc { a }",
    "Self { a }",
    "S { #[cfg(x)] a: 1, b }",
    // Blocks: `unsafe`, `const`, `async`, labels, statements.
    "{}",
    "{ a }",
    "{ a; }",
    "{ a; b }",
    "{ ; }",
    "unsafe { f() }",
    "const { 1 + 2 }",
    "async { x.await }",
    "async move { x }",
    "'a: { break 'a 1; }",
    "{ #![allow(x)] a }",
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
    "if a { b } else if c { d } else { e }",
    "if let Some(x) = y { x }",
    "if let Some(x) = y && let Ok(z) = x && z > 1 { z }",
    "if a == S::B { 1 } else { 2 }",
    "if (S { a }) == s {}",
    "while let Some(x) = it.next() {}",
    "'outer: while x < 10 { x += 1 }",
    // `match`.
    "match x { 1 => a, 2 | 3 => { b } 4..=9 if c => d, _ => e, }",
    "match x { | A | B => {}, C => {} #[cfg(x)] D => return, }",
    "match (a, b) { (Some(x), _) if x > 0 => x, _ => 0 }",
    "match x { #![allow(y)] _ => {} }",
    // Loops with labels, `break`, `continue`, `return`.
    "loop { break }",
    "'a: loop { break 'a value }",
    "'a: loop { continue 'a }",
    "for (i, x) in v.iter().enumerate() { continue; }",
    "'l: for x in 0.. { break 'l; }",
    "for x in a..b {}",
    "return",
    "return x + 1",
    "break",
    "continue",
    // Closures.
    "|| 1",
    "| | 1",
    "|x| x",
    "|x, y| x + y",
    "|x: u8, (a, b): (u8, u8)| x",
    "move |x| x",
    "|x| -> u8 { x }",
    "async || 1",
    "async move |x| x",
    "for<'a> |x: &'a u8| -> &'a u8 { x }",
    "static || 1",
    "|&x, &mut y, ref z, _| x",
    "|S { a, .. }: S| a",
    // Macros, invisible groups are covered by the shape tests.
    "m!(a b c)",
    "a::m![1, 2]",
    "m! { x }",
    "vec![0; n]",
    "format!(\"{}\", x).len()",
};

TEST(SyntaxExpr, EveryRowParsesToWholeTrees) {
  for (std::string_view source : kExprs) expect_parses(source);
}

// Patterns, each in a `match` arm and a `let`.
TEST(SyntaxExpr, PatternsParseToWholeTrees) {
  constexpr std::string_view kPats[] = {"_",
                                        "x",
                                        "mut x",
                                        "ref x",
                                        "ref mut x",
                                        "x @ 1..=5",
                                        "x @ Some(_)",
                                        "1",
                                        "-1",
                                        "'a'",
                                        "\"s\"",
                                        "b'a'",
                                        "true",
                                        "1..=9",
                                        "'a'..='z'",
                                        "-5..0",
                                        "0..",
                                        "..=9",
                                        "A::B..=A::C",
                                        "None",
                                        "a::B",
                                        "<T>::C",
                                        "<T as Tr>::C",
                                        "Some(x)",
                                        "S(a, .., b)",
                                        "S(..)",
                                        "S { a, ref b, c: "
                                        "1, .. }",
                                        "S { 0: x, 1: _ }",
                                        "S {}",
                                        "S { a, }",
                                        "Self { a }",
                                        "(a, b)",
                                        "(a,)",
                                        "()",
                                        "(a)",
                                        "(..)",
                                        "(a, ..)",
                                        "[a, b, c]",
                                        "[first, .., last]",
                                        "[a, rest @ ..]",
                                        "[]",
                                        "&x",
                                        "&mut x",
                                        "&&x",
                                        "&(a, b)",
                                        "m!(x)",
                                        "a::m![y]",
                                        "A | B",
                                        "| A | B",
                                        "Some(A | B)",
                                        "(A | B, C)",
                                        "S { a: A | B }",
                                        "r#type"};
  for (std::string_view pat : kPats) {
    expect_parses("match v { " + std::string(pat) + " => {} }");
    expect_parses("{ let " + std::string(pat) + " = v; }");
  }
}

// The text of tokens [first, last): each token's text, a blank after every
// token but a joint punctuation mark, groups as their delimiters.
std::string token_text(const Tree& t, TokenIndex first, TokenIndex last) {
  TokenStream out;
  out.append(t.tokens() + value_of(first), t.tokens() + value_of(last));
  return tokens::to_source(out);
}

std::string text(const Tree& t, NodeId n) {
  return token_text(t, t.at(n).first, t.at(n).last);
}

// The first child that is not an outer attribute.
NodeId skip_attributes(const Tree& t, NodeId n) {
  NodeId c = t.first_child(n);
  while (c < t.end(n) && t.kind(c) == Kind::Attribute) c = t.end(c);
  return c;
}

// The first token of `n` after its outer attributes.
TokenIndex own_start(const Tree& t, NodeId n) {
  NodeId c = t.first_child(n);
  TokenIndex at = t.at(n).first;
  for (; c < t.end(n) && t.kind(c) == Kind::Attribute; c = t.end(c)) {
    at = t.at(c).last;
  }
  return at;
}

std::string shape(const Tree& t, NodeId n);

// A Binary chain folded from the left: operands are its children, operators
// the tokens between them.
std::string binary_shape(const Tree& t, NodeId n) {
  NodeId c = skip_attributes(t, n);
  std::string out = shape(t, c);
  TokenIndex at = t.at(c).last;
  for (c = t.end(c); c < t.end(n); c = t.end(c)) {
    std::string op = token_text(t, at, t.at(c).first);
    if (t.kind(c) != Kind::Expr) {
      out = "(" + out + " as " + text(t, c) + ")";
    } else if (op == ".." || op == "..=") {
      out = "(" + out + op + shape(t, c) + ")";
    } else {
      out = "(" + out + " " + op + " " + shape(t, c) + ")";
    }
    at = t.at(c).last;
  }
  if (at < t.at(n).last)
    out = "(" + out + token_text(t, at, t.at(n).last) + ")";
  return out;
}

// A Postfix chain: the base, then each operator read off the tokens after it.
std::string postfix_shape(const Tree& t, NodeId n) {
  NodeId base = skip_attributes(t, n);
  std::string out = shape(t, base);
  NodeId c = t.end(base);
  TokenIndex i = t.at(base).last;
  auto skip_group = [&](TokenIndex g) {
    TokenIndex end = g + 1 + t.token(g).extent;
    while (c < t.end(n) && t.at(c).first < end) c = t.end(c);
    return end;
  };
  while (i < t.at(n).last) {
    if (t.token(i).is_punct('?')) {
      out = "(" + out + "?)";
      ++i;
    } else if (t.token(i).is_group(Delimiter::Bracket)) {
      out = "(" + out + "[" + shape(t, c) + "])";
      i = skip_group(i);
    } else if (t.token(i).is_group(Delimiter::Parenthesis)) {
      i = skip_group(i);
      out = token_text(t, t.at(n).first, i);  // A call is shown as written.
    } else {                                  // `.` and a member.
      std::string member(t.token(i + 1).text);
      i += 2;
      if (i < t.at(n).last && (t.token(i).is_punct(':') ||
                               t.token(i).is_group(Delimiter::Parenthesis))) {
        while (!t.token(i).is_group(Delimiter::Parenthesis)) ++i;
        i = skip_group(i);
        out = "(" + out + "." + member + "())";
      } else {
        out = "(" + out + "." + member + ")";
      }
    }
  }
  return out;
}

// The tree printed with every operator node in parentheses.
std::string shape(const Tree& t, NodeId n) {
  const Token& op = t.token(own_start(t, n));
  NodeId inner = skip_attributes(t, n);
  NodeId last = inner;
  for (NodeId c = inner; c < t.end(n); c = t.end(c)) last = c;
  switch (form(t, n)) {
    case ExprForm::Binary:
      return binary_shape(t, n);
    case ExprForm::Postfix:
      return postfix_shape(t, n);
    case ExprForm::Range: {
      TokenIndex eq = own_start(t, n) + 2;
      bool closed = eq < t.at(n).last && t.token(eq).is_punct('=');
      return std::string(closed ? "(..=" : "(..") +
             (inner < t.end(n) ? shape(t, inner) : "") + ")";
    }
    case ExprForm::Unary:
      return "(" + std::string(op.text) + shape(t, inner) + ")";
    case ExprForm::Reference:
      return std::string("(&") +
             (t.token(own_start(t, n) + 1).is_word("mut") ? "mut " : "") +
             shape(t, inner) + ")";
    case ExprForm::Closure:
      return "(|| " + shape(t, last) + ")";
    case ExprForm::Let:
      return "(let " + text(t, inner) + " = " + shape(t, t.end(inner)) + ")";
    case ExprForm::Return:
      return "(return " + (inner < t.end(n) ? shape(t, inner) : "") + ")";
    default:
      return text(t, n);
  }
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
    Parsed parsed;
    parse_text(c.source, parsed);
    ASSERT_TRUE(parsed.ok) << parsed.error.text();
    EXPECT_EQ(shape(parsed.tree, kRoot), c.shape) << dump(parsed.tree);
  }
}

// What a construct was read as.
TEST(SyntaxExpr, Forms) {
  auto root_form = [](std::string_view source) {
    Parsed parsed;
    parse_text(source, parsed);
    EXPECT_TRUE(parsed.ok) << source << ": " << parsed.error.text();
    return parsed.ok ? test::form_name(form(parsed.tree, kRoot)) : "";
  };
  EXPECT_EQ(root_form("(a)"), "Paren");
  EXPECT_EQ(root_form("(a,)"), "Tuple");
  EXPECT_EQ(root_form("[a; 2]"), "Repeat");
  EXPECT_EQ(root_form("m!(x)"), "Macro");
  EXPECT_EQ(root_form("&raw const x"), "RawAddr");
  // `raw` alone is a variable.
  EXPECT_EQ(root_form("&raw"), "Reference");
  // `a.0.1` keeps the float literal as one member.
  {
    Parsed parsed;
    parse_text("a.0.1", parsed);
    ASSERT_TRUE(parsed.ok) << parsed.error.text();
    ASSERT_EQ(form(parsed.tree, kRoot), ExprForm::Postfix);
    EXPECT_EQ(parsed.tree.token(TokenIndex{2}).text, "0.1");
    EXPECT_EQ(parsed.tree.at(kRoot).last, TokenIndex{3});
  }
  // In a condition `S {` is not a struct literal; in parentheses it is.
  {
    Parsed parsed;
    parse_text("if a == S { }", parsed);
    ASSERT_TRUE(parsed.ok) << parsed.error.text();
    const Tree& t = parsed.tree;
    ASSERT_EQ(form(t, kRoot), ExprForm::If);
    NodeId cond = t.first_child(kRoot);
    ASSERT_EQ(form(t, cond), ExprForm::Binary);
    NodeId right = t.end(t.first_child(cond));
    EXPECT_EQ(form(t, right), ExprForm::Path);
    EXPECT_EQ(t.kind(t.end(cond)), Kind::Block);
  }
}

// The statements of a block expression: "let", "expr", "item" or "empty"
// per statement.
std::string statements(std::string_view source) {
  Parsed parsed;
  parse_text(source, parsed);
  EXPECT_TRUE(parsed.ok) << source << ": " << parsed.error.text();
  if (!parsed.ok) return "";
  const Tree& t = parsed.tree;
  NodeId block = skip_attributes(t, kRoot);
  EXPECT_EQ(t.kind(block), Kind::Block);
  std::string out;
  for (NodeId s = t.first_child(block); s < t.end(block); s = t.end(s)) {
    if (t.kind(s) != Kind::Stmt) continue;  // Inner attributes.
    NodeId c = skip_attributes(t, s);
    const char* what = c < t.end(s) && t.kind(c) == Kind::Pat ? "let"
                       : c < t.end(s)                         ? "expr"
                       : t.at(s).last - t.at(s).first == 1 &&
                               t.token(t.at(s).first).is_punct(';')
                           ? "empty"
                           : "item";
    out += (out.empty() ? "" : " ") + std::string(what);
  }
  return out;
}

TEST(SyntaxExpr, Statements) {
  // A block-like expression statement ends without `;`; `.` continues it.
  EXPECT_EQ(statements("{ if a {} - 1 }"), "expr expr");
  EXPECT_EQ(statements("{ match x {}.f() - 1 }"), "expr");
  EXPECT_EQ(statements("{ m! {} x }"), "expr expr");
  // Item statements are taken as tokens, ending at their body or `;`.
  EXPECT_EQ(statements("{ struct S(u8); const N: usize = { 3 }; fn f() {} x }"),
            "item item item expr");
  // `static ||` and `const { }` are expressions, `static X` an item.
  EXPECT_EQ(statements("{ static X: u8 = 1; const { 1 }; static || 1; }"),
            "item expr expr");
  EXPECT_EQ(statements("{ #![a] let x = 1; ; #[b] f() }"), "let empty expr");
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
  Tree tree;
  tokens::Error error;
  ASSERT_TRUE(test::parse_expr_stream(stream, tree, error)) << error.text();
  EXPECT_EQ(check_tree(tree, stream.size()), "");
  // The group keeps `a + b` together: the product's left side is the group.
  ASSERT_EQ(form(tree, kRoot), ExprForm::Binary);
  NodeId left = tree.first_child(kRoot);
  EXPECT_EQ(form(tree, left), ExprForm::Group);
  EXPECT_EQ(tree.at(left).last, TokenIndex{4});
  EXPECT_TRUE(tree.token(TokenIndex{4}).is_punct('*'));
  EXPECT_EQ(form(tree, tree.end(left)), ExprForm::Path);
}

}  // namespace
}  // namespace zarn::syntax
