//! Values that borrow for `'static`, lent out at any shorter lifetime.
//!
//! A type such as `Token<'a>` is often built once, stored as
//! `Token<'static>` (in a cache, a global table, a value behind `Arc`) and
//! then handed to code that only needs it for a while. [`Zarnable`] is the
//! trait for that hand-over: it converts between the `'static` form of a type
//! and the same type at a shorter lifetime `'a`, by value, by shared borrow and
//! by a guarded mutable borrow.
//!
//! The trait is `unsafe` to implement, because it is only sound for types that
//! are *covariant* in their lifetime (a `&'a str` may stand for a
//! `&'static str`; a `Cell<&'a str>` may not). Rather than write impls by
//! hand, derive them: `#[derive(Zarnable)]` writes the impl and makes the
//! compiler check the covariance, so a type that is not covariant does not
//! compile.
//!
//! # Using it
//!
//! ```toml
//! [dependencies]
//! zarn = { version = "0.1", features = ["derive"] }
//! ```
//!
//! ```
//! use std::collections::HashMap;
//! use std::sync::Arc;
//! use zarn::Zarnable;
//! # #[cfg(not(feature = "derive"))] use zarn_derive::Zarnable;
//!
//! #[derive(Zarnable, Debug, PartialEq)]
//! struct Token<'a> {
//!     text: &'a str,
//!     line: u32,
//! }
//!
//! // The compiler sees through every field here: the derive checks the
//! // covariance of the whole type.
//! #[derive(Zarnable)]
//! struct Index<'a> {
//!     by_name: HashMap<&'static str, Token<'a>>,
//!     span: (u32, &'a str),
//!     lines: [Option<&'a str>; 2],
//!     source: Arc<str>,
//! }
//!
//! let index: Index<'static> = Index {
//!     by_name: HashMap::from([("main", Token { text: "fn main", line: 1 })]),
//!     span: (1, "fn"),
//!     lines: [Some("fn main() {}"), None],
//!     source: Arc::from("fn main() {}"),
//! };
//!
//! // Lend it out at a shorter lifetime...
//! fn first_line<'a>(index: &'a Index<'a>) -> Option<&'a str> {
//!     index.lines[0]
//! }
//! assert_eq!(first_line(index.transform()), Some("fn main() {}"));
//!
//! // ...or give it away, after which shorter borrows fit into it.
//! let local = String::from("local");
//! let mut short = index.transform_owned();
//! short.span.1 = &local;
//! short.by_name.insert("local", Token { text: &local, line: 2 });
//! assert_eq!(short.by_name["local"], Token { text: "local", line: 2 });
//! ```
//!
//! When a field's type is a generic container whose parameters hide its
//! variance from the compiler, write `#[zarn(prove_covariance_manually)]` on
//! the type: each field is then checked on its own, through this crate's
//! impls, and every field that uses the lifetime must implement the trait,
//! with an `Output` that is the field's type at the shorter lifetime. The
//! impls shorten every `&'static` borrow they reach, so in such a field
//! write the lifetime itself where a borrow could be `'static`
//! (`HashMap<&'a str, Token<'a>>`: `HashMap<&'static str, Token<'a>>` is
//! rejected there, though the derive without the attribute accepts it).
//!
//! ```
//! use std::sync::Arc;
//! use zarn::Zarnable;
//! # #[cfg(not(feature = "derive"))] use zarn_derive::Zarnable;
//!
//! #[derive(Zarnable)]
//! struct Token<'a>(&'a str);
//!
//! #[derive(Zarnable)]
//! #[zarn(prove_covariance_manually)]
//! struct Parsed<'a> {
//!     tokens: Vec<Token<'a>>,
//!     pair: (Token<'a>, u8),
//!     shared: Arc<[Token<'a>]>,
//!     hits: std::cell::Cell<u32>,
//! }
//!
//! let parsed: Parsed<'static> = Parsed {
//!     tokens: vec![Token("a")],
//!     pair: (Token("b"), 1),
//!     shared: Arc::from([Token("c")]),
//!     hits: Default::default(),
//! };
//! let lent: &Parsed<'_> = parsed.transform();
//! lent.hits.set(lent.hits.get() + 1);
//! assert_eq!((lent.tokens[0].0, lent.pair.0 .0, lent.shared[0].0), ("a", "b", "c"));
//! ```
//!
//! # Features
//!
//! - `std` (default): impls for the types of `std` (`HashMap`, `HashSet`
//!   and their iterators and entries, `Mutex`, `RwLock` and their guards,
//!   `OnceLock`, `PathBuf`, `OsString`, `Instant`, `SystemTime`, `io::Error`
//!   and the other `io`, `fs`, `net`, `thread` and `process` types). Implies
//!   `alloc`.
//! - `alloc`: impls for the types of `alloc` (`String`, `Box`, `Vec`,
//!   `VecDeque`, `LinkedList`, `BinaryHeap`, `BTreeMap`, `BTreeSet` and their
//!   iterators, drains and entries, `Rc`, `Arc`, `Cow`, `CString`, boxed trait
//!   objects).
//! - `derive`: re-exports `#[derive(Zarnable)]`, so that `use zarn::Zarnable;`
//!   brings in both the trait and the derive.
//!
//! Without `std` the crate is `#![no_std]`; the impls for the types of `core`
//! (primitives, references, `Option`, `Result`, tuples, arrays, cells,
//! `PhantomData`, ...) are always present.
//!
//! # Which types implement the trait
//!
//! Every impl states, next to its code, why it is sound. In short:
//!
//! - Types without a lifetime (the primitives, `String`, `Duration`,
//!   `PathBuf`, the atomics, `Box<str>`, `Arc<str>`, ...): `Output` is `Self`.
//! - `&'static T` for any `T: 'static` (`str`, slices and `dyn` types
//!   included) and `Cow<'static, T>`: the borrow is shortened to `'a`; `T`
//!   itself is left as it is.
//! - Containers that are covariant in their parameters shorten whatever their
//!   parameters shorten: `Option`, `Result`, tuples up to twelve elements,
//!   `[T; N]`, `PhantomData`, `Reverse`, `Wrapping`, `Saturating`, `Box`,
//!   `Vec`, `VecDeque`, `LinkedList`, `BinaryHeap`, `Rc`, `Arc` and their
//!   `Weak`s, `Box<[T]>`, `Rc<[T]>`, `Arc<[T]>`, `BTreeMap`, `BTreeSet`, and
//!   `HashMap` and `HashSet` with any hasher.
//! - Interior mutability (`Cell`, `RefCell`, `UnsafeCell`, `OnceCell`,
//!   `Mutex`, `RwLock`, `OnceLock`) is invariant: through a shared borrow of a
//!   shortened cell, safe code could store a short borrow into the long-lived
//!   value. These types implement the trait only when their content has no
//!   lifetime to shorten (`T: Zarnable<'a, Output = T>`), and then `Output`
//!   is `Self`. So `Cell<u32>` implements it; `Cell<&'static str>` does not,
//!   except at `'static` itself.
//!
//! - `&'static mut T` for any `T: 'static`: the borrow is shortened, `T` is
//!   left as it is (it is invariant behind `&mut`).
//! - The borrowing types of the standard library with one lifetime in which
//!   they are covariant: the slice, `str`, `Option` and `Result` iterators
//!   (`slice::Iter`, `IterMut`, `Chunks*`, `Windows`, `Chars`, `CharIndices`,
//!   `Bytes`, ...), the drains, iterators and entries of `Vec`, `VecDeque`,
//!   `LinkedList`, `BinaryHeap`, `BTreeMap`, `BTreeSet`, `HashMap` and
//!   `HashSet`, `String`'s `Drain`, `Ref` and `RefMut`, the `Mutex` and
//!   `RwLock` guards, the `std::io` locks and `IoSlice`s, the `std::path`
//!   iterators, `fmt::Arguments` and `panic::Location`. The lifetime is
//!   shortened and the type parameters are left as they are, as for
//!   `&'static T`; the compiler checks each of these impls.
//! - Owning iterators (`vec::IntoIter` and the other collections'), the
//!   iterator adapters `Map`, `Filter`, `FilterMap`, `Enumerate`, `Rev`,
//!   `Skip`, `Take`, `StepBy`, `Fuse`, `Cloned`, `Copied`, `Chain`, `Zip`, the
//!   ranges, `Bound` and `Pin<P>`: they shorten what their parameters
//!   shorten (a closure parameter is left as it is).
//! - Lifetime-free types that sit beside a lifetime in fields: `io::Error`,
//!   `io::ErrorKind`, the `std::net` addresses, `Ordering`, `Duration`, the
//!   `NonZero*` integers, the parse errors, files, sockets, threads and
//!   processes, and the trait objects `Box`, `Rc` and `Arc` of `dyn Error`,
//!   `dyn Any`, `dyn Debug`, `dyn Display`, `dyn Future<Output = T>` (each
//!   also `+ Send`, most `+ Send + Sync`) and of the closures
//!   `dyn Fn() -> R`, `dyn Fn(&A) -> R`, `dyn FnMut(&mut A) -> R` and the
//!   like. Their `Output` is `Self`.
//!
//! Left out because they are invariant in their lifetime or parameter:
//! `Peekable`, `Scan`, `Flatten` and `FlatMap` (they store an associated type
//! of their iterator); the `str` iterators that search with a pattern
//! (`Split*`, `Matches`, `Lines`, `SplitWhitespace`: their state is the
//! pattern's searcher); `btree_set::{Difference, SymmetricDifference,
//! Union}`; and trait objects whose trait names a lifetime or takes an
//! argument by value (`dyn Fn(&'a str)`, `dyn Fn(String)`).
//!
//! Your own types get the trait from the derive. A type of another crate that
//! lacks it cannot be given it there (the orphan rule); in a field, it works
//! without the manual attribute whenever the compiler sees the field's
//! variance, and in manual mode it can be wrapped in a struct of your own
//! that derives the trait.
//!
//! A type of your own that the derive cannot describe (one written by a
//! macro of another crate, say) can have an impl by hand, in the shape the
//! derive writes: `Output` is the type at `'a`, and `transform` and
//! `transform_owned` return `self`, so that the compiler refuses the impl
//! unless the type is covariant.
//!
//! ```
//! use zarn::Zarnable;
//!
//! pub struct Span<'a>(&'a str, usize);
//!
//! // SAFETY: `Output` is `Span` at `'a`, and the compiler checks the
//! // conversions below, which only hold if `Span` is covariant.
//! unsafe impl<'a> Zarnable<'a> for Span<'static> {
//!     type Output = Span<'a>;
//!     fn transform(&'a self) -> &'a Span<'a> {
//!         self
//!     }
//!     fn transform_owned(self) -> Span<'a> {
//!         self
//!     }
//!     unsafe fn make(from: Span<'a>) -> Self {
//!         // SAFETY: the caller vouches for the borrows in `from`.
//!         unsafe { core::mem::transmute::<Span<'a>, Span<'static>>(from) }
//!     }
//!     fn transform_mut<F>(&'a mut self, f: F)
//!     where
//!         F: 'static + for<'b> FnOnce(&'b mut Span<'a>),
//!     {
//!         // SAFETY: as for the derive: the callback is `'static` and
//!         // generic over `'b`, so it cannot keep a shorter borrow.
//!         f(unsafe { &mut *(self as *mut Self).cast::<Span<'a>>() })
//!     }
//! }
//!
//! let span = Span("text", 4).transform_owned();
//! assert_eq!(span.1, 4);
//! ```
//!
//! `str` and `[T]` cannot implement the trait themselves (`Output` and
//! `make`'s result are sized), so they are reached through `&'static str`,
//! `Box<str>`, `Cow<'static, str>`, `Rc<[T]>` and the like.
#![no_std]
#![warn(missing_docs)]

