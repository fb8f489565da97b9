// The token runs that all three impl shapes emit alike.
#include "derive/shape_parts.h"

namespace zarn::derive {

using tokens::Delimiter;

void print_type_param_entry(quote::Builder& b, const syntax::TypeParam& param) {
  for (const syntax::Attribute& attr : param.attrs) b.append(attr);
  b.token(param.ident);
  if (param.bounds.empty()) return;
  // The parser keeps the colon whenever bounds follow it.
  if (param.colon) {
    b.token(*param.colon);
  } else {
    b.punct(":");
  }
  b.append(param.bounds);
}

void print_const_param_entry(quote::Builder& b,
                             const syntax::ConstParam& param) {
  for (const syntax::Attribute& attr : param.attrs) b.append(attr);
  b.token(param.const_token).token(param.ident).token(param.colon);
  b.append(param.ty);
}

void emit_impl_header(quote::Builder& b, const Prepared& prepared,
                      const syntax::Lifetime* declared_at) {
  b.ident("unsafe").ident("impl").punct("<");
  if (declared_at) {
    b.lifetime(prepared.impl_lt, *declared_at);
  } else {
    b.lifetime(prepared.impl_lt);
  }
  b.punct(",");
  b.separated(prepared.params, ",",
              [](quote::Builder& b, const ImplParam& param) {
                if (param.type) {
                  print_type_param_entry(b, *param.type);
                } else {
                  print_const_param_entry(b, *param.const_param);
                }
              });
  b.punct(">");
  b.ident("zarn").punct("::").ident("Zarnable");
  b.punct("<").lifetime(prepared.impl_lt).punct(">");
}

const syntax::Lifetime* item_lifetime_param(const syntax::DeriveInput& input) {
  for (const syntax::GenericParam& param : input.generics.params.items) {
    if (auto* lp = get_if<syntax::LifetimeParam>(&param.kind)) {
      return &lp->lifetime;
    }
  }
  return nullptr;
}

void emit_param_names(quote::Builder& b, const Prepared& prepared) {
  b.separated(prepared.param_names, ",",
              [](quote::Builder& b, const tokens::Token& name) {
                b.token(name);
              });
}

void emit_where_prefix(quote::Builder& b, const Prepared& prepared) {
  b.ident("where");
  b.terminated(prepared.type_param_names, ",",
               [](quote::Builder& b, const tokens::Token& name) {
                 b.token(name).punct(":").static_lifetime();
               });
  b.terminated(prepared.where_predicates, ",",
               [](quote::Builder& b, const syntax::WherePredicate* pred) {
                 b.append(*pred);
               });
  b.append_stream(prepared.lifetime_predicates);
}

void emit_self_output(quote::Builder& b, const Prepared& prepared) {
  if (!prepared.output_variant) {
    b.ident("Self").punct("::").ident("Output");
    return;
  }
  b.punct("<").ident("Self").ident("as").ident("zarn").punct("::");
  b.ident("Zarnable").punct("<").lifetime(prepared.impl_lt).punct(">");
  b.punct(">").punct("::").ident("Output");
}

void emit_inline(quote::Builder& b) {
  b.punct("#").group(Delimiter::Bracket,
                     [](quote::Builder& b) { b.ident("inline"); });
}

void emit_transform_mut(quote::Builder& b, const Prepared& prepared,
                        TransformMutBody body) {
  const std::string_view f = prepared.callback_param;
  emit_inline(b);
  b.ident("fn").ident("transform_mut").punct("<").ident(f).punct(">");
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.punct("&").lifetime(prepared.impl_lt).ident("mut").ident("self");
    b.punct(",").ident("f").punct(":").ident(f);
  });
  b.ident("where").ident(f).punct(":").static_lifetime().punct("+");
  b.ident("for").punct("<").lifetime(prepared.callback_lt).punct(">");
  b.ident("FnOnce").group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.punct("&").lifetime(prepared.callback_lt).ident("mut");
    emit_self_output(b, prepared);
  });
  b.group(Delimiter::Brace, [&](quote::Builder& b) {
    if (body == TransformMutBody::Identity) {
      b.ident("f").group(Delimiter::Parenthesis,
                         [](quote::Builder& b) { b.ident("self"); });
      return;
    }
    b.ident("let").ident("y").punct("=").ident("unsafe");
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.punct("&").ident("mut").punct("*");
      b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
        b.ident("self").ident("as").punct("*").ident("mut").ident("Self");
        b.ident("as").punct("*").ident("mut");
        emit_self_output(b, prepared);
      });
    });
    b.punct(";");
    b.ident("f").group(Delimiter::Parenthesis,
                       [](quote::Builder& b) { b.ident("y"); });
  });
}

}  // namespace zarn::derive
