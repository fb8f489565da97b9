// Impls for the types of `core`, present in every build.

use crate::Zarnable;
use core::cell::{Cell, OnceCell, RefCell, UnsafeCell};
use core::cmp::Reverse;
use core::marker::PhantomData;
use core::num::{self, Saturating, Wrapping};

// SAFETY: none of these types has a lifetime, so each is its own shorter
// form.
same_form!(
    (),
    bool,
    char,
    u8,
    u16,
    u32,
    u64,
    u128,
    usize,
    i8,
    i16,
    i32,
    i64,
    i128,
    isize,
    f32,
    f64,
    num::NonZeroU8,
    num::NonZeroU16,
    num::NonZeroU32,
    num::NonZeroU64,
    num::NonZeroU128,
    num::NonZeroUsize,
    num::NonZeroI8,
    num::NonZeroI16,
    num::NonZeroI32,
    num::NonZeroI64,
    num::NonZeroI128,
    num::NonZeroIsize,
    core::time::Duration,
    core::cmp::Ordering,
    core::convert::Infallible,
);

// SAFETY: the atomics hold integers, which have no lifetime.
#[cfg(target_has_atomic = "8")]
same_form!(
    core::sync::atomic::AtomicBool,
    core::sync::atomic::AtomicU8,
    core::sync::atomic::AtomicI8,
);
// SAFETY: as above.
#[cfg(target_has_atomic = "16")]
same_form!(core::sync::atomic::AtomicU16, core::sync::atomic::AtomicI16);
// SAFETY: as above.
#[cfg(target_has_atomic = "32")]
same_form!(core::sync::atomic::AtomicU32, core::sync::atomic::AtomicI32);
// SAFETY: as above.
#[cfg(target_has_atomic = "64")]
same_form!(core::sync::atomic::AtomicU64, core::sync::atomic::AtomicI64);
// SAFETY: as above.
#[cfg(target_has_atomic = "ptr")]
same_form!(
    core::sync::atomic::AtomicUsize,
    core::sync::atomic::AtomicIsize
);