#[cfg(feature = "alloc")]
extern crate alloc;
#[cfg(feature = "std")]
extern crate std;

#[cfg(feature = "derive")]
pub use zarn_derive::Zarnable;

#[macro_use]
mod macros;
#[cfg(feature = "alloc")]
mod alloc_impls;
mod core_impls;
#[cfg(feature = "std")]
mod std_impls;

/// A type in its `'static` form that can be used at the shorter lifetime
/// `'a`.
///
/// The trait is implemented for the `'static` form of a type with one
/// lifetime, `Token<'static>`, and `Output` is the same type at the trait's
/// lifetime, `Token<'a>`. A type without a lifetime implements it with
/// `Output = Self`, and every function is then an identity.
///
/// The four functions are the four ways to cross between the forms:
///
/// | function | from | to |
/// |---|---|---|
/// | [`transform`](Self::transform) | `&'a Token<'static>` | `&'a Token<'a>` |
/// | [`transform_owned`](Self::transform_owned) | `Token<'static>` | `Token<'a>` |
/// | [`make`](Self::make) (`unsafe`) | `Token<'a>` | `Token<'static>` |
/// | [`transform_mut`](Self::transform_mut) | `&'a mut Token<'static>` | a callback's `&mut Token<'a>` |
///
/// Implement it with `#[derive(Zarnable)]` (the `derive` feature, or the
/// `zarn-derive` crate): the derived impl compiles only when the type is
/// covariant in its lifetime.
///
/// # Safety
///
/// An implementation promises that `Self` may be read as `Self::Output`:
///
/// - `Output` differs from `Self` in lifetimes only: it is `Self` with `'a`
///   in place of `'static` where the type's lifetime stands (`Token<'a>` for
///   `Token<'static>`, `Self` itself for a type without a lifetime). So both
///   forms have the same layout, and the same impls of every other trait.
/// - Every place where `'a` replaces `'static` is covariant, so that every
///   value of `Self` is a valid value of `Output`. Shortening a lifetime is
///   only sound where the value can merely be read at it: behind a shared
///   borrow of a `Cell<&'a str>`, safe code could `set` a `&'a str` into a
///   value that is still used as `Cell<&'static str>` after `'a` has ended. A
///   lifetime that sits in a `Cell`, behind a `&mut`, in a function argument
///   or in another invariant or contravariant place must stay `'static` in
///   `Output`.
/// - `transform`, `transform_owned` and `transform_mut` only change the type:
///   the value is not copied, moved or modified (other than by the callback of
///   `transform_mut`), and none of them panics.
///
/// A wrong impl is undefined behaviour waiting for safe code, so prefer the
/// derive, which lets the compiler check the covariance, to an impl by hand.
///
/// # Example
///
/// A generic function can lend any `'static` value at the caller's lifetime:
///
/// ```
/// use zarn::Zarnable;
///
/// fn lend<'a, T: Zarnable<'a>>(value: &'a T) -> &'a T::Output {
///     value.transform()
/// }
///
/// let names: Vec<&'static str> = vec!["a", "b"];
/// let short: &Vec<&str> = lend(&names);
/// assert_eq!(short.len(), 2);
///
/// let mut owned = Some(String::from("kept")).transform_owned();
/// owned.as_mut().unwrap().push('!');
/// assert_eq!(owned.as_deref(), Some("kept!"));
/// ```
///
/// A type that keeps such values and lends them at whatever lifetime its
/// callers borrow it for asks for the trait at every lifetime:
///
/// ```
/// use zarn::Zarnable;
///
/// struct Store<T: for<'x> Zarnable<'x>> {
///     items: Vec<T>,
/// }
///
/// impl<T: for<'x> Zarnable<'x>> Store<T> {
///     fn get<'a>(&'a self, index: usize) -> &'a <T as Zarnable<'a>>::Output {
///         self.items[index].transform()
///     }
/// }
///
/// let store = Store { items: vec![Some("first")] };
/// let first: &Option<&str> = store.get(0);
/// assert_eq!(*first, Some("first"));
/// ```
///
/// The derive names the trait `zarn::Zarnable`, resolved where it is
/// written. A library that re-exports this crate (`pub use zarn;`) lets its
/// users derive the trait with `use their_library::zarn;` in place of a
/// dependency on `zarn`.
#[diagnostic::on_unimplemented(
    message = "`{Self}` does not implement `Zarnable`",
    label = "this type must implement `Zarnable`",
    note = "derive it on your own type with `#[derive(Zarnable)]`; for a type of another crate, \
            leave out `#[zarn(prove_covariance_manually)]` so that the compiler checks the field \
            itself, or wrap the type in a struct of your own that derives the trait"
)]
pub unsafe trait Zarnable<'a>: 'static {
    /// `Self` with its lifetime set to `'a`: `Token<'a>` for `Token<'static>`,
    /// `Self` for a type without a lifetime.
    type Output: 'a;

