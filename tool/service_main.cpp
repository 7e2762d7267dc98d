// selvaran-serve: the local page and JSON service of `selvaran serve`, the
// one program of the tool that loads the HTTP and TLS libraries. The tool
// starts it in its own process with the options it has checked; it takes
// them apart with the same definition.
#include "serve/run_service.h"

int main(int argc, char** argv) { return serve::ServiceMain(argc, argv); }
