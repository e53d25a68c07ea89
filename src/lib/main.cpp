/*
 * Hands the arguments to oradel::run; if that returns, the exit status is 0.
 */
#include "lib/run.h"

int main(int argc, char** argv) { oradel::run(argc, argv); }
