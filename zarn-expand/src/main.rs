//! zarn-expand: prints what `#[derive(Zarnable)]` generates for every item of
//! a Rust source file that carries it (`zarn-expand --help` for the options).
//! The tool is the C++ core's; this `main` hands it the command line.

use std::ffi::{c_char, c_int, CString};

extern "C" {
    /// Runs the tool on `argv[0..argc)` and returns the exit status; never
    /// unwinds.
    fn zarn_expand_main(argc: c_int, argv: *mut *mut c_char) -> c_int;
}

fn main() {
    // Arguments that are not valid text still reach the tool byte for byte.
    let args: Vec<CString> = std::env::args_os()
        .map(|a| {
            CString::new(a.into_encoded_bytes()).unwrap_or_else(|_| {
                eprintln!("zarn-expand: an argument contains a NUL byte");
                std::process::exit(2);
            })
        })
        .collect();
    let mut argv: Vec<*mut c_char> = args.iter().map(|a| a.as_ptr().cast_mut()).collect();
    argv.push(std::ptr::null_mut());
    let argc = c_int::try_from(args.len()).unwrap_or(c_int::MAX);
    // SAFETY: argv holds argc pointers to NUL-terminated strings that `args`
    // keeps alive for the call, then a null pointer, as a C `main` gets them.
    let status = unsafe { zarn_expand_main(argc, argv.as_mut_ptr()) };
    std::process::exit(status);
}
