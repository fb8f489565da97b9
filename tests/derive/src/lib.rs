//! Nothing to export: the derive's run-time tests live under `tests/`, and
//! `tests/common/shapes.rs` holds the types they share across editions.
