// The program that precompiles the test programs' common headers
// (tavix_test_pch in cmake/Tavix.cmake); it is never run.
int main() { return 0; }
