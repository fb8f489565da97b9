// Syntax-tree nodes for expressions, patterns, statements and blocks, with the
// parse functions other grammar areas call. As everywhere in the tree, a node
// keeps every token it was read from (keywords, operators one character per
// token, group headers, separators), so printing emits its fields in order.
#ifndef ZARN_SYNTAX_EXPR_H_
#define ZARN_SYNTAX_EXPR_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include "syntax/one_of.h"
#include <vector>

#include "syntax/item.h"
#include "syntax/ty.h"

namespace zarn::syntax {

struct Expr;
struct Pat;
struct Stmt;

// --- Pieces shared by several nodes --------------------------------------------

// `'a:` before a loop or a block. The lifetime is visited as a lifetime.
struct Label {
  Lifetime name;
  Token colon;
  bool operator==(const Label&) const = default;
};

// `{ #![attr] stmt; stmt; tail }`
struct Block {
  Token brace;  // Group header.
  std::vector<Attribute> attrs;  // Inner attributes.
  std::vector<Stmt> stmts;
  bool operator==(const Block&) const = default;
};

// A binary operator as written: one to three punctuation tokens (`+`, `&&`,
// `<<=`), the leading ones joint. Casts are ExprCast, not an operator.
struct BinOp {
  std::array<Token, 3> tokens;
  std::uint8_t len = 0;
  // The operator's characters, e.g. "<<=".
  std::string text() const;
  bool operator==(const BinOp&) const = default;
};

// `..`, `..=`, or in patterns of older editions `...`: two or three tokens,
// the leading ones joint.
struct RangeLimits {
  Token dot1;
  Token dot2;
  std::optional<Token> last;  // `=` of `..=`, `.` of `...`.
  bool closed() const { return last.has_value(); }
  bool operator==(const RangeLimits&) const = default;
};

// --- Expressions ------------------------------------------------------------

// `[a, b, c]`
struct ExprArray {
  Token bracket;  // Group header.
  Punctuated<Expr> elems;
  bool operator==(const ExprArray&) const = default;
};

// `a = b`
struct ExprAssign {
  Box<Expr> left;
  Token eq;
  Box<Expr> right;
  bool operator==(const ExprAssign&) const = default;
};

// `async { ... }`, `async move { ... }`
struct ExprAsync {
  Token async_token;
  std::optional<Token> capture;  // `move`
  Block block;
  bool operator==(const ExprAsync&) const = default;
};

// `fut.await`
struct ExprAwait {
  Box<Expr> base;
  Token dot;
  Token await_token;
  bool operator==(const ExprAwait&) const = default;
};

// `a + b`, `a && b`, and compound assignment `a += b`.
struct ExprBinary {
  Box<Expr> left;
  BinOp op;
  Box<Expr> right;
  bool operator==(const ExprBinary&) const = default;
};

// `{ ... }`, `'a: { ... }`
struct ExprBlock {
  std::optional<Label> label;
  Block block;
  bool operator==(const ExprBlock&) const = default;
};

// `break`, `break 'a`, `break 'a value`
struct ExprBreak {
  Token break_token;
  std::optional<Lifetime> label;
  Box<Expr> expr;  // Null when absent.
  bool operator==(const ExprBreak&) const = default;
};

// `f(a, b)`
struct ExprCall {
  Box<Expr> func;
  Token paren;  // Group header.
  Punctuated<Expr> args;
  bool operator==(const ExprCall&) const = default;
};

// `x as T`
struct ExprCast {
  Box<Expr> expr;
  Token as_token;
  Box<Type> ty;
  bool operator==(const ExprCast&) const = default;
};

// `for<'a> static async move |x: &'a u8, y| -> R { ... }`. An empty parameter
// list written `||` is two joint `|` tokens, kept as or1 and or2.
struct ExprClosure {
  Box<BoundLifetimes> lifetimes;  // Null when there is no binder.
  std::optional<Token> constness;
  std::optional<Token> movability;  // `static`
  std::optional<Token> asyncness;
  std::optional<Token> capture;  // `move`
  Token or1;
  Punctuated<Pat> inputs;
  Token or2;
  ReturnType output;
  Box<Expr> body;
  bool operator==(const ExprClosure&) const = default;
};

// `const { ... }`
struct ExprConst {
  Token const_token;
  Block block;
  bool operator==(const ExprConst&) const = default;
};

// `continue`, `continue 'a`
struct ExprContinue {
  Token continue_token;
  std::optional<Lifetime> label;
  bool operator==(const ExprContinue&) const = default;
};

// `x.field`, `x.0`. The member is an identifier or an index literal; in
// `x.0.1` the lexer hands over one float literal `0.1`, which stays one
// member so that the tokens come back as they were.
struct ExprField {
  Box<Expr> base;
  Token dot;
  Token member;
  bool operator==(const ExprField&) const = default;
};

// `'a: for pat in expr { ... }`
struct ExprForLoop {
  std::optional<Label> label;
  Token for_token;
  Box<Pat> pat;
  Token in_token;
  Box<Expr> expr;
  Block body;
  bool operator==(const ExprForLoop&) const = default;
};

// An expression in an invisible group, as macro_rules! hands over `$e:expr`.
struct ExprGroup {
  Token group;  // Group header, Delimiter::None.
  Box<Expr> expr;
  bool operator==(const ExprGroup&) const = default;
};

// `if cond { ... } else if ... else { ... }`. The else branch is an ExprIf or
// an ExprBlock.
struct ExprIf {
  Token if_token;
  Box<Expr> cond;
  Block then_branch;
  std::optional<Token> else_token;
  Box<Expr> else_branch;  // Set exactly when else_token is.
  bool operator==(const ExprIf&) const = default;
};

// `a[i]`
struct ExprIndex {
  Box<Expr> expr;
  Token bracket;  // Group header.
  Box<Expr> index;
  bool operator==(const ExprIndex&) const = default;
};

// `_`
struct ExprInfer {
  Token underscore;
  bool operator==(const ExprInfer&) const = default;
};

// `let pat = expr` in an `if` or `while` condition.
struct ExprLet {
  Token let_token;
  Box<Pat> pat;
  Token eq;
  Box<Expr> expr;
  bool operator==(const ExprLet&) const = default;
};

// `1`, `"s"`, `b'x'`, `true`, `false`: the token as written.
struct ExprLit {
  Token lit;
  bool operator==(const ExprLit&) const = default;
};

// `'a: loop { ... }`
struct ExprLoop {
  std::optional<Label> label;
  Token loop_token;
  Block body;
  bool operator==(const ExprLoop&) const = default;
};

// `m!(...)`: the path is parsed, the tokens are opaque.
struct ExprMacro {
  Macro mac;
  bool operator==(const ExprMacro&) const = default;
};

// `#[attr] pat if guard => body,`
struct Arm {
  std::vector<Attribute> attrs;
  Box<Pat> pat;
  std::optional<Token> if_token;
  Box<Expr> guard;  // Set exactly when if_token is.
  Punct2 fat_arrow;
  Box<Expr> body;
  std::optional<Token> comma;
  bool operator==(const Arm&) const = default;
};

// `match expr { arms }`
struct ExprMatch {
  Token match_token;
  Box<Expr> expr;
  Token brace;  // Group header.
  std::vector<Attribute> attrs;  // Inner attributes.
  std::vector<Arm> arms;
  bool operator==(const ExprMatch&) const = default;
};

// `x.method::<T>(args)`
struct ExprMethodCall {
  Box<Expr> receiver;
  Token dot;
  Token method;
  Box<AngleBracketedGenericArguments> turbofish;  // Null when absent.
  Token paren;  // Group header.
  Punctuated<Expr> args;
  bool operator==(const ExprMethodCall&) const = default;
};

// `(expr)`
struct ExprParen {
  Token paren;  // Group header.
  Box<Expr> expr;
  bool operator==(const ExprParen&) const = default;
};

// `a::b::<T>`, `<T as Tr>::f`, `<T>::f`. Not a type path: the traversal visits
// the path with the path hook and never with the type-path hook, so a const
// parameter named in an expression never counts as a type.
struct ExprPath {
  std::optional<QSelf> qself;
  Path path;
  bool operator==(const ExprPath&) const = default;
};

// `a..b`, `a..`, `..b`, `..`, `a..=b`
struct ExprRange {
  Box<Expr> start;  // Null when absent.
  RangeLimits limits;
  Box<Expr> end;  // Null when absent.
  bool operator==(const ExprRange&) const = default;
};

// `&raw const x`, `&raw mut x`
struct ExprRawAddr {
  Token and_token;
  Token raw;
  Token mutability;  // `const` or `mut`
  Box<Expr> expr;
  bool operator==(const ExprRawAddr&) const = default;
};

// `&x`, `&mut x`. `&&x` is two references, one per `&` token.
struct ExprReference {
  Token and_token;
  std::optional<Token> mut_token;
  Box<Expr> expr;
  bool operator==(const ExprReference&) const = default;
};

// `[x; n]`
struct ExprRepeat {
  Token bracket;  // Group header.
  Box<Expr> expr;
  Token semi;
  Box<Expr> len;
  bool operator==(const ExprRepeat&) const = default;
};

// `return`, `return x`
struct ExprReturn {
  Token return_token;
  Box<Expr> expr;  // Null when absent.
  bool operator==(const ExprReturn&) const = default;
};

// `a`, `a: expr`, `0: expr` in a struct literal. The shorthand `a` has no
// colon and no expression.
struct FieldValue {
  std::vector<Attribute> attrs;
  Token member;
  std::optional<Token> colon;
  Box<Expr> expr;  // Set exactly when colon is.
  bool operator==(const FieldValue&) const = default;
};

// `S { a, b: 1, ..base }`, `<T as Tr>::Assoc { .. }`
struct ExprStruct {
  std::optional<QSelf> qself;
  Path path;
  Token brace;  // Group header.
  Punctuated<FieldValue> fields;
  std::optional<Punct2> dot2;
  Box<Expr> rest;  // Null for a bare `..` or when dot2 is absent.
  bool operator==(const ExprStruct&) const = default;
};

// `expr?`
struct ExprTry {
  Box<Expr> expr;
  Token question;
  bool operator==(const ExprTry&) const = default;
};

// `()`, `(a,)`, `(a, b)`. A one-element tuple keeps its comma.
struct ExprTuple {
  Token paren;  // Group header.
  Punctuated<Expr> elems;
  bool operator==(const ExprTuple&) const = default;
};

// `-x`, `!x`, `*x`
struct ExprUnary {
  Token op;
  Box<Expr> expr;
  bool operator==(const ExprUnary&) const = default;
};

// `unsafe { ... }`
struct ExprUnsafe {
  Token unsafe_token;
  Block block;
  bool operator==(const ExprUnsafe&) const = default;
};

// `'a: while cond { ... }`
struct ExprWhile {
  std::optional<Label> label;
  Token while_token;
  Box<Expr> cond;
  Block body;
  bool operator==(const ExprWhile&) const = default;
};

// Outer attributes written before an operand (`#[cfg(x)] a`) belong to the
// expression they precede.
struct Expr {
  std::vector<Attribute> attrs;
  OneOf<ExprArray, ExprAssign, ExprAsync, ExprAwait, ExprBinary,
               ExprBlock, ExprBreak, ExprCall, ExprCast, ExprClosure,
               ExprConst, ExprContinue, ExprField, ExprForLoop, ExprGroup,
               ExprIf, ExprIndex, ExprInfer, ExprLet, ExprLit, ExprLoop,
               ExprMacro, ExprMatch, ExprMethodCall, ExprParen, ExprPath,
               ExprRange, ExprRawAddr, ExprReference, ExprRepeat, ExprReturn,
               ExprStruct, ExprTry, ExprTuple, ExprUnary, ExprUnsafe,
               ExprWhile>
      kind;
  ZARN_NODE_DECLARE(Expr);
};

// --- Patterns -----------------------------------------------------------------

// `x`, `ref mut x`, `x @ pat`
struct PatIdent {
  std::optional<Token> by_ref;
  std::optional<Token> mutability;
  Token ident;
  std::optional<Token> at;
  Box<Pat> subpat;  // Set exactly when at is.
  bool operator==(const PatIdent&) const = default;
};

// `1`, `-1`, `"s"`, `true`
struct PatLit {
  std::optional<Token> minus;
  Token lit;
  bool operator==(const PatLit&) const = default;
};

// `m!(...)`
struct PatMacro {
  Macro mac;
  bool operator==(const PatMacro&) const = default;
};

// `A | B | C`, with an optional leading `|`.
struct PatOr {
  std::optional<Token> leading_vert;
  Punctuated<Pat> cases;  // Separated by `|`; one case only after a `|`.
  bool operator==(const PatOr&) const = default;
};

// `(pat)`, or a pattern in an invisible group from macro_rules!.
struct PatParen {
  Token paren;  // Group header: Parenthesis or None.
  Box<Pat> pat;
  bool operator==(const PatParen&) const = default;
};

// `None`, `a::B`, `<T>::C`
struct PatPath {
  std::optional<QSelf> qself;
  Path path;
  bool operator==(const PatPath&) const = default;
};

// `1..=9`, `'a'..`, `..=X`. The bounds are PatLit or PatPath.
struct PatRange {
  Box<Pat> start;  // Null when absent.
  RangeLimits limits;
  Box<Pat> end;  // Null when absent.
  bool operator==(const PatRange&) const = default;
};

// `&pat`, `&mut pat`. `&&pat` is two references.
struct PatReference {
  Token and_token;
  std::optional<Token> mutability;
  Box<Pat> pat;
  bool operator==(const PatReference&) const = default;
};

// `..` inside a tuple, tuple struct or slice pattern.
struct PatRest {
  Punct2 dot2;
  bool operator==(const PatRest&) const = default;
};

// `[a, b @ .., c]`
struct PatSlice {
  Token bracket;  // Group header.
  Punctuated<Pat> elems;
  bool operator==(const PatSlice&) const = default;
};

// `a`, `ref a`, `a: pat`, `0: pat` in a struct pattern. The shorthand has no
// member and no colon; its pattern is the PatIdent.
struct FieldPat {
  std::vector<Attribute> attrs;
  std::optional<Token> member;
  std::optional<Token> colon;
  Box<Pat> pat;
  bool operator==(const FieldPat&) const = default;
};

// `S { a, b: 1, .. }`
struct PatStruct {
  std::optional<QSelf> qself;
  Path path;
  Token brace;  // Group header.
  Punctuated<FieldPat> fields;
  std::optional<Punct2> rest;
  bool operator==(const PatStruct&) const = default;
};

// `(a, b)`, `(a,)`, `()`
struct PatTuple {
  Token paren;  // Group header.
  Punctuated<Pat> elems;
  bool operator==(const PatTuple&) const = default;
};

// `Some(x)`, `S(a, ..)`
struct PatTupleStruct {
  std::optional<QSelf> qself;
  Path path;
  Token paren;  // Group header.
  Punctuated<Pat> elems;
  bool operator==(const PatTupleStruct&) const = default;
};

// `pat: Type`: a closure parameter with its type.
struct PatType {
  Box<Pat> pat;
  Token colon;
  Box<Type> ty;
  bool operator==(const PatType&) const = default;
};

// `_`
struct PatWild {
  Token underscore;
  bool operator==(const PatWild&) const = default;
};

struct Pat {
  OneOf<PatIdent, PatLit, PatMacro, PatOr, PatParen, PatPath, PatRange,
               PatReference, PatRest, PatSlice, PatStruct, PatTuple,
               PatTupleStruct, PatType, PatWild>
      kind;
  ZARN_NODE_DECLARE(Pat);
};

// --- Statements ---------------------------------------------------------------

// `= expr` and `= expr else { ... }` of a let statement.
struct LocalInit {
  Token eq;
  Box<Expr> expr;
  std::optional<Token> else_token;
  Box<Block> diverge;  // Set exactly when else_token is.
  bool operator==(const LocalInit&) const = default;
};

// `#[attr] let pat: Type = init else { ... };`
struct Local {
  std::vector<Attribute> attrs;
  Token let_token;
  Box<Pat> pat;
  std::optional<Token> colon;
  Box<Type> ty;  // Set exactly when colon is.
  std::optional<LocalInit> init;
  Token semi;
  bool operator==(const Local&) const = default;
};

// An item declared inside a block (`fn`, `struct`, `impl`, `use`, ...), kept
// as its tokens. Such an item cannot name the generics of the item being
// derived, so nothing in it can matter to a traversal; it is never examined.
struct StmtItem {
  std::vector<Attribute> attrs;
  TokenStream tokens;
  bool operator==(const StmtItem&) const = default;
};

// An expression statement: `expr;`, a block-like expression without `;`, or
// the block's tail expression.
struct StmtExpr {
  Expr expr;
  std::optional<Token> semi;
  bool operator==(const StmtExpr&) const = default;
};

// A lone `;`.
struct StmtEmpty {
  Token semi;
  bool operator==(const StmtEmpty&) const = default;
};

struct Stmt {
  OneOf<Local, StmtItem, StmtExpr, StmtEmpty> kind;
  ZARN_NODE_DECLARE(Stmt);
};

// --- Parse functions ------------------------------------------------------------
// Each reads one production at the parser's position (see parser.h for the
// error conventions).

// Expr: a full expression, struct literals allowed.
Expr parse_expr(Parser& p);
// Expr in the head of `if`, `while`, `match` and `for`, where `{` opens the
// body, so `a { ... }` is not a struct literal.
Expr parse_expr_no_struct(Parser& p);
// Block: `{ stmts }`
Block parse_block(Parser& p);
// Pattern: a full pattern, top-level `|` alternatives allowed.
Pat parse_pat(Parser& p);
// Stmt: one statement. An expression without `;` is accepted only when it is
// block-like or nothing follows it.
Stmt parse_stmt(Parser& p);

// The whole stream as one expression (for tests and tools).
Parsed<Expr> parse_expr_tokens(const TokenStream& tokens);

// Printing (each overload appends exactly the tokens the node came from).
void print(const Expr& node, TokenStream& out);
void print(const Pat& node, TokenStream& out);
void print(const Stmt& node, TokenStream& out);
void print(const Block& node, TokenStream& out);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_EXPR_H_
