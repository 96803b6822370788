# The corpus run: every PPD that Debian's printer-driver packages ship, parsed
# by our parser in the sanitizer build; any crash, sanitizer report, leak or
# hang fails it. The packages come from scripts/install-corpus; without them
# the test is skipped. It uses every core itself, so it runs alone.
if(ORLIX_SANITIZE)
  add_test(NAME corpus COMMAND ${PROJECT_SOURCE_DIR}/scripts/corpus --build ${PROJECT_BINARY_DIR})
  set_tests_properties(corpus PROPERTIES
    LABELS corpus
    TIMEOUT 1800
    SKIP_RETURN_CODE 77
    RUN_SERIAL TRUE)
endif()
