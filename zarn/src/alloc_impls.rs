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
