// The typed views the derive reads: on items that hold every optional part
// and items that lack them, each view names the right child nodes and the
// right tokens (a keyword, a name, a `:` or `=` found next to the nodes),
// including parts that arrive in macro_rules! invisible groups.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lex/lexer.h"
#include "splice.h"
#include "syntax/dump.h"
#include "syntax/parse.h"
#include "syntax/views.h"

namespace zarn::syntax {
namespace {

// One parsed derive input (or type) with the tokens its tree borrows and
// the texts they view.
struct Parsed {
  // Declared ahead of the tokens and the tree that refer to its contents, so it is destroyed after
  // them: C++ destroys members in reverse order of declaration.
  tokens::Arena arena;
  TokenStream tokens;
  Tree tree;
  tokens::Error error;

  enum class Entry { DeriveInput, Type };
  explicit Parsed(std::string_view source, Entry entry = Entry::DeriveInput) {
    // Attributes passes a temporary string that is gone by the next statement, while text() and
    // range() read the token texts later. The lexer is therefore given what arena.store returns,
    // not the caller's buffer.
    tokens = lex::lex(arena.store(source), arena).tokens;
    run(entry);
  }
  // `source` with identifier `name` replaced by `fragment` in an invisible
  // group.
  Parsed(std::string_view source, std::string_view name,
         std::string_view fragment) {
    // Source and fragment are lexed into the same arena, since the spliced stream holds tokens of
    // both. A name may stand in the source twice, as in `V struct A(V u8);`, where a `V` left in
    // place would keep the field from parsing.
    tokens = test::splice(lex::lex(arena.store(source), arena).tokens, name,
                          lex::lex(arena.store(fragment), arena).tokens);
    run(Entry::DeriveInput);
  }
  void run(Entry entry) {
    const bool ok = entry == Entry::DeriveInput
                        ? parse_derive_input(tokens, tree, error)
                        : parse_type_tokens(tokens, tree, error);
    // EXPECT_TRUE records a failure without stopping, so the test body still runs after a failed
    // parse. The reset below gives it a tree over zero tokens instead of whatever the parser had
    // built by then.
    EXPECT_TRUE(ok) << error.text();
    if (!ok) tree.reset(tokens.tokens.data(), 0);
  }

