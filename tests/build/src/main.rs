// The derive's build rules as a program: run with the environment cargo
// gives a build script (TARGET, OUT_DIR, NUM_JOBS, OPT_LEVEL, CXX, ...), it
// builds the derive's units of the C++ core and prints the lines for cargo.
#[path = "../../../zarn-derive/buildsrc/core_build.rs"]
mod core_build;

fn main() {
    let core = concat!(env!("CARGO_MANIFEST_DIR"), "/../../zarn-derive/core");
    core_build::build_core(std::path::Path::new(core), core_build::Units::Derive);
}

#[cfg(test)]
mod tests;
