// The derive's build rules as a program: run with the environment cargo
// gives a build script (TARGET, OUT_DIR, NUM_JOBS, OPT_LEVEL, CXX, ...), it
// builds the derive's units of the C++ core and prints the lines for cargo.
// ZARN_CORE names another folder laid out as the core, for a test that needs
// sources a compiler without a C++ library can compile.
#[path = "../../../zarn-derive/buildsrc/core_build.rs"]
mod core_build;

fn main() {
    let core = std::env::var("ZARN_CORE").unwrap_or_else(|_| {
        concat!(env!("CARGO_MANIFEST_DIR"), "/../../zarn-derive/core").to_string()
    });
    core_build::build_core(std::path::Path::new(&core), core_build::Units::Derive);
}

#[cfg(test)]
mod tests;
