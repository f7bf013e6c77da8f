# The cross build's Windows programs run under wine through our emulator script, and the wine
# server is a CTest fixture: every test needs the fixture "wine", whose setup starts the server
# (wine_server_start) and whose cleanup stops it (wine_server_stop). So `ctest --preset windows`
# alone runs as the test command does. Test discovery runs the programs before any fixture does;
# the emulator itself starts the server when none runs.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()
find_program(ORMA_WINE NAMES wine REQUIRED)
find_program(ORMA_WINESERVER NAMES wineserver REQUIRED)
find_program(ORMA_FLOCK NAMES flock REQUIRED)
set(ORMA_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The wine prefix the tests run in")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine_emulator.sh.in" "${CMAKE_BINARY_DIR}/wine_emulator.sh"
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
set(ORMA_WINE_EMULATOR "${CMAKE_BINARY_DIR}/wine_emulator.sh")
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORMA_WINE_EMULATOR}")
set(ORMA_TEST_FIXTURES wine)

# orma_add_wine_fixture(): the setup and cleanup tests; called where testing is enabled.
function(orma_add_wine_fixture)
  add_test(NAME wine_server_start COMMAND "${ORMA_WINE_EMULATOR}" --start)
  set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
  add_test(NAME wine_server_stop COMMAND "${ORMA_WINE_EMULATOR}" --stop)
  set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
endfunction()
