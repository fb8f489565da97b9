#[derive(Zarnable)]
struct Two<'a, 'b>(&'a u8, &'b u8);
