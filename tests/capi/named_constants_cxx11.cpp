// The C program of named_constants.c compiled as C++11: the header must hold in C++ too.
#include "named_constants.c"
