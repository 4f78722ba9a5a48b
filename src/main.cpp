/*
 * Starts the program by handing its arguments to navora_main.
 */
#include "app/program.h"

int main(int argc, char** argv) { return navora::navora_main(argc, argv); }
