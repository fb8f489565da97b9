// Items sent through the C++ core and back by `#[echo_check]`, which fails
// the build unless every token returns unchanged: kind, text, spacing,
// delimiter and span. Each test then uses its item, so the copied tokens
// also mean what the originals meant.
//
// The items are written to cover token forms, not to read well: the lints
// about their style do not apply.
#![allow(
    clippy::mixed_attributes_style,
    clippy::eq_op,
    clippy::nonminimal_bool,
    clippy::overly_complex_bool_expr,
    clippy::redundant_closure_call
)]
use zarn_echo::{echo_check, echo_tokens};

#[echo_check]
/// Outer line doc with "quotes", a \ backslash and ünïcødé.
/** Outer block doc
 * over two lines */
pub mod docs {
    //! Inner line doc.
    /*! Inner block doc. */

    /// Documented function.
    pub fn documented() -> u8 {
        1
    }
}

#[echo_check]
pub mod raw {
    pub struct r#Struct<'r#a> {
        pub r#type: &'r#a str,
    }

    pub fn r#match(r#in: &str) -> r#Struct<'_> {
        r#Struct { r#type: r#in }
    }
}

// Every literal form. Each constant is compared at run time with the same
// literal written outside the round trip.
#[echo_check]
pub mod literals {
    pub const INTS: [u128; 7] = [
        0,
        42u128,
        0xFFu128,
        0o17,
        0b1010_1010,
        1_000_000,
        340282366920938463463374607431768211455u128,
    ];
    pub const SIGNED: i8 = -128i8;
    pub const FLOATS: [f64; 6] = [1.5, 2.5e10, 1e-3f64, 3f64, 0.1_f64, 1.];
    pub const F32: f32 = 2.5E+3_f32;
    pub const CHARS: [char; 8] = ['a', '\n', '\'', '"', '\u{1F600}', 'é', '\0', '\x7f'];
    pub const BYTES: [u8; 5] = [b'a', b'\xff', b'\0', b'\'', b'\\'];
    pub const PLAIN: &str = "plain";
    pub const ESCAPES: &str = "esc \" \\ \n \r \t \0 \x41 \u{e9} \u{0}";
    pub const NON_ASCII: &str = "ünïcødé 漢字 🦀";
    pub const CONTINUED: &str = "line \
                                 continued";
    pub const RAW: &str = r"raw \n";
    pub const RAW_QUOTES: &str = r#"with "quotes""#;
    pub const RAW_MANY: &str = r####"a "### b"####;
    pub const BYTE_STR: &[u8] = b"bytes\x00\xff";
    pub const RAW_BYTE_STR: &[u8] = br##"x"#y"##;
    pub const C_STR: &core::ffi::CStr = c"c string \u{e9}";
    pub const RAW_C_STR: &core::ffi::CStr = cr#"raw "c""#;
}

// Spacing the host distinguishes, and lifetimes right after `&` and `<`.
#[echo_check]
pub fn operators<'a>(x: &'a mut i64, v: &'a [i64]) -> Option<&'a i64> {
    *x += 1;
    *x <<= 2;
    *x >>= 1;
    let _r = ..=3;
    let _same = 1 == 1 && 2 != 3 || !false;
    let f = |a: i64| -> i64 { a };
    *x = f(*x);
    v.iter().find(|&&y| y >= *x)
}

// Fragments of macro_rules! reach a proc macro wrapped in invisible groups.
// The group must survive: `$e * 3` with `$e = 1 + 2` is 9 only if it does.
macro_rules! times_three {
    ($name:ident = $e:expr) => {
        #[echo_check(none_groups = 1)]
        pub const $name: u32 = $e * 3;
    };
}
times_three!(PRECEDENCE = 1 + 2);

macro_rules! typed {
    ($name:ident: $t:ty = $e:expr, $none_groups:tt) => {
        #[echo_check(none_groups = $none_groups)]
        pub const $name: $t = $e;
    };
}
typed!(TYPED: u16 = 2 + 2, 2);
// Forwarded fragments nest: Option<[u8; 2]> arrives as
// «Option<«[u8; 2]»>» and Some([1, 2]) as «Some(«[1, 2]»)».
macro_rules! forward {
    ($t:ty, $e:expr) => {
        typed!(FORWARDED: Option<$t> = Some($e), 4);
    };
}
forward!([u8; 2], [1, 2]);

include!(concat!(env!("OUT_DIR"), "/deep.rs"));
include!(concat!(env!("OUT_DIR"), "/big.rs"));
include!(concat!(env!("OUT_DIR"), "/nul.rs"));

// An empty input, and an expression, through the function-like form.
echo_tokens! {}

#[test]
fn items_still_work() {
    assert_eq!(docs::documented(), 1);
    assert_eq!(raw::r#match("t").r#type, "t");
    let mut x = 5;
    assert_eq!(operators(&mut x, &[1, 20, 30]), Some(&20));
    assert_eq!(x, 12);
}

#[test]
fn literal_values_survive() {
    use literals::*;
    assert_eq!(INTS, [0, 42, 255, 15, 170, 1_000_000, u128::MAX]);
    assert_eq!(SIGNED, i8::MIN);
    assert_eq!(FLOATS, [1.5, 2.5e10, 0.001, 3.0, 0.1, 1.0]);
    assert_eq!(F32, 2500.0);
    assert_eq!(CHARS, ['a', '\n', '\'', '"', '😀', 'é', '\0', '\u{7f}']);
    assert_eq!(BYTES, [97, 255, 0, 39, 92]);
    assert_eq!(PLAIN, "plain");
    assert_eq!(ESCAPES, "esc \" \\ \n \r \t \u{0} A é \u{0}");
    assert_eq!(
        NON_ASCII,
        "\u{fc}n\u{ef}c\u{f8}d\u{e9} \u{6f22}\u{5b57} \u{1f980}"
    );
    assert_eq!(CONTINUED, "line continued");
    assert_eq!(RAW, "raw \\n");
    assert_eq!(RAW_QUOTES, "with \"quotes\"");
    assert_eq!(RAW_MANY, "a \"### b");
    assert_eq!(BYTE_STR, &[98, 121, 116, 101, 115, 0, 255]);
    assert_eq!(RAW_BYTE_STR, b"x\"#y");
    assert_eq!(C_STR.to_bytes(), "c string é".as_bytes());
    assert_eq!(RAW_C_STR.to_bytes(), b"raw \"c\"");
    assert_eq!(NUL.as_bytes(), b"a\0b");
}

#[test]
fn invisible_groups_keep_their_meaning() {
    assert_eq!(PRECEDENCE, 9);
    assert_eq!(TYPED, 4);
    assert_eq!(FORWARDED, Some([1, 2]));
}

#[test]
fn large_inputs() {
    assert_eq!(deep(), 7);
    assert_eq!(big(), 49_999 * 50_000 / 2);
    assert_eq!(echo_tokens!(1 + 2) * 3, 7 + 2);
}
