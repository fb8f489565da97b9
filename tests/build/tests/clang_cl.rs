// The MSVC command lines run by a real MSVC-style driver: clang-cl and the
// llvm-lib beside it (Debian's clang-tools-14 and llvm-14, which `./x test`
// installs and runs this with, `--ignored`) compile a small stand-in core for
// x86_64-pc-windows-msvc, from both include folders, into zarn_core.lib. The
// real core needs MSVC's C++ library, which this machine does not have.
use std::path::Path;
use std::process::Command;

const LLVM: &str = "/usr/lib/llvm-14/bin";

#[test]
#[ignore = "needs clang-cl and llvm-lib; ./x test runs it"]
fn clang_cl_and_llvm_lib_take_the_msvc_command_lines() {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join("clang-cl");
    let _ = std::fs::remove_dir_all(&dir);
    let core = dir.join("core");
    let files = [
        ("sources.txt", "# [tools]\nsrc/tool.cpp\n# [derive]\nsrc/entry.cpp\nsrc/helper.cpp\n"),
        ("include/zarn/abi.h", "extern \"C\" int zarn_probe(int x);\n"),
        ("src/helper.h", "int helper(int x);\n"),
        (
            "src/entry.cpp",
            "#include \"zarn/abi.h\"\n#include \"helper.h\"\n\
             extern \"C\" int zarn_probe(int x) { try { return helper(x); } catch (...) { return 0; } }\n",
        ),
        ("src/helper.cpp", "#include \"helper.h\"\nint helper(int x) { return x + 1; }\n"),
        ("src/tool.cpp", "#error the tools' section is not the derive's\n"),
    ];
    for (path, text) in files {
        let path = core.join(path);
        std::fs::create_dir_all(path.parent().unwrap()).unwrap();
        std::fs::write(path, text).unwrap();
    }
    let out = dir.join("out");
    std::fs::create_dir_all(&out).unwrap();
    let output = Command::new(env!("CARGO_BIN_EXE_core-build"))
        .env_clear()
        .env("PATH", std::env::var("PATH").unwrap_or_default())
        .env("ZARN_CORE", &core)
        .env("TARGET", "x86_64-pc-windows-msvc")
        .env("OUT_DIR", &out)
        .env("NUM_JOBS", "2")
        .env("OPT_LEVEL", "0")
        .env(
            "CXX",
            format!("{LLVM}/clang-cl --target=x86_64-pc-windows-msvc"),
        )
        .output()
        .unwrap();
    assert!(
        output.status.success(),
        "{}",
        String::from_utf8_lossy(&output.stderr)
    );
    let stdout = String::from_utf8_lossy(&output.stdout);
    assert!(
        stdout.ends_with("cargo:rustc-link-lib=static=zarn_core\n"),
        "{stdout}"
    );

    let library = out.join("zarn_core.lib");
    let objdump = Command::new(format!("{LLVM}/llvm-objdump"))
        .arg("-f")
        .arg(&library)
        .output()
        .unwrap();
    let headers = String::from_utf8_lossy(&objdump.stdout);
    assert!(headers.contains("file format coff-x86-64"), "{headers}");
    let nm = Command::new(format!("{LLVM}/llvm-nm"))
        .arg(&library)
        .output()
        .unwrap();
    let symbols = String::from_utf8_lossy(&nm.stdout);
    assert!(
        symbols.lines().any(|line| line.ends_with(" T zarn_probe")),
        "{symbols}"
    );
}
