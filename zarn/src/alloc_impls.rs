// Impls for the types of `alloc` (the `alloc` feature).

use crate::Zarnable;
use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::collections::{BTreeMap, BTreeSet, BinaryHeap, LinkedList, VecDeque};
use alloc::rc::{self, Rc};
use alloc::string::String;
use alloc::vec::Vec;

// SAFETY: none of these types has a lifetime, so each is its own shorter
// form.
same_form!(String, Box<str>, Rc<str>, alloc::ffi::CString);
// SAFETY: as above.
#[cfg(target_has_atomic = "ptr")]
same_form!(alloc::sync::Arc<str>);

// SAFETY: each of these borrows for its lifetime and is covariant in it, so
// the compiler checks the conversion (see `borrowing!` in `core_impls`). The
// type parameters are left unchanged, as for `&'static T`. The set
// operations `btree_set::{Difference, SymmetricDifference, Union}` are not
// here: they hold a `Peekable` of an iterator, which makes them invariant.
borrowing!(alloc::vec::Drain<T>);
borrowing!(alloc::collections::vec_deque::Iter<T>);
borrowing!(alloc::collections::vec_deque::IterMut<T>);
borrowing!(alloc::collections::vec_deque::Drain<T>);
borrowing!(alloc::collections::linked_list::Iter<T>);
borrowing!(alloc::collections::linked_list::IterMut<T>);
borrowing!(alloc::collections::binary_heap::Iter<T>);
borrowing!(alloc::collections::binary_heap::Drain<T>);
borrowing!(alloc::collections::btree_map::Iter<K, V>);
borrowing!(alloc::collections::btree_map::IterMut<K, V>);
borrowing!(alloc::collections::btree_map::Keys<K, V>);
borrowing!(alloc::collections::btree_map::Values<K, V>);
borrowing!(alloc::collections::btree_map::ValuesMut<K, V>);
borrowing!(alloc::collections::btree_map::Range<K, V>);
borrowing!(alloc::collections::btree_map::RangeMut<K, V>);
borrowing!(alloc::collections::btree_map::Entry<K, V>);
borrowing!(alloc::collections::btree_map::VacantEntry<K, V>);
borrowing!(alloc::collections::btree_map::OccupiedEntry<K, V>);
borrowing!(alloc::collections::btree_set::Iter<T>);
borrowing!(alloc::collections::btree_set::Range<T>);
borrowing!(alloc::collections::btree_set::Intersection<T>);
borrowing!(alloc::string::Drain);

