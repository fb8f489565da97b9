//! Real types deriving `Zarnable` (see `common/shapes.rs`), compiled under
//! `#![deny(warnings)]` and checked at run time through the trait. The
//! compile-pass fixtures of tests/ui compile the same types in editions 2018
//! and 2024.
#![deny(warnings)]

mod common {
    pub mod checks;
    pub mod shapes;
}

#[test]
fn lifetime_free_impls_are_identities() {
    common::checks::lifetime_free();
}

#[test]
fn covariant_impls_shorten_the_lifetime() {
    common::checks::covariant();
}

#[test]
fn manual_impls_shorten_the_lifetime() {
    common::checks::manual();
}

#[test]
fn std_fields_shorten_through_the_trait_crate() {
    common::checks::std_fields();
}
