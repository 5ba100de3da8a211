# Sources and tests of this module of word_doc (see CMakeLists.txt).
list(APPEND word_doc_sources
  content_control.cpp
  drawing.cpp
  line_dash.cpp
  links.cpp
  smart_art.cpp
  symbol_fonts.cpp
  text_filters.cpp
  wordart.cpp)
list(APPEND word_doc_tests
  tests/draw_records_test.cpp)