    /// Borrows the value at the shorter lifetime.
    ///
    /// This is the everyday use: a `&'a Token<'static>` becomes a
    /// `&'a Token<'a>` that can be passed to code written for `Token<'a>`.
    fn transform(&'a self) -> &'a Self::Output;

    /// Converts the value to the shorter lifetime, by value.
    ///
    /// The result can take borrows that live only for `'a`, so there is no
    /// safe way back: see [`make`](Self::make).
    fn transform_owned(self) -> Self::Output;

    /// Turns a value of the shorter lifetime back into the `'static` form.
    ///
    /// The conversion is a reinterpretation of the value, with no check.
    ///
    /// # Safety
    ///
    /// The caller must make sure that nothing borrowed for less than
    /// `'static` is in `from`, or that the result is never used (dropped
    /// included, where its drop reads the borrow) once such a borrow has
    /// ended.
    unsafe fn make(from: Self::Output) -> Self;

    /// Lends the value, at the shorter lifetime, to a callback that may modify
    /// it.
    ///
    /// A plain `&'a mut Token<'a>` would let safe code store a `&'a str` in a
    /// value that lives on as `Token<'static>`. The callback therefore must be
    /// `'static` (it captures no borrow) and must accept the value for every
    /// lifetime `'b`, so what it stores in the value can only come from
    /// `'static` data or from the value itself.
    ///
    /// ```
    /// use zarn::Zarnable;
    ///
    /// let mut words: Vec<&'static str> = vec!["b", "a"];
    /// words.transform_mut(|w| w.sort());
    /// assert_eq!(words, ["a", "b"]);
    /// ```
    ///
    /// A callback that tries to keep a shorter borrow does not compile:
    ///
    /// ```compile_fail,E0597
    /// use zarn::Zarnable;
    ///
    /// let mut words: Vec<&'static str> = vec![];
    /// let local = String::from("local");
    /// let text: &str = &local;
    /// words.transform_mut(move |w| w.push(text));
    /// ```
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut Self::Output);

