# Sources and tests of this module of word_doc (see CMakeLists.txt).
list(APPEND word_doc_sources
  connector.cpp
  code_pages.cpp
  content_control.cpp
  content_control_visit.cpp
  drawing.cpp
  field_words.cpp
  form_field.cpp
  freeform.cpp
  line_dash.cpp
  links.cpp
  shape_effects.cpp
  smart_art.cpp
  symbol_fonts.cpp
  numbers_in_text.cpp
  sort_keys.cpp
  text_boundaries.cpp
  text_effects.cpp
  text_filters.cpp
  wordart.cpp
  wrap.cpp)
list(APPEND word_doc_tests
  tests/draw_records_test.cpp
  tests/effects_test.cpp
  tests/field_words_test.cpp
  tests/form_field_test.cpp
  tests/geometry_test.cpp
  tests/language_text_test.cpp
  tests/text_rules_test.cpp)
