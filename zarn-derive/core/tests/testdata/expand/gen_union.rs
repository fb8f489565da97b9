#[derive(Zarnable)]
union Bits {
    int: u32,
}