    // What the derive's manual shape ties each field with (see the derive's
    // docs/soundness.md), never called. The derive reaches them as
    // `<Self as zarn::Zarnable<'a>>::__zarn_...`, through the trait it
    // implements, so that no item of the user's crate (a module named `zarn`
    // that re-exports the trait, say) can stand in for them. The generated
    // code passes `&raw mut` of a field of the value (its real type at
    // `'static`) and of the same field of its `Output` form (its real type at
    // `'a`): raw pointers are never deref-coerced, and `*mut` is invariant,
    // so each type parameter is exactly the field's type it is taken from.

    /// The `Output` at `'a` of `T`, a field's real type at `'static`:
    /// compiles only when `T` implements the trait at `'a`.
    #[doc(hidden)]
    fn __zarn_output<T: Zarnable<'a>>(_value: *mut T) -> *const T::Output {
        unreachable!()
    }

    /// Compiles only when the second argument, the field's `Output`, coerces
    /// to `*const U`, `U` being the field's real type at `'a`: raw pointers
    /// coerce by subtyping alone, so `Output` must be a subtype of `U`.
    #[doc(hidden)]
    fn __zarn_tie<U>(_output: *mut U, _value_output: *const U) {}

    /// Compiles only when a field's type at `'a` (the first argument) is
    /// exactly its type at `'static` (the second), and that type is
    /// `'static`: a field that is the same type at every lifetime.
    #[doc(hidden)]
    fn __zarn_tie_static<T: 'static>(_output: *mut T, _value: *mut T) {}
}

/// Moves `value` into the type `U` without changing its bytes.
///
/// # Safety
///
/// `U` must be `T` with some lifetimes replaced, and reading a `T` as a `U`
/// must be sound (see the trait's safety section).
#[inline(always)]
unsafe fn reinterpret<T, U>(value: T) -> U {
    // Types that differ only in lifetimes have the same layout; an impl whose
    // `Output` differs in size or alignment fails here, when it is used.
    const {
        assert!(core::mem::size_of::<T>() == core::mem::size_of::<U>());
        assert!(core::mem::align_of::<T>() == core::mem::align_of::<U>());
    }
    let value = core::mem::ManuallyDrop::new(value);
    // SAFETY: `value` is not dropped, so the bytes move to the result; the
    // caller vouches that they form a valid `U`.
    unsafe { core::ptr::read((&*value as *const T).cast::<U>()) }
}
