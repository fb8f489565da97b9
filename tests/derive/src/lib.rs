//! Nothing to export: the derive's run-time tests live under `tests/`, and
//! `tests/common/shapes.rs` holds the types they share across editions.
#![doc(test(attr(deny(warnings))))]

/// The README's examples run as doctests, so that what users copy compiles
/// without warnings and does what the README says.
#[doc = include_str!("../../../README.md")]
#[cfg(doctest)]
pub struct ReadmeExamples;
