//! Items to find: at top level and in modules, derived by path and among
//! other derives; and items to pass over.
use zarn::Zarnable;

/// Documented.
#[derive(Debug, Zarnable, Clone)]
#[repr(C)]
pub struct Plain<'a> {
    text: &'a str,
}

#[derive(Debug)]
struct Skipped;

pub(crate) mod outer {
    mod inner {
        #[derive(zarn_derive::Zarnable)]
        #[derive(Clone)]
        pub(crate) struct Tuple<T>(T) where T: Fn() -> u8;
    }

    impl Skipped {
        fn f() {}
    }

    #[derive(::zarn_derive::Zarnable)]
    enum Braced<const N: usize, T> where T: Tr<{ N + 1 }> {
        A(T),
    }
}

#[derive(Zarnable)]
union U { a: u8 }

#[derive(Zarnable)] struct Unit;
