//! `#[derive(Zarnable)]`: generates the one sound `unsafe impl` of
//! `zarn::Zarnable` for a struct or enum. The generator is written in C++
//! (under `core/`); this crate registers the derive and carries tokens to it.

mod wire;

use proc_macro::TokenStream;

/// Derives `zarn::Zarnable<'a>` for a struct or enum.
///
/// The derive emits exactly one `unsafe impl` of the trait for the type in
/// its `'static` form. `Output` is the same type at the trait's lifetime, and
/// `transform`, `transform_owned`, `make` and `transform_mut` convert between
/// the two. The trait is named by the relative path `zarn::Zarnable`, so a
/// crate or module called `zarn` that defines it must be in scope where the
/// derive is written.
///
/// The derive never proves soundness itself: it emits code whose compilation
/// is the proof. Which code depends on the item:
///
/// - **No lifetime parameter.** `Output` is `Self` and every function is an
///   identity; every type parameter must be `'static`.
/// - **One lifetime parameter.** The impl converts between `Type<'static>`
///   and `Type<'zarn>`, and carries a never-executed block that the compiler
///   accepts only if the type is covariant in that lifetime.
/// - **One lifetime parameter and `#[zarn(prove_covariance_manually)]`.** The
///   whole-type check is replaced by one obligation per field: a field whose
///   type uses the lifetime or names `Self` must itself implement `Zarnable`,
///   with an `Output` that the field at the shorter lifetime accepts; every
///   other field must be `'static` and the same type at every lifetime. A
///   field that breaks its obligation is where the compiler reports it.
///
/// # `#[zarn(prove_covariance_manually)]`
///
/// The compiler cannot always see that a type is covariant. A type that
/// contains a map (or another container) whose own generic parameters keep
/// the compiler from guaranteeing the covariance of the lifetime must carry
/// `#[zarn(prove_covariance_manually)]`; the fields are then checked one by
/// one instead. Any other argument of `#[zarn(...)]` is ignored without a
/// diagnostic.
///
/// # Lifetime errors from the derived impl
///
/// Beyond that case, a derived impl that fails to compile because of lifetime
/// errors means that the lifetime is **not covariant**, and that `Zarnable`
/// is not safe to implement for the type. Do not work around the error:
/// change the type (for example, store `&'a T` instead of `Cell<&'a T>` or
/// `fn(&'a T)`).
///
/// # Limitations
///
/// - A type with two or more lifetime parameters gets the compile error
///   "derive(Zarnable) cannot have multiple lifetime parameters".
/// - A union is not supported: the expansion fails with a message.
///
/// # Example
///
/// ```ignore
/// use zarn_derive::Zarnable;
///
/// #[derive(Zarnable)]
/// struct Token<'a> {
///     text: &'a str,
///     line: u32,
/// }
///
/// // Holds a `Token<'static>` but lends it out at a shorter lifetime.
/// fn first_word<'a>(token: &'a Token<'static>) -> &'a str {
///     use zarn::Zarnable;
///     token.transform().text.split(' ').next().unwrap_or("")
/// }
///
/// #[derive(Zarnable)]
/// #[zarn(prove_covariance_manually)]
/// struct Index<'a> {
///     // Checked field by field: Token<'a> implements Zarnable.
///     by_name: std::collections::HashMap<&'static str, Token<'a>>,
/// }
/// ```
#[proc_macro_derive(Zarnable, attributes(zarn))]
pub fn zarnable_derive(input: TokenStream) -> TokenStream {
    wire::call(wire::Op::Derive, input)
}
