// Builds the same C++ core as the derive crate, with the same rules.
#[path = "../../zarn-derive/buildsrc/core_build.rs"]
mod core_build;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=../../zarn-derive/buildsrc/core_build.rs");
    let manifest = std::env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR");
    let core = std::path::Path::new(&manifest).join("../../zarn-derive/core");
    core_build::build_core(&core, core_build::Units::Derive);
}
