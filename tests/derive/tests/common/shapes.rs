// Types that exercise each impl shape and each input form, included by every
// edition's test target so the same code is compiled under each edition.

use std::borrow::Cow;
use std::cell::Cell;
use std::collections::HashMap;
use std::marker::PhantomData;
use std::sync::Arc;
use zarn_derive::Zarnable;

/// A documented lifetime-free struct with a type parameter.
#[derive(Zarnable, Debug, PartialEq)]
pub struct Counter<T: Copy + 'static = u8> {
    /// The count.
    pub count: T,
}

#[derive(Zarnable, Debug, PartialEq)]
pub struct Unit;

#[derive(Zarnable)]
pub enum Nothing {}

/// A covariant struct with named fields.
#[derive(Zarnable, Debug, PartialEq)]
pub struct Token<'a> {
    /// The text, borrowed from the source.
    pub text: &'a str,
    pub line: u32,
}

#[derive(Zarnable, Debug, PartialEq)]
pub struct Pair<'a>(pub &'a str, pub Option<&'a str>);

#[derive(Zarnable, Debug, PartialEq)]
pub struct Marker<'a>(pub PhantomData<&'a ()>);

#[derive(Zarnable, Debug, PartialEq)]
pub enum Shape<'a> {
    Circle(u32),
    Label { text: Cow<'a, str> },
    Nothing,
}

/// Bounds, defaults, attributes and a where clause with a lifetime
/// predicate that is not carried.
#[derive(Zarnable, Debug, PartialEq)]
pub struct Bounded<'a, T: Clone + 'static = u8, #[allow(unused)] U = ()>
where
    U: Copy,
    'a: 'a,
{
    pub t: T,
    pub u: U,
    pub s: &'a str,
}

#[derive(Zarnable, Debug, PartialEq)]
pub struct Raw<'a, r#T> {
    pub r#type: &'a r#T,
}

/// A callback type parameter named `F`, as the method's own parameter is.
#[derive(Zarnable)]
pub struct Callback<F>(pub F);

#[derive(Zarnable)]
pub struct Callbacks<'a, F, _F>(pub &'a str, pub F, pub _F);

/// Binders whose lifetimes look like the generated ones: the impl only
/// compiles when the generated names stay clear of them.
#[derive(Zarnable)]
pub struct BoundInBound<F: for<'zarn> Fn(&'zarn u8) -> u8>(pub F);

#[derive(Zarnable)]
pub struct BoundInWhere<'a, G>(pub &'a str, pub G)
where
    G: for<'_zarn> Fn(&'_zarn str) -> &'_zarn str;

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub struct BoundInField<'a> {
    pub f: for<'zarn> fn(&'zarn u8) -> &'zarn u8,
    pub s: &'a str,
}

macro_rules! token_like {
    ($name:ident, $t:ty) => {
        /// Produced inside macro_rules!, with the field type in an invisible group.
        #[derive(Zarnable, Debug, PartialEq)]
        pub struct $name<'a> {
            pub field: $t,
            pub line: u32,
        }
    };
}
token_like!(FromMacro, Option<&'a str>);

macro_rules! manual_like {
    ($name:ident, $t:ty, $u:ty) => {
        #[derive(Zarnable, Debug, PartialEq)]
        #[zarn(prove_covariance_manually)]
        pub struct $name<'a> {
            pub field: $t,
            pub other: $u,
        }
    };
}
manual_like!(ManualFromMacro, Vec<Token<'a>>, u8);

/// Manually proved: the vector's element type hides the variance.
#[derive(Zarnable, Debug, PartialEq)]
#[zarn(prove_covariance_manually)]
pub struct Index<'a> {
    pub tokens: Vec<Token<'a>>,
    pub first: Option<Box<Token<'a>>>,
    pub name: Cow<'a, str>,
    pub nested: &'a &'a str,
    pub count: usize,
}

#[derive(Zarnable, Debug, PartialEq)]
#[zarn(prove_covariance_manually)]
pub enum Entry<'a, T: Clone> {
    Empty,
    Pair(&'a str, u8),
    Items { list: Vec<&'a T>, extra: T },
}

/// Bounds that name the lifetime: the impl asks for them at every lifetime.
#[derive(Zarnable, Debug, PartialEq)]
pub struct Matcher<'a, T: PartialEq<&'a str>> {
    pub value: T,
    pub pattern: &'a str,
}

#[derive(Zarnable, Debug, PartialEq)]
pub struct Keyed<'a, K: 'a + Clone, V>(pub &'a [K], pub V)
where
    &'a K: std::fmt::Debug;

/// Const parameters, carried among the type parameters.
#[derive(Zarnable, Debug, PartialEq)]
pub struct Fixed<'a, T: Copy, const N: usize = 2>(pub [&'a T; N]);

#[derive(Zarnable, Debug, PartialEq)]
#[zarn(prove_covariance_manually)]
pub struct ManualFixed<'a, const N: usize> {
    pub first: Option<&'a str>,
    pub counts: [u8; N],
}

/// Variants named `Output`, where `Self::Output` would be ambiguous.
#[derive(Zarnable, Debug, PartialEq)]
pub enum Outcome<T> {
    Output(T),
    Nothing,
}

#[derive(Zarnable, Debug, PartialEq)]
pub enum Step<'a> {
    Input(u8),
    Output(&'a str),
}

#[derive(Zarnable, Debug, PartialEq)]
#[zarn(prove_covariance_manually)]
pub enum ManualStep<'a> {
    Output(Vec<Token<'a>>),
}

/// Manually proved: the field types of a parsed file, each shortened through
/// the trait crate's impls.
#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub struct Parsed<'a> {
    pub by_name: HashMap<&'a str, Token<'a>>,
    pub span: (u32, &'a str, Option<Token<'a>>),
    pub lines: [&'a str; 2],
    pub shared: Arc<Token<'a>>,
    pub hits: Cell<u32>,
}

/// The covariant form accepts a `'static` key beside a shortened value.
#[derive(Zarnable)]
pub struct Named<'a> {
    pub by_name: HashMap<&'static str, Token<'a>>,
    pub shared: Arc<[Token<'a>]>,
}

/// Manually proved: the tail is spelled with `Self`, which inside the impl
/// is the `'static` form.
#[derive(Zarnable, Debug, PartialEq)]
#[zarn(prove_covariance_manually)]
pub struct List<'a> {
    pub head: &'a str,
    pub tail: Option<Box<Self>>,
}

pub trait HasName {
    type Name;
}

impl<'a> HasName for Labelled<'a> {
    type Name = Option<&'a str>;
}

/// Manually proved: the lifetime is reached only through a `Self`
/// projection, which rustc takes as invariant.
#[derive(Zarnable, Debug, PartialEq)]
#[zarn(prove_covariance_manually)]
pub struct Labelled<'a> {
    pub name: <Self as HasName>::Name,
    pub names: Vec<<Self as HasName>::Name>,
    pub count: u8,
}
