// Compiles the C++ core (the files core/sources.txt lists) into a static
// library and tells cargo how to link it. Shared through `include!` by every
// build script that needs the core (the derive, the bridge's echo crate,
// zarn-expand), so that there is one copy of the rules. Written with plain
// loops and few types: this file is compiled in every user's clean build,
// before any C++.
//
// The compiler is found as cargo's C/C++ helpers find it for the host:
// CXX_<triple>, CXX_<triple with underscores>, HOST_CXX, CXX, else `c++`; its
// flags, the archiver and the C++ runtime likewise from CXXFLAGS_*, AR_* and
// CXXSTDLIB_* (the first one set wins). A proc macro runs inside the
// compiler, so the triple is the host's.

use std::path::Path;
use std::process::{Child, Command};

// -Og, chosen by measuring compile time against run time (g++ 12, all the
// derive's files in one unit): they compile in 0.5 s at -O0, 0.65 s at -Og
// and 1.25 s at -O1, and the core takes 2.8 us an item at -Og against 2.4 us
// at -O1. -Og leaves out two kinds of inlining that higher levels do, a static
// function into its only caller and small functions into their callers;
// asked for here, they make the code smaller and about 5 % faster and the
// compile no slower. clang lacks the first and would warn, so that warning
// is turned off, which g++ takes silently. Flags from CXXFLAGS come later
// and so can choose another level.
const OPT_LEVEL: &str = "-Og -finline-functions-called-once -finline-small-functions -Wno-ignored-optimization-argument";

/// The bytes of source that g++ compiles at OPT_LEVEL in the time that a
/// unity unit spends on starting the compiler and on the headers every file
/// includes: a unit of all the derive's files (168 kB) takes 0.64 s, a unit
/// of only their includes 0.027 s. Measure both again when the headers
/// change.
const HEADER_COST_BYTES: f64 = 7_400.0;

/// Which of the core's translation units a build script compiles.
pub enum Units<'a> {
    /// The derive's: every section of sources.txt but `[tools]`.
    Derive,
    /// Everything in sources.txt, then these files of a tool (relative to
    /// the core's folder), for a program that links the lexer and printer.
    Tool(&'a [&'a str]),
}

