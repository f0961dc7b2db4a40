// tavo: bearing and distance between two points, for radio amateurs.
// It takes no command-line arguments.
#include "app/run.h"

int main() { return RunTavo(); }
