//! The `Zarnable` trait that `#[derive(Zarnable)]` implements, with impls for
//! the standard types the tests and examples need.
//!
//! A type implements `Zarnable<'a>` in its `'static` form; `Output` is the
//! same type with its lifetime shortened to `'a`. Implementing it is only
//! sound for types that are covariant in that lifetime.
#![no_std]
extern crate alloc;

use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::vec::Vec;

/// Shortens the lifetime of a `'static` value to `'a`.
///
/// # Safety
/// `Output` must be `Self` with its lifetime replaced by `'a`, and `Self` must
/// be covariant in that lifetime, so that every function here is a subtyping
/// conversion.
pub unsafe trait Zarnable<'a>: 'static {
    /// `Self` with its lifetime set to `'a`.
    type Output: 'a;

    /// Borrows the value at the shorter lifetime.
    fn transform(&'a self) -> &'a Self::Output;

    /// Converts the value to the shorter lifetime.
    fn transform_owned(self) -> Self::Output;

    /// Turns a value of the shorter lifetime back into the `'static` form.
    ///
    /// # Safety
    /// The caller must make sure that nothing borrowed for less than
    /// `'static` ends up in the result, or that it is never used once that
    /// borrow has ended.
    unsafe fn make(from: Self::Output) -> Self;

    /// Lends the value, at the shorter lifetime, to a callback that must
    /// accept any lifetime, so it cannot store anything short-lived into it.
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut Self::Output);
}

// SAFETY: `&'static T` is covariant in its lifetime.
unsafe impl<'a, T: 'static + ?Sized> Zarnable<'a> for &'static T {
    type Output = &'a T;
    fn transform(&'a self) -> &'a &'a T {
        self
    }
    fn transform_owned(self) -> &'a T {
        self
    }
    unsafe fn make(from: &'a T) -> Self {
        unsafe { core::mem::transmute::<&'a T, &'static T>(from) }
    }
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut &'a T),
    {
        // SAFETY: the callback accepts any lifetime and is 'static, so it
        // cannot store a reference shorter than 'static into `self`.
        f(unsafe { &mut *(self as *mut Self).cast::<&'a T>() })
    }
}

macro_rules! container_impl {
    ($(#[$doc:meta])* $container:ident, $map:expr, $unmap:expr) => {
        $(#[$doc])*
        unsafe impl<'a, T: Zarnable<'a>> Zarnable<'a> for $container<T> {
            type Output = $container<T::Output>;
            fn transform(&'a self) -> &'a Self::Output {
                // SAFETY: the container is covariant in `T`, and `T::Output`
                // is `T` at a shorter lifetime by `T`'s own contract.
                unsafe { &*(self as *const Self as *const Self::Output) }
            }
            fn transform_owned(self) -> Self::Output {
                ($map)(self)
            }
            unsafe fn make(from: Self::Output) -> Self {
                ($unmap)(from)
            }
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut Self::Output),
            {
                // SAFETY: as in `transform`; the callback cannot keep anything
                // shorter than 'static.
                f(unsafe { &mut *(self as *mut Self as *mut Self::Output) })
            }
        }
    };
}

container_impl!(
    /// `Option<T>` shortens whatever `T` shortens.
    Option,
    |v: Option<T>| v.map(T::transform_owned),
    |v: Option<T::Output>| v.map(|x| unsafe { T::make(x) })
);
container_impl!(
    /// `Vec<T>` shortens whatever `T` shortens.
    Vec,
    |v: Vec<T>| v.into_iter().map(T::transform_owned).collect(),
    |v: Vec<T::Output>| v.into_iter().map(|x| unsafe { T::make(x) }).collect()
);
container_impl!(
    /// `Box<T>` shortens whatever `T` shortens.
    Box,
    |v: Box<T>| Box::new(T::transform_owned(*v)),
    |v: Box<T::Output>| Box::new(unsafe { T::make(*v) })
);

// SAFETY: `Cow<'a, T>` is covariant in `'a` for the `T` it is used with here.
unsafe impl<'a, T: ToOwned + ?Sized + 'static> Zarnable<'a> for Cow<'static, T> {
    type Output = Cow<'a, T>;
    fn transform(&'a self) -> &'a Cow<'a, T> {
        self
    }
    fn transform_owned(self) -> Cow<'a, T> {
        self
    }
    unsafe fn make(from: Cow<'a, T>) -> Self {
        unsafe { core::mem::transmute::<Cow<'a, T>, Cow<'static, T>>(from) }
    }
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut Cow<'a, T>),
    {
        // SAFETY: as for `&'static T`.
        f(unsafe { &mut *(self as *mut Self).cast::<Cow<'a, T>>() })
    }
}

macro_rules! static_impl {
    ($($ty:ty),*) => {$(
        // SAFETY: a type without lifetimes is its own shorter form.
        unsafe impl<'a> Zarnable<'a> for $ty {
            type Output = $ty;
            fn transform(&'a self) -> &'a $ty { self }
            fn transform_owned(self) -> $ty { self }
            unsafe fn make(from: $ty) -> Self { from }
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut $ty),
            {
                f(self)
            }
        }
    )*};
}

static_impl!(
    (), bool, char, u8, u16, u32, u64, u128, usize, i8, i16, i32, i64, i128, isize, f32, f64,
    alloc::string::String
);
