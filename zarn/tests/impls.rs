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
