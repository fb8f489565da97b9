//! derive(Zarnable) wherever the compiler expands it: at module level and in
//! nested modules, in function and method bodies, in const and static
//! initialisers, by path, under `cfg_attr`, and by a name from `use ... as`.
use zarn::Zarnable;
use zarn_derive::Zarnable as Covariant;

#[derive(Zarnable)]
struct Top<'a>(&'a str);

mod outer {
    pub mod inner {
        #[derive(zarn::Zarnable)]
        pub struct Nested<'a>(&'a str);
    }
}

fn parse() {
    #[derive(Debug, Zarnable)]
    struct InFunction<'a>(&'a str);
}

struct Parser;

impl Parser {
    fn run(&self) -> usize {
        let n = {
            #[derive(::zarn::Zarnable)]
            struct InMethod<'a>(&'a str);
            1
        };
        n
    }
}

const TABLE: usize = {
    #[derive(Zarnable)]
    struct InConst<'a>(&'a str);
    2
};

static NAMES: [&str; 1] = {
    #[derive(Zarnable)]
    enum InStatic<'a> {
        Name(&'a str),
    }
    ["x"]
};

#[cfg_attr(feature = "zarn", derive(Zarnable), zarn(prove_covariance_manually))]
struct Conditional<'a>(&'a str);

#[derive(Covariant)]
struct Renamed<'a>(&'a str);

macro_rules! make {
    ($name:ident) => {
        #[derive(Zarnable)]
        struct $name<'a>(&'a str);
    };
}
make!(Made);

#[derive(Debug)]
struct NotDerived;

mod elsewhere;
