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
///   type uses the lifetime must itself implement `Zarnable`, every other
///   field must be `'static`.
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
/// - `#[zarn(...)]` with anything but `prove_covariance_manually` is ignored
///   without a diagnostic.
/// - Every type parameter must be `'static`.
/// - Const parameters, and bounds or predicates that name the item's
///   lifetime (`T: 'a`), are supported.
/// - An unsized struct (one whose last field is `str`, `[T]` or a trait
///   object) gets a compile error saying that the type must be sized.
///
/// # Example
///
/// ```
/// use zarn::Zarnable; // the trait
/// use zarn_derive::Zarnable; // the derive
///
/// #[derive(Zarnable)]
/// struct Token<'a> {
///     text: &'a str,
///     line: u32,
/// }
///
/// // Holds a `Token<'static>` but lends it out at a shorter lifetime.
/// fn first_word<'a>(token: &'a Token<'static>) -> &'a str {
///     token.transform().text.split(' ').next().unwrap_or("")
/// }
///
/// #[derive(Zarnable)]
/// #[zarn(prove_covariance_manually)]
/// struct Index<'a> {
///     // Checked field by field: Vec<Token<'a>> implements Zarnable because
///     // Token<'a> does; the name is 'static.
///     tokens: Vec<Token<'a>>,
///     name: String,
/// }
///
/// let token = Token { text: "hello world", line: 1 };
/// assert_eq!(first_word(&token), "hello");
/// let mut index: Index<'static> = Index { tokens: vec![token], name: "first".into() };
/// // The callback gets the value at a lifetime it cannot name, so it cannot
/// // leave short-lived borrows behind.
/// index.transform_mut(|i| i.tokens.push(Token { text: "again", line: 2 }));
/// let lines: u32 = index.transform().tokens.iter().map(|t| t.line).sum();
/// assert_eq!(lines, 3);
/// ```
#[proc_macro_derive(Zarnable, attributes(zarn))]
pub fn zarnable_derive(input: TokenStream) -> TokenStream {
    wire::call(wire::Op::Derive, input)
}
