//! What the derive's generated code calls, reached by one path
//! (`zarn::__private::...`); not part of the API. The derive declares no
//! helper of its own inside an impl, so no token copied from the user's item
//! can resolve to one.
//!
//! The generated code passes `&raw mut` of a field of the value (its real
//! type at `'static`) and of the same field of its `Output` form (its real
//! type at the trait's lifetime). Raw pointers are never deref-coerced, and a
//! `*mut` pointer is invariant, so each type parameter below is exactly the
//! field's type it is taken from: no coercion or subtyping can stand in
//! another type for it.
#![doc(hidden)]

use crate::Zarnable;

/// The `Output` at `'a` of `T`, a field's real type at `'static`: compiles
/// only when `T` implements the trait at `'a`.
pub fn output<'a, T: Zarnable<'a>>(_value: *mut T) -> *const T::Output {
    unreachable!()
}

/// Compiles only when the second argument, the field's `Output`, coerces to
/// `*const U`, `U` being the field's real type at the trait's lifetime: raw
/// pointers coerce by subtyping alone, so `Output` must be a subtype of `U`.
pub fn tie<U>(_output: *mut U, _value_output: *const U) {}

/// Compiles only when a field's type at the trait's lifetime (the first
/// argument) is exactly its type at `'static` (the second), and that type is
/// `'static`: a field that is the same type at every lifetime.
pub fn tie_static<T: 'static>(_output: *mut T, _value: *mut T) {}
