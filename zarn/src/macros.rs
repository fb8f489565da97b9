// The three bodies every impl in this crate uses. Each invocation is preceded
// by a `// SAFETY:` comment saying why its `Output` keeps the trait's promise;
// the bodies only carry the conversion out. Every impl is left out of the
// compiler's list of other types that implement the trait, which would
// otherwise follow the trait's own message with a page of this crate's
// impls.

/// Types that are their own shorter form: `Output` is `Self` and every
/// function is an identity, so nothing here needs `unsafe`.
///
/// `same_form!(impl[generics] Type where bounds)`, or a plain list of types.
macro_rules! same_form {
    (impl[$($gen:tt)*] $ty:ty $(where $($bound:tt)*)?) => {
        #[diagnostic::do_not_recommend]
        unsafe impl<'a, $($gen)*> $crate::Zarnable<'a> for $ty $(where $($bound)*)? {
            type Output = Self;
            #[inline]
            fn transform(&'a self) -> &'a Self {
                self
            }
            #[inline]
            fn transform_owned(self) -> Self {
                self
            }
            #[inline]
            unsafe fn make(from: Self) -> Self {
                from
            }
            #[inline]
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut Self),
            {
                f(self)
            }
        }
    };
    ($($ty:ty),+ $(,)?) => {
        $(same_form!(impl[] $ty);)+
    };
}

/// Types whose `Output` the compiler itself accepts as a supertype of
/// `Self`: `transform` and `transform_owned` are checked coercions, and only
/// the two conversions that subtyping cannot express use `unsafe`.
///
/// `subtype!(impl[generics] Type => Output where bounds)`.
macro_rules! subtype {
    (impl[$($gen:tt)*] $ty:ty => $out:ty $(where $($bound:tt)*)?) => {
        #[diagnostic::do_not_recommend]
        unsafe impl<'a, $($gen)*> $crate::Zarnable<'a> for $ty $(where $($bound)*)? {
            type Output = $out;
            #[inline]
            fn transform(&'a self) -> &'a Self::Output {
                self
            }
            #[inline]
            fn transform_owned(self) -> Self::Output {
                self
            }
            #[inline]
            unsafe fn make(from: Self::Output) -> Self {
                // SAFETY: `Output` is `Self` at a shorter lifetime; the
                // caller vouches for the borrows in `from`.
                unsafe { $crate::reinterpret(from) }
            }
            #[inline]
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut Self::Output),
            {
                // SAFETY: `Output` is `Self` at a shorter lifetime, and the
                // callback, being `'static` and generic over `'b`, can only
                // store what it made from `'static` data or took from the
                // value itself.
                f(unsafe { &mut *(self as *mut Self).cast::<Self::Output>() })
            }
        }
    };
}

/// Containers that shorten what their parameters shorten. The container is
/// covariant in each parameter it converts, and each parameter's own impl
/// promises that its `Output` may be read for it; so the container may be
/// read as its `Output`, which the compiler cannot see through the
/// parameters' associated types.
///
/// `covariant!(impl[generics] Type => Output where bounds)`.
macro_rules! covariant {
    (impl[$($gen:tt)*] $ty:ty => $out:ty $(where $($bound:tt)*)?) => {
        #[diagnostic::do_not_recommend]
        unsafe impl<'a, $($gen)*> $crate::Zarnable<'a> for $ty $(where $($bound)*)? {
            type Output = $out;
            #[inline]
            fn transform(&'a self) -> &'a Self::Output {
                // SAFETY: see the macro's comment.
                unsafe { &*(self as *const Self).cast::<Self::Output>() }
            }
            #[inline]
            fn transform_owned(self) -> Self::Output {
                // SAFETY: see the macro's comment.
                unsafe { $crate::reinterpret(self) }
            }
            #[inline]
            unsafe fn make(from: Self::Output) -> Self {
                // SAFETY: the same layout; the caller vouches for the borrows
                // in `from`.
                unsafe { $crate::reinterpret(from) }
            }
            #[inline]
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut Self::Output),
            {
                // SAFETY: as in `transform`; the callback, being `'static`
                // and generic over `'b`, can only store what it made from
                // `'static` data or took from the value itself.
                f(unsafe { &mut *(self as *mut Self).cast::<Self::Output>() })
            }
        }
    };
}

/// Types that borrow for their one lifetime, with type parameters (if any)
/// that are left as they are: `borrowing!(core::slice::Iter<T>)` is
/// `slice::Iter<'static, T>` with `Output = slice::Iter<'a, T>`. Through
/// `subtype!`, an invocation for a type that is not covariant in its lifetime
/// does not compile.
macro_rules! borrowing {
    ($($path:ident)::+ <$($param:ident),*>) => {
        subtype!(impl[$($param: 'static),*] $($path)::+<'static, $($param),*> => $($path)::+<'a, $($param),*>);
    };
    ($($path:ident)::+) => {
        subtype!(impl[] $($path)::+<'static> => $($path)::+<'a>);
    };
}