  // The text of a token, "" for kNoToken.
  std::string_view text(TokenIndex i) const {
    // The check comes before tree.token, so an absent token never reaches the lookup and tests can
    // compare optional tokens with "" directly.
    return i == kNoToken ? std::string_view()
                         : std::string_view(tree.token(i).text);
  }
  // The node's kind name, "none" for kNone.
  std::string kind(NodeId n) const {
    return n == kNone ? "none" : kind_name(tree.kind(n));
  }
  // The node's line of the dump: kind, flags and tokens.
  std::string range(NodeId n) const {
    // The dump puts the node on its first line and its descendants on indented lines below, so
    // cutting at the first newline leaves the node alone. For `a::B` the result is `Path: a :: B`,
    // without the two PathSegment lines.
    std::string line = dump(tree, n);
    return line.substr(0, line.find('\n'));
  }
  // The children in a range, as kind names.
  std::string kinds(Range r) const {
    std::string out;
    // Nodes lie in preorder and end(i) is the id just past the subtree of i, so the step lands on
    // the next sibling. Using i + 1 would descend into children and list, say, the Lifetime nodes
    // inside a LifetimeParam. An empty range gives "".
    for (NodeId i = r.begin; i < r.end; i = tree.end(i)) {
      if (!out.empty()) out += ' ';
      out += kind_name(tree.kind(i));
    }
    return out;
  }
  // The name comes without its apostrophe: `'a` gives "a".
  std::string_view lifetime_name(NodeId lt) const {
    return text(lifetime_ident(tree, lt));
  }
};

TEST(SyntaxViews, ItemWithEveryPart) {
  Parsed p(
      "#[a] pub(crate) struct S<'a: 'b + 'c, #[x] T: Clone + 'a = u8, const "
      "N: usize = 3> where 'a: 'b, for<'c> T: Tr<'c>, { #[f] pub x: &'a T, "
      "y: [u8; N] }");
  const Tree& t = p.tree;
  const DeriveInputView item = derive_input(t);
  EXPECT_EQ(p.kinds(item.attrs), "Attribute");
  EXPECT_EQ(p.range(item.vis), "Visibility: pub ( crate )");
  EXPECT_EQ(p.text(item.keyword), "struct");
  EXPECT_EQ(p.text(item.ident), "S");
  EXPECT_EQ(item.data, DataKind::Struct);
  EXPECT_EQ(p.kind(item.body), "FieldsNamed");
  // A braced struct has no closing `;`, so the token is absent, not empty.
  EXPECT_EQ(item.semi, kNoToken);

  const GenericsView g = generics(t, item.generics);
  EXPECT_EQ(p.text(g.lt), "<");
  EXPECT_EQ(p.text(g.gt), ">");
  EXPECT_EQ(p.kinds(g.params), "LifetimeParam TypeParam ConstParam");
  // The begin of a range is the id of its first node, and t.end of that node is the next one. The
  // three parameters are reached this way, in source order.
  const NodeId lp_node = g.params.begin;
  const LifetimeParamView lp = lifetime_param(t, lp_node);
  // The `#[x]` in the source stands after the comma and belongs to `T`, so the lifetime before it
  // has an empty attribute range.
  EXPECT_TRUE(lp.attrs.empty());
  EXPECT_EQ(p.lifetime_name(lp.lifetime), "a");
  EXPECT_EQ(p.text(lp.colon), ":");
  EXPECT_EQ(p.kinds(lp.bounds), "Lifetime Lifetime");
  const NodeId tp_node = t.end(lp_node);
  const TypeParamView tp = type_param(t, tp_node);
  EXPECT_EQ(p.kinds(tp.attrs), "Attribute");
  EXPECT_EQ(p.text(tp.ident), "T");
  EXPECT_EQ(p.text(tp.colon), ":");
  // Trait and lifetime bounds share one range in source order, and the range stops before `= u8`,
  // which is reported through eq and default_type.
  EXPECT_EQ(p.kinds(tp.bounds), "TraitBound Lifetime");
  EXPECT_EQ(p.text(tp.eq), "=");
  EXPECT_EQ(p.text(single_ident_path(t, tp.default_type)), "u8");
  const ConstParamView cp = const_param(t, t.end(tp_node));
  EXPECT_EQ(p.text(cp.const_token), "const");
  EXPECT_EQ(p.text(cp.ident), "N");
  EXPECT_EQ(p.text(cp.colon), ":");
  EXPECT_EQ(p.text(single_ident_path(t, cp.ty)), "usize");
  EXPECT_EQ(p.text(cp.eq), "=");
  EXPECT_EQ(p.range(cp.default_value), "Expr: 3");

  const WhereClauseView w = where_clause(t, item.where_clause);
  EXPECT_EQ(p.text(w.where_token), "where");
  EXPECT_EQ(p.kinds(w.predicates), "PredicateLifetime PredicateType");
  const PredicateLifetimeView pl = predicate_lifetime(t, w.predicates.begin);
  EXPECT_EQ(p.lifetime_name(pl.lifetime), "a");
  EXPECT_EQ(p.text(pl.colon), ":");
  EXPECT_EQ(count(t, pl.bounds), 1u);
  const PredicateTypeView pt = predicate_type(t, t.end(w.predicates.begin));
  // `for<'c>` is written before the bounded type, so it belongs to the predicate, and the trait
  // bound checked below has no binder of its own.
  EXPECT_EQ(p.kinds(binder_params(t, pt.binder)), "LifetimeParam");
  EXPECT_EQ(p.text(single_ident_path(t, pt.bounded_ty)), "T");
  EXPECT_EQ(p.text(pt.colon), ":");
  const TraitBoundView tb = trait_bound(t, pt.bounds.begin);
  EXPECT_EQ(tb.binder, kNone);
  const PathView tr = path(t, tb.path);
  EXPECT_FALSE(tr.leading_colon);
  const PathSegmentView seg = path_segment(t, tr.segments.begin);
  EXPECT_EQ(p.text(seg.ident), "Tr");
  EXPECT_EQ(p.range(seg.args), "AngleArgs: < 'c >");

  const Range fields = entries(t, item.body);
  ASSERT_EQ(count(t, fields), 2u);
  const FieldView x = field(t, fields.begin);
  EXPECT_EQ(p.kinds(x.attrs), "Attribute");
  EXPECT_EQ(p.kind(x.vis), "Visibility");
  EXPECT_EQ(p.text(x.ident), "x");
  EXPECT_EQ(p.text(x.colon), ":");
  EXPECT_EQ(p.range(x.ty), "TypeReference: & 'a T");
  const FieldView y = field(t, t.end(fields.begin));
  EXPECT_TRUE(y.attrs.empty());
  // With no visibility written there is no node. This differs from an empty macro fragment, which
  // does leave a Visibility node; InvisibleGroups checks that case.
  EXPECT_EQ(y.vis, kNone);
  EXPECT_EQ(p.text(y.ident), "y");
  EXPECT_EQ(p.range(y.ty), "TypeArray: [ u8 ; N ]");
}

// Where the where clause, the body and the `;` can be, by item kind.
TEST(SyntaxViews, BodiesAndWhereClauses) {
  struct Case {
    std::string_view source;
    DataKind data;
    std::string_view body;  // Kind name, or "none".
    bool where;
    bool semi;
  };
  constexpr Case kCases[] = {
      {"struct A;", DataKind::Struct, "none", false, true},
      {"struct A where T: X;", DataKind::Struct, "none", true, true},
      {"struct A(u8);", DataKind::Struct, "FieldsUnnamed", false, true},
      {"struct A(u8) where T: X;", DataKind::Struct, "FieldsUnnamed", true,
       true},
      {"struct A where T: X { a: u8 }", DataKind::Struct, "FieldsNamed", true,
       false},
      {"enum E where T: X { A }", DataKind::Enum, "Variants", true, false},
      {"union U<T> { a: u8 }", DataKind::Union, "FieldsNamed", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.source));
    Parsed p(c.source);
    const DeriveInputView item = derive_input(p.tree);
    EXPECT_EQ(item.data, c.data);
    EXPECT_EQ(p.kind(item.body), c.body);
    EXPECT_EQ(item.where_clause != kNone, c.where);
    EXPECT_EQ(p.text(item.semi), c.semi ? ";" : "");
    // The union row is the one case with a generic parameter list, so the data kind serves as the
    // expected value. A new row with generics on a struct or enum, or a union without them, needs
    // a column of its own.
    EXPECT_EQ(item.generics != kNone, c.data == DataKind::Union);
  }
  Parsed tuple("struct A(pub u8, T);");
  const Range fields = entries(tuple.tree, derive_input(tuple.tree).body);
  const FieldView first = field(tuple.tree, fields.begin);
  EXPECT_EQ(tuple.kind(first.vis), "Visibility");
  // Tuple fields have neither name nor colon, so both tokens are absent while the visibility and
  // the type are still found.
  EXPECT_EQ(first.ident, kNoToken);
  EXPECT_EQ(first.colon, kNoToken);
  EXPECT_EQ(tuple.range(first.ty), "TypePath: u8");
}

TEST(SyntaxViews, Variants) {
  Parsed p("enum E { #[a] A, B(u8) = 1, C { c: u8 }, D = -2 }");
  const Tree& t = p.tree;
  const Range variants = entries(t, derive_input(t).body);
  ASSERT_EQ(count(t, variants), 4u);
  NodeId v = variants.begin;
  const VariantView a = variant(t, v);
  EXPECT_EQ(p.kinds(a.attrs), "Attribute");
  EXPECT_EQ(p.text(a.ident), "A");
  EXPECT_EQ(a.fields, kNone);
  EXPECT_EQ(a.eq, kNoToken);
  EXPECT_EQ(a.discriminant, kNone);
  // The assignment inside the argument moves v on to the next variant and passes it in one step,
  // so these lines depend on their order. The last call leaves v alone, as no variant follows.
  const VariantView b = variant(t, v = t.end(v));
  EXPECT_EQ(p.text(b.ident), "B");
  EXPECT_EQ(p.kind(b.fields), "FieldsUnnamed");
  EXPECT_EQ(p.text(b.eq), "=");
  EXPECT_EQ(p.range(b.discriminant), "Expr: 1");
  const VariantView c = variant(t, v = t.end(v));
  EXPECT_EQ(p.kind(c.fields), "FieldsNamed");
  EXPECT_EQ(c.discriminant, kNone);
  const VariantView d = variant(t, t.end(v));
  EXPECT_EQ(d.fields, kNone);
  EXPECT_EQ(p.text(d.eq), "=");
  // The dump puts a space between tokens, and `-2` is two of them, hence `- 2`.
  EXPECT_EQ(p.range(d.discriminant), "Expr a=16: - 2");  // A Unary form.
}

TEST(SyntaxViews, Attributes) {
  struct Case {
    std::string_view attribute;
    // This is the whole dump line, flags included, so a leading `::` shows both as a token and as
    // `f=1`.
    std::string_view path;
    bool args;  // Then a group with this delimiter.
    Delimiter delimiter;
    bool value;
  };
  constexpr Case kCases[] = {
      {"#[a]", "Path: a", false, Delimiter::None, false},
      {"#[a::b(x, y)]", "Path: a :: b", true, Delimiter::Parenthesis, false},
      {"#[a[x]]", "Path: a", true, Delimiter::Bracket, false},
      {"#[a{x}]", "Path: a", true, Delimiter::Brace, false},
      {"#[doc = \"d\"]", "Path: doc", false, Delimiter::None, true},
      {"#[::a]", "Path f=1: :: a", false, Delimiter::None, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.attribute));
    // The entry point parses a whole item, so the attribute needs a struct to stand on.
    Parsed p(std::string(c.attribute) + " struct A;");
    const AttributeView a = attribute(p.tree, derive_input(p.tree).attrs.begin);
    EXPECT_FALSE(a.inner);
    EXPECT_EQ(p.range(a.path), c.path);
    EXPECT_EQ(a.args != kNoToken, c.args);
    // The comparison above does not stop the test when it fails, so the token is checked again
    // before it is looked up.
    if (c.args && a.args != kNoToken) {
      EXPECT_TRUE(p.tree.token(a.args).is_group(c.delimiter));
    }
    // The arguments are given as the index of a group token, whereas the value after `=` is a node
    // of the tree.
    EXPECT_EQ(a.value != kNone, c.value);
  }
}

