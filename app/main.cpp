// tavo: bearing and distance between two points, for radio amateurs.
// Its command line asks for the help or the version, or for nothing: the
// program itself.
#include "app/run.h"

int main(int argc, char** argv) {
  const int answered = AnswerCommandLine(argc, argv);
  return answered >= 0 ? answered : RunTavo();
}
