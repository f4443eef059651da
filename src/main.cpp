/*
 * Passes the command line to runProgram, whose result becomes the exit code.
 */
#include "app/StartUp.h"

int main(int argc, char* argv[])
{
    return runProgram(argc, argv);
}
