/*
 * Passes the command line to Tolvane::run with a factory for Root.
 */
#include "root/root.h"
#include "tolvane.h"

int main(int argc, char** argv) {
    return Tolvane::run(argc, argv, [](Model& model) { return new Root(model); });
}