// `$m:meta`, `$v:vis`, `$l:lifetime` and `$t:ty` fragments.
TEST(SyntaxViews, InvisibleGroups) {
  Parsed meta("#[M] struct A;", "M", "a(x)");
  const AttributeView a =
      attribute(meta.tree, derive_input(meta.tree).attrs.begin);
  // The fragment's group wraps all of `a(x)`, so the flag is on the attribute itself, and its path
  // and arguments are found inside the group.
  EXPECT_TRUE(
      meta.tree.has(derive_input(meta.tree).attrs.begin, Flag::kGrouped));
  EXPECT_EQ(meta.range(a.path), "Path: a");
  EXPECT_NE(a.args, kNoToken);

  Parsed vis("V struct A(V u8);", "V", "pub(crate)");
  const DeriveInputView item = derive_input(vis.tree);
  EXPECT_EQ(vis.range(item.vis), "Visibility f=2: « pub ( crate ) »");
  EXPECT_EQ(vis.text(item.keyword), "struct");
  // A `vis` fragment may match nothing. The group then holds no tokens but still gives a
  // Visibility node, and the keyword and name are found after it.
  Parsed empty_vis("V struct A;", "V", "");
  EXPECT_EQ(empty_vis.range(derive_input(empty_vis.tree).vis),
            "Visibility f=2: « »");
  EXPECT_EQ(empty_vis.text(derive_input(empty_vis.tree).ident), "A");

  Parsed lt("struct A<L>(&L u8);", "L", "'a");
  const Tree& t = lt.tree;
  const NodeId param = generics(t, derive_input(t).generics).params.begin;
  const NodeId lifetime = lifetime_param(t, param).lifetime;
  // The flag marks the lifetime as wrapped in a group; its name is still read from the identifier
  // inside.
  EXPECT_TRUE(t.has(lifetime, Flag::kGrouped));
  EXPECT_EQ(lt.lifetime_name(lifetime), "a");

  // The outermost parentheses are the field list. The two inside them are TypeParen nodes around
  // the invisible group, and unwrap_type goes through all three layers to reach `u8`.
  Parsed ty("struct A(((T)));", "T", "u8");
  const NodeId field_ty =
      field(ty.tree, entries(ty.tree, derive_input(ty.tree).body).begin).ty;
  EXPECT_EQ(ty.kind(field_ty), "TypeParen");
  EXPECT_EQ(ty.range(unwrap_type(ty.tree, field_ty)), "TypePath: u8");
}

