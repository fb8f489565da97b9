// One item of each impl shape, as a user writes them.
use zarn_derive::Zarnable;

#[derive(Zarnable)]
struct Stats<T: Copy = u32> {
    hits: T,
}

#[derive(Zarnable)]
enum Word<'a> {
    Text(&'a str),
    Empty,
}

#[derive(Zarnable)]
#[zarn(prove_covariance_manually)]
struct Dictionary<'a, T> {
    words: Vec<Word<'a>>,
    extra: Option<&'a T>,
}
