// The zarn-expand tool as a C function, so that both its CMake executable and
// the cargo-built one (a Rust `main` that passes its arguments on) run the
// same code.
#ifndef ZARN_TOOLS_ZARN_EXPAND_H_
#define ZARN_TOOLS_ZARN_EXPAND_H_

#ifdef __cplusplus
extern "C" {
#endif

// Runs the tool on the command line `argv[0..argc)` (argv[0] is the program
// name, the rest as in its usage text) and returns the process exit status:
// 0 on success, 1 when an expansion is a compile error or panicked, 2 for a
// bad argument, an unreadable input or a lexing error, 3 for an internal
// error. Writes the expansions to standard output and diagnostics to
// standard error; never throws.
int zarn_expand_main(int argc, char** argv);

#ifdef __cplusplus
}
#endif

#endif  // ZARN_TOOLS_ZARN_EXPAND_H_
