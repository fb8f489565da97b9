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
    std::time::SystemTime,
    std::time::SystemTimeError,
    std::io::Error,
    std::io::ErrorKind,
    std::io::SeekFrom,
    std::io::Stdin,
    std::io::Stdout,
    std::io::Stderr,
    std::net::Shutdown,
    std::net::TcpStream,
    std::net::TcpListener,
    std::net::UdpSocket,
    std::fs::File,
    std::fs::Metadata,
    std::fs::Permissions,
    std::fs::FileType,
    std::fs::DirEntry,
    std::fs::ReadDir,
    std::env::VarError,
    std::env::Args,
    std::thread::Thread,
    std::thread::ThreadId,
    std::process::ExitStatus,
    std::process::ExitCode,
    std::process::Output,
    std::process::Child,
    std::process::Command,
);

// SAFETY: each of these borrows for its lifetime and is covariant in it, so
// the compiler checks the conversion (see `borrowing!`). The type parameters
// are left unchanged, as for `&'static T`: a guard's content in particular is
// reached through a mutable borrow.
borrowing!(std::collections::hash_map::Iter<K, V>);
borrowing!(std::collections::hash_map::IterMut<K, V>);
borrowing!(std::collections::hash_map::Keys<K, V>);
borrowing!(std::collections::hash_map::Values<K, V>);
borrowing!(std::collections::hash_map::ValuesMut<K, V>);
borrowing!(std::collections::hash_map::Drain<K, V>);
borrowing!(std::collections::hash_map::Entry<K, V>);
borrowing!(std::collections::hash_map::OccupiedEntry<K, V>);
borrowing!(std::collections::hash_map::VacantEntry<K, V>);
borrowing!(std::collections::hash_set::Iter<T>);
borrowing!(std::collections::hash_set::Drain<T>);
borrowing!(std::collections::hash_set::Difference<T, S>);
borrowing!(std::collections::hash_set::Intersection<T, S>);
borrowing!(std::collections::hash_set::SymmetricDifference<T, S>);
borrowing!(std::collections::hash_set::Union<T, S>);
borrowing!(std::io::StdinLock);
borrowing!(std::io::StdoutLock);
borrowing!(std::io::StderrLock);
borrowing!(std::io::IoSlice);
borrowing!(std::io::IoSliceMut);
borrowing!(std::path::Components);
borrowing!(std::path::Iter);
borrowing!(std::path::Ancestors);
borrowing!(std::path::Display);
// SAFETY: as above; the guarded value may be unsized.
subtype!(impl[T: ?Sized + 'static] std::sync::MutexGuard<'static, T> => std::sync::MutexGuard<'a, T>);
// SAFETY: as above.
subtype!(impl[T: ?Sized + 'static] std::sync::RwLockReadGuard<'static, T> => std::sync::RwLockReadGuard<'a, T>);
// SAFETY: as above.
subtype!(impl[T: ?Sized + 'static] std::sync::RwLockWriteGuard<'static, T> => std::sync::RwLockWriteGuard<'a, T>);

// SAFETY: these own their entries and are covariant in them, like the map
// and the set they come from.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>] std::collections::hash_map::IntoIter<K, V> => std::collections::hash_map::IntoIter<K::Output, V::Output>);
// SAFETY: as above.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>] std::collections::hash_map::IntoKeys<K, V> => std::collections::hash_map::IntoKeys<K::Output, V::Output>);
// SAFETY: as above.
covariant!(impl[K: Zarnable<'a>, V: Zarnable<'a>] std::collections::hash_map::IntoValues<K, V> => std::collections::hash_map::IntoValues<K::Output, V::Output>);
// SAFETY: as above.
covariant!(impl[T: Zarnable<'a>] std::collections::hash_set::IntoIter<T> => std::collections::hash_set::IntoIter<T::Output>);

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