// SAFETY: these own their elements and are covariant in them, like the
// collections they come from.
covariant!(impl[T: Zarnable<'a>] alloc::vec::IntoIter<T> => alloc::vec::IntoIter<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] alloc::collections::vec_deque::IntoIter<T> => alloc::collections::vec_deque::IntoIter<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] alloc::collections::linked_list::IntoIter<T> => alloc::collections::linked_list::IntoIter<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] alloc::collections::binary_heap::IntoIter<T> => alloc::collections::binary_heap::IntoIter<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] alloc::collections::btree_set::IntoIter<T> => alloc::collections::btree_set::IntoIter<T::Output>);
// SAFETY: as above, for the map's keys and values.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>] alloc::collections::btree_map::IntoIter<K, V> => alloc::collections::btree_map::IntoIter<K::Output, V::Output>);
// SAFETY: as above.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>] alloc::collections::btree_map::IntoKeys<K, V> => alloc::collections::btree_map::IntoKeys<K::Output, V::Output>);
// SAFETY: as above.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>] alloc::collections::btree_map::IntoValues<K, V> => alloc::collections::btree_map::IntoValues<K::Output, V::Output>);

// SAFETY: none of these types has a lifetime, so each is its own shorter
// form.
same_form!(alloc::string::FromUtf8Error, alloc::string::FromUtf16Error);

/// Owned and shared trait objects whose object lifetime is `'static`, as a
/// `Box<dyn Error>` or an `Rc<dyn Fn(&str)>` field has it without a lifetime
/// written. Nothing in them is shortened (`Output` is `Self`): the trait's
/// parameters are left as they are, and a callback that takes a borrow takes
/// it for every lifetime. (A field such as `Box<dyn Error + 'a>` is accepted
/// all the same in manual mode: the `'static` object is a subtype of it.)
macro_rules! dyn_forms {
    ($(impl[$($gen:tt)*] $dyn:ty;)+) => {$(
        // SAFETY: no lifetime to shorten.
        same_form!(impl[$($gen)*] Box<$dyn>);
        // SAFETY: as above.
        same_form!(impl[$($gen)*] Rc<$dyn>);
        // SAFETY: as above.
        #[cfg(target_has_atomic = "ptr")]
        same_form!(impl[$($gen)*] alloc::sync::Arc<$dyn>);
    )+};
}
dyn_forms! {
    impl[] dyn core::error::Error;
    impl[] dyn core::error::Error + Send;
    impl[] dyn core::error::Error + Send + Sync;
    impl[] dyn core::any::Any;
    impl[] dyn core::any::Any + Send;
    impl[] dyn core::any::Any + Send + Sync;
    impl[] dyn core::fmt::Debug;
    impl[] dyn core::fmt::Display;
    impl[R: 'static] dyn Fn() -> R;
    impl[R: 'static] dyn Fn() -> R + Send;
    impl[R: 'static] dyn Fn() -> R + Send + Sync;
    impl[R: 'static] dyn FnMut() -> R;
    impl[R: 'static] dyn FnMut() -> R + Send;
    impl[R: 'static] dyn FnOnce() -> R;
    impl[R: 'static] dyn FnOnce() -> R + Send;
    impl[A: ?Sized + 'static, R: 'static] dyn Fn(&A) -> R;
    impl[A: ?Sized + 'static, R: 'static] dyn Fn(&A) -> R + Send;
    impl[A: ?Sized + 'static, R: 'static] dyn Fn(&A) -> R + Send + Sync;
    impl[A: ?Sized + 'static, R: 'static] dyn FnMut(&A) -> R;
    impl[A: ?Sized + 'static, R: 'static] dyn FnMut(&A) -> R + Send;
    impl[A: ?Sized + 'static, R: 'static] dyn FnMut(&mut A) -> R;
    impl[A: ?Sized + 'static, R: 'static] dyn FnMut(&mut A) -> R + Send;
    impl[A: ?Sized + 'static, R: 'static] dyn FnOnce(&A) -> R;
    impl[A: ?Sized + 'static, R: 'static] dyn FnOnce(&A) -> R + Send;
    impl[T: 'static] dyn core::future::Future<Output = T>;
    impl[T: 'static] dyn core::future::Future<Output = T> + Send;
}

// SAFETY: `Cow<'a, T>` is covariant in `'a` (it is a `&'a T` or an owned
// value without that lifetime), so `Cow<'static, T>` is a subtype of
// `Cow<'a, T>` and the compiler checks the conversion. `T` is left unchanged,
// as for `&'static T`.
subtype!(impl[T: ?Sized + ToOwned + 'static] Cow<'static, T> => Cow<'a, T>);

// SAFETY: each of these containers is covariant in its element type (a
// shortened element can only be read, moved or dropped through it), and
// each element's impl promises that it may be read as its `Output`.
covariant!(impl[T: Zarnable<'a>] Box<T> => Box<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] Box<[T]> => Box<[T::Output]>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] Vec<T> => Vec<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] VecDeque<T> => VecDeque<T::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] LinkedList<T> => LinkedList<T::Output>);
// SAFETY: as above; the order of the heap depends on `Ord`, which is the same
// impl for both forms, since impls cannot differ by lifetime.
covariant!(impl[T: Zarnable<'a>] BinaryHeap<T> => BinaryHeap<T::Output>);
// SAFETY: as above, for the set's elements.
covariant!(impl[T: Zarnable<'a>] BTreeSet<T> => BTreeSet<T::Output>);
// SAFETY: as above; a map is covariant in both its keys and its values.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>] BTreeMap<K, V> => BTreeMap<K::Output, V::Output>);

// SAFETY: `Rc` only lends its content through shared borrows (`get_mut` and
// `make_mut` need the only strong reference and no weak one), so it is
// covariant like a shared borrow; clones left in the `'static` form share
// the content but can only read it.
covariant!(impl[T: Zarnable<'a>] Rc<T> => Rc<T::Output>);
// SAFETY: as for `Rc`.
covariant!(impl[T: Zarnable<'a>] Rc<[T]> => Rc<[T::Output]>);
// SAFETY: as for `Rc`: a `Weak` reaches the content only by upgrading to an
// `Rc` of the same form.
covariant!(impl[T: Zarnable<'a>] rc::Weak<T> => rc::Weak<T::Output>);
// SAFETY: as for `rc::Weak`.
covariant!(impl[T: Zarnable<'a>] rc::Weak<[T]> => rc::Weak<[T::Output]>);
// SAFETY: as above, for a type without a lifetime.
same_form!(rc::Weak<str>);

#[cfg(target_has_atomic = "ptr")]
mod sync {
    use crate::Zarnable;
    use alloc::sync::{Arc, Weak};

    // SAFETY: as for `Rc`.
    covariant!(impl[T: Zarnable<'a>] Arc<T> => Arc<T::Output>);
    // SAFETY: as for `Rc`.
    covariant!(impl[T: Zarnable<'a>] Arc<[T]> => Arc<[T::Output]>);
    // SAFETY: as for `rc::Weak`.
    covariant!(impl[T: Zarnable<'a>] Weak<T> => Weak<T::Output>);
    // SAFETY: as for `rc::Weak`.
    covariant!(impl[T: Zarnable<'a>] Weak<[T]> => Weak<[T::Output]>);
    // SAFETY: as above, for a type without a lifetime.
    same_form!(Weak<str>);
}
