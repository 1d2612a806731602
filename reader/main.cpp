#include "closure.h"
#include "start.h"

int main(int argc, char** argv) { reader::run(argc, argv, reader::closeOff); }
