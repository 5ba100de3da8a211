# Sources and tests of this module of word_doc (see CMakeLists.txt).
list(APPEND word_doc_sources)
list(APPEND word_doc_tests)
