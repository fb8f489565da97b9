// Compiles the C++ core (core/sources.txt) into a static library linked into
// the proc macro. The rules live in buildsrc/core_build.rs, shared with the
// test-only echo crate and zarn-expand.
#[path = "buildsrc/core_build.rs"]
mod core_build;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=buildsrc/core_build.rs");
    let manifest = std::env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR");
    core_build::build_core(
        &std::path::Path::new(&manifest).join("core"),
        core_build::Units::Derive,
    );
}
