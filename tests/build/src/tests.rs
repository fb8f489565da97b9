// The pure parts of the build rules: the list of files, their placement in
// unity units, and the tools and flags chosen for a target.
use crate::core_build::{parse_sources, place, Flavor, Settings, Toolchain};

/// The toolchain for `target` in an environment holding only `vars`.
fn toolchain(target: &str, vars: &[(&str, &str)]) -> Result<Toolchain, String> {
    let env = |name: &str| {
        vars.iter()
            .find(|(key, _)| *key == name)
            .map(|(_, value)| value.to_string())
    };
    let opt_level = env("OPT_LEVEL").unwrap_or_else(|| "0".to_string());
    Toolchain::choose(&Settings::read(target, &env), &opt_level)
}

#[test]
fn sources_skip_the_tools_section_unless_asked() {
    let list = "# header\n# [tools] only tools\nsrc/lex.cpp\n  \n#\n# [derive] the derive\n  src/a.cpp  trailing words\nsrc/b.cpp\n";
    assert_eq!(parse_sources(list, false), ["src/a.cpp", "src/b.cpp"]);
    assert_eq!(
        parse_sources(list, true),
        ["src/lex.cpp", "src/a.cpp", "src/b.cpp"]
    );
}

#[test]
fn files_are_placed_in_balanced_units() {
    let derive_sizes: Vec<u64> = [14_000, 9_000, 12_000, 11_000, 6_000, 4_000, 13_000, 8_000]
        .iter()
        .cycle()
        .take(18)
        .copied()
        .collect();
    let cases: &[(&str, &[u64], usize, &[usize])] = &[
        ("no files", &[], 8, &[]),
        (
            "too little source for a second unit",
            &[1_000, 2_000, 3_000],
            8,
            &[0, 0, 0],
        ),
        ("one job, one unit", &[100_000, 100_000], 1, &[0, 0]),
        ("no more units than files", &[500_000, 400_000], 16, &[0, 1]),
        // Four units would pay for 230 kB, two jobs allow two: the largest
        // file first, then each to the lighter unit.
        (
            "largest first to the lightest",
            &[100_000, 20_000, 60_000, 50_000],
            2,
            &[0, 0, 1, 1],
        ),
        (
            "equal sizes keep the list's order",
            &[200_000, 200_000, 200_000],
            3,
            &[0, 1, 2],
        ),
    ];
    for (name, sizes, jobs, expected) in cases {
        assert_eq!(place(sizes, *jobs), *expected, "{name}");
    }
    // The derive's own shape: 180 kB in all is worth three units, which end
    // within one file's size of each other.
    let placement = place(&derive_sizes, 16);
    let mut bytes = [0u64; 3];
    for (unit, size) in placement.iter().zip(&derive_sizes) {
        bytes[*unit] += size;
    }
    assert_eq!(placement.iter().max(), Some(&2));
    assert!(
        bytes.iter().max().unwrap() - bytes.iter().min().unwrap() <= 14_000,
        "{bytes:?}"
    );
}

/// One row of the toolchain table: what is chosen for a target and an
/// environment.
struct Case {
    name: &'static str,
    target: &'static str,
    vars: &'static [(&'static str, &'static str)],
    compiler: &'static [&'static str],
    flavor: Flavor,
    /// Flags that must be there, in this order (not necessarily adjacent).
    flags: &'static [&'static str],
    /// Flags that must not be there.
    absent: &'static [&'static str],
    archiver: &'static [&'static str],
    runtime: Option<&'static str>,
}

