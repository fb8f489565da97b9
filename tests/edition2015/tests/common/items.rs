// Items of the 2015 edition, where `async`, `await`, `dyn` and `try` are
// plain identifiers: as item, field, variant, module and type-parameter
// names, lifetimes, paths, and a type named `dyn` next to `dyn` trait
// objects. Every shape derives on them; the checks run them through the
// trait. Compiled by this crate's tests and by the edition-2015 compile-pass
// fixture of tests/ui, which must draw no diagnostic.
#![allow(non_camel_case_types, non_upper_case_globals, dead_code)]
#![allow(clippy::needless_lifetimes)]

use zarn::Zarnable;

pub mod dyn {
    pub trait Name {
        fn name(&self) -> &str;
    }
    pub type Count = u32;
}

pub mod async {
    pub trait try {
        fn go(&self) -> u32;
    }
}

impl<'x> dyn::Name for &'x str {
    fn name(&self) -> &str {
        self
    }
}

impl async::try for u32 {
    fn go(&self) -> u32 {
        *self + 1
    }
}

// Lifetime-free. The type `dyn` lives apart from the module `dyn`, whose
// name it would take.
pub mod names {
    #[derive(Zarnable, Debug, PartialEq)]
    pub struct try {
        pub try: u32,
    }

    #[derive(Zarnable, Debug, PartialEq)]
    pub struct dyn;

    #[derive(Zarnable, Debug, PartialEq)]
    pub struct Foo {
        pub await: (),
    }

    #[derive(Zarnable, Debug, PartialEq)]
    pub enum E {
        async,
        await(dyn),
        dyn { try: try },
    }

    #[derive(Zarnable, Debug, PartialEq)]
    pub struct S(pub dyn);

    pub const await: usize = 2;

    #[derive(Zarnable, Debug, PartialEq)]
    pub struct Lengths {
        pub bytes: [u8; await],
        pub more: [u8; {
            let async = await;
            async + 1
        }],
    }
}

#[derive(Zarnable, Debug, PartialEq)]
pub struct Param<async: Copy, await = u8>(pub async, pub await, pub dyn::Count);

// One lifetime: the covariant impl.

#[derive(Zarnable)]
pub struct Named<'async> {
    pub dyn: &'async str,
    pub async: Box<dyn self::dyn::Name + 'async>,
    pub await: &'async dyn async::try,
}

#[derive(Zarnable, Debug, PartialEq)]
pub enum Event<'try, dyn: 'static> {
    async(&'try dyn),
    await { try: &'try [dyn] },
}

// One lifetime and manual covariance.

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub struct Manual<'a, dyn: 'static> {
    pub async: &'a dyn,
    pub await: Option<&'a str>,
    pub try: Vec<dyn>,
}

/// `transform` lends the value at any shorter lifetime.
fn borrow_short<'b, T: Zarnable<'b>>(value: &'b T) -> &'b T::Output {
    value.transform()
}

pub fn lifetime_free() {
    use self::names::*;
    let mut t = try { try: 1 };
    t.transform_mut(|t| t.try += 1);
    assert_eq!(t.try, 2);
    assert_eq!(dyn.transform_owned(), dyn);
    assert_eq!(borrow_short(&Foo { await: () }), &Foo { await: () });
    let e = E::dyn {
        try: try { try: 5 },
    };
    assert_eq!(
        unsafe { E::make(e.transform_owned()) },
        E::dyn {
            try: try { try: 5 }
        }
    );
    assert_eq!(E::async.transform_owned(), E::async);
    assert_eq!(S(dyn).transform_owned(), S(dyn));
    let p: Param<u16> = Param(3, 4, 5);
    assert_eq!(p.transform_owned(), Param(3, 4, 5));
    let l = Lengths {
        bytes: [1, 2],
        more: [3, 4, 5],
    };
    assert_eq!(borrow_short(&l).more, [3, 4, 5]);
}

pub fn covariant() {
    let local = String::from("short lived");
    let n: Named<'static> = Named {
        dyn: "static",
        async: Box::new("boxed"),
        await: &41u32,
    };
    let mut short: Named<'_> = n.transform_owned();
    short.dyn = &local;
    short.async = Box::new(&local[..5]);
    assert_eq!(short.dyn, "short lived");
    assert_eq!(short.async.name(), "short");
    assert_eq!(short.await.go(), 42);

    let e: Event<'static, u8> = Event::await { try: &[1, 2] };
    assert_eq!(borrow_short(&e), &Event::await { try: &[1, 2] });
    let mut e: Event<'static, u8> = Event::async(&7);
    e.transform_mut(|e| {
        if let Event::async(x) = e {
            assert_eq!(**x, 7);
        }
    });
}

pub fn manual() {
    let local = String::from("borrowed");
    let m: Manual<'static, u8> = Manual {
        async: &9,
        await: None,
        try: vec![1, 2],
    };
    let mut short: Manual<'_, u8> = m.transform_owned();
    short.await = Some(&local);
    assert_eq!(*short.async, 9);
    assert_eq!(short.await, Some("borrowed"));
    assert_eq!(short.try, [1, 2]);
    let m: Manual<'static, u8> = Manual {
        async: &1,
        await: Some("x"),
        try: vec![],
    };
    assert_eq!(borrow_short(&m).await, Some("x"));
}
