# The package configuration `orma`: another module's project builds against the installed host
# library and public headers with
#   find_package(orma CONFIG REQUIRED)
#   target_link_libraries(my_module PRIVATE orma::hyperlink_headers)   # brings orma::oxhost
# orma_HYPERLINK_MODULE names the installed hyperlink module, for programs that load it.
include(CMakePackageConfigHelpers)
set(ORMA_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/orma")
set(ORMA_INSTALL_MODULE "${ORMA_INSTALL_MODULEDIR}/oxhyperlinks${CMAKE_SHARED_MODULE_SUFFIX}")

install(EXPORT ormaTargets NAMESPACE orma:: DESTINATION "${ORMA_INSTALL_CMAKEDIR}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/ormaConfig.cmake.in"
  "${CMAKE_BINARY_DIR}/ormaConfig.cmake"
  INSTALL_DESTINATION "${ORMA_INSTALL_CMAKEDIR}"
  PATH_VARS ORMA_INSTALL_MODULE)
write_basic_package_version_file("${CMAKE_BINARY_DIR}/ormaConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_BINARY_DIR}/ormaConfig.cmake" "${CMAKE_BINARY_DIR}/ormaConfigVersion.cmake"
        DESTINATION "${ORMA_INSTALL_CMAKEDIR}")
