// The impls of this crate, used through the trait as generic code uses them.

use std::borrow::Cow;
use std::cell::{Cell, RefCell};
use std::collections::{BTreeMap, BTreeSet, BinaryHeap, HashMap, HashSet, LinkedList, VecDeque};
use std::marker::PhantomData;
use std::rc::Rc;
use std::sync::{Arc, Mutex};
use zarn::Zarnable;

/// For each `'static` type, its `Output` at `'a`, exactly: manual-mode
/// derives state `Output = ...` bounds that depend on it. Each line also
/// checks that the `'static` form converts to the shorter one by plain
/// subtyping, for the element types used here, so an impl never shortens a
/// place the compiler itself holds invariant.
#[allow(
    dead_code,
    clippy::type_complexity,
    clippy::redundant_allocation,
    clippy::extra_unused_lifetimes
)]
fn outputs<'a>() {
    macro_rules! output {
        ($($long:ty => $short:ty;)+) => {$({
            fn same<T>(_: PhantomData<fn(T) -> T>) {}
            same::<$short>(PhantomData::<fn(<$long as Zarnable<'a>>::Output) -> <$long as Zarnable<'a>>::Output>);
            fn covariant<'a>(long: $long) -> $short { long }
            let _ = covariant;
        })+};
    }
    output! {
        u8 => u8;
        () => ();
        String => String;
        &'static str => &'a str;
        &'static &'static str => &'a &'static str;
        &'static [u8] => &'a [u8];
        &'static dyn Fn() => &'a (dyn Fn() + 'static);
        Option<&'static str> => Option<&'a str>;
        Result<&'static str, Box<&'static str>> => Result<&'a str, Box<&'a str>>;
        (&'static str, u8, Vec<&'static str>) => (&'a str, u8, Vec<&'a str>);
        (u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, &'static str) => (u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, u8, &'a str);
        [&'static str; 3] => [&'a str; 3];
        PhantomData<&'static str> => PhantomData<&'a str>;
        std::cmp::Reverse<&'static str> => std::cmp::Reverse<&'a str>;
        Cow<'static, str> => Cow<'a, str>;
        Cow<'static, [&'static str]> => Cow<'a, [&'static str]>;
        Box<str> => Box<str>;
        Box<[&'static str]> => Box<[&'a str]>;
        VecDeque<&'static str> => VecDeque<&'a str>;
        LinkedList<&'static str> => LinkedList<&'a str>;
        BinaryHeap<&'static str> => BinaryHeap<&'a str>;
        BTreeSet<&'static str> => BTreeSet<&'a str>;
        BTreeMap<&'static str, Option<&'static str>> => BTreeMap<&'a str, Option<&'a str>>;
        HashMap<&'static str, &'static str> => HashMap<&'a str, &'a str>;
        HashMap<u8, &'static str, std::hash::BuildHasherDefault<std::hash::DefaultHasher>>
            => HashMap<u8, &'a str, std::hash::BuildHasherDefault<std::hash::DefaultHasher>>;
        HashSet<&'static str> => HashSet<&'a str>;
        Rc<&'static str> => Rc<&'a str>;
        Rc<[&'static str]> => Rc<[&'a str]>;
        std::rc::Weak<&'static str> => std::rc::Weak<&'a str>;
        Arc<str> => Arc<str>;
        Arc<&'static str> => Arc<&'a str>;
        Arc<[&'static str]> => Arc<[&'a str]>;
        std::sync::Weak<&'static str> => std::sync::Weak<&'a str>;
        Cell<u32> => Cell<u32>;
        RefCell<Vec<String>> => RefCell<Vec<String>>;
        Mutex<Option<u8>> => Mutex<Option<u8>>;
        Rc<Cell<u32>> => Rc<Cell<u32>>;
        (Cell<u8>, &'static str) => (Cell<u8>, &'a str);
    }

    // The types that borrow for their lifetime, with their type parameters
    // left as they are.
    use std::collections::{
        binary_heap, btree_map, btree_set, hash_map, hash_set, linked_list, vec_deque,
    };
    type S = &'static str;
    type H = std::hash::RandomState;
    output! {
        &'static mut [u8] => &'a mut [u8];
        &'static mut &'static str => &'a mut &'static str;
        std::slice::Iter<'static, S> => std::slice::Iter<'a, S>;
        std::slice::IterMut<'static, S> => std::slice::IterMut<'a, S>;
        std::slice::Chunks<'static, u8> => std::slice::Chunks<'a, u8>;
        std::slice::ChunksMut<'static, u8> => std::slice::ChunksMut<'a, u8>;
        std::slice::ChunksExact<'static, u8> => std::slice::ChunksExact<'a, u8>;
        std::slice::ChunksExactMut<'static, u8> => std::slice::ChunksExactMut<'a, u8>;
        std::slice::RChunks<'static, u8> => std::slice::RChunks<'a, u8>;
        std::slice::Windows<'static, u8> => std::slice::Windows<'a, u8>;
        std::str::Chars<'static> => std::str::Chars<'a>;
        std::str::CharIndices<'static> => std::str::CharIndices<'a>;
        std::str::Bytes<'static> => std::str::Bytes<'a>;
        std::str::SplitAsciiWhitespace<'static> => std::str::SplitAsciiWhitespace<'a>;
        std::str::EncodeUtf16<'static> => std::str::EncodeUtf16<'a>;
        std::str::EscapeDebug<'static> => std::str::EscapeDebug<'a>;
        std::str::EscapeDefault<'static> => std::str::EscapeDefault<'a>;
        std::str::EscapeUnicode<'static> => std::str::EscapeUnicode<'a>;
        std::fmt::Arguments<'static> => std::fmt::Arguments<'a>;
        std::panic::Location<'static> => std::panic::Location<'a>;
        std::option::Iter<'static, S> => std::option::Iter<'a, S>;
        std::option::IterMut<'static, S> => std::option::IterMut<'a, S>;
        std::result::Iter<'static, S> => std::result::Iter<'a, S>;
        std::result::IterMut<'static, S> => std::result::IterMut<'a, S>;
        std::cell::Ref<'static, [S]> => std::cell::Ref<'a, [S]>;
        std::cell::RefMut<'static, S> => std::cell::RefMut<'a, S>;
        std::vec::Drain<'static, S> => std::vec::Drain<'a, S>;
        vec_deque::Iter<'static, S> => vec_deque::Iter<'a, S>;
        vec_deque::IterMut<'static, S> => vec_deque::IterMut<'a, S>;
        vec_deque::Drain<'static, S> => vec_deque::Drain<'a, S>;
        linked_list::Iter<'static, S> => linked_list::Iter<'a, S>;
        linked_list::IterMut<'static, S> => linked_list::IterMut<'a, S>;
        binary_heap::Iter<'static, S> => binary_heap::Iter<'a, S>;
        binary_heap::Drain<'static, S> => binary_heap::Drain<'a, S>;
        btree_map::Iter<'static, S, S> => btree_map::Iter<'a, S, S>;
        btree_map::IterMut<'static, S, S> => btree_map::IterMut<'a, S, S>;
        btree_map::Keys<'static, S, S> => btree_map::Keys<'a, S, S>;
        btree_map::Values<'static, S, S> => btree_map::Values<'a, S, S>;
        btree_map::ValuesMut<'static, S, S> => btree_map::ValuesMut<'a, S, S>;
        btree_map::Range<'static, S, S> => btree_map::Range<'a, S, S>;
        btree_map::RangeMut<'static, S, S> => btree_map::RangeMut<'a, S, S>;
        btree_map::Entry<'static, S, S> => btree_map::Entry<'a, S, S>;
        btree_map::VacantEntry<'static, S, S> => btree_map::VacantEntry<'a, S, S>;
        btree_map::OccupiedEntry<'static, S, S> => btree_map::OccupiedEntry<'a, S, S>;
        btree_set::Iter<'static, S> => btree_set::Iter<'a, S>;
        btree_set::Range<'static, S> => btree_set::Range<'a, S>;
        btree_set::Intersection<'static, S> => btree_set::Intersection<'a, S>;
        std::string::Drain<'static> => std::string::Drain<'a>;
        hash_map::Iter<'static, S, S> => hash_map::Iter<'a, S, S>;
        hash_map::IterMut<'static, S, S> => hash_map::IterMut<'a, S, S>;
        hash_map::Keys<'static, S, S> => hash_map::Keys<'a, S, S>;
        hash_map::Values<'static, S, S> => hash_map::Values<'a, S, S>;
        hash_map::ValuesMut<'static, S, S> => hash_map::ValuesMut<'a, S, S>;
        hash_map::Drain<'static, S, S> => hash_map::Drain<'a, S, S>;
        hash_map::Entry<'static, S, S> => hash_map::Entry<'a, S, S>;
        hash_map::OccupiedEntry<'static, S, S> => hash_map::OccupiedEntry<'a, S, S>;
        hash_map::VacantEntry<'static, S, S> => hash_map::VacantEntry<'a, S, S>;
        hash_set::Iter<'static, S> => hash_set::Iter<'a, S>;
        hash_set::Drain<'static, S> => hash_set::Drain<'a, S>;
        hash_set::Difference<'static, S, H> => hash_set::Difference<'a, S, H>;
        hash_set::Intersection<'static, S, H> => hash_set::Intersection<'a, S, H>;
        hash_set::SymmetricDifference<'static, S, H> => hash_set::SymmetricDifference<'a, S, H>;
        hash_set::Union<'static, S, H> => hash_set::Union<'a, S, H>;
        std::io::StdinLock<'static> => std::io::StdinLock<'a>;
        std::io::StdoutLock<'static> => std::io::StdoutLock<'a>;
        std::io::StderrLock<'static> => std::io::StderrLock<'a>;
        std::io::IoSlice<'static> => std::io::IoSlice<'a>;
        std::io::IoSliceMut<'static> => std::io::IoSliceMut<'a>;
        std::path::Components<'static> => std::path::Components<'a>;
        std::path::Iter<'static> => std::path::Iter<'a>;
        std::path::Ancestors<'static> => std::path::Ancestors<'a>;
        std::path::Display<'static> => std::path::Display<'a>;
        std::sync::MutexGuard<'static, S> => std::sync::MutexGuard<'a, S>;
        std::sync::RwLockReadGuard<'static, [S]> => std::sync::RwLockReadGuard<'a, [S]>;
        std::sync::RwLockWriteGuard<'static, S> => std::sync::RwLockWriteGuard<'a, S>;
    }

    // The owning iterators, adapters, ranges and pointers shorten what their
    // parameters shorten.
    type It = std::slice::Iter<'static, u8>;
    type ShortIt<'a> = std::slice::Iter<'a, u8>;
    type Fp = fn(&u8) -> u8;
    type Pred = fn(&&u8) -> bool;
    output! {
        std::vec::IntoIter<S> => std::vec::IntoIter<&'a str>;
        vec_deque::IntoIter<S> => vec_deque::IntoIter<&'a str>;
        linked_list::IntoIter<S> => linked_list::IntoIter<&'a str>;
        binary_heap::IntoIter<S> => binary_heap::IntoIter<&'a str>;
        btree_set::IntoIter<S> => btree_set::IntoIter<&'a str>;
        btree_map::IntoIter<S, S> => btree_map::IntoIter<&'a str, &'a str>;
        btree_map::IntoKeys<S, S> => btree_map::IntoKeys<&'a str, &'a str>;
        btree_map::IntoValues<S, S> => btree_map::IntoValues<&'a str, &'a str>;
        hash_map::IntoIter<S, S> => hash_map::IntoIter<&'a str, &'a str>;
        hash_map::IntoKeys<S, S> => hash_map::IntoKeys<&'a str, &'a str>;
        hash_map::IntoValues<S, S> => hash_map::IntoValues<&'a str, &'a str>;
        hash_set::IntoIter<S> => hash_set::IntoIter<&'a str>;
        std::iter::Map<It, Fp> => std::iter::Map<ShortIt<'a>, Fp>;
        std::iter::Filter<It, Pred> => std::iter::Filter<ShortIt<'a>, Pred>;
        std::iter::FilterMap<It, fn(&u8) -> Option<u8>> => std::iter::FilterMap<ShortIt<'a>, fn(&u8) -> Option<u8>>;
        std::iter::Enumerate<It> => std::iter::Enumerate<ShortIt<'a>>;
        std::iter::Rev<It> => std::iter::Rev<ShortIt<'a>>;
        std::iter::Skip<It> => std::iter::Skip<ShortIt<'a>>;
        std::iter::Take<It> => std::iter::Take<ShortIt<'a>>;
        std::iter::StepBy<It> => std::iter::StepBy<ShortIt<'a>>;
        std::iter::Fuse<It> => std::iter::Fuse<ShortIt<'a>>;
        std::iter::Cloned<It> => std::iter::Cloned<ShortIt<'a>>;
        std::iter::Copied<It> => std::iter::Copied<ShortIt<'a>>;
        std::iter::Chain<It, std::vec::IntoIter<S>> => std::iter::Chain<ShortIt<'a>, std::vec::IntoIter<&'a str>>;
        std::iter::Zip<It, std::str::Chars<'static>> => std::iter::Zip<ShortIt<'a>, std::str::Chars<'a>>;
        std::ops::Range<S> => std::ops::Range<&'a str>;
        std::ops::RangeFrom<S> => std::ops::RangeFrom<&'a str>;
        std::ops::RangeTo<S> => std::ops::RangeTo<&'a str>;
        std::ops::RangeInclusive<S> => std::ops::RangeInclusive<&'a str>;
        std::ops::RangeToInclusive<S> => std::ops::RangeToInclusive<&'a str>;
        std::ops::RangeFull => std::ops::RangeFull;
        std::ops::Bound<S> => std::ops::Bound<&'a str>;
        std::pin::Pin<Box<S>> => std::pin::Pin<Box<&'a str>>;
        std::pin::Pin<&'static mut u8> => std::pin::Pin<&'a mut u8>;
    }

    // Lifetime-free types, trait objects without a lifetime among them.
    output! {
        std::io::Error => std::io::Error;
        std::io::ErrorKind => std::io::ErrorKind;
        std::net::IpAddr => std::net::IpAddr;
        std::net::SocketAddr => std::net::SocketAddr;
        std::num::NonZeroU64 => std::num::NonZeroU64;
        std::string::FromUtf8Error => std::string::FromUtf8Error;
        Box<dyn std::error::Error + Send + Sync> => Box<dyn std::error::Error + Send + Sync>;
        Rc<dyn std::any::Any> => Rc<dyn std::any::Any>;
        Arc<dyn std::fmt::Debug> => Arc<dyn std::fmt::Debug>;
        Box<dyn Fn(&str) -> String> => Box<dyn Fn(&str) -> String>;
        Box<dyn FnMut(&mut Vec<u8>) + Send> => Box<dyn FnMut(&mut Vec<u8>) + Send>;
        Arc<dyn Fn() -> u8 + Send + Sync> => Arc<dyn Fn() -> u8 + Send + Sync>;
        std::pin::Pin<Box<dyn std::future::Future<Output = S> + Send>>
            => std::pin::Pin<Box<dyn std::future::Future<Output = S> + Send>>;
    }
}

