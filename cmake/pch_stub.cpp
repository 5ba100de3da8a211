// The library that precompiles the JSON library's header for the libraries
// that use it (tavix_library_pch in cmake/Tavix.cmake); it defines nothing.