TEST(SyntaxViews, TypePaths) {
  struct Case {
    std::string_view type;
    std::string_view qself_ty, trait_path, path;  // Ranges, "" for none.
    std::string_view single;                      // single_ident_path.
  };
  constexpr Case kCases[] = {
      {"u8", "", "", "Path: u8", "u8"},
      {"r#u8", "", "", "Path: r#u8", "r#u8"},
      {"::u8", "", "", "Path f=1: :: u8", ""},
      {"a::B", "", "", "Path: a :: B", ""},
      {"B<T>", "", "", "Path: B < T >", ""},
      {"Fn()", "", "", "Path: Fn ( )", ""},
      {"<T as Tr>::X", "TypePath: T", "Path: Tr", "Path f=1: :: X", ""},
      {"<T>::X::Y", "TypePath: T", "", "Path f=1: :: X :: Y", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.type));
    Parsed p(c.type, Parsed::Entry::Type);
    const TypePathView v = type_path(p.tree, kRoot);
    // A qualified path need not name a trait: `<T>::X::Y` has a self type and an empty trait
    // column, so the flag is derived from the self type.
    EXPECT_EQ(v.qself, !c.qself_ty.empty());
    auto range_or_empty = [&](NodeId n) {
      return n == kNone ? std::string() : p.range(n);
    };
    EXPECT_EQ(range_or_empty(v.qself_ty), c.qself_ty);
    EXPECT_EQ(range_or_empty(v.trait_path), c.trait_path);
    EXPECT_EQ(range_or_empty(v.path), c.path);
    // A name comes back just for one plain segment: a leading `::`, a second segment, a self type,
    // or arguments, even the empty `()` of `Fn()`, give "". A raw identifier keeps its prefix, so
    // `r#u8` does not equal `u8`.
    EXPECT_EQ(p.text(single_ident_path(p.tree, kRoot)), c.single);
  }
  // Not a path at all.
  Parsed never("!", Parsed::Entry::Type);
  // A type of another kind gives kNoToken, so the caller need not check for a TypePath first.
  EXPECT_EQ(single_ident_path(never.tree, kRoot), kNoToken);
}

}  // namespace
}  // namespace zarn::syntax
