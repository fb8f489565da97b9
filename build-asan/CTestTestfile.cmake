# CMake generated Testfile for 
# Source directory: /work/wt/derive/zarn-derive/core
# Build directory: /work/wt/derive/build-asan
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/derive/build-asan/zarn_tests[1]_include.cmake")
