// Compiles the derive's C++ core with the tool's own sources, through the
// derive's build rules, so that the tool expands exactly as the derive does.
include!("../zarn-derive/buildsrc/core_build.rs");

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=../zarn-derive/buildsrc/core_build.rs");
    let manifest = std::path::PathBuf::from(
        std::env::var_os("CARGO_MANIFEST_DIR").expect("cargo sets CARGO_MANIFEST_DIR"),
    );
    build_core(
        &manifest.join("../zarn-derive/core"),
        Units::Tool(&["tools/zarn_expand.cpp"]),
    );
}
