//! Each shape under every warning denied, clippy's included (./x test runs
//! Clippy on this crate with `-D warnings`), with the lints that fire on code
//! a derive writes with the user's spans, and `use zarn::Zarnable;` in scope
//! (so `zarn::Zarnable` in the impl would be an unnecessary qualification if
//! it were the user's): at module level and inside a function. The same
//! types are checked in editions 2021 and 2024 by the compile-pass
//! fixtures `lints_shapes.rs` and `lints_shapes_2024.rs`.
#![deny(
    clippy::all,
    clippy::pedantic,
    clippy::unnecessary_safety_comment,
    warnings,
    unused_qualifications,
    unused_lifetimes,
    single_use_lifetimes,
    unreachable_pub,
    trivial_casts,
    elided_lifetimes_in_paths,
    unnameable_types
)]
#![allow(dead_code)]
use zarn::Zarnable;
use zarn_derive::Zarnable;

#[derive(Zarnable)]
pub struct Free<T: Clone> {
    value: T,
}

#[derive(Zarnable)]
pub struct Plain<'a, T> {
    text: &'a str,
    value: T,
}

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub struct Manual<'a, T> {
    list: Vec<&'a T>,
    name: &'a str,
    count: u32,
}

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub enum ManualEnum<'a> {
    Empty,
    Pair(&'a str, u8),
    Named { text: Option<&'a str> },
}

// Not nameable from outside, and kept unreachable by `Outer`: the manual
// shape's ties must not make it reachable.
#[allow(unreachable_pub)]
mod hidden {
    use zarn_derive::Zarnable;

    #[derive(Zarnable)]
    #[zarn(prove_covariance_manually)]
    pub struct Inner<'a>(pub Vec<&'a str>);
}

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub struct Outer<'a> {
    inner: hidden::Inner<'a>,
}

#[deprecated]
#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub struct Old<'a> {
    #[deprecated]
    text: &'a str,
}

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub enum OldVariants<'a> {
    #[deprecated]
    Text(&'a str),
    Other {
        #[deprecated]
        field: &'a str,
    },
}

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
#[repr(C, packed)]
pub struct Packed<'a> {
    n: u8,
    name: &'a str,
}

// A user's safety comment on a field, which clippy must not take as a
// comment on the derive's code located at the field.
#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
pub struct Commented<'a> {
    // SAFETY: the text is only read.
    text: &'a str,
}

#[must_use]
pub fn inside() -> usize {
    #[derive(Zarnable)]
    struct Local<'a>(&'a str);

    #[derive(Zarnable)]
    #[zarn(prove_covariance_manually)]
    struct LocalManual<'a>(Vec<&'a str>, u8);

    #[derive(Zarnable)]
    #[zarn(prove_covariance_manually)]
    enum LocalEnum<'a> {
        A(&'a str),
        B { n: u8 },
    }

    #[derive(Zarnable)]
    struct LocalFree(u8);

    let local = LocalManual(vec!["x"], 1);
    local.transform().0.len() + Local("y").transform().0.len()
}

#[test]
fn every_shape_builds_under_the_lints() {
    assert_eq!(inside(), 2);
    let packed = Packed {
        n: 1,
        name: "packed",
    };
    let short = packed.transform_owned();
    let (n, name) = (short.n, short.name);
    assert_eq!((n, name), (1, "packed"));
    let entry = ManualEnum::Named { text: Some("t") };
    assert!(matches!(
        entry.transform(),
        ManualEnum::Named { text: Some("t") }
    ));
}
