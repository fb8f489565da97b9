// Writes the bridge tests' largest inputs to OUT_DIR rather than checking
// them in: token trees nested thousands of groups deep, an item of over
// 100,000 tokens, and a string literal holding a real NUL character.
use std::fmt::Write as _;
use std::path::PathBuf;

/// Groups nested in a macro body, which the compiler keeps as tokens.
const DEEP_TOKENS: usize = 5000;
/// Groups nested in an expression; the compiler's own parser overflows its
/// stack a little beyond 500.
const DEEP_EXPR: usize = 300;
/// Array elements; each is two tokens (the literal and its comma).
const ELEMENTS: usize = 50_000;

fn nest(depth: usize, middle: &str, closers: [&str; 3]) -> String {
    let mut s = String::new();
    for level in 0..depth {
        s.push(['(', '{', '['][level % 3]);
    }
    s.push_str(middle);
    for level in (0..depth).rev() {
        s.push_str(closers[level % 3]);
    }
    s
}

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let out = PathBuf::from(std::env::var_os("OUT_DIR").expect("cargo sets OUT_DIR"));

    let deep = format!(
        "#[echo_check]\n#[allow(unused_macros)]\nmacro_rules! deep_tokens {{ () => {{ {} }} }}\n\n\
         #[echo_check]\n#[allow(unused_parens)]\npub fn deep() -> u32 {{ {} }}\n",
        nest(DEEP_TOKENS, "x", [")", "}", "]"]),
        nest(DEEP_EXPR, "7", [")", "}", "][0]"]),
    );
    std::fs::write(out.join("deep.rs"), deep).unwrap();

    let mut big = String::from("#[echo_check]\npub fn big() -> u64 {\n    let v: &[u64] = &[\n");
    for i in 0..ELEMENTS {
        let _ = write!(big, "{i},");
        if i % 16 == 15 {
            big.push('\n');
        }
    }
    big.push_str("];\n    v.iter().sum()\n}\n");
    std::fs::write(out.join("big.rs"), big).unwrap();

    std::fs::write(
        out.join("nul.rs"),
        "#[echo_check]\npub const NUL: &str = \"a\0b\";\n",
    )
    .unwrap();
}
