// Mentions the derive, but no item carries it.
use zarn::Zarnable;

#[derive(Debug, Clone)]
struct S;

unsafe impl<'a> Zarnable<'a> for S {}
