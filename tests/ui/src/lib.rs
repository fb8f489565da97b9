//! Runs the fixtures under `fixtures/` (see tests/ui.rs); nothing to export.
