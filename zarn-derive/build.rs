// Compiles the C++ core (core/sources.txt) into a static library linked into
// the proc macro. The rules live in buildsrc/core_build.rs, shared with the
// test-only echo crate.
include!("buildsrc/core_build.rs");

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=buildsrc/core_build.rs");
    let root = std::path::PathBuf::from(std::env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"));
    build_core(&root.join("core"), Units::Derive);
}
