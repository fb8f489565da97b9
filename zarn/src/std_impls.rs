// Impls for the types of `std` (the `std` feature).

use crate::Zarnable;
use std::collections::{HashMap, HashSet};
use std::sync::{Mutex, OnceLock, RwLock};

// SAFETY: none of these types has a lifetime, so each is its own shorter
// form.
same_form!(
    std::path::PathBuf,
    std::ffi::OsString,
    std::time::Instant,
    std::time::SystemTime
);

// SAFETY: a hash map is covariant in its keys and its values, and a hash set
// in its elements; hashing and equality are the same impls for both forms,
// since impls cannot differ by lifetime. The hasher `S` is `'static` (the
// trait asks it of `Self`) and stays as it is.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>, S: 'static] HashMap<K, V, S> => HashMap<K::Output, V::Output, S>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>, S: 'static] HashSet<T, S> => HashSet<T::Output, S>);

// SAFETY: as for `Cell`: each of these writes through a shared borrow, so it
// implements the trait only with `Output = Self`, when its content is its own
// shorter form.
same_form!(impl[T: Zarnable<'a, Output = T>] Mutex<T>);
// SAFETY: as above.
same_form!(impl[T: Zarnable<'a, Output = T>] RwLock<T>);
// SAFETY: as above.
same_form!(impl[T: Zarnable<'a, Output = T>] OnceLock<T>);
