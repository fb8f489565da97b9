//! The derive on items of the 2015 edition, whose names include `async`,
//! `await`, `dyn` and `try` (see `common/items.rs`), checked at run time
//! through the trait.
#[macro_use]
extern crate zarn_derive;
extern crate zarn;

mod common {
    pub mod items;
}

use common::items;

#[test]
fn lifetime_free_impls_are_identities() {
    items::lifetime_free();
}

#[test]
fn covariant_impls_shorten_the_lifetime() {
    items::covariant();
}

#[test]
fn manual_impls_shorten_the_lifetime() {
    items::manual();
}
