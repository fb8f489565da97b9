// Compiles the C++ core (core/sources.txt) into a static library linked into
// the proc macro. The rules live in buildsrc/core_build.rs, shared with the
// test-only echo crate.
include!("buildsrc/core_build.rs");

fn main() {
    tell_cargo("cargo:rerun-if-changed=build.rs\ncargo:rerun-if-changed=buildsrc/core_build.rs\n");
    let core = Text::of(&[cargo_var("CARGO_MANIFEST_DIR").as_str(), "/core"]);
    // As a &Path, which str converts to in place.
    build_core(core.as_str().as_ref(), Units::Derive);
}