/// The conversions move values without copying, dropping or leaking them:
/// each `Rc` below is counted once it has been through every function.
#[test]
fn conversions_keep_every_value_once() {
    let rc = Rc::new(String::from("shared"));
    let count = || Rc::strong_count(&rc);

    let v = vec![(rc.clone(), "a"), (rc.clone(), "b")];
    let mut short = v.transform_owned();
    let local = String::from("local");
    short.push((rc.clone(), &local));
    assert_eq!(count(), 4);
    short.pop();
    let back: Vec<(Rc<String>, &'static str)> = unsafe { Zarnable::make(short) };
    assert_eq!(back.iter().map(|p| p.1).collect::<Vec<_>>(), ["a", "b"]);
    drop(back);
    assert_eq!(count(), 1);

    let map: HashMap<&'static str, [Rc<String>; 2]> =
        HashMap::from([("k", [rc.clone(), rc.clone()])]);
    let lent = map.transform();
    assert_eq!(*lent["k"][1], "shared");
    let mut short = map.transform_owned();
    short.insert(&local, [rc.clone(), rc.clone()]);
    assert_eq!(count(), 5);
    drop(short);
    assert_eq!(count(), 1);

    let mut heap: BinaryHeap<(u8, Rc<String>)> = [(2, rc.clone()), (9, rc.clone())].into();
    heap.transform_mut(|h| {
        h.push((5, Rc::new("new".into())));
    });
    assert_eq!(
        heap.into_sorted_vec()
            .iter()
            .map(|e| e.0)
            .collect::<Vec<_>>(),
        [2, 5, 9]
    );
    assert_eq!(count(), 1);

    let arc: Arc<[Option<Rc<String>>]> = Arc::from([Some(rc.clone()), None]);
    let weak = Arc::downgrade(&arc).transform_owned();
    let short = arc.transform_owned();
    assert!(weak.upgrade().is_some());
    drop(short);
    assert!(weak.upgrade().is_none());
    assert_eq!(count(), 1);
}

/// The sets and maps keep their order and lookups in the shorter form.
#[test]
fn collections_are_usable_when_shortened() {
    let local = String::from("m");
    let mut set: BTreeSet<&'static str> = ["z", "a"].into();
    set.transform_mut(|s| {
        s.insert("n");
    });
    let mut set = set.transform_owned();
    set.insert(&local);
    assert_eq!(set.iter().copied().collect::<String>(), "amnz");

    let hash: HashSet<&'static str> = ["x"].into();
    assert!(hash.transform().contains("x"));

    let tree: BTreeMap<&'static str, Cow<'static, str>> =
        [("b", "2".into()), ("a", "1".into())].into();
    let mut tree = tree.transform_owned();
    tree.insert("c", Cow::Borrowed(&local));
    assert_eq!(tree.values().map(|v| v.as_ref()).collect::<String>(), "12m");

    let deque: VecDeque<Box<&'static str>> = [Box::new("q")].into();
    assert_eq!(**deque.transform().front().unwrap(), "q");
    let list: LinkedList<&'static str> = ["l"].into();
    assert_eq!(list.transform_owned().pop_front(), Some("l"));
}

/// Interior mutability is lent as it is, and still works through the trait.
#[test]
fn cells_are_lent_unchanged() {
    let cells: (Cell<u32>, RefCell<Vec<u8>>, Mutex<String>, &'static str) = (
        Cell::new(1),
        RefCell::new(vec![]),
        Mutex::new(String::new()),
        "text",
    );
    let lent = cells.transform();
    lent.0.set(2);
    lent.1.borrow_mut().push(3);
    lent.2.lock().unwrap().push('x');
    assert_eq!(
        (
            cells.0.get(),
            cells.1.borrow()[0],
            cells.2.lock().unwrap().as_str()
        ),
        (2, 3, "x")
    );

    // At `'static` itself a cell of a borrow is its own form.
    static TEXT: &str = "static";
    let cell: &'static Cell<&'static str> = Box::leak(Box::new(Cell::new("a")));
    let lent: &'static Cell<&'static str> =
        <Cell<&'static str> as Zarnable<'static>>::transform(cell);
    lent.set(TEXT);
    assert_eq!(cell.get(), "static");
}
