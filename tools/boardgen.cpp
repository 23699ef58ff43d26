/*
 * Hands the command line and the standard streams to RunCli and returns its exit code.
 */
#include <iostream>

#include "tools/boardgen_lib.h"

int main(int argc, char** argv) {
  return zelmora::boardgen::RunCli(argc, argv, std::cout, std::cerr);
}
