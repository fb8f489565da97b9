//! The bridge between the compiler's token streams and the C++ core of
//! `zarn-derive`: it flattens a stream into the records of the core's C ABI,
//! makes the call and rebuilds the answer as tokens. It is a crate of its own
//! so that cargo compiles it while the derive's build script compiles the
//! core, which shortens every clean build of the derive.
//!
//! Not for direct use: its API serves `zarn-derive` (and the repository's
//! bridge tests) and changes with any version. The core's symbols are not
//! linked here: the proc-macro crate that uses this one links the core.

extern crate proc_macro;

mod wire;

pub use wire::{call, call_with, Op, Reuse};

#[doc(hidden)]
pub use wire::rebuild_malformed;
