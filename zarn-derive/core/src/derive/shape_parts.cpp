// The token runs that all three impl shapes emit alike.
#include "derive/shape_parts.h"

#include "derive/lifetimes.h"

namespace zarn::derive {

using syntax::Kind;
using syntax::NodeId;
using tokens::Delimiter;

namespace {

// The entry of `trimmed` for node `n`, where `next` is the first entry not
// yet passed (the entries and the nodes asked about both go in source
// order), or null when `n` is written as it stands.
const Trimmed* take_trimmed(const tokens::Buffer<Trimmed>& trimmed,
                            std::size_t& next, NodeId n) {
  // Only the entry at `next` is compared, never a later one. An entry whose node is not asked
  // about would therefore hold back all entries behind it.
  if (next == trimmed.size() || trimmed[next].node != n) return nullptr;
  return &trimmed[next++];
}

void append_trimmed(quote::Builder& b, const Prepared& prepared,
                    const Trimmed& entry) {
  // The entry's bounds index the token buffer in prepared.trimmed, not the tree's tokens, and
  // `last` is exclusive.
  const tokens::Token* tokens = prepared.trimmed.tokens.data();
  b.append(tokens + entry.first, tokens + entry.last);
}

}  // namespace

void print_type_param_entry(quote::Builder& b, const syntax::Tree& tree,
                            NodeId param) {
  const syntax::TypeParamView tp = syntax::type_param(tree, param);
  // Attributes, name, `:` and bounds are the node's first tokens, in order;
  // the parser keeps the colon whenever bounds follow it.
  const tokens::Token* end = tree.token_end(param);
  // The entry is one contiguous run, shortened from the end. `T = u8` and a bare `T:` both stop
  // after `T`, `T: Copy = u8` stops before the `=`, and `T: Copy` is copied whole.
  if (tp.bounds.empty()) {
    end = &tree.token(tp.ident) + 1;
  } else if (tp.eq != syntax::kNoToken) {
    end = &tree.token(tp.eq);
  }
  b.append(tree.token_begin(param), end);
}

void print_const_param_entry(quote::Builder& b, const syntax::Tree& tree,
                             NodeId param) {
  const syntax::ConstParamView cp = syntax::const_param(tree, param);
  // Ending at the type drops the default: `const N: usize = 3` becomes `const N: usize`.
  b.append(tree.token_begin(param), tree.token_end(cp.ty));
}

void emit_impl_header(quote::Builder& b, const Prepared& prepared,
                      NodeId declared_at) {
  const syntax::Tree& tree = *prepared.tree;
  b.rust<"unsafe impl <">();
  if (declared_at != syntax::kNone) {
    // The token just before the identifier is the apostrophe, hence `ident - 1` in the pair passed
    // below.
    const syntax::TokenIndex ident = syntax::lifetime_ident(tree, declared_at);
    b.lifetime(prepared.impl_lt,
               quote::Lifetime{tree.token(ident - 1), tree.token(ident)});
  } else {
    b.lifetime(prepared.impl_lt);
  }
  // This comma does not depend on any parameter following. Without one the list reads `<'a,>`,
  // which Rust accepts.
  b.punct(",");
  bool first = true;
  std::size_t next = 0;
  const syntax::Range params = prepared.params;
  // Stepping by tree.end(p) goes from one parameter to the next and passes over the nodes inside
  // each.
  for (NodeId p = params.begin; p < params.end; p = tree.end(p)) {
    // Lifetime parameters are left out before the comma logic runs, so they leave no stray
    // separator. The impl lifetime written above is the only lifetime this list declares.
    if (tree.kind(p) == Kind::LifetimeParam) continue;
    if (!first) b.punct(",");
    first = false;
    if (tree.kind(p) == Kind::ConstParam) {
      print_const_param_entry(b, tree, p);
    } else if (const Trimmed* entry =
                   take_trimmed(prepared.trimmed_params, next, p)) {
      append_trimmed(b, prepared, *entry);
    } else {
      print_type_param_entry(b, tree, p);
    }
  }
  b.rust<"> zarn :: Zarnable <">().lifetime(prepared.impl_lt).punct(">");
}

void emit_param_names(quote::Builder& b, const Prepared& prepared) {
  const syntax::Tree& tree = *prepared.tree;
  bool first = true;
  const syntax::Range params = prepared.params;
  for (NodeId p = params.begin; p < params.end; p = tree.end(p)) {
    const syntax::TokenIndex ident = param_ident(tree, p);
    // Parameters without a name token here are passed over before the comma test, so `T` and `N`
    // come out as `T, N` with no leading or trailing comma.
    if (ident == syntax::kNoToken) continue;
    if (!first) b.punct(",");
    first = false;
    b.token(tree.token(ident));
  }
}

void emit_item_type(quote::Builder& b, const Prepared& prepared,
                    const quote::Lifetime* lt) {
  b.token(prepared.tree->token(prepared.input.ident));
  if (lt) {
    // The comma follows the lifetime even when no names come after it, giving `Name<'a,>`.
    b.punct("<").lifetime(*lt).punct(",");
  } else {
    b.rust<"< 'static ,">();
  }
  emit_param_names(b, prepared);
  b.punct(">");
}

void emit_where_prefix(quote::Builder& b, const Prepared& prepared) {
  const syntax::Tree& tree = *prepared.tree;
  b.ident("where");
  const syntax::Range params = prepared.params;
  for (NodeId p = params.begin; p < params.end; p = tree.end(p)) {
    if (tree.kind(p) != Kind::TypeParam) continue;
    b.token(tree.token(syntax::type_param(tree, p).ident));
    b.rust<": 'static ,">();
  }
  if (prepared.input.where_clause != syntax::kNone) {
    const syntax::Range preds =
        syntax::where_clause(tree, prepared.input.where_clause).predicates;
    std::size_t next = 0;
    for (NodeId p = preds.begin; p < preds.end; p = tree.end(p)) {
      if (tree.kind(p) == Kind::PredicateLifetime) continue;
      if (const Trimmed* entry =
              take_trimmed(prepared.trimmed_predicates, next, p)) {
        if (entry->first == entry->last) continue;
        append_trimmed(b, prepared, *entry);
      } else {
        b.append(tree, p);
      }
      b.punct(",");
    }
  }
  b.append_stream(prepared.lifetime_predicates);
  if (prepared.sized_tail != syntax::kNone) {
    // Sized where the item is: `T: Sized,` for a last field `body: T`; else
    // `for<'_zarn> Name<'_zarn, T>: Sized,` and the last field's type, as
    // `Inner<T>: Sized,` or `for<'_zarn> Tail<'_zarn, T>: Sized,`. An
    // unsized use is then refused at the use, for its size.
    if (!prepared.sized_tail_param) {
      b.rust<"for <">().lifetime(prepared.callback_lt).punct(">");
      emit_item_type(b, prepared, &prepared.callback_lt);
      b.rust<": Sized ,">();
    }
    if (prepared.sized_tail_lifetime) {
      b.rust<"for <">().lifetime(prepared.callback_lt).punct(">");
      replace_lifetime(prepared.item_lifetime, tree, prepared.sized_tail,
                       prepared.callback_lt, b);
    } else {
      b.append(tree, prepared.sized_tail);
    }
    b.rust<": Sized ,">();
  }
}

void emit_self_output(quote::Builder& b, const Prepared& prepared) {
  if (!prepared.output_variant) {
    b.rust<"Self :: Output">();
    return;
  }
  // The qualified spelling names the impl lifetime, so it can be used only where that lifetime is
  // in scope.
  b.rust<"< Self as zarn :: Zarnable <">().lifetime(prepared.impl_lt);
  b.rust<"> > :: Output">();
}

void emit_transform_mut(quote::Builder& b, const Prepared& prepared,
                        TransformMutBody body) {
  const tokens::Str f = prepared.callback_param;
  // The callback `f` and the borrow `y` are the derive's own locals:
  // mixed-site, so that no token copied from the input can name them.
  const tokens::Span mixed = tokens::kMixedSite;
  b.rust<"#[inline] fn transform_mut <">().ident(f).punct(">");
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.punct("&").lifetime(prepared.impl_lt).rust<"mut self ,">();
    b.ident("f", mixed).punct(":").ident(f);
  });
  b.ident("where").ident(f).rust<": 'static + for <">();
  b.lifetime(prepared.callback_lt).punct(">");
  b.ident("FnOnce").group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.punct("&").lifetime(prepared.callback_lt).ident("mut");
    emit_self_output(b, prepared);
  });
  b.group(Delimiter::Brace, [&](quote::Builder& b) {
    if (body == TransformMutBody::Identity) {
      b.ident("f", mixed).rust<"(self)">();
      return;
    }
    b.ident("let").ident("y", mixed).rust<"= unsafe">();
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.rust<"& mut *">();
      b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
        b.rust<"self as * mut Self as * mut">();
        emit_self_output(b, prepared);
      });
    });
    b.punct(";").ident("f", mixed);
    b.group(Delimiter::Parenthesis,
            [&](quote::Builder& b) { b.ident("y", mixed); });
  });
}

}  // namespace zarn::derive
