//! Items that macro_rules! builds from fragments: the host hands `$vis:vis`,
//! `$m:meta`, `$lt:lifetime`, `$t:ty`, `$p:path` and `$e:expr` to the derive
//! wrapped in invisible groups, and a whole `$i:item` as it is.
#![deny(warnings)]

use zarn::Zarnable;
use zarn_derive::Zarnable;

macro_rules! with_vis_and_meta {
    ($(#[$m:meta])* $vis:vis struct $name:ident { $($fvis:vis $f:ident : $t:ty),* $(,)? }) => {
        $(#[$m])* $vis struct $name<'a> { $($fvis $f: $t),* }
    };
}
with_vis_and_meta! {
    #[derive(Zarnable, Debug)]
    #[doc = "built from fragments"]
    pub struct Named { pub text: &'a str, count: u8 }
}
with_vis_and_meta! {
    #[derive(Zarnable, Debug)]
    #[zarn(prove_covariance_manually)]
    struct Manual { pub(crate) words: Vec<&'a str>, count: u8 }
}

macro_rules! with_lifetime {
    ($lt:lifetime) => {
        #[derive(Zarnable)]
        struct Labelled<$lt> where $lt: $lt { text: &$lt str, more: Option<&$lt str> }
    };
}
with_lifetime!('a);

macro_rules! with_path_and_expr {
    ($p:path, $e:expr) => {
        #[derive(Zarnable)]
        struct Sized<'a> { text: &'a $p, bytes: [u8; $e] }
    };
}
with_path_and_expr!(std::primitive::str, 3 + 1);

macro_rules! whole_item {
    ($i:item) => {
        $i
    };
}
whole_item!(
    #[derive(Zarnable)]
    struct Wrapped<'a>(&'a str);
);

fn shorten<'b, T: Zarnable<'b>>(value: &'b T) -> &'b T::Output {
    value.transform()
}

#[test]
fn fragments_reach_the_derive_and_the_impls_work() {
    let local = String::from("local");
    let named = Named {
        text: "static",
        count: 2,
    };
    assert_eq!(shorten(&named).text, "static");
    assert_eq!(shorten(&named).count, 2);
    let manual = Manual {
        words: vec!["a", "b"],
        count: 1,
    };
    assert_eq!(shorten(&manual).words.len(), 2);
    assert_eq!(shorten(&manual).count, 1);
    let labelled = Labelled {
        text: "t",
        more: None,
    };
    let mut out = labelled.transform_owned();
    out.more = Some(&local);
    assert_eq!(out.text, "t");
    let sized = Sized {
        text: "s",
        bytes: [1; 4],
    };
    assert_eq!(shorten(&sized).bytes, [1; 4]);
    assert_eq!(shorten(&sized).text, "s");
    assert_eq!(shorten(&Wrapped("w")).0, "w");
}
