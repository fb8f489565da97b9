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
  return tree.token_begin(field.ty) != tree.token_end(field.ty)
             ? tree.token_begin(field.ty)->span
             : tokens::kCallSite;
}

// `__binding_<i>`, written into the arena.
tokens::Str binding_name(std::uint32_t i, tokens::Arena& arena) {
  constexpr tokens::Str kPrefix = "__binding_";
  char digits[10];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + i % 10);
    i /= 10;
  } while (i != 0);
  char* out = arena.allocate(kPrefix.size() + n);
  for (std::size_t k = 0; k < kPrefix.size(); ++k) out[k] = kPrefix[k];
  for (std::size_t k = 0; k < n; ++k) {
    out[kPrefix.size() + k] = digits[n - 1 - k];
  }
  return tokens::Str(out, kPrefix.size() + n);
}

// The number of fields of a FieldsNamed or FieldsUnnamed node (0 for kNone).
std::uint32_t field_count(const Tree& tree, NodeId fields) {
  return fields == kNone ? 0 : count(tree, entries(tree, fields));
}

}  // namespace

void Structure::pat(const VariantInfo& v, TokenStream& out) const {
  const Tree& tree = *tree_;
  out.push(tree.token(derive_input(tree).ident));
  if (v.variant != kNone) {
    out.push(tokens::make_punct(':', Spacing::Joint));
    out.push(tokens::make_punct(':', Spacing::Alone));
    out.push(tree.token(variant(tree, v.variant).ident));
  }
  if (v.fields == kNone) return;
  const BindingInfo* binding = bindings_begin(v);
  if (tree.kind(v.fields) == Kind::FieldsNamed) {
    std::size_t at = out.open_group(tokens::make_group(Delimiter::Brace));
    for (; binding != bindings_end(v); ++binding) {
      out.push(tree.token(field(tree, binding->field).ident));
      out.push(tokens::make_punct(':', Spacing::Alone));
      out.push(binding->binding);
      out.push(tokens::make_punct(',', Spacing::Alone));
    }
    out.close_group(at);
  } else {
    std::size_t at = out.open_group(tokens::make_group(Delimiter::Parenthesis));
    for (; binding != bindings_end(v); ++binding) {
      out.push(binding->binding);
      out.push(tokens::make_punct(',', Spacing::Alone));
    }
    out.close_group(at);
  }
}

bool build_structure(const Tree& tree, Structure& out, tokens::Arena& arena,
                     tokens::Error& error) {
  const DeriveInputView input = derive_input(tree);
  if (input.data == DataKind::Union) {
    error = tokens::Error(tree.token(input.keyword).span,
                          "unexpected unsupported untagged union");
    return false;
  }
  out.tree_ = &tree;
  out.variants_.clear();
  out.bindings_.clear();
  // Both lists are sized once: count the variants and fields first.
  Range variants{};
  std::uint32_t n_variants = 1;
  std::uint32_t n_fields = 0;
  if (input.data == DataKind::Enum) {
    variants = entries(tree, input.body);
    n_variants = 0;
    for (NodeId v = variants.begin; v < variants.end; v = tree.end(v)) {
      ++n_variants;
      n_fields += field_count(tree, variant(tree, v).fields);
    }
  } else {
    n_fields = field_count(tree, input.body);
  }
  out.variants_.reserve(n_variants);
  out.bindings_.reserve(n_fields);
  auto add = [&](NodeId v, NodeId fields) {
    VariantInfo info;
    info.variant = v;
    info.fields = fields;
    info.first_binding = static_cast<std::uint32_t>(out.bindings_.size());
    if (fields != kNone) {
      const Range list = entries(tree, fields);
      std::uint32_t i = 0;
      for (NodeId f = list.begin; f < list.end; f = tree.end(f), ++i) {
        const FieldView view = field(tree, f);
        BindingInfo binding;
        binding.field = f;
        binding.ty = view.ty;
        binding.binding =
            tokens::make_ident(binding_name(i, arena), field_span(tree, view));
        out.bindings_.push_back(binding);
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
    add(kNone, input.body);
  }
  return true;
}

}  // namespace zarn::syntax
