//! Type macros for the manual shape's attack fixtures.
//!
//! - `flip!()` is not a function of its input: its first expansion is
//!   `fn(&'a str)`, every later one `for<'y> fn(&'y str)`; `flip!(n)` gives
//!   `fn(&'a str)` at the expansion numbered n (from 0) instead. A check that
//!   spelled a field's type again would expand it again and check another
//!   type than the field's.
//! - `same!(T)` is a function of its input: it expands to `T`.

use proc_macro::TokenStream;
use std::sync::atomic::{AtomicUsize, Ordering};

static CALLS: AtomicUsize = AtomicUsize::new(0);

#[proc_macro]
pub fn flip(input: TokenStream) -> TokenStream {
    let contravariant_at = input.to_string().parse::<usize>().unwrap_or(0);
    let text = if CALLS.fetch_add(1, Ordering::Relaxed) == contravariant_at {
        "fn(&'a str)"
    } else {
        "for<'y> fn(&'y str)"
    };
    text.parse().unwrap()
}

#[proc_macro]
pub fn same(input: TokenStream) -> TokenStream {
    input
}
