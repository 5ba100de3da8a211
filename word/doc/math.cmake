# Sources and tests of this module of word_doc (see CMakeLists.txt).
list(APPEND word_doc_sources math.cpp math_symbols.cpp)
list(APPEND word_doc_tests tests/math_records_test.cpp tests/math_symbols_test.cpp)