// SAFETY: a shared borrow is covariant in its lifetime, so `&'static T` is a
// subtype of `&'a T` and the compiler checks the conversion. `T` is left
// unchanged: a `&'a Token<'static>` may be read as a `&'a Token<'a>` only if
// `Token` is covariant, which is for the reader of `Output` to prove.
subtype!(impl[T: ?Sized + 'static] &'static T => &'a T);

// SAFETY: a mutable borrow is covariant in its lifetime (though invariant in
// `T`), so `&'static mut T` is a subtype of `&'a mut T` and the compiler
// checks the conversion. `T` is left unchanged: shortening it behind `&mut`
// would let safe code store a short borrow into the long-lived value.
subtype!(impl[T: ?Sized + 'static] &'static mut T => &'a mut T);

// SAFETY: each of these borrows for its lifetime and is covariant in it, so
// its `'static` form is a subtype of its form at `'a` and the compiler checks
// the conversion (an impl here for a type invariant in its lifetime would not
// compile). As for `&'static T`, the type parameters are left unchanged.
//
// Not here, because they are invariant in their lifetime: the `str` iterators
// that search with a pattern (`Split`, `SplitN`, `Matches`, and also `Lines`
// and `SplitWhitespace`, which are built on them), whose state is the
// pattern's searcher, an associated type; and
// `Peekable`, `Scan`, `FlatMap` and `Flatten` (which store an associated type
// of their iterator).
borrowing!(core::slice::Iter<T>);
borrowing!(core::slice::IterMut<T>);
borrowing!(core::slice::Chunks<T>);
borrowing!(core::slice::ChunksMut<T>);
borrowing!(core::slice::ChunksExact<T>);
borrowing!(core::slice::ChunksExactMut<T>);
borrowing!(core::slice::RChunks<T>);
borrowing!(core::slice::Windows<T>);
borrowing!(core::str::Chars);
borrowing!(core::str::CharIndices);
borrowing!(core::str::Bytes);
borrowing!(core::str::SplitAsciiWhitespace);
borrowing!(core::str::EncodeUtf16);
borrowing!(core::str::EscapeDebug);
borrowing!(core::str::EscapeDefault);
borrowing!(core::str::EscapeUnicode);
borrowing!(core::fmt::Arguments);
// SAFETY: as above; the borrowed value may be unsized.
subtype!(impl[T: ?Sized + 'static] core::cell::Ref<'static, T> => core::cell::Ref<'a, T>);
// SAFETY: as above.
subtype!(impl[T: ?Sized + 'static] core::cell::RefMut<'static, T> => core::cell::RefMut<'a, T>);
borrowing!(core::panic::Location);
borrowing!(core::option::Iter<T>);
borrowing!(core::option::IterMut<T>);
borrowing!(core::result::Iter<T>);
borrowing!(core::result::IterMut<T>);

// SAFETY: none of these types has a lifetime, so each is its own shorter
// form.
same_form!(
    core::ops::RangeFull,
    core::alloc::Layout,
    core::any::TypeId,
    core::fmt::Error,
    core::num::ParseIntError,
    core::num::ParseFloatError,
    core::num::TryFromIntError,
    core::str::Utf8Error,
    core::str::ParseBoolError,
    core::char::ParseCharError,
    core::char::CharTryFromError,
    core::net::IpAddr,
    core::net::Ipv4Addr,
    core::net::Ipv6Addr,
    core::net::SocketAddr,
    core::net::SocketAddrV4,
    core::net::SocketAddrV6,
    core::net::AddrParseError,
    core::char::ToLowercase,
    core::char::ToUppercase,
);

// SAFETY: the ranges and `Bound` are covariant in their parameter and store
// it as it is.
covariant!(impl[T: Zarnable<'a>] core::ops::Range<T> => core::ops::Range<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] core::ops::RangeFrom<T> => core::ops::RangeFrom<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] core::ops::RangeTo<T> => core::ops::RangeTo<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] core::ops::RangeInclusive<T> => core::ops::RangeInclusive<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] core::ops::RangeToInclusive<T> => core::ops::RangeToInclusive<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] core::ops::Bound<T> => core::ops::Bound<T::Output>);
// SAFETY: `Pin` is covariant in its pointer and stores it as it is; pinning
// is a promise about the pointee, which both forms share.
covariant!(impl[P: Zarnable<'a>] core::pin::Pin<P> => core::pin::Pin<P::Output>);

// SAFETY: the iterator adapters below store their iterator (and the closure,
// left as it is) by value and are covariant in it.
covariant!(impl[I: Zarnable<'a>, M: 'static] core::iter::Map<I, M> => core::iter::Map<I::Output, M>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>, P: 'static] core::iter::Filter<I, P> => core::iter::Filter<I::Output, P>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>, M: 'static] core::iter::FilterMap<I, M> => core::iter::FilterMap<I::Output, M>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::Enumerate<I> => core::iter::Enumerate<I::Output>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::Rev<I> => core::iter::Rev<I::Output>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::Skip<I> => core::iter::Skip<I::Output>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::Take<I> => core::iter::Take<I::Output>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::StepBy<I> => core::iter::StepBy<I::Output>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::Fuse<I> => core::iter::Fuse<I::Output>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::Cloned<I> => core::iter::Cloned<I::Output>);
// SAFETY: as above.
covariant!(impl[I: Zarnable<'a>] core::iter::Copied<I> => core::iter::Copied<I::Output>);
// SAFETY: as above.
covariant!(impl[A: Zarnable<'a>, B: Zarnable<'a>] core::iter::Chain<A, B> => core::iter::Chain<A::Output, B::Output>);
// SAFETY: as above.
covariant!(impl[A: Zarnable<'a>, B: Zarnable<'a>] core::iter::Zip<A, B> => core::iter::Zip<A::Output, B::Output>);

// SAFETY: `Option`, `Result`, `Reverse`, `Wrapping` and `Saturating` are
// covariant in their parameters and store them as they are.
covariant!(impl[T: Zarnable<'a>] Option<T> => Option<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>, E: Zarnable<'a>] Result<T, E> => Result<T::Output, E::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] Reverse<T> => Reverse<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] Wrapping<T> => Wrapping<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] Saturating<T> => Saturating<T::Output>);

// SAFETY: an array is covariant in its element type, and its length is the
// same in both forms.
covariant!(impl[T: Zarnable<'a>, const N: usize] [T; N] => [T::Output; N]);

// SAFETY: `PhantomData` is covariant in its parameter and holds no data.
covariant!(impl[T: Zarnable<'a>] PhantomData<T> => PhantomData<T::Output>);

/// Tuples are covariant in every element; each element's impl promises that
/// it may be read as its `Output`.
macro_rules! tuples {
    ($(($($t:ident)+))+) => {$(
        // SAFETY: see the macro's comment.
        covariant!(impl[$($t: Zarnable<'a>),+] ($($t,)+) => ($($t::Output,)+));
    )+};
}
tuples! {
    (A)
    (A B)
    (A B C)
    (A B C D)
    (A B C D E)
    (A B C D E G)
    (A B C D E G H)
    (A B C D E G H I)
    (A B C D E G H I J)
    (A B C D E G H I J K)
    (A B C D E G H I J K L)
    (A B C D E G H I J K L M)
}

// SAFETY: a cell is invariant in its content: a `&'a Cell<&'a str>` made from
// a `Cell<&'static str>` would let safe code `set` a borrow that ends before
// the cell does. So a cell implements the trait only when its content is its
// own shorter form (`T::Output` is `T`, which for a type with a lifetime holds
// only at `'a = 'static`), and `Output` is then `Self`: nothing is
// shortened, and every function is an identity.
same_form!(impl[T: Zarnable<'a, Output = T>] Cell<T>);
// SAFETY: as for `Cell`.
same_form!(impl[T: Zarnable<'a, Output = T>] RefCell<T>);
// SAFETY: as for `Cell`.
same_form!(impl[T: Zarnable<'a, Output = T>] UnsafeCell<T>);
// SAFETY: as for `Cell`: `OnceCell::set` writes through a shared borrow.
same_form!(impl[T: Zarnable<'a, Output = T>] OnceCell<T>);
