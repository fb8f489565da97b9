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
