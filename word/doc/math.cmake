# Sources and tests of this module of word_doc (see CMakeLists.txt).
list(APPEND word_doc_sources math.cpp math_symbols.cpp math_linear.cpp math_latex.cpp math_eq_field.cpp math_edit.cpp)
list(APPEND word_doc_tests tests/math_records_test.cpp tests/math_symbols_test.cpp tests/math_linear_test.cpp tests/math_latex_test.cpp tests/math_eq_field_test.cpp tests/math_edit_test.cpp)