/// Builds the chosen units of `<core>/sources.txt` into `libzarn_core.a` in
/// OUT_DIR and prints the link and rerun lines. Exits the build script with a
/// message naming the compiler when it cannot be run or a unit does not
/// compile (the compiler's own errors come first).
///
/// The files are joined into unity units. Every unit parses the shared
/// headers again, so n units of W bytes in all take about H + W/n of wall
/// time and nH + W of CPU time, H being the headers' cost. CPU time counts
/// twice (in a clean build other crates compile at the same time, so the
/// core's extra CPU is their wall time): n = sqrt(W/2H) makes the sum least.
/// No more units than cargo gives jobs (NUM_JOBS); the files go largest
/// first to the smallest unit.
pub fn build_core(core: &Path, units: Units) {
    let out_dir = std::env::var("OUT_DIR").expect("cargo sets OUT_DIR");
    let triple = std::env::var("TARGET").expect("cargo sets TARGET");
    let core = core.display().to_string();
    // What cargo is told, printed only once the library is built.
    let mut lines = format!("cargo:rerun-if-changed={core}/sources.txt\ncargo:rerun-if-changed={core}/src\ncargo:rerun-if-changed={core}/include\n");
    let list = match std::fs::read_to_string(format!("{core}/sources.txt")) {
        Ok(list) => list,
        Err(e) => fail(&format!("zarn-derive: cannot read {core}/sources.txt: {e}")),
    };
    // Each file with its size and its unit (0 until placed).
    let mut files: Vec<(&str, u64, usize)> = Vec::new();
    let mut in_tools = false;
    for line in list.lines() {
        let line = line.trim();
        if line.starts_with("# [") {
            in_tools = line.starts_with("# [tools]");
        } else if !line.starts_with('#') && !line.is_empty() && (!in_tools || matches!(units, Units::Tool(_))) {
            files.push((line.split_whitespace().next().unwrap_or(line), 0, 0));
        }
    }
    if let Units::Tool(extra) = units {
        lines += &format!("cargo:rerun-if-changed={core}/tools\n");
        for path in extra {
            files.push((*path, 0, 0));
        }
    }
    let mut total = 0;
    for file in files.iter_mut() {
        file.1 = std::fs::metadata(format!("{core}/{}", file.0)).map_or(0, |m| m.len());
        total += file.1;
    }

    let jobs: usize = std::env::var("NUM_JOBS").unwrap_or_default().parse().unwrap_or(1);
    let count = ((total as f64 / (2.0 * HEADER_COST_BYTES)).sqrt() + 0.5) as usize;
    let mut sizes = vec![0; count.clamp(1, jobs.max(1)).min(files.len().max(1))];
    for _ in 0..files.len() {
        let mut largest = usize::MAX;
        for (k, file) in files.iter().enumerate() {
            if file.2 == 0 && (largest == usize::MAX || file.1 > files[largest].1) {
                largest = k;
            }
        }
        let mut smallest = 0;
        for u in 0..sizes.len() {
            if sizes[u] < sizes[smallest] {
                smallest = u;
            }
        }
        sizes[smallest] += files[largest].1;
        files[largest].2 = smallest + 1;
    }

    let (cxx_var, cxx) = setting(&triple, "CXX", &mut lines);
    let cxx = if cxx_var.is_empty() { "c++".to_string() } else { cxx };
    let mut cxx = cxx.split_whitespace();
    let Some(program) = cxx.next() else {
        fail(&format!("zarn-derive: {cxx_var} is set but empty; set it to a C++ compiler such as g++ or clang++"))
    };
    let chosen_by = if cxx_var.is_empty() { "the default, as no CXX variable is set".to_string() } else { format!("from {cxx_var}") };
    let advice = format!(
        "\nzarn-derive compiles its C++ core with a C++20 compiler (g++ 12 or clang 14 and later).\n\
         Install one, or choose it with CXX=<compiler> (for example CXX=clang++), or CXX_{} for this target only.",
        triple.replace('-', "_")
    );
    // The compiler's own words (a wrapper's program), then the flags.
    let mut args: Vec<&str> = cxx.collect();
    let include_src = format!("-I{core}/src");
    let include_abi = format!("-I{core}/include");
    args.extend(OPT_LEVEL.split(' '));
    args.extend(["-std=c++20", "-pipe", "-fPIC", "-fvisibility=hidden", "-fvisibility-inlines-hidden", "-iquote", &core, &include_src, &include_abi]);
    let (_, flags) = setting(&triple, "CXXFLAGS", &mut lines);
    args.extend(flags.split_whitespace());

    // All units at once: there are no more of them than jobs.
    let mut running: Vec<Child> = Vec::new();
    let mut objects = Vec::new();
    for u in 1..=sizes.len() {
        let mut text = String::from("// One unity unit of the C++ core, written by zarn-derive's build script.\n");
        for file in &files {
            if file.2 == u {
                text += &format!("#include \"{}\"\n", file.0);
            }
        }
        let source = format!("{out_dir}/unit_{u}.cpp");
        if let Err(e) = std::fs::write(&source, text) {
            fail(&format!("zarn-derive: {source}: {e}"));
        }
        objects.push(format!("{out_dir}/unit_{u}.o"));
        match Command::new(program).args(&args).arg("-c").arg(&source).arg("-o").arg(&objects[u - 1]).spawn() {
            Ok(child) => running.push(child),
            Err(e) => fail(&format!("zarn-derive: the C++ compiler `{program}` ({chosen_by}) could not be run ({e}).{advice}")),
        }
    }
    let mut compiled = true;
    for mut child in running {
        compiled &= child.wait().is_ok_and(|s| s.success());
    }
    if !compiled {
        fail(&format!("zarn-derive: the C++ compiler `{program}` ({chosen_by}) did not compile the C++ core (the errors are above).{advice}"));
    }

    let lib = format!("{out_dir}/libzarn_core.a");
    let _ = std::fs::remove_file(&lib); // `ar` would keep the members of units now gone
    let (ar_var, ar) = setting(&triple, "AR", &mut lines);
    let ar = if ar_var.is_empty() { "ar".to_string() } else { ar };
    let mut ar = ar.split_whitespace();
    let ar_program = ar.next().unwrap_or("ar");
    if !Command::new(ar_program).args(ar).arg("crs").arg(&lib).args(&objects).status().is_ok_and(|s| s.success()) {
        fail(&format!("zarn-derive: `{ar_program}` could not archive the C++ core"));
    }

    lines += &format!("cargo:rustc-link-search=native={out_dir}\ncargo:rustc-link-lib=static=zarn_core\n");
    // The C++ runtime, after the core that needs it: CXXSTDLIB if set (empty
    // for none), else the platform's.
    let (runtime_var, mut runtime) = setting(&triple, "CXXSTDLIB", &mut lines);
    if runtime_var.is_empty() && !triple.contains("msvc") {
        let llvm = triple.contains("apple") || triple.contains("freebsd") || triple.contains("openbsd");
        runtime = (if llvm { "c++" } else { "stdc++" }).to_string();
    }
    if !runtime.is_empty() {
        lines += &format!("cargo:rustc-link-lib={runtime}\n");
    }
    print!("{lines}");
}

/// The name and value of the first of VAR_<triple>, VAR_<triple with
/// underscores>, HOST_VAR, VAR that is set, or two empty strings; all four
/// are announced to cargo so that setting any of them reruns the build.
fn setting(triple: &str, var: &str, lines: &mut String) -> (String, String) {
    let mut found = (String::new(), String::new());
    for name in [format!("{var}_{triple}"), format!("{var}_{}", triple.replace('-', "_")), format!("HOST_{var}"), var.to_string()] {
        *lines += &format!("cargo:rerun-if-env-changed={name}\n");
        if let (true, Ok(value)) = (found.0.is_empty(), std::env::var(&name)) {
            found = (name, value);
        }
    }
    found
}

fn fail(message: &str) -> ! {
    eprintln!("{message}");
    std::process::exit(1)
}
