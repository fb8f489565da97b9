//! `#[derive(Zarnable)]`: generates the one sound `unsafe impl` of
//! `zarn::Zarnable` for a struct or enum. The generator is written in C++
//! (under `core/`); this crate registers the derive and carries tokens to it.

use proc_macro::TokenStream;
// The bridge to the C++ core, which this crate's build script compiles and
// links.
use zarn_derive_bridge::{call, Op};

/// Derives `zarn::Zarnable<'a>` for a struct or enum.
///
/// The derive emits exactly one `unsafe impl` of the trait for the type in
/// its `'static` form. `Output` is the same type at the trait's lifetime, and
/// `transform`, `transform_owned`, `make` and `transform_mut` convert between
/// the two. The trait is named by the relative path `zarn::Zarnable`, so a
/// crate or module called `zarn` that defines it must be in scope where the
/// derive is written: the `zarn` crate, which with its `derive` feature also
/// re-exports this derive (`zarn = { ..., features = ["derive"] }`, then
/// `use zarn::Zarnable;` alone).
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
///   whole-type check is replaced by one obligation per field, on the field's
///   type at the impl lifetime: a field whose type names the lifetime or
///   `Self` must itself implement `Zarnable`, with the field's type at the
///   shorter lifetime as its `Output`; every other field must be `'static`
///   and the same type at every lifetime. A field that breaks its obligation
///   is where the compiler reports it.
///
/// # When the type is not covariant
///
/// The derived impl hands out a `Type<'static>` as a `Type<'a>` for any
/// shorter `'a`. That is sound only when the type is *covariant* in its
/// lifetime: when a value that is good for `'static` is also good for every
/// shorter lifetime. A type that is not is refused, at its name, with a
/// label on its lifetime parameter:
///
/// ```text
/// error: lifetime may not live long enough
///   --> src/lib.rs:10:12
///    |
/// 10 | pub struct Shared<'a> {
///    |            ^^^^^^ -- lifetime `'zarn` defined here
///    |            |
///    |            returning this value requires that `'zarn` must outlive `'static`
///    |
///    = note: requirement occurs because of the type `Shared<'_>`, which makes the generic argument `'_` invariant
///    = note: the struct `Shared<'a>` is invariant over the parameter `'a`
/// ```
///
/// `'zarn` is the derive's name for the shorter lifetime; it stands for your
/// `'a`, which is where the label points. (With `for<'zarn>` binders in the
/// type, the name gains leading underscores: `'_zarn`.) The note "invariant
/// over the parameter `'a`" confirms the diagnosis; when the lifetime is only
/// used as a function argument (contravariant), there is no note.
///
/// The compiler does not say which field is the cause. A field makes the
/// lifetime non-covariant when the lifetime appears in it:
///
/// - inside a cell or a lock: `Cell<&'a str>`, `RefCell<..>`, `UnsafeCell`,
///   `OnceCell`, `Mutex`, `RwLock`, `AtomicPtr<&'a T>`;
/// - behind a mutable pointer, in the pointee: `&'a mut &'a str`,
///   `&mut Vec<&'a str>`, `*mut &'a str` (while `&'a mut u8` is fine);
/// - as a function argument: `fn(&'a str)`, `Box<dyn Fn(&'a str)>`,
///   `PhantomData<fn(&'a ())>`;
/// - as an argument of a trait object: `Box<dyn Consume<'a>>`;
/// - in an associated-type projection: `<&'a () as Trait>::Out`;
/// - in another type that is itself not covariant, such as a derived type
///   that has one of the fields above, or a type parameter of a generic type
///   that is invariant in it.
///
/// Apart from the case of `#[zarn(prove_covariance_manually)]` below, a
/// derived impl that fails to compile because of lifetime errors means that
/// the lifetime is not covariant and that `Zarnable` is not safe to implement
/// for the type. Fix the type, not the error. Ways to change it:
///
/// - move the field out of the type and keep it beside the value;
/// - give the field a type without the lifetime: an owned value (`String`
///   for `&'a str`) or a `'static` one (`Cell<&'static str>`);
/// - keep the borrow shared and put the mutability elsewhere: a `&'a str`
///   field instead of `Cell<&'a str>`;
/// - make a callback accept every lifetime: `fn(&str)` (which means
///   `for<'x> fn(&'x str)`) instead of `fn(&'a str)`.
///
/// # `#[zarn(prove_covariance_manually)]`
///
/// The compiler cannot always see that a type is covariant: a field that
/// reaches the lifetime through an associated type (`<Self as Trait>::Slot`)
/// is invariant to it, and so is a container of another crate whose own
/// parameters hide the variance. Such a type may carry
/// `#[zarn(prove_covariance_manually)]`; its fields are then checked one by
/// one, each at its type as the transmute produces it at the impl lifetime,
/// whatever the field spells (`Self`, projections, type macros):
///
/// - a field whose type names the lifetime or `Self` must implement
///   `Zarnable`, and its `Output` must be a subtype of the field's type at the
///   shorter lifetime (in practice: that type itself);
/// - every other field must be `'static`, and the same type at every
///   lifetime.
///
/// A field that breaks its obligation is where the compiler reports it:
/// "`X<'static>` does not implement `Zarnable`" when its type has no impl
/// (`fn(&'a str)` has none), "`'zarn` must outlive `'static`"
/// when the field cannot be the same value at the shorter lifetime (a
/// `Cell<&'a str>`, a `'static` borrow inside a container, a type macro that
/// hides the lifetime in a field checked as `'static`). A field that names
/// a type parameter and the lifetime has its obligation in the impl's where
/// clause instead, and is reported where the type is used.
///
/// The trait crate's impls shorten every `'static` borrow they reach, so a
/// `HashMap<&'static str, Token<'a>>` field is refused in this mode (its
/// `Output` has `&'a str` keys); write `HashMap<&'a str, Token<'a>>`, or leave
/// the attribute off, since the whole-type check accepts a `'static` key.
///
/// Use the attribute only for a type the compiler cannot see through. It
/// accepts no more than the fields' own impls prove, so it never makes
/// `Cell`, `&mut` or function-argument fields acceptable. Any other argument
/// of `#[zarn(...)]` is ignored without a diagnostic.
///
/// # Limitations
///
/// - A type with two or more lifetime parameters gets the compile error
///   "derive(Zarnable) cannot have multiple lifetime parameters".
/// - A union is not supported: the expansion fails with a message.
/// - `#[zarn(...)]` with anything but `prove_covariance_manually` is ignored
///   without a diagnostic.
/// - Every type parameter must be `'static`.
/// - Const parameters are carried into the impl. A bound or predicate that
///   names the item's lifetime (`T: 'a`, `T: Trait<'a>`, `&'a T: Debug`) is
///   asked for at every lifetime (`for<'_zarn> T: Trait<'_zarn>`), since the
///   impl is for the `'static` form and its `Output` is at a shorter one; an
///   associated-type binding that names the lifetime
///   (`I: Iterator<Item = &'a str>`) cannot hold at every lifetime, so such a
///   type is refused.
/// - A struct whose last field is written unsized (`str`, `[T]` or a trait
///   object) gets the compile error "derive(Zarnable) cannot implement
///   Zarnable for an unsized type" at that field.
///
/// # Example
///
/// ```
/// use std::collections::HashMap;
/// use std::sync::Arc;
///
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
///     // Token<'a> does, and so do the map, the tuple and the Arc; the name
///     // is 'static. The map's key is `&'a str`: a `&'static str` key is
///     // refused in this mode.
///     tokens: Vec<Token<'a>>,
///     by_text: HashMap<&'a str, (usize, u32)>,
///     first: Arc<Token<'a>>,
///     name: String,
/// }
///
/// let token = Token { text: "hello world", line: 1 };
/// assert_eq!(first_word(&token), "hello");
/// let mut index: Index<'static> = Index {
///     tokens: vec![Token { text: "hello world", line: 1 }],
///     by_text: HashMap::from([("hello world", (0, 1))]),
///     first: Arc::new(token),
///     name: "first".into(),
/// };
/// // The callback gets the value at a lifetime it cannot name, so it cannot
/// // leave short-lived borrows behind.
/// index.transform_mut(|i| i.tokens.push(Token { text: "again", line: 2 }));
/// let index: &Index<'_> = index.transform();
/// let lines: u32 = index.tokens.iter().map(|t| t.line).sum();
/// assert_eq!((lines, index.by_text["hello world"], index.first.line), (3, (0, 1), 1));
/// assert_eq!(index.name, "first");
/// ```
#[proc_macro_derive(Zarnable, attributes(zarn))]
pub fn zarnable_derive(input: TokenStream) -> TokenStream {
    call(Op::Derive, input)
}
