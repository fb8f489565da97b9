#[derive(Zarnable)]
struct S {
    s: [u8; "unterminated],
}
