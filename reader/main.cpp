/*
 * Hands the command line to run, with the real closure.
 */
#include "closure/closure.h"
#include "frame/start.h"

int main(int argc, char** argv) { reader::run(argc, argv, reader::closeOff); }