#[test]
fn toolchains_for_targets() {
    let linux = "x86_64-unknown-linux-gnu";
    let msvc = "x86_64-pc-windows-msvc";
    let cases = [
        Case {
            name: "Linux defaults",
            target: linux,
            vars: &[],
            compiler: &["c++"],
            flavor: Flavor::Gnu,
            flags: &["-Og", "-std=c++20", "-fPIC", "-fvisibility=hidden"],
            absent: &["/nologo"],
            archiver: &["ar"],
            runtime: Some("stdc++"),
        },
        Case {
            name: "the target's own variable wins over the others",
            target: linux,
            vars: &[
                ("CXX", "g++"),
                ("HOST_CXX", "g++-12"),
                ("CXX_x86_64_unknown_linux_gnu", "clang++"),
                ("CXX_x86_64-unknown-linux-gnu", "clang++-14"),
            ],
            compiler: &["clang++-14"],
            flavor: Flavor::Gnu,
            flags: &[],
            absent: &[],
            archiver: &["ar"],
            runtime: Some("stdc++"),
        },
        Case {
            name: "a wrapper, user flags last, libc++, the optimiser",
            target: linux,
            vars: &[
                ("HOST_CXX", "ccache clang++"),
                ("CXX", "g++"),
                ("CXXFLAGS", " -stdlib=libc++  -O1 "),
                ("CXXSTDLIB", "c++"),
                ("AR", "llvm-ar"),
                ("OPT_LEVEL", "3"),
            ],
            compiler: &["ccache", "clang++"],
            flavor: Flavor::Gnu,
            flags: &["-O2", "-fPIC", "-stdlib=libc++", "-O1"],
            absent: &[],
            archiver: &["llvm-ar"],
            runtime: Some("c++"),
        },
        Case {
            name: "no runtime when CXXSTDLIB is empty",
            target: linux,
            vars: &[("CXXSTDLIB", ""), ("OPT_LEVEL", "s")],
            compiler: &["c++"],
            flavor: Flavor::Gnu,
            flags: &["-Os"],
            absent: &[],
            archiver: &["ar"],
            runtime: None,
        },
        Case {
            name: "MSVC defaults: cl.exe from PATH",
            target: msvc,
            vars: &[],
            compiler: &["cl.exe"],
            flavor: Flavor::Msvc,
            flags: &["/nologo", "/std:c++20", "/EHsc", "/MD", "/O1"],
            absent: &["-std=c++20", "-fPIC", "-pipe", "-O0"],
            archiver: &["lib.exe"],
            runtime: None,
        },
        Case {
            name: "MSVC with a static C runtime, optimised, CXXFLAGS last",
            target: msvc,
            vars: &[
                ("CARGO_CFG_TARGET_FEATURE", "fxsr,crt-static,sse"),
                ("OPT_LEVEL", "2"),
                ("CXXFLAGS_x86_64-pc-windows-msvc", "/W4"),
                ("CXX", r"C:\VS\bin\CL.EXE"),
            ],
            compiler: &[r"C:\VS\bin\CL.EXE"],
            flavor: Flavor::Msvc,
            flags: &["/MT", "/O2", "/W4"],
            absent: &["/MD"],
            archiver: &[r"C:\VS\bin\lib.exe"],
            runtime: None,
        },
        Case {
            name: "clang-cl, archived by the llvm-lib beside it",
            target: msvc,
            vars: &[("CXX", r"C:\LLVM\bin\clang-cl.exe")],
            compiler: &[r"C:\LLVM\bin\clang-cl.exe"],
            flavor: Flavor::Msvc,
            flags: &["/std:c++20", "/MD"],
            absent: &[],
            archiver: &[r"C:\LLVM\bin\llvm-lib.exe"],
            runtime: None,
        },
        Case {
            name: "clang-cl from PATH, with AR and CXXSTDLIB given",
            target: "aarch64-pc-windows-msvc",
            vars: &[
                ("CXX", "clang-cl"),
                ("AR", "llvm-lib"),
                ("CXXSTDLIB", "msvcprt"),
            ],
            compiler: &["clang-cl"],
            flavor: Flavor::Msvc,
            flags: &["/EHsc"],
            absent: &[],
            archiver: &["llvm-lib"],
            runtime: Some("msvcprt"),
        },
        Case {
            name: "Apple: LLVM's runtime",
            target: "aarch64-apple-darwin",
            vars: &[],
            compiler: &["c++"],
            flavor: Flavor::Gnu,
            flags: &["-std=c++20", "-fPIC"],
            absent: &[],
            archiver: &["ar"],
            runtime: Some("c++"),
        },
        Case {
            name: "MinGW: GCC's runtime, nothing that only ELF means",
            target: "x86_64-pc-windows-gnu",
            vars: &[("CXX", "x86_64-w64-mingw32-g++-posix")],
            compiler: &["x86_64-w64-mingw32-g++-posix"],
            flavor: Flavor::Gnu,
            flags: &["-Og", "-std=c++20"],
            absent: &["-fPIC", "-fvisibility=hidden", "/nologo"],
            archiver: &["ar"],
            runtime: Some("stdc++"),
        },
        Case {
            name: "FreeBSD",
            target: "x86_64-unknown-freebsd",
            vars: &[],
            compiler: &["c++"],
            flavor: Flavor::Gnu,
            flags: &[],
            absent: &[],
            archiver: &["ar"],
            runtime: Some("c++"),
        },
        Case {
            name: "Android",
            target: "aarch64-linux-android",
            vars: &[],
            compiler: &["c++"],
            flavor: Flavor::Gnu,
            flags: &[],
            absent: &[],
            archiver: &["ar"],
            runtime: Some("c++_shared"),
        },
    ];
    for case in &cases {
        let chosen = toolchain(case.target, case.vars).unwrap();
        let name = case.name;
        assert_eq!(chosen.compiler, case.compiler, "{name}");
        assert_eq!(chosen.flavor, case.flavor, "{name}");
        assert_eq!(chosen.archiver, case.archiver, "{name}");
        assert_eq!(chosen.runtime.as_deref(), case.runtime, "{name}");
        let mut rest = chosen.flags.iter();
        for flag in case.flags {
            assert!(
                rest.any(|f| f == flag),
                "{name}: {flag} missing or out of order in {:?}",
                chosen.flags
            );
        }
        for flag in case.absent {
            assert!(
                !chosen.flags.iter().any(|f| f == flag),
                "{name}: {flag} in {:?}",
                chosen.flags
            );
        }
    }
}

#[test]
fn an_empty_compiler_variable_is_refused() {
    let error = toolchain(
        "x86_64-unknown-linux-gnu",
        &[("CXX", "g++"), ("HOST_CXX", "  ")],
    )
    .err()
    .unwrap();
    assert!(error.contains("HOST_CXX is set but empty"), "{error}");
}
