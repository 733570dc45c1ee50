# Libraries the program needs only after its window is on screen (file dialogs, the shell, COM)
# are loaded at their first call instead of at start: mapping them (above all the dialog
# library, with all it pulls in) delayed the program's first line by about 20 ms. Each
# library's functions are listed in delay-load/NAME.def; a function missing there is
# imported as usual, and the test ProgramImportsAtStartOnlyWhatTheWindowNeeds names it.
function(mediforge_delay_loaded out_libraries)
  set(libraries)
  foreach(dll IN LISTS ARGN)
    if(MSVC)
      add_link_options(/DELAYLOAD:${dll}.dll)
      list(APPEND libraries ${dll})
    else()
      set(def ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay-load/${dll}.def)
      set(lib ${CMAKE_BINARY_DIR}/delay-load/lib${dll}-delay.a)
      add_custom_command(OUTPUT ${lib}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delay-load
        COMMAND ${CMAKE_DLLTOOL} -d ${def} -y ${lib}
        DEPENDS ${def} VERBATIM)
      add_custom_target(delay_load_${dll} DEPENDS ${lib})
      add_library(delay_${dll} STATIC IMPORTED GLOBAL)
      set_target_properties(delay_${dll} PROPERTIES IMPORTED_LOCATION ${lib})
      add_dependencies(delay_${dll} delay_load_${dll})
      list(APPEND libraries delay_${dll})
    endif()
  endforeach()
  list(APPEND libraries delayimp)
  set(${out_libraries} ${libraries} PARENT_SCOPE)
endfunction()
