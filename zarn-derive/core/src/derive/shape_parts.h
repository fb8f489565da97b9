// Pieces that the three impl shapes share token for token: the impl's
// parameter list, the type's argument list, the leading where predicates, the
// spelling of `Self::Output` and the `transform_mut` method.
#ifndef ZARN_DERIVE_SHAPE_PARTS_H_
#define ZARN_DERIVE_SHAPE_PARTS_H_

#include "derive/generator.h"
#include "quote/builder.h"

namespace zarn::derive {

// An entry of the type-parameter list: its attributes, its identifier and,
// only when it has bounds, `:` and the bounds as written. Never the default.
void print_type_param_entry(quote::Builder& b, const syntax::Tree& tree,
                            syntax::NodeId param);

// A const parameter's entry: its attributes, `const`, its identifier, `:` and
// its type. Never the default.
void print_const_param_entry(quote::Builder& b, const syntax::Tree& tree,
                             syntax::NodeId param);

// `unsafe impl <` L `,` type and const parameter entries `> zarn::Zarnable <`
// L `>`, with `,` between two entries and after L in any case; a trimmed
// type parameter is written as Prepared::trimmed holds it. With
// `declared_at` (a Lifetime node), the L that declares the impl lifetime
// carries that lifetime's spans, so that the compiler's "lifetime defined
// here" points there.
void emit_impl_header(quote::Builder& b, const Prepared& prepared,
                      syntax::NodeId declared_at = syntax::kNone);

// The type and const parameter names with `,` between two of them: the
// arguments after the lifetime.
void emit_param_names(quote::Builder& b, const Prepared& prepared);

// The item's type at one lifetime: `Name <` L `,` the parameter names `>`,
// L being `lt`, or `'static` when `lt` is null.
void emit_item_type(quote::Builder& b, const Prepared& prepared,
                    const quote::Lifetime* lt);

// `where`, every static bound, every carried where predicate (trimmed ones
// as Prepared::trimmed holds them) and the bounds that name the item
// lifetime at the impl lifetime, then, for an item with a lifetime and a
// `?Sized` parameter, its last field's type `: Sized` (see
// Prepared::sized_tail); each followed by `,`.
void emit_where_prefix(quote::Builder& b, const Prepared& prepared);

// `Self::Output`, or for an enum with a variant named `Output`, where that
// is ambiguous, `< Self as zarn::Zarnable <` L `> >::Output`.
void emit_self_output(quote::Builder& b, const Prepared& prepared);

// `#[inline] fn transform_mut < F > ( &` L `mut self , f : F ) where F :
// 'static + for <` C `> FnOnce ( &` C `mut Self::Output )` and the body, `F`
// being the prepared callback parameter and `Self::Output` spelled as
// emit_self_output does. `body` selects the body: `f(self)` for a
// lifetime-free type, else the pointer cast and `f(y)`.
enum class TransformMutBody { Identity, Cast };
void emit_transform_mut(quote::Builder& b, const Prepared& prepared,
                        TransformMutBody body);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_SHAPE_PARTS_H_
