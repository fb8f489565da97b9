// Pieces that the three impl shapes share token for token: the impl's
// parameter list, the type's argument list, the leading where predicates and
// the `transform_mut` method.
#ifndef ZARN_DERIVE_SHAPE_PARTS_H_
#define ZARN_DERIVE_SHAPE_PARTS_H_

#include "derive/generator.h"
#include "quote/builder.h"

namespace zarn::derive {

// An entry of the type-parameter list: its attributes, its identifier and,
// only when it has bounds, `:` and the bounds as written. Never the default.
void print_type_param_entry(quote::Builder& b, const syntax::TypeParam& param);

// `unsafe impl <` L `,` type-parameter entries `> zarn::Zarnable <` L `>`,
// with `,` between two entries and after L in any case. With `declared_at`,
// the L that declares the impl lifetime carries that lifetime's spans, so
// that the compiler's "lifetime defined here" points there.
void emit_impl_header(quote::Builder& b, const Prepared& prepared,
                      const syntax::Lifetime* declared_at = nullptr);

// The item's first lifetime parameter, if it has one.
const syntax::Lifetime* item_lifetime_param(const syntax::DeriveInput& input);

// The type-parameter names with `,` between two of them.
void emit_type_param_names(quote::Builder& b, const Prepared& prepared);

// `where`, every static bound and then every carried where predicate, each
// followed by `,`.
void emit_where_prefix(quote::Builder& b, const Prepared& prepared);

// `#[inline]`
void emit_inline(quote::Builder& b);

// `#[inline] fn transform_mut < F > ( &` L `mut self , f : F ) where F :
// 'static + for <` C `> FnOnce ( &` C `mut Self::Output )` and the body, `F`
// being the prepared callback parameter. `cast` selects the body: `f(self)`
// for a lifetime-free type, else the pointer cast and `f(y)`.
enum class TransformMutBody { Identity, Cast };
void emit_transform_mut(quote::Builder& b, const Prepared& prepared,
                        TransformMutBody body);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_SHAPE_PARTS_H_
