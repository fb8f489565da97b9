// Building the structure description and writing match patterns.
#include "derive/structure.h"

#include "syntax/views.h"
#include "tokens/error.h"
#include "tokens/str.h"

namespace zarn::syntax {

namespace {

using tokens::Delimiter;
using tokens::Spacing;
using tokens::Span;

// The span a field's binding carries: its identifier's for a named field,
// else the first token of its type.
Span field_span(const Tree& tree, const FieldView& field) {
  if (field.ident != kNoToken) return tree.token(field.ident).span;
  // A type can have no tokens, and then there is no first token to read a span from.
  return tree.token_begin(field.ty) != tree.token_end(field.ty)
             ? tree.token_begin(field.ty)->span
             : tokens::kCallSite;
}

// The number of fields of a FieldsNamed or FieldsUnnamed node (0 for kNone).
std::uint32_t field_count(const Tree& tree, NodeId fields) {
  return fields == kNone ? 0 : count(tree, entries(tree, fields));
}

}  // namespace

tokens::Str numbered(tokens::Str prefix, std::size_t i, tokens::Arena& arena) {
  // Twenty digits hold the largest 64-bit value, 18446744073709551615.
  char digits[20];
  std::size_t n = 0;
  // The body runs once even for 0, which gives "0" and not an empty number. Digits come out lowest
  // first: 42 is stored as '2', '4' and reversed by the last loop.
  do {
    digits[n++] = static_cast<char>('0' + i % 10);
    i /= 10;
  } while (i != 0);
  char* out = arena.allocate(prefix.size() + n);
  for (std::size_t k = 0; k < prefix.size(); ++k) out[k] = prefix[k];
  for (std::size_t k = 0; k < n; ++k) {
    out[prefix.size() + k] = digits[n - 1 - k];
  }
  return tokens::Str(out, prefix.size() + n);
}

tokens::Token user_name(const tokens::Token& name, tokens::Arena& arena) {
  tokens::Token out = name;
  out.span = tokens::located_at(name.span);
  // A raw token's text already holds its `r#`, so only a plain one is rewritten: `async` becomes
  // `r#async`. The new text lives in the arena, which must outlive the token.
  if (!name.raw) {
    char* text = arena.allocate(name.text.size() + 2);
    text[0] = 'r';
    text[1] = '#';
    for (std::size_t k = 0; k < name.text.size(); ++k) {
      text[2 + k] = name.text[k];
    }
    out.text = tokens::Str(text, name.text.size() + 2);
    out.raw = true;
  }
  return out;
}

// Needs a structure that build_structure has filled, since `tree_` is null before that; `v` must
// be one of its own variants, as its binding range indexes `bindings_`.
void Structure::pat(const VariantInfo& v, tokens::Str prefix, TokenStream& out,
                    tokens::Arena& arena) const {
  const Tree& tree = *tree_;
  out.push(user_name(tree.token(derive_input(tree).ident), arena));
  if (v.variant != kNone) {
    // The first colon is joint so that the two read as one `::`.
    out.push(tokens::make_punct(':', Spacing::Joint));
    out.push(tokens::make_punct(':', Spacing::Alone));
    out.push(user_name(tree.token(variant(tree, v.variant).ident), arena));
  }
  // A unit struct or variant is matched by its name alone, with no group.
  if (v.fields == kNone) return;
  const bool named = tree.kind(v.fields) == Kind::FieldsNamed;
  const std::size_t at = out.open_group(
      tokens::make_group(named ? Delimiter::Brace : Delimiter::Parenthesis));
  for (const BindingInfo* b = bindings_begin(v); b != bindings_end(v); ++b) {
    if (named) {
      out.push(user_name(tree.token(field(tree, b->field).ident), arena));
      out.push(tokens::make_punct(':', Spacing::Alone));
    }
    // The number counts from the variant's own first binding, not the structure's. A variant with
    // bindings [2, 4) and prefix `__binding_` gets `__binding_0` and `__binding_1`.
    out.push(tokens::make_ident(
        numbered(prefix, static_cast<std::size_t>(b - bindings_begin(v)),
                 arena),
        tokens::mixed_site_at(b->span)));
    out.push(tokens::make_punct(',', Spacing::Alone));
  }
  out.close_group(at);
}

bool build_structure(const Tree& tree, Structure& out, tokens::Error& error) {
  const DeriveInputView input = derive_input(tree);
  // Refused before `out` is touched, so a failed call leaves its former contents.
  if (input.data == DataKind::Union) {
    error = tokens::Error(tree.token(input.keyword).span,
                          "unexpected unsupported untagged union");
    return false;
  }
  out.tree_ = &tree;
  // Clearing lets one Structure be built again for another input.
  out.variants_.clear();
  out.bindings_.clear();
  // Both lists are sized once: count the variants and fields first.
  Range variants{};
  // A struct counts as one variant even when it has no fields.
  std::uint32_t n_variants = 1;
  std::uint32_t n_fields = 0;
  if (input.data == DataKind::Enum) {
    variants = entries(tree, input.body);
    n_variants = 0;
    // tree.end(v) steps over the variant's whole subtree to its next sibling; ++v would enter its
    // fields.
    for (NodeId v = variants.begin; v < variants.end; v = tree.end(v)) {
      ++n_variants;
      n_fields += field_count(tree, variant(tree, v).fields);
    }
  } else {
    n_fields = field_count(tree, input.body);
  }
  out.variants_.reserve(n_variants);
  out.bindings_.reserve(n_fields);
  // Appends one variant and its fields' bindings. The range is taken from the list's size before
  // and after, so the ranges adjoin: for `A(x, y), B, C { z }` they are [0, 2), [2, 2) and [2, 3).
  // Calls must follow source order for variants() to do so.
  auto add = [&](NodeId v, NodeId fields) {
    VariantInfo info;
    info.variant = v;
    info.fields = fields;
    info.first_binding = static_cast<std::uint32_t>(out.bindings_.size());
    if (fields != kNone) {
      const Range list = entries(tree, fields);
      for (NodeId f = list.begin; f < list.end; f = tree.end(f)) {
        const FieldView view = field(tree, f);
        out.bindings_.push_back({f, view.ty, field_span(tree, view)});
      }
    }
    info.end_binding = static_cast<std::uint32_t>(out.bindings_.size());
    out.variants_.push_back(info);
  };
  if (input.data == DataKind::Enum) {
    for (NodeId v = variants.begin; v < variants.end; v = tree.end(v)) {
      add(v, variant(tree, v).fields);
    }
  } else {
    // For a struct the body is itself the fields node, or kNone for a unit struct, which yields an
    // empty range.
    add(kNone, input.body);
  }
  return true;
}

}  // namespace zarn::syntax
